// Kestrov — drawing helpers shared by the picture and the icon.

#include "paint_util.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>

namespace Kestrov {

namespace {

// One box pass along a row or column of `count` pixels, `stride` apart.
void BoxPass(std::uint32_t* pixels, int count, int stride, int radius,
             std::vector<std::uint32_t>& line) {
    // Works from a copy so each average reads original values while results are written back in
    // place.
    line.resize(count);
    for (int i = 0; i < count; ++i)
        line[i] = pixels[i * stride];

    // A window of 2r + 1 pixels; radius 2 averages 5.
    const int window = 2 * radius + 1;
    int sum[4] = {0, 0, 0, 0};
    auto channel = [](std::uint32_t pixel, int c) { return int((pixel >> (8 * c)) & 0xff); };
    // Indices past either end clamp to the edge pixel, so edges are extended rather than faded.
    auto at = [&](int i) { return line[std::clamp(i, 0, count - 1)]; };

    // Primes the sum for pixel 0 with positions -r through r.
    for (int i = -radius; i <= radius; ++i)
        for (int c = 0; c < 4; ++c)
            sum[c] += channel(at(i), c);

    for (int i = 0; i < count; ++i) {
        std::uint32_t out = 0;
        for (int c = 0; c < 4; ++c)
            out |= std::uint32_t((sum[c] + window / 2) / window) << (8 * c);
        pixels[i * stride] = out;
        // Slides the window by adding the entering pixel and dropping the leaving one, so each
        // pixel costs the same whatever the radius.
        for (int c = 0; c < 4; ++c)
            sum[c] += channel(at(i + radius + 1), c) - channel(at(i - radius), c);
    }
}

} // namespace

// Advances the state by a fixed constant and mixes it with shifts and multiplies; the same
// starting state always gives the same sequence.
std::uint64_t Rng::Next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double Rng::Uniform(double low, double high) {
    // The top 53 bits scaled by 2^-53 give a value from `low` up to but not including `high`.
    return low + (high - low) * double(Next() >> 11) / double(1ULL << 53);
}

void BlurImage(QImage& image, int radius) {
    if (radius < 1)
        return;
    // Premultiplied pixels keep transparent neighbours from pulling colour in, and BoxPass reads
    // each pixel as one 32-bit word.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    auto* bits = reinterpret_cast<std::uint32_t*>(image.bits());
    // Stride is in pixels, since rows may carry padding.
    const int stride = int(image.bytesPerLine() / 4);
    std::vector<std::uint32_t> line;

    // Three rounds of row and column passes approach a Gaussian blur.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            BoxPass(bits + y * stride, width, 1, radius, line);
        for (int x = 0; x < width; ++x)
            BoxPass(bits + x, height, stride, radius, line);
    }
}

// The layer copies the size and pixel ratio of `like`, so `draw` paints in logical coordinates;
// the result is blurred.
QImage SoftLayer(const QImage& like, qreal blur, const std::function<void(QPainter&)>& draw) {
    QImage layer(like.size(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(like.devicePixelRatio());
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    }
    // Three box passes of radius r spread about as far as a Gaussian of sigma r.
    BlurImage(layer, int(std::lround(blur * like.devicePixelRatio() / 1.7)));
    return layer;
}

// The text baseline sits at y = 0, so most of the glyph lies at negative y.
QPainterPath GlyphPath(const QFont& font, char32_t code) {
    QPainterPath path;
    path.addText(0, 0, font, QString::fromUcs4(&code, 1));
    return path;
}

// A contour is dropped when its first point lies inside another contour whose bounding box holds
// its own; holes and anything nested in them are removed.
QPainterPath OuterContours(const QPainterPath& path) {
    const QList<QPolygonF> contours = path.toSubpathPolygons();
    QPainterPath outer;
    outer.setFillRule(Qt::WindingFill);
    for (qsizetype i = 0; i < contours.size(); ++i) {
        const QPointF probe = contours[i].first();
        bool inside = false;
        for (qsizetype j = 0; j < contours.size() && !inside; ++j)
            inside = j != i && contours[j].containsPoint(probe, Qt::OddEvenFill) &&
                     contours[j].boundingRect().contains(contours[i].boundingRect());
        if (!inside)
            outer.addPolygon(contours[i]);
    }
    // Contours may run either way round; uniting them fills each one whole.
    QPainterPath filled;
    // Uniting the kept polygons one at a time fills each whole whatever its direction.
    for (const QPolygonF& polygon : outer.toSubpathPolygons()) {
        QPainterPath one;
        one.addPolygon(polygon);
        filled = filled.united(one);
    }
    return filled;
}

} // namespace Kestrov
