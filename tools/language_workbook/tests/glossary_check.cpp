// Checks the generated language workbook, read the way the program reads it,
// and the manual sources against the glossary: the glossary's terms wherever
// a German text uses one, the marker letters, and the words it rejects.

#include "app/language/language_table.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>

namespace {

// An unset variable and one set to an empty string both lead to the fallback, because either gives
// an empty value here.
QString from_environment(const char* name, const char* fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

// The two default folders are macros that the build must define. The variables override them at
// run time, so a built test can be pointed at another folder. The workbook is looked up in the
// resource folder, the glossary and the manuals in the source folder.
QString resource_folder() { return from_environment("ZV_RESOURCE_DIR", ZV_DEFAULT_RESOURCE_DIR); }
QString source_folder() { return from_environment("ZV_SOURCE_DIR", ZV_DEFAULT_SOURCE_DIR); }

// A file that cannot be opened gives the same result as an empty one, so a caller that needs the
// content has to check for emptiness, as SetUp does for the glossary.
QString read_text(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The rows of the Markdown table below the heading "## <section>", without
// its header and separator lines, each as its trimmed cells.
QList<QStringList> table_rows(const QString& markdown, const QString& section) {
    QList<QStringList> rows;
    bool inside = false;
    int table_line = 0;
    for (const QString& line : markdown.split(u'\n')) {
        if (line.startsWith(QStringLiteral("## "))) {
            // Each level-two heading decides anew, so the section ends at the next "## " line,
            // while a "### " heading inside it changes nothing. The title must match exactly, case
            // included.
            inside = line.mid(3).trimmed() == section;
            table_line = 0;
            continue;
        }
        if (!inside || !line.trimmed().startsWith(u'|')) continue;
        // The count restarts only at a level-two heading, so the function expects one table per
        // section: the header of a second one would come back as data.
        if (++table_line <= 2) continue;  // the header and the |---| line
        QStringList cells = line.trimmed().split(u'|');
        // "| a | b |" splits into an empty part, " a ", " b " and another empty part; the outer
        // two are dropped here. A row therefore needs its closing bar, or its last real cell would
        // be lost. Empty inner cells stay, which keeps the column indexes right.
        cells.removeFirst();
        cells.removeLast();
        for (QString& cell : cells) cell = cell.trimmed();
        rows.append(cells);
    }
    return rows;
}

// Splits a cell into its alternatives: "suma; Suma" gives two forms. Empty pieces are dropped, so
// a blank cell gives an empty list and the searches never get an empty form, which would match
// everywhere.
QStringList forms(const QString& cell) {
    QStringList result;
    for (const QString& form : cell.split(u';')) {
        if (!form.trimmed().isEmpty()) result << form.trimmed();
    }
    return result;
}

// The alternatives of one glossary row. Any German form marks the term as used; one of the English
// and one of the Spanish forms is then enough.
struct Term {
    QStringList de, en, es;
};

// Matches parts of words too, so inflected endings pass. With no candidates the answer is false,
// which makes a blank translation cell show up as a fault.
bool contains_any(const QString& text, const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        if (text.contains(candidate, Qt::CaseInsensitive)) return true;
    }
    return false;
}

// The terms a German text uses. Where the forms of two terms overlap, the
// longer one is meant ("Kanban-Box" is not a "Box").
QList<int> terms_used(const QString& german, const QList<Term>& terms) {
    // The range is half open: end is the position just after the match.
    struct Match { int term; qsizetype start; qsizetype end; };
    QList<Match> matches;
    for (int t = 0; t < terms.size(); ++t) {
        for (const QString& form : terms[t].de) {
            // The search resumes one character after the last start, not after its end, so
            // overlapping occurrences are found as well.
            for (qsizetype at = german.indexOf(form, 0, Qt::CaseInsensitive); at >= 0;
                 at = german.indexOf(form, at + 1, Qt::CaseInsensitive)) {
                matches.append({t, at, at + form.size()});
            }
        }
    }
    QList<int> used;
    for (const Match& match : matches) {
        bool covered = false;
        for (const Match& other : matches) {
            // Only a strictly longer match of another term that encloses this one hides it. In
            // "Kanban-Box" the long form spans 0 to 10 and "Box" 7 to 10, so "Box" is dropped; a
            // separate "Box" later in the text would still count. Two terms matching the same
            // range with equal length both stay.
            covered |= other.term != match.term && other.start <= match.start && other.end >= match.end &&
                       other.end - other.start > match.end - match.start;
        }
        if (!covered && !used.contains(match.term)) used.append(match.term);
    }
    return used;
}

using TextOf = std::function<std::optional<QString>(const QString& language, const QString& key)>;

// The faults against the table "Words a text must keep": a key whose text in
// some language lacks every form given for that language, or a key that is
// not in the table at all (a renamed key would otherwise pass unseen). The
// forms are compared as written, case included.
QStringList lost_words(const QList<QStringList>& rows, const TextOf& text_of) {
    static const QStringList languages{"de", "en", "es"};
    QStringList faults;
    for (const QStringList& row : rows) {
        // The columns are keys, German, English and Spanish; the index 1 + l below relies on all
        // four. Further columns, such as a reason, are ignored.
        if (row.size() < 4) {
            faults << QStringLiteral("glossary row without three languages: %1").arg(row.join(u'|'));
            continue;
        }
        for (const QString& listed : row[0].split(u',')) {
            const QString key = listed.trimmed();
            if (key.isEmpty()) continue;
            for (int l = 0; l < languages.size(); ++l) {
                const std::optional<QString> text = text_of(languages[l], key);
                if (!text) {
                    // Leaving the language loop reports an unknown key once instead of once per
                    // language.
                    faults << QStringLiteral("%1: no such key").arg(key);
                    break;
                }
                bool kept = false;
                // One form is enough. A blank cell leaves kept false, so it is reported rather
                // than skipped.
                for (const QString& form : forms(row[1 + l])) kept |= text->contains(form, Qt::CaseSensitive);
                if (!kept)
                    faults << QStringLiteral("%1 (%2): \"%3\" lacks \"%4\"")
                                  .arg(key, languages[l], *text, forms(row[1 + l]).join(" / "));
            }
        }
    }
    return faults;
}

TEST(LostWords, ATextThatLosesAKeptWordIsNamedAndOneThatKeepsItPasses) {
    const QList<QStringList> rows{{"language_meandersum_default_title", "Summe", "sum", "suma; Suma", "why"}};
    const struct {
        const char* spanish;
        bool fault;
    } cases[] = {
        {"Meandros: tiempo de paso", true},              // the word for "sum" lost
        {"Sumas de meandros: tiempo de paso", false},
        {"SUMAS DE MEANDROS", true},                     // the case is compared too
    };
    for (const auto& c : cases) {
        const TextOf text_of = [&](const QString& language, const QString& key) -> std::optional<QString> {
            if (key != "language_meandersum_default_title") return std::nullopt;
            // The German and English texts contain "Summe" and "sum", so only the Spanish text can
            // cause a fault and the expected count is 0 or 1.
            if (language == "de") return QStringLiteral("DLZ-Mäander Summen");
            if (language == "en") return QStringLiteral("Lead time meander sums");
            return QString::fromUtf8(c.spanish);
        };
        const QStringList faults = lost_words(rows, text_of);
        EXPECT_EQ(faults.size(), c.fault ? 1 : 0) << c.spanish << ": " << faults.join(u'\n').toStdString();
        if (c.fault && !faults.isEmpty()) {
            EXPECT_TRUE(faults[0].contains("(es)")) << faults[0].toStdString();
        }
    }
    const TextOf nothing = [](const QString&, const QString&) { return std::optional<QString>(); };
    EXPECT_EQ(lost_words(rows, nothing), QStringList{"language_meandersum_default_title: no such key"});
}

// Loads the glossary and the workbook afresh for each test. A failed assertion in SetUp keeps the
// test body from running, so the tests can rely on both being there.
class GlossaryCheck : public ::testing::Test {
protected:
    void SetUp() override {
        glossary_ = read_text(QDir(source_folder()).filePath("resources/glossary.md"));
        ASSERT_FALSE(glossary_.isEmpty()) << "no glossary in " << source_folder().toStdString();
        std::ostringstream console;
        const QString workbook = QDir(resource_folder()).filePath("QELT-Sprachen.xlsx");
        ASSERT_TRUE(translator_._load_language_table(workbook, console)) << console.str();
    }

    // An unknown language or key gives an empty text, not an error; callers that must tell the two
    // apart check the key list first.
    QString text(const QString& language, const QString& key) const {
        return translator_.translations().value(language).value(key);
    }

    // The German entries set the range of the checks: a key present only in another language is
    // not visited.
    QStringList keys() const { return translator_.translations().value(QStringLiteral("de")).keys(); }

    QString glossary_;
    zv::language::Translator translator_;
};

TEST_F(GlossaryCheck, EnglishAndSpanishUseTheGlossaryTermWhereverTheGermanTextDoes) {
    QList<Term> terms;
    for (const QStringList& row : table_rows(glossary_, QStringLiteral("Terms"))) {
        ASSERT_GE(row.size(), 3) << row.join(u'|').toStdString();
        terms.append({forms(row[0]), forms(row[1]), forms(row[2])});
    }
    // Guards against a pass with nothing checked, for instance when the heading in the glossary
    // changes and no rows are found.
    ASSERT_GT(terms.size(), 10);

    QStringList faults;
    for (const QString& key : keys()) {
        const QString german = text("de", key);
        for (const int t : terms_used(german, terms)) {
            for (const auto& [language, wanted] : {std::pair{QStringLiteral("en"), terms[t].en},
                                                   std::pair{QStringLiteral("es"), terms[t].es}}) {
                const QString translated = text(language, key);
                if (!contains_any(translated, wanted)) {
                    // Taking the first German form is possible because a term without any could
                    // not have been found in the text.
                    faults << QStringLiteral("%1 (%2): \"%3\" lacks \"%4\" for \"%5\"")
                                  .arg(key, language, translated, wanted.join(" / "), terms[t].de.first());
                }
            }
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST_F(GlossaryCheck, MarkerLettersAreTheGlossarysLettersOneEachAndDistinct) {
    const QList<QStringList> rows = table_rows(glossary_, QStringLiteral("Marker letters"));
    ASSERT_EQ(rows.size(), 5);
    const QStringList languages{"de", "en", "es"};
    for (int l = 0; l < languages.size(); ++l) {
        // Collected per language, so two languages may use the same letter for different markers.
        QStringList seen;
        for (const QStringList& row : rows) {
            const QString key = "language_marker_letter_" + row[0];
            const QString letter = text(languages[l], key);
            SCOPED_TRACE((key + " " + languages[l]).toStdString());
            EXPECT_EQ(letter, row[1 + l]);
            // Must stop the test on failure, since the next line reads the first character and a
            // missing key gives an empty text.
            ASSERT_EQ(letter.size(), 1);
            EXPECT_TRUE(letter[0].isLetter());
            EXPECT_FALSE(seen.contains(letter)) << "two markers share " << letter.toStdString();
            seen << letter;
        }
    }
}

TEST_F(GlossaryCheck, EveryTextKeepsTheWordsTheGlossaryNamesForItsKey) {
    const QList<QStringList> rows = table_rows(glossary_, QStringLiteral("Words a text must keep"));
    ASSERT_FALSE(rows.isEmpty());
    const QStringList known = keys();
    const TextOf text_of = [&](const QString& language, const QString& key) -> std::optional<QString> {
        // Keeps an unknown key apart from a known key with an empty text: the first is reported as
        // missing, the second as lacking its word.
        if (!known.contains(key)) return std::nullopt;
        return text(language, key);
    };
    const QStringList faults = lost_words(rows, text_of);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST_F(GlossaryCheck, NeitherTheTableNorTheManualsUseARejectedWord) {
    const QList<QStringList> rows = table_rows(glossary_, QStringLiteral("Words we do not use"));
    ASSERT_FALSE(rows.isEmpty());
    const QDir docs(QDir(source_folder()).filePath("resources/docs"));
    const QStringList manuals = docs.entryList({"*.md"}, QDir::Files);
    ASSERT_FALSE(manuals.isEmpty());

    QStringList faults;
    for (const QStringList& row : rows) {
        // The language cell selects both the table texts and, as the ending ".de.md" for "de", the
        // manuals to search.
        const QString& language = row[0];
        const QString& word = row[1];
        for (const QString& key : keys()) {
            // The word is also found inside longer words, whatever its case, so a short entry in
            // the glossary can reject many texts.
            if (text(language, key).contains(word, Qt::CaseInsensitive))
                faults << QStringLiteral("%1 (%2): \"%3\" uses \"%4\"").arg(key, language, text(language, key), word);
        }
        for (const QString& manual : manuals) {
            if (!manual.endsWith("." + language + ".md")) continue;
            const QStringList lines = read_text(docs.filePath(manual)).split(u'\n');
            for (qsizetype n = 0; n < lines.size(); ++n) {
                if (lines[n].contains(word, Qt::CaseInsensitive))
                    faults << QStringLiteral("%1:%2 uses \"%3\"").arg(manual).arg(n + 1).arg(word);
            }
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

}  // namespace
