/*
 * Encodes the images as PNG in memory before the target is opened, because the directory at the
 * front of an ICO file must state the length and offset of data that comes after it. Header,
 * directory and PNG blocks then go out in the order of the input. Writing goes through a temporary
 * file, so a failed call leaves an existing icon as it was.
 */
#include "tools/resource_images/ico_writer.h"

#include <QBuffer>
#include <QDataStream>
#include <QSaveFile>

namespace zv::resources {

bool write_ico(const QString& path, const std::vector<QImage>& images, QString* error) {
    std::vector<QByteArray> encoded;
    for (const QImage& image : images) {
        // A null image has width 0 and is refused here too.
        if (image.width() != image.height() || image.width() < 1 || image.width() > 256) {
            if (error) *error = QString("icon image of %1 x %2 cannot go into an ICO file").arg(image.width()).arg(image.height());
            return false;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
        encoded.push_back(png);
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint16 count = static_cast<quint16>(images.size());
    out << quint16(0) << quint16(1) << count;  // reserved, type icon, number of entries

    // The header takes 6 bytes and each entry 16, so with three images the first PNG starts at 54;
    // if it has 1000 bytes, the second starts at 1054.
    quint32 offset = 6 + 16 * count;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int side = images[i].width();
        const quint8 stored_side = side == 256 ? 0 : static_cast<quint8>(side);  // 0 stands for 256
        out << stored_side << stored_side << quint8(0) << quint8(0);  // no palette, reserved
        out << quint16(1) << quint16(32);                              // planes, bits per pixel
        out << quint32(encoded[i].size()) << offset;
        offset += encoded[i].size();
    }
    for (const QByteArray& png : encoded) out.writeRawData(png.constData(), png.size());

    if (out.status() != QDataStream::Ok || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace zv::resources
