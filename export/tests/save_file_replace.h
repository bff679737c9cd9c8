#pragma once
// Stands in for the documents' safe replace, which this folder cannot see: a
// save file that takes the target's place in one rename.

#include <QSaveFile>
#include <QString>

#include <string>
#include <string_view>

namespace zv::export_test {

inline bool replace_with_save_file(const QString& target, std::string_view bytes, std::string& error) {
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) ||
        !file.commit()) {
        error = file.errorString().toStdString();
        return false;
    }
    return true;
}

}  // namespace zv::export_test
