/*
 * Holds one table of key and text per supported language and answers lookups from them. Loading
 * empties the tables, then fills them row by row from a spreadsheet. A lookup tries the wanted
 * language, then English, then German, and counts an empty text as missing. Switching the language
 * changes only the current code, so later lookups give other texts without reading the file again.
 */
#include "app/language/language_table.h"

#include "app/language/translation_keys.h"
#include "app/language/xlsx_reader.h"

#include <QFileInfo>

#include <iostream>
#include <ostream>

namespace zv::language {
namespace {

constexpr int HEADER_ROW = 1;
// Cells count from 0, while row numbers count from 1. The text for LANGUAGE_CODES[i] stands in
// cell 1 + i, so the order of the codes must match the columns.
constexpr qsizetype KEY_COLUMN = 0;

const QString FALLBACK_NOTE = QStringLiteral(" – Programm zeigt nur die intern hinterlegten (deutschen) Texte.");

// A row may have fewer cells than the table has columns; a missing cell reads as empty, as does
// one holding only spaces.
QString cell(const XlsxRow& row, qsizetype column) {
    return column < row.cells.size() ? row.cells[column].trimmed() : QString();
}

void print_line(std::ostream& console, const QString& line) {
    console << line.toStdString() << std::endl;
}

}  // namespace

bool is_supported_language(const QString& code) {
    for (const char* language : LANGUAGE_CODES)
        if (code == QLatin1String(language)) return true;
    return false;
}

Translator::Translator() { _clear_translations(); }

void Translator::_clear_translations() {
    translations_.clear();
    for (const char* language : LANGUAGE_CODES) translations_.insert(QString::fromLatin1(language), {});
}

bool Translator::_load_language_table(const QString& path) { return _load_language_table(path, std::cout); }

bool Translator::_load_language_table(const QString& path, std::ostream& console) {
    // Done before the file is checked, so a missing file leaves empty tables and not the texts of
    // an earlier load.
    _clear_translations();
    if (!QFileInfo::exists(path)) {
        print_line(console, QStringLiteral("⚠️ Sprachtabelle nicht gefunden: ") + path + FALLBACK_NOTE);
        return false;
    }

    const XlsxSheet sheet = read_active_sheet(path);
    for (const XlsxRow& row : sheet.rows) {
        // Goes by the row's own number, not its position in the list, to skip the heading.
        if (row.number <= HEADER_ROW) continue;
        const QString key = cell(row, KEY_COLUMN);
        if (key.isEmpty()) continue;
        // A later row with the same key replaces all three texts, empty ones included.
        for (qsizetype i = 0; i < qsizetype(LANGUAGE_CODES.size()); ++i)
            translations_[QString::fromLatin1(LANGUAGE_CODES[i])].insert(key, cell(row, KEY_COLUMN + 1 + i));
    }

    if (!sheet.error.isEmpty()) {
        print_line(console, QStringLiteral("⚠️ Sprachtabelle konnte nicht gelesen werden (") + sheet.error + u')' +
                                FALLBACK_NOTE);
        return false;
    }
    // Each key is stored for every language, even with an empty text, so the German table's size
    // is the number of distinct keys.
    print_line(console, QStringLiteral("✅ Sprachtabelle geladen: %1 Keys aus %2")
                            .arg(QString::number(translations_.value(QStringLiteral("de")).size()), path));
    return true;
}

// An unknown language, an unknown key and an empty text all give an empty string, so callers need
// only one test.
QString Translator::_stored_text(const QString& language, const QString& key) const {
    const auto table = translations_.constFind(language);
    return table == translations_.constEnd() ? QString() : table->value(key);
}

// For "es" with an empty Spanish cell and "Save" in the English one, the result is "Save".
QString Translator::_first_text(const QString& language, const QString& key) const {
    for (const QString& candidate : {language, QStringLiteral("en"), QStringLiteral("de")}) {
        QString text = _stored_text(candidate, key);
        if (!text.isEmpty()) return text;
    }
    return QString();
}

// A key without any text is returned itself, so the gap shows on screen.
QString Translator::_translate_in(const QString& language, const QString& key) const {
    QString text = _first_text(language, key);
    return text.isEmpty() ? key : text;
}

QString Translator::_translate(const QString& key) const { return _translate_in(current_language_, key); }

QString Translator::_translate_field_label(const QString& box_type, const QString& field_id,
                                           const QString& field_name) const {
    // Here the last resort is the given field name, since the built key would mean nothing to a
    // user.
    QString text = _first_text(current_language_, field_label_key(box_type, field_id));
    return text.isEmpty() ? field_name : text;
}

// True means the language really changed; an unsupported code or the current one gives false and
// changes nothing.
bool Translator::_set_current_language(const QString& code) {
    if (!is_supported_language(code) || code == current_language_) return false;
    current_language_ = code;
    return true;
}

// Call this after _set_current_language(), because the replacement is taken from the current
// language. The name is compared with the placeholder of every language, as it may date from any
// earlier one; a name that matches none comes back unchanged.
QString Translator::_placeholder_filename_after_switch(const QString& current_filename) const {
    const QString key = QStringLiteral("language_default_filename_qelt");
    for (const char* language : LANGUAGE_CODES) {
        if (current_filename == _translate_in(QString::fromLatin1(language), key)) return _translate(key);
    }
    return current_filename;
}

}  // namespace zv::language
