#include "elements/lanczos.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

namespace zv {

namespace {

constexpr int LOBES = 3;

// Neither pass may hold more floats than this many pixels' worth (256 MiB):
// symbols are a few hundred pixels wide, so anything larger is a broken file
// or an absurd zoom, and answering null beats exhausting memory.
constexpr qint64 MAX_PASS_PIXELS = qint64(1) << 24;

double lanczos_kernel(double x) {
    x = std::abs(x);
    if (x < 1e-9) return 1.0;
    if (x >= LOBES) return 0.0;
    const double px = std::numbers::pi * x;
    return LOBES * std::sin(px) * std::sin(px / LOBES) / (px * px);
}

// For every output pixel along one axis: the first source pixel it reads and
// its weights, at most `stride` of them, normalised to sum 1.
struct AxisTaps {
    int stride = 0;
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;  // output index × stride
};

AxisTaps axis_taps(int source_size, int target_size) {
    const double scale = double(source_size) / target_size;
    const double filter_scale = std::max(1.0, scale);  // widen the kernel when shrinking
    const double support = LOBES * filter_scale;
    AxisTaps taps;
    taps.stride = int(std::ceil(support)) * 2 + 2;
    taps.first.resize(target_size);
    taps.count.resize(target_size);
    taps.weights.assign(size_t(target_size) * taps.stride, 0.0f);
    std::vector<double> raw(taps.stride);
    for (int out = 0; out < target_size; ++out) {
        const double centre = (out + 0.5) * scale;
        const int lo = std::max(0, int(std::floor(centre - support)));
        const int hi = std::min(source_size, int(std::ceil(centre + support)));
        const int n = std::min(hi - lo, taps.stride);
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            raw[i] = lanczos_kernel((lo + i + 0.5 - centre) / filter_scale);
            sum += raw[i];
        }
        float* w = &taps.weights[size_t(out) * taps.stride];
        if (std::abs(sum) < 1e-12) {
            // Cannot happen for a kernel whose centre lobe covers the nearest
            // pixel, but a zero sum must not divide: take the nearest pixel.
            const int nearest = std::clamp(int(centre), lo, std::max(lo, hi - 1)) - lo;
            w[nearest] = 1.0f;
        } else {
            for (int i = 0; i < n; ++i) w[i] = float(raw[i] / sum);
        }
        taps.first[out] = lo;
        taps.count[out] = std::max(n, 1);
    }
    return taps;
}

QImage resize_checked(const QImage& source, int width, int height) {
    const QImage straight = source.convertToFormat(QImage::Format_RGBA8888);
    if (straight.isNull()) return {};
    const int in_w = straight.width();
    const int in_h = straight.height();
    const AxisTaps across = axis_taps(in_w, width);
    const AxisTaps down = axis_taps(in_h, height);

    // Rows first: width × in_h premultiplied RGBA floats.
    std::vector<float> rows(size_t(width) * in_h * 4);
    std::vector<float> line(size_t(in_w) * 4);
    for (int y = 0; y < in_h; ++y) {
        const uchar* src = straight.constScanLine(y);
        for (int x = 0; x < in_w; ++x) {
            const float a = src[x * 4 + 3] * (1.0f / 255.0f);
            line[x * 4 + 0] = src[x * 4 + 0] * a;
            line[x * 4 + 1] = src[x * 4 + 1] * a;
            line[x * 4 + 2] = src[x * 4 + 2] * a;
            line[x * 4 + 3] = src[x * 4 + 3];
        }
        float* out_row = &rows[size_t(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            const float* w = &across.weights[size_t(x) * across.stride];
            const float* in = &line[size_t(across.first[x]) * 4];
            float r = 0, g = 0, b = 0, a = 0;
            for (int i = 0; i < across.count[x]; ++i) {
                r += w[i] * in[i * 4 + 0];
                g += w[i] * in[i * 4 + 1];
                b += w[i] * in[i * 4 + 2];
                a += w[i] * in[i * 4 + 3];
            }
            out_row[x * 4 + 0] = r;
            out_row[x * 4 + 1] = g;
            out_row[x * 4 + 2] = b;
            out_row[x * 4 + 3] = a;
        }
    }

    QImage result(width, height, QImage::Format_RGBA8888);
    if (result.isNull()) return {};
    std::vector<float> acc(size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        const float* w = &down.weights[size_t(y) * down.stride];
        for (int j = 0; j < down.count[y]; ++j) {
            const float* in = &rows[size_t(down.first[y] + j) * width * 4];
            const float weight = w[j];
            for (int k = 0; k < width * 4; ++k) acc[k] += weight * in[k];
        }
        uchar* dst = result.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // The negative lobes overshoot: clamp alpha to its range and the
            // premultiplied colour to [0, alpha] so no channel leaves 0…255.
            const float a = std::clamp(acc[x * 4 + 3], 0.0f, 255.0f);
            const int alpha = int(std::lround(a));
            dst[x * 4 + 3] = uchar(alpha);
            for (int c = 0; c < 3; ++c) {
                int value = 0;
                if (alpha > 0) {
                    const float premultiplied = std::clamp(acc[x * 4 + c], 0.0f, a);
                    value = std::clamp(int(std::lround(premultiplied * 255.0f / a)), 0, 255);
                }
                dst[x * 4 + c] = uchar(value);
            }
        }
    }
    return result;
}

}  // namespace

QImage lanczos_resize(const QImage& source, int width, int height) {
    if (source.isNull() || width < 1 || height < 1) return {};
    if (qint64(width) * source.height() > MAX_PASS_PIXELS || qint64(width) * height > MAX_PASS_PIXELS ||
        qint64(source.width()) * source.height() > MAX_PASS_PIXELS) {
        return {};
    }
    try {
        return resize_checked(source, width, height);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace zv
