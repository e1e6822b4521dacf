// Kestrov — the program icon: a cream knight's head on a brown ground.

#include "icon.h"
#include "paint_util.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include <QLinearGradient>
#include <QPainter>

namespace Kestrov {

namespace {

// Drawn through GlyphPath with the DejaVu Sans font set in DrawIcon.
constexpr char32_t BlackKnight = 0x265e;

// Channels are doubles so k-means centres can sit between integer values.
struct Colour {
    double r, g, b;
};

// Squared distance with weights 2, 4 and 3 for red, green and blue; it is only compared, so no
// square root is taken. E.g. a red gap of 10 scores 200, a green gap of 10 scores 400.
double Distance(const Colour& a, const Colour& b) {
    // Weighted the way the eye weighs the channels.
    return 2 * (a.r - b.r) * (a.r - b.r) + 4 * (a.g - b.g) * (a.g - b.g) +
           3 * (a.b - b.b) * (a.b - b.b);
}

// Ties keep the earlier index because of the strict comparison; an empty palette returns 0.
std::size_t Nearest(const std::vector<Colour>& palette, const Colour& c) {
    std::size_t best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const double d = Distance(palette[i], c);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace

// Paints in premultiplied format, then returns straight ARGB32. The painter lives in its own block
// so it is finished before the conversion.
QImage DrawIcon(int size) {
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    const qreal s = size;
    // The stroke width scales with the icon: 1 pixel up to 32, 2 at 64, 8 at 256.
    const qreal line = std::max(1.0, s / 32);
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);

        // The brown tile, with a dark rim and a lit upper edge.
        const QRectF tile = QRectF(0, 0, s, s).adjusted(line / 2, line / 2, -line / 2, -line / 2);
        // The tile above is inset by half a stroke so the rim stays inside the image. The corner
        // radius is 16% of the side, about 5 pixels at 32.
        const qreal radius = s * 0.16;
        QLinearGradient ground(0, 0, 0, s);
        ground.setColorAt(0, QColor(168, 101, 48));
        ground.setColorAt(0.55, QColor(120, 62, 24));
        ground.setColorAt(1, QColor(82, 38, 12));
        painter.setPen(QPen(QColor(50, 22, 6), line));
        painter.setBrush(ground);
        painter.drawRoundedRect(tile, radius, radius);
        // Drawn only from 32 pixels up, one stroke inside the tile with its radius reduced to
        // match, fading from part-opaque at the top to clear 40% of the way down.
        if (size >= 32) {
            const QRectF inner = tile.adjusted(line, line, -line, -line);
            QLinearGradient rim(0, 0, 0, s);
            rim.setColorAt(0, QColor(255, 214, 160, 150));
            rim.setColorAt(0.4, QColor(255, 214, 160, 0));
            painter.setPen(QPen(QBrush(rim), line));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(inner, radius - line, radius - line);
        }

        // The knight's head, scaled to fill most of the tile.
        QFont font("DejaVu Sans");
        // The glyph is built large so its path keeps detail; the transform below scales it to the
        // icon.
        font.setPixelSize(400);
        // Below 32 pixels the eye and the mane line only blur: the plain
        // head reads better.
        const QPainterPath solid = GlyphPath(font, BlackKnight);
        // OuterContours drops the nested contours, such as the eye, and fills the outline whole.
        const QPainterPath glyph = size < 32 ? OuterContours(solid) : solid;
        // The box is measured on the outer contours so both variants are placed alike.
        const QRectF box = OuterContours(glyph).boundingRect();
        // The head's height is 80% of the side below 32 pixels and 74% otherwise, e.g. about 35.5
        // pixels at 48.
        const qreal scale = s * (size < 32 ? 0.8 : 0.74) / box.height();
        QTransform place;
        // Applied in reverse order: the glyph box's bottom centre goes to the origin, is scaled,
        // then lands at the horizontal centre and 87.5% of the way down, or 90% when small.
        place.translate(s * 0.5, s * (size < 32 ? 0.9 : 0.875));
        place.scale(scale, scale);
        place.translate(-box.center().x(), -box.bottom());
        const QPainterPath knight = place.map(glyph);

        // The shadow is offset down-right by 3.5% of the side and blurred on its own layer, then
        // drawn before the head so the head covers it.
        const QImage shadow = SoftLayer(icon, s / 40, [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 150));
            p.drawPath(knight.translated(s * 0.035, s * 0.035));
        });
        painter.drawImage(0, 0, shadow);

