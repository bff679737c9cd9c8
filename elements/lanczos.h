#pragma once
// Lanczos resampling (a = 3) of our own: Qt's smooth scaling is bilinear or
// box filtered, which blurs the small symbol pictograms more than the
// windowed sinc does.

#include <QImage>

namespace zv {

// `source` resized to exactly width × height, as Format_RGBA8888 (straight
// alpha). Separable (rows, then columns) on premultiplied alpha, so fully
// transparent pixels do not bleed their colour into visible edges. Pixel
// centres are aligned (output centre x + 0.5 maps to source (x + 0.5) × scale);
// taps outside the source are dropped and the rest renormalised, so a constant
// image stays constant up to its border. When shrinking, the kernel is
// widened by the scale factor so every source pixel counts. A null source, a
// width or height below 1, or an image too large to allocate answers a null
// image.
QImage lanczos_resize(const QImage& source, int width, int height);

}  // namespace zv
