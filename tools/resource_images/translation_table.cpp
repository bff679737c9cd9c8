/*
 * Parses tab-separated text into a nested hash, using the header row to name each column's
 * language, then answers lookups from that hash through a chain of fallback languages.
 */
#include "tools/resource_images/translation_table.h"

#include <QFile>
#include <QStringList>

namespace zv::resources {

TranslationTable TranslationTable::read(const QString& path) {
    TranslationTable table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return table;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    if (lines.isEmpty()) return table;

    const QStringList header = lines.first().trimmed().split('\t');
    for (int row = 1; row < lines.size(); ++row) {
        QString line = lines[row];
        // Trimming the whole line here would also strip a leading tab, so a row with an empty key
        // would pass its first text off as the key.
        if (line.endsWith('\r')) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        const QStringList cells = line.split('\t');
        const QString key = cells.first().trimmed();
        if (key.isEmpty()) continue;
        // Column 0 is the key; short rows leave languages unset, and a repeated key overwrites
        // cell by cell.
        for (int column = 1; column < header.size() && column < cells.size(); ++column) {
            table.texts_[key][header[column].trimmed().toLower()] = cells[column].trimmed();
        }
    }
    return table;
}

QString TranslationTable::translate(const QString& key, const QString& language) const {
    const auto row = texts_.constFind(key);
    if (row != texts_.constEnd()) {
        // Empty cells count as missing: asking for "es" where only "de" has text tries es, en,
        // then returns the German.
        for (const QString& candidate : {language.toLower(), QString("en"), QString("de")}) {
            const QString text = row->value(candidate);
            if (!text.isEmpty()) return text;
        }
    }
    return key;
}

}  // namespace zv::resources
