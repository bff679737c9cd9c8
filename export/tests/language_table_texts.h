#pragma once
// The program's own language table (key, German, English, Spanish, tab
// separated), read straight from its source so that message tests compare
// against the texts the user will see.

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace zv::testing {

class LanguageTableTexts {
public:
    // `test_source` is the __FILE__ of a test in export/tests/.
    explicit LanguageTableTexts(const char* test_source) {
        QFile file(QFileInfo(QString::fromUtf8(test_source)).absolutePath() + "/../../resources/translations.tsv");
        if (!file.open(QIODevice::ReadOnly)) return;
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        for (QString line : lines) {
            if (line.endsWith('\r')) line.chop(1);
            const QStringList columns = line.split('\t');
            if (columns.size() < 4) continue;
            for (int i = 1; i < 4; ++i) texts_[{columns[0].toStdString(), i}] = unescaped(columns[i]);
        }
    }
    bool loaded() const { return !texts_.empty(); }

    // The escapes the generated workbook resolves: \n, \t and \\.
    static QString unescaped(const QString& text) {
        QString result;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != u'\\' || i + 1 == text.size()) {
                result.append(text[i]);
                continue;
            }
            const QChar next = text[++i];
            result.append(next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next);
        }
        return result;
    }

    // The text of `key` in "de", "en" or "es"; the key itself when missing.
    QString text(std::string_view language, std::string_view key) const {
        const int column = language == "de" ? 1 : language == "en" ? 2 : 3;
        const auto it = texts_.find({std::string(key), column});
        return it != texts_.end() ? it->second : QString::fromUtf8(key.data(), qsizetype(key.size()));
    }

private:
    std::map<std::pair<std::string, int>, QString> texts_;
};

}  // namespace zv::testing
