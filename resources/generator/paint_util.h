// Kestrov — drawing helpers shared by the picture and the icon: a fixed
// random sequence, soft shadows and chess glyph outlines.

#pragma once

#include <cstdint>
#include <functional>

#include <QFont>
#include <QImage>
#include <QPainterPath>

namespace Kestrov {

// A small fixed-seed generator (SplitMix64), so every run draws the same
// wood grain on every platform.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state(seed) {}
    std::uint64_t Next();
    double Uniform(double low, double high); // in [low, high)

  private:
    std::uint64_t state;
};

// Blurs a premultiplied ARGB image in place with three box passes, which
// comes close to a Gaussian of the same radius (in pixels).
void BlurImage(QImage& image, int radius);

// Paints `draw` into a transparent layer the size of `like`, at the same
// device pixel ratio, and blurs it by `blur` logical pixels.
QImage SoftLayer(const QImage& like, qreal blur, const std::function<void(QPainter&)>& draw);

// The outline of one character of `font`, with its origin on the baseline.
QPainterPath GlyphPath(const QFont& font, char32_t code);

// Only the outer contours of `path`, filled: the shape with its holes closed.
QPainterPath OuterContours(const QPainterPath& path);

} // namespace Kestrov
