#include "elements/resource_image.h"

#include <QImageReader>

namespace zv {

namespace {

// Enough for the largest picture allowed, at 16 bits per channel, and no more:
// a format that cannot tell its size up front still stops at this.
constexpr int DECODE_LIMIT_MB = 16;

bool too_large(QSize size) { return size.width() > MAX_RESOURCE_IMAGE_SIDE || size.height() > MAX_RESOURCE_IMAGE_SIDE; }

QString size_problem(QSize size) {
    return QStringLiteral("%1 × %2 Pixel, größer als %3 × %3")
        .arg(size.width())
        .arg(size.height())
        .arg(MAX_RESOURCE_IMAGE_SIDE);
}

// The reader's allocation limit is process-wide; it is narrowed only while a
// resource picture is decoded.
class DecodeLimit {
public:
    DecodeLimit() : previous_(QImageReader::allocationLimit()) { QImageReader::setAllocationLimit(DECODE_LIMIT_MB); }
    ~DecodeLimit() { QImageReader::setAllocationLimit(previous_); }
    DecodeLimit(const DecodeLimit&) = delete;
    DecodeLimit& operator=(const DecodeLimit&) = delete;

private:
    int previous_;
};

}  // namespace

ResourceImage read_resource_image(const QString& path) {
    QImageReader reader(path);
    // From the file's header, without decoding it.
    const QSize stated = reader.size();
    if (stated.isValid() && too_large(stated)) return {{}, size_problem(stated), true};
    const DecodeLimit limit;
    QImage image = reader.read();
    if (image.isNull()) return {{}, reader.errorString(), false};
    if (too_large(image.size())) return {{}, size_problem(image.size()), true};
    return {std::move(image), {}, false};
}

}  // namespace zv
