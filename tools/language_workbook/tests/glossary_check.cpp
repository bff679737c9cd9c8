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

#include <sstream>

namespace {

// Checks translated texts and manuals against rules kept as Markdown tables in a glossary. Before
// each test the fixture reads the glossary and loads the workbook into a translator; the test then
// extracts its own table by section heading and looks texts up by language and key. The term and
// rejected-word tests collect their faults and report them together at the end, so one run shows
// the full list. Folders come from environment variables, where an empty value counts as unset,
// and otherwise from compile-time defaults.
QString from_environment(const char* name, const char* fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

QString resource_folder() { return from_environment("ZV_RESOURCE_DIR", ZV_DEFAULT_RESOURCE_DIR); }
QString source_folder() { return from_environment("ZV_SOURCE_DIR", ZV_DEFAULT_SOURCE_DIR); }

// An unreadable file gives an empty string, just as an empty file does, so a caller that needs the
// content must test for it.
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
            // Each "## " heading switches the section on or off by exact name. A "### " heading
            // does not match the prefix, so tables below it still belong to the section.
            inside = line.mid(3).trimmed() == section;
            table_line = 0;
            continue;
        }
        if (!inside || !line.trimmed().startsWith(u'|')) continue;
        // The count restarts at a heading, not at a table: a second table in the same section
        // would have its header returned as a row.
        if (++table_line <= 2) continue;  // the header and the |---| line
        // "| a | b |" splits into four pieces, the outer two empty; those are removed. A row
        // without its closing bar would lose its last cell here.
        QStringList cells = line.trimmed().split(u'|');
        cells.removeFirst();
        cells.removeLast();
        for (QString& cell : cells) cell = cell.trimmed();
        rows.append(cells);
    }
    return rows;
}

// Splits a cell into its alternative forms: "a; b;" gives "a" and "b". Dropping empty forms
// matters, since an empty string is contained in any text.
QStringList forms(const QString& cell) {
    QStringList result;
    for (const QString& form : cell.split(u';')) {
        if (!form.trimmed().isEmpty()) result << form.trimmed();
    }
    return result;
}

struct Term {
    QStringList de, en, es;
};

// Matches parts of words and ignores case, so "box" is found in "Boxes". An empty candidate list
// gives false.
bool contains_any(const QString& text, const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        if (text.contains(candidate, Qt::CaseInsensitive)) return true;
    }
    return false;
}

// The terms a German text uses. Where the forms of two terms overlap, the
// longer one is meant ("Kanban-Box" is not a "Box").
QList<int> terms_used(const QString& german, const QList<Term>& terms) {
    // A range from start up to but not including end; term is an index into the term list.
    struct Match { int term; qsizetype start; qsizetype end; };
    QList<Match> matches;
    for (int t = 0; t < terms.size(); ++t) {
        for (const QString& form : terms[t].de) {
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
            // Only a strictly longer match of another term covers this one. In "Kanban-Box" the
            // range 7 to 10 of "Box" lies within 0 to 10 and is dropped, while a separate "Box"
            // elsewhere in the text still counts. Two terms with the same range are both kept.
            covered |= other.term != match.term && other.start <= match.start && other.end >= match.end &&
                       other.end - other.start > match.end - match.start;
        }
        if (!covered && !used.contains(match.term)) used.append(match.term);
    }
    return used;
}

class GlossaryCheck : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on a loaded
    // glossary and table.
    void SetUp() override {
        glossary_ = read_text(QDir(source_folder()).filePath("resources/glossary.md"));
        ASSERT_FALSE(glossary_.isEmpty()) << "no glossary in " << source_folder().toStdString();
        std::ostringstream console;
        const QString workbook = QDir(resource_folder()).filePath("QELT-Sprachen.xlsx");
        ASSERT_TRUE(translator_._load_language_table(workbook, console)) << console.str();
    }

    // A missing language or key gives an empty text instead of an error, which the tests then see
    // as a missing term or a letter of the wrong length.
    QString text(const QString& language, const QString& key) const {
        return translator_.translations().value(language).value(key);
    }

    // The German keys drive the checks; a key present only in another language is not visited.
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
    // Guards against a renamed heading or a broken table, with which the test would pass without
    // comparing anything.
    ASSERT_GT(terms.size(), 10);

    QStringList faults;
    for (const QString& key : keys()) {
        const QString german = text("de", key);
        for (const int t : terms_used(german, terms)) {
            for (const auto& [language, wanted] : {std::pair{QStringLiteral("en"), terms[t].en},
                                                   std::pair{QStringLiteral("es"), terms[t].es}}) {
                const QString translated = text(language, key);
                // One accepted form anywhere in the translation is enough, however often the
                // German text uses the term.
                if (!contains_any(translated, wanted)) {
                    // Calling first() is valid because a term is only reported as used after one
                    // of its German forms matched.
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
        // Starts afresh for each language: letters must differ within a language but may recur
        // across languages.
        QStringList seen;
        for (const QStringList& row : rows) {
            const QString key = "language_marker_letter_" + row[0];
            const QString letter = text(languages[l], key);
            SCOPED_TRACE((key + " " + languages[l]).toStdString());
            // Cell 0 holds the key's ending and the letters follow in the order of languages, so
            // English, with l = 1, is cell 2.
            EXPECT_EQ(letter, row[1 + l]);
            // Has to stop the test, since letter[0] below needs a character to be there.
            ASSERT_EQ(letter.size(), 1);
            EXPECT_TRUE(letter[0].isLetter());
            EXPECT_FALSE(seen.contains(letter)) << "two markers share " << letter.toStdString();
            seen << letter;
        }
    }
}

TEST_F(GlossaryCheck, NeitherTheTableNorTheManualsUseARejectedWord) {
    const QList<QStringList> rows = table_rows(glossary_, QStringLiteral("Words we do not use"));
    ASSERT_FALSE(rows.isEmpty());
    const QDir docs(QDir(source_folder()).filePath("resources/docs"));
    const QStringList manuals = docs.entryList({"*.md"}, QDir::Files);
    ASSERT_FALSE(manuals.isEmpty());

    QStringList faults;
    for (const QStringList& row : rows) {
        const QString& language = row[0];
        const QString& word = row[1];
        for (const QString& key : keys()) {
            // Parts of words count too, so a rejected word is also reported inside a longer one.
            if (text(language, key).contains(word, Qt::CaseInsensitive))
                faults << QStringLiteral("%1 (%2): \"%3\" uses \"%4\"").arg(key, language, text(language, key), word);
        }
        for (const QString& manual : manuals) {
            // A manual carries its language before the extension, as in "name.de.md", and is
            // searched only for that language's words.
            if (!manual.endsWith("." + language + ".md")) continue;
            const QStringList lines = read_text(docs.filePath(manual)).split(u'\n');
            // Searching line by line gives the fault its line number, but a phrase broken across
            // two lines is not found.
            for (qsizetype n = 0; n < lines.size(); ++n) {
                if (lines[n].contains(word, Qt::CaseInsensitive))
                    faults << QStringLiteral("%1:%2 uses \"%3\"").arg(manual).arg(n + 1).arg(word);
            }
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

}  // namespace
