// Build-time generator of the language workbook.
//
//   language_workbook_generator <translations.tsv> <QELT-Sprachen.xlsx>
//
// The table is UTF-8, tab-separated, with the header "key<TAB>de<TAB>en<TAB>es"
// and one key per line. In texts, \n stands for a line break, \t for a tab and
// \\ for a backslash. The workbook is written under a temporary name and then
// renamed, so an interrupted build never leaves a half-written workbook.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

// Turns a translation table into a spreadsheet in two stages. The whole table is first read and
// checked into a list of entries, and only when that succeeds is a workbook built from the list,
// so a faulty table never reaches the writer. Reading stops at the first fault it meets. The
// workbook is written to a ".part" neighbour of the target, which main renames on success and
// removes on failure. The exit code is 2 for a wrong argument count, 1 for a failed stage and 0
// otherwise.
const QString HEADER = QStringLiteral("key\tde\ten\tes");
// Must agree with HEADER, with the members of Entry and with the headings below: read_table
// indexes texts[0] to texts[3] relying on this count alone.
constexpr int COLUMN_COUNT = 4;

struct Entry {
    QString key;
    QString de;
    QString en;
    QString es;
};

void fail(const QString& message) { std::fprintf(stderr, "language_workbook: %s\n", qPrintable(message)); }

// Consumes a backslash together with the character after it, so two backslashes followed by n give
// one backslash and the letter n, not a line break. Gives nullopt for an unknown escape.
std::optional<QString> unescape(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            result.append(text[i]);
            continue;
        }
        // Steps onto the escaped character; a text that ends in a lone backslash has none.
        if (++i == text.size()) return std::nullopt;
        switch (text[i].unicode()) {
            case u'n': result.append(u'\n'); break;
            case u't': result.append(u'\t'); break;
            case u'\\': result.append(u'\\'); break;
            default: return std::nullopt;
        }
    }
    return result;
}

// Reads and checks the table; any fault names its line and stops the build.
std::optional<QList<Entry>> read_table(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');

    // Drops the carriage return of a CRLF file, which would otherwise break the exact header
    // comparison and stick to the last column.
    auto line_text = [&](qsizetype index) {
        QString line = lines[index];
        if (line.endsWith(u'\r')) line.chop(1);
        return line;
    };
    if (lines.isEmpty() || line_text(0) != HEADER) {
        fail(QStringLiteral("%1: the first line must be \"key<TAB>de<TAB>en<TAB>es\"").arg(path));
        return std::nullopt;
    }

    QList<Entry> entries;
    QSet<QString> keys;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QString line = line_text(index);
        // Also skips the empty piece that split leaves after the final line break.
        if (line.isEmpty()) continue;
        const QString where = QStringLiteral("%1:%2").arg(path).arg(index + 1);
        const QStringList fields = line.split(u'\t');
        // Split keeps empty pieces, so an empty translation still counts as a column and is
        // accepted.
        if (fields.size() != COLUMN_COUNT) {
            fail(QStringLiteral("%1: expected %2 tab-separated columns, found %3").arg(where).arg(COLUMN_COUNT).arg(fields.size()));
            return std::nullopt;
        }
        QStringList texts;
        for (const QString& field : fields) {
            // The program trims every cell, so surrounding blanks would be lost silently.
            if (field != field.trimmed()) {
                fail(QStringLiteral("%1: a text begins or ends with white space").arg(where));
                return std::nullopt;
            }
            // Escapes are resolved only after splitting and the blank check, so an escaped tab is
            // not taken for a separator and a text may begin or end with an escaped line break.
            const auto text = unescape(field);
            if (!text) {
                fail(QStringLiteral("%1: unknown escape sequence").arg(where));
                return std::nullopt;
            }
            texts.append(*text);
        }
        if (!texts[0].startsWith(QStringLiteral("language_"))) {
            fail(QStringLiteral("%1: the key \"%2\" does not begin with language_").arg(where, texts[0]));
            return std::nullopt;
        }
        if (keys.contains(texts[0])) {
            fail(QStringLiteral("%1: the key \"%2\" appears twice").arg(where, texts[0]));
            return std::nullopt;
        }
        keys.insert(texts[0]);
        entries.append({texts[0], texts[1], texts[2], texts[3]});
    }
    return entries;
}

