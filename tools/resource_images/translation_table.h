#pragma once

// The project's translation table as text (UTF-8, tab-separated, header
// "key de en es"), read for the symbol names of the overview document.

#include <QHash>
#include <QString>

namespace zv::resources {

class TranslationTable {
public:
    // A missing or unreadable file gives an empty table.
    static TranslationTable read(const QString& path);

    // The text for `language` ("de", "en", "es"), falling back to English,
    // then German, then the key itself, as the program does.
    QString translate(const QString& key, const QString& language) const;

    bool empty() const { return texts_.isEmpty(); }

private:
    QHash<QString, QHash<QString, QString>> texts_;  // key -> language -> text
};

}  // namespace zv::resources
