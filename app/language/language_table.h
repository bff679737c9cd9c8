#pragma once
// The language table in memory and the lookup of translated texts.

#include <QHash>
#include <QString>

#include <array>
#include <iosfwd>

namespace zv::language {

// The interface languages, in the order the program offers them.
inline constexpr std::array<const char*, 3> LANGUAGE_CODES = {"de", "en", "es"};

bool is_supported_language(const QString& code);

// Language code → key → text. All three language maps always exist.
using Translations = QHash<QString, QHash<QString, QString>>;

class Translator {
public:
    Translator();

    // Replaces the table by the rows of the workbook at `path` and reports
    // the outcome on `console`. Returns false when the workbook is missing
    // or could not be read completely; the rows read before a failure stay.
    bool _load_language_table(const QString& path, std::ostream& console);
    bool _load_language_table(const QString& path);  // reports on standard output

    // The text of `key` in the language in force, else in English, else in
    // German; the key itself when all three are missing or empty.
    QString _translate(const QString& key) const;

    // The same lookup starting from `language` instead of the language in force.
    QString _translate_in(const QString& language, const QString& key) const;

    // A box field's label; the field's own name when the table has no text for it.
    QString _translate_field_label(const QString& box_type, const QString& field_id,
                                   const QString& field_name) const;

    // The pure part of switching the language: takes a supported code that
    // differs from the language in force and answers whether it did.
    bool _set_current_language(const QString& code);

    // The placeholder name of an unsaved diagram follows the language: a name
    // equal to the placeholder of any language becomes the placeholder of the
    // language in force; any other name is returned unchanged.
    QString _placeholder_filename_after_switch(const QString& current_filename) const;

    const Translations& translations() const { return translations_; }
    const QString& current_language() const { return current_language_; }

private:
    void _clear_translations();
    QString _stored_text(const QString& language, const QString& key) const;
    // The first non-empty text along the fallback chain, or the empty text.
    QString _first_text(const QString& language, const QString& key) const;

    Translations translations_;
    QString current_language_ = QStringLiteral("de");
};

}  // namespace zv::language
