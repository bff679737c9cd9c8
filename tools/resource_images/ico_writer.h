#pragma once

// Writes an ICO file whose entries are PNG images, the form Windows has read
// since Vista for every size, and which keeps the alpha channel intact.

#include <QImage>
#include <QString>
#include <vector>

namespace zv::resources {

// `images` must be square and at most 256 pixels wide.
bool write_ico(const QString& path, const std::vector<QImage>& images, QString* error);

}  // namespace zv::resources