// Returns true only if each cell was accepted and closing the workbook succeeded.
bool write_workbook(const QList<Entry>& entries, const QByteArray& path) {
    lxw_workbook* workbook = workbook_new(path.constData());
    if (workbook == nullptr) {
        fail(QStringLiteral("cannot create %1").arg(QString::fromLocal8Bit(path)));
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sprachen");
    if (sheet == nullptr) {
        // Closing is also what frees the workbook, so it is needed on this path too.
        workbook_close(workbook);
        fail(QStringLiteral("cannot add the worksheet"));
        return false;
    }
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* wrapped = workbook_add_format(workbook);
    format_set_text_wrap(wrapped);
    format_set_align(wrapped, LXW_ALIGN_VERTICAL_TOP);

    worksheet_set_column(sheet, 0, 0, 55, nullptr);
    // The text cells below are written without a format of their own and take the wrapping from
    // their column.
    worksheet_set_column(sheet, 1, 3, 60, wrapped);
    worksheet_freeze_panes(sheet, 1, 0);

    // After a failed write no further cells are written, but the code still runs on to
    // workbook_close so that the workbook is released.
    bool ok = true;
    const char* headings[COLUMN_COUNT] = {"Key", "Deutsch", "English", "Español"};
    for (lxw_col_t column = 0; ok && column < COLUMN_COUNT; ++column)
        ok = worksheet_write_string(sheet, 0, column, headings[column], bold) == LXW_NO_ERROR;

    lxw_row_t row = 1;
    for (const Entry& entry : entries) {
        const QString texts[COLUMN_COUNT] = {entry.key, entry.de, entry.en, entry.es};
        for (lxw_col_t column = 0; ok && column < COLUMN_COUNT; ++column)
            ok = worksheet_write_string(sheet, row, column, texts[column].toUtf8().constData(), nullptr) == LXW_NO_ERROR;
        ++row;
    }
    // Here row is one past the last row written: with 3 entries it is 4, and the filter covers
    // rows 0 to 3.
    worksheet_autofilter(sheet, 0, 0, row - 1, COLUMN_COUNT - 1);

    // This call assembles and writes the file, so disk errors surface here. The sheet and the
    // formats are gone afterwards.
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        fail(QStringLiteral("writing %1 failed: %2").arg(QString::fromLocal8Bit(path), lxw_strerror(closed)));
        return false;
    }
    if (!ok) fail(QStringLiteral("a cell could not be written"));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <translations.tsv> <workbook.xlsx>\n", argv[0]);
        return 2;
    }
    const auto entries = read_table(QString::fromLocal8Bit(argv[1]));
    if (!entries) return 1;

    const std::filesystem::path target(argv[2]);
    std::filesystem::path temporary = target;
    // Appends to the full name, "a.xlsx" becoming "a.xlsx.part", which keeps both files in one
    // folder so that the rename need not cross file systems.
    temporary += ".part";
    std::error_code error;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);

    if (!write_workbook(*entries, QByteArray(temporary.string().c_str()))) {
        std::filesystem::remove(temporary, error);
        return 1;
    }
    std::filesystem::rename(temporary, target, error);
    if (error) {
        // The message has to be taken before the remove below, which overwrites error.
        fail(QStringLiteral("cannot rename the workbook into place: %1").arg(QString::fromStdString(error.message())));
        std::filesystem::remove(temporary, error);
        return 1;
    }
    std::printf("language_workbook: %lld keys written to %s\n", static_cast<long long>(entries->size()), argv[2]);
    return 0;
}