        const QRectF head = knight.boundingRect();
        QLinearGradient cream(head.topLeft(), head.bottomRight());
        cream.setColorAt(0, QColor(255, 250, 234));
        cream.setColorAt(0.6, QColor(244, 228, 192));
        cream.setColorAt(1, QColor(222, 196, 148));
        // The outline is 0.9 of a stroke from 48 pixels up and 1 pixel below that.
        painter.setPen(QPen(QColor(46, 20, 4), size >= 48 ? line * 0.9 : 1.0));
        painter.setBrush(cream);
        painter.drawPath(knight);
    }
    return icon.convertToFormat(QImage::Format_ARGB32);
}

// Produces an Indexed8 image whose table holds transparent entry 0 plus up to `colours` - 1 opaque
// entries.
QImage ReduceColours(const QImage& icon, int colours) {
    const QImage source = icon.convertToFormat(QImage::Format_ARGB32);
    auto opaque = [](QRgb pixel) { return qAlpha(pixel) >= 128; };

    // Count the opaque colours, then choose the palette by k-means, seeded
    // with the most common colour and then each colour farthest from those
    // chosen so far. No randomness: the same icon gives the same palette.
    std::map<QRgb, int> counts;
    // Counts are keyed by RGB with alpha forced opaque, so one colour at different alphas is
    // counted once.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (const QRgb p = source.pixel(x, y); opaque(p))
                ++counts[qRgb(qRed(p), qGreen(p), qBlue(p))];

    std::vector<std::pair<Colour, int>> samples;
    for (const auto& [rgb, count] : counts)
        samples.push_back({{double(qRed(rgb)), double(qGreen(rgb)), double(qBlue(rgb))}, count});
    // Descending count; stable sorting keeps ties in the map's ascending RGB order, which keeps
    // the palette repeatable.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });

    // One slot is kept for transparency, so 16 colours allows at most 15 entries, and fewer when
    // the icon has fewer distinct opaque colours.
    const std::size_t wanted = std::min<std::size_t>(colours - 1, samples.size());
    std::vector<Colour> palette;
    // A fully transparent icon leaves the palette empty, and every pixel gets index 0.
    if (!samples.empty())
        palette.push_back(samples.front().first);
    // Colours already chosen are at distance 0 from themselves, so while distinct colours remain
    // unchosen a chosen one is never picked again.
    while (palette.size() < wanted) {
        std::size_t far = 0;
        double farDistance = -1;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double d =
                Distance(palette[Nearest(palette, samples[i].first)], samples[i].first);
            if (d > farDistance) {
                farDistance = d;
                far = i;
            }
        }
        palette.push_back(samples[far].first);
    }
    // A fixed 40 rounds with no early stop; each centre moves to the count-weighted mean of the
    // samples nearest it.
    for (int round = 0; round < 40; ++round) {
        std::vector<Colour> sums(palette.size(), {0, 0, 0});
        std::vector<double> weights(palette.size(), 0);
        for (const auto& [c, count] : samples) {
            const std::size_t i = Nearest(palette, c);
            sums[i] = {sums[i].r + c.r * count, sums[i].g + c.g * count, sums[i].b + c.b * count};
            weights[i] += count;
        }
        // A centre with no samples keeps its previous place.
        for (std::size_t i = 0; i < palette.size(); ++i)
            if (weights[i] > 0)
                palette[i] = {sums[i].r / weights[i], sums[i].g / weights[i],
                              sums[i].b / weights[i]};
    }

    // Index 0 is the transparent colour; the others follow.
    QList<QRgb> table{qRgba(0, 0, 0, 0)};
    for (const Colour& c : palette)
        table.push_back(qRgb(int(std::lround(c.r)), int(std::lround(c.g)), int(std::lround(c.b))));

    QImage reduced(source.size(), QImage::Format_Indexed8);
    reduced.setColorTable(table);
    for (int y = 0; y < source.height(); ++y) {
        uchar* line = reduced.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = source.pixel(x, y);
            // Opaque pixels take 1 plus the nearest centre's index, skipping the transparent
            // entry; nearest centre 0 gives index 1.
            line[x] = opaque(p) ? uchar(1 + Nearest(palette, {double(qRed(p)), double(qGreen(p)),
                                                              double(qBlue(p))}))
                                : 0;
        }
    }
    return reduced;
}

} // namespace Kestrov
