// Kestrov — the window picture: a wooden chessboard in perspective on a grey
// ground, with the words that tell the user what to do.
//
// The board is drawn flat, in squares, and a projective transform lays it
// into its trapezoid, so the grain and the squares foreshorten correctly.
// The pieces stand upright on their squares, scaled by the local width of a
// square. Everything but the words is drawn at three times the final size
// and scaled down, which smooths the fine grain; the words are drawn last at
// the final size so that they stay sharp.

#include "background.h"
#include "paint_util.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

namespace Kestrov {

namespace {

constexpr int Supersample = 3;

// Outer corners of the board's frame, in logical pixels.
constexpr QPointF FarLeft{80, 62};
constexpr QPointF FarRight{216, 62};
constexpr QPointF NearRight{268, 176};
constexpr QPointF NearLeft{28, 176};
constexpr qreal EdgeThickness = 8; // visible front face of the frame

// The flat board: eight squares plus the frame, in units of one square.
constexpr qreal Frame = 0.5;
constexpr qreal BoardUnits = 8 + 2 * Frame;

// A quiet Queen's Gambit middlegame, after 12.Rxc3, white at the near side.
constexpr std::string_view Position = "r1b2rk1/pp1nqppp/2p1p3/8/2BP4/2R1PN2/PP3PPP/3Q1RK1";

// Pieces taken so far (a black bishop and knight), standing beside the board.
struct Captured {
    char piece;
    QPointF base;
    qreal square;
};
constexpr std::array<Captured, 2> CapturedPieces{{{'b', {296, 168}, 24}, {'n', {322, 172}, 24}}};

// King height over the width of the square it stands on.
constexpr qreal PieceHeight = 1.12;

const QColor LightWood(231, 199, 148);
const QColor DarkWood(128, 78, 42);
const QColor FrameWood(92, 46, 20);

QTransform BoardTransform() {
    const QPolygonF flat{{{0, 0}, {BoardUnits, 0}, {BoardUnits, BoardUnits}, {0, BoardUnits}}};
    const QPolygonF screen{{FarLeft, FarRight, NearRight, NearLeft}};
    QTransform transform;
    QTransform::quadToQuad(flat, screen, transform);
    return transform;
}

QColor Shade(const QColor& color, qreal factor) {
    return QColor::fromRgbF(std::clamp(color.redF() * factor, 0.0, 1.0),
                            std::clamp(color.greenF() * factor, 0.0, 1.0),
                            std::clamp(color.blueF() * factor, 0.0, 1.0), color.alphaF());
}

QColor WithAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

void DrawGround(QPainter& painter) {
    const QRectF all(0, 0, PictureWidth, PictureHeight);
    QLinearGradient ground(0, 0, 0, PictureHeight);
    ground.setColorAt(0, QColor(216, 217, 218));
    ground.setColorAt(1, QColor(160, 161, 163));
    painter.fillRect(all, ground);

    QRadialGradient pool(QPointF(150, 118), 210);
    pool.setColorAt(0, QColor(255, 255, 255, 70));
    pool.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(all, pool);

    QRadialGradient vignette(QPointF(PictureWidth / 2.0, PictureHeight / 2.0), 250);
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, 55));
    painter.fillRect(all, vignette);
}

// Grain lines across `area` (flat board units), running along x when
// `alongX`, clipped to `clip`.
void DrawGrain(QPainter& painter, const QRectF& area, bool alongX, const QColor& base, Rng& rng,
               const QPainterPath& clip) {
    painter.save();
    painter.setClipPath(clip, Qt::IntersectClip);
    const qreal across = alongX ? area.height() : area.width();
    const qreal along = alongX ? area.width() : area.height();
    auto point = [&](qreal s, qreal t) {
        return alongX ? QPointF(area.left() + s, area.top() + t)
                      : QPointF(area.left() + t, area.top() + s);
    };

    // Broad soft bands of figure first, then the fine lines of the grain.
    const int bands = 3;
    for (int i = 0; i < bands; ++i) {
        const qreal t = rng.Uniform(0, across);
        const qreal width = rng.Uniform(0.08, 0.22);
        const bool lighter = rng.Uniform(0, 1) < 0.5;
        const QColor color =
            lighter ? WithAlpha(Shade(base, 1.12), 60) : WithAlpha(Shade(base, 0.85), 55);
        QPainterPath band;
        const qreal phase = rng.Uniform(0, 6.28);
        const qreal wave = rng.Uniform(0.02, 0.06);
        for (int k = 0; k <= 24; ++k) {
            const qreal s = along * k / 24.0;
            const QPointF p = point(s, t + wave * std::sin(phase + s * 2.3));
            k == 0 ? band.moveTo(p) : band.lineTo(p);
        }
        painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
        painter.drawPath(band);
    }

    qreal t = rng.Uniform(0, 0.05);
    while (t < across) {
        QPainterPath line;
        const qreal phase = rng.Uniform(0, 6.28);
        const qreal wave = rng.Uniform(0.005, 0.03);
        const qreal frequency = rng.Uniform(1.5, 4.0);
        for (int k = 0; k <= 24; ++k) {
            const qreal s = along * k / 24.0;
            const QPointF p = point(s, t + wave * std::sin(phase + s * frequency));
            k == 0 ? line.moveTo(p) : line.lineTo(p);
        }
        const int alpha = int(rng.Uniform(25, 85));
        painter.setPen(QPen(WithAlpha(Shade(base, 0.62), alpha), rng.Uniform(0.008, 0.03),
                            Qt::SolidLine, Qt::FlatCap));
        painter.drawPath(line);
        t += rng.Uniform(0.03, 0.09);
    }
    painter.restore();
}

void DrawFrontEdge(QPainter& painter, Rng& rng) {
    const QPointF down(0, EdgeThickness);
    const QPolygonF face{{NearLeft, NearRight, NearRight + down, NearLeft + down}};
    QLinearGradient fill(NearLeft, NearLeft + down);
    fill.setColorAt(0, Shade(FrameWood, 0.92));
    fill.setColorAt(1, Shade(FrameWood, 0.55));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPolygon(face);

    QPainterPath clip;
    clip.addPolygon(face);
    painter.save();
    painter.setClipPath(clip);
    for (qreal y = NearLeft.y() + 0.6; y < NearLeft.y() + EdgeThickness;
         y += rng.Uniform(0.5, 1.3)) {
        QPainterPath line;
        const qreal phase = rng.Uniform(0, 6.28);
        for (int k = 0; k <= 40; ++k) {
            const qreal x = NearLeft.x() + (NearRight.x() - NearLeft.x()) * k / 40.0;
            const QPointF p(x, y + 0.35 * std::sin(phase + x * 0.05));
            k == 0 ? line.moveTo(p) : line.lineTo(p);
        }
        painter.setPen(QPen(QColor(30, 12, 4, int(rng.Uniform(30, 80))), rng.Uniform(0.2, 0.5)));
        painter.drawPath(line);
    }
    painter.restore();

    // The rounded top edge catches the light.
    painter.setPen(QPen(QColor(255, 214, 160, 110), 0.7));
    painter.drawLine(NearLeft + QPointF(0.5, 0.4), NearRight + QPointF(-0.5, 0.4));
}

void DrawBoardShadow(QPainter& painter, const QImage& canvas) {
    const QPointF down(0, EdgeThickness);
    const QPolygonF body{
        {FarLeft, FarRight, NearRight, NearRight + down, NearLeft + down, NearLeft}};
    const QImage wide = SoftLayer(canvas, 9, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 120));
        p.drawPolygon(body.translated(5, 8));
    });
    painter.drawImage(QPointF(0, 0), wide);
    const QImage close = SoftLayer(canvas, 2, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawPolygon(body.translated(1, 2));
    });
    painter.drawImage(QPointF(0, 0), close);
}

void DrawBoardTop(QPainter& painter, Rng& rng) {
    const QTransform board = BoardTransform();
    painter.save();
    painter.setWorldTransform(board);
    painter.setPen(Qt::NoPen);

    // Frame: four mitred strips, grain running along each.
    const qreal u = BoardUnits;
    const qreal f = Frame;
    const std::array<QPolygonF, 4> strips{{
        QPolygonF{{{0, 0}, {u, 0}, {u - f, f}, {f, f}}},
        QPolygonF{{{f, u - f}, {u - f, u - f}, {u, u}, {0, u}}},
        QPolygonF{{{0, 0}, {f, f}, {f, u - f}, {0, u}}},
        QPolygonF{{{u, 0}, {u, u}, {u - f, u - f}, {u - f, f}}},
    }};
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const QColor base = Shade(FrameWood, rng.Uniform(0.95, 1.08));
        painter.setBrush(base);
        painter.drawPolygon(strips[i]);
        QPainterPath clip;
        clip.addPolygon(strips[i]);
        DrawGrain(painter, strips[i].boundingRect(), i < 2, base, rng, clip);
    }

    // Squares; a1 is dark. Each square is cut from its own piece of wood.
    for (int rank = 0; rank < 8; ++rank) {
        for (int file = 0; file < 8; ++file) {
            const bool dark = (rank + file) % 2 == 1;
            const QRectF square(f + file, f + rank, 1, 1);
            const QColor base = Shade(dark ? DarkWood : LightWood, rng.Uniform(0.94, 1.05));
            QLinearGradient tone(square.topLeft(), square.bottomRight());
            tone.setColorAt(0, Shade(base, 1.05));
            tone.setColorAt(1, Shade(base, 0.95));
            painter.setBrush(tone);
            painter.drawRect(square);
            QPainterPath clip;
            clip.addRect(square);
            DrawGrain(painter, square, (rank + file) % 2 == 0, base, rng, clip);
        }
    }

    // Inlaid stringing around the squares: a dark joint, then a pale line.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(40, 18, 6, 200), 0.035));
    painter.drawRect(QRectF(f, f, 8, 8));
    painter.setPen(QPen(QColor(238, 214, 170, 200), 0.05));
    painter.drawRect(QRectF(f - 0.16, f - 0.16, 8.32, 8.32));
    painter.restore();

    // Varnish: light falls from the far left and fades toward the viewer.
    QPainterPath top;
    top.addPolygon(QPolygonF{{FarLeft, FarRight, NearRight, NearLeft}});
    QLinearGradient sheen(QPointF(60, 50), QPointF(230, 190));
    sheen.setColorAt(0, QColor(255, 250, 235, 70));
    sheen.setColorAt(0.5, QColor(255, 250, 235, 10));
    sheen.setColorAt(1, QColor(0, 0, 0, 30));
    painter.fillPath(top, sheen);

    painter.setPen(QPen(QColor(255, 220, 170, 90), 0.6));
    painter.drawPolyline(QPolygonF{{NearLeft, FarLeft, FarRight, NearRight}});
}

struct PieceShape {
    QPainterPath silhouette; // the whole piece, holes closed
    QPainterPath carving;    // the lines cut into it: crown bands, mane, eye
    QPointF anchor;          // bottom centre of the silhouette
    qreal kingHeight = 1;    // height of the king in the same units
};

class PieceSet {
  public:
    PieceSet() {
        QFont font("DejaVu Sans");
        font.setPixelSize(200);
        const qreal kingHeight = OuterContours(GlyphPath(font, 0x2654)).boundingRect().height();
        constexpr std::string_view order = "kqrbnp";
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Both colours take the solid (black) glyph's shape; its cut lines
            // become carvings, dark on white pieces and pale on black ones.
            const QPainterPath outline = GlyphPath(font, char32_t(0x2654 + i));
            const QPainterPath solid = GlyphPath(font, char32_t(0x265a + i));
            const QPainterPath silhouette = OuterContours(outline).united(OuterContours(solid));
            const QRectF box = silhouette.boundingRect();
            shapes[i] = {silhouette,
                         silhouette.subtracted(solid),
                         {box.center().x(), box.bottom()},
                         kingHeight};
        }
    }

    const PieceShape& Shape(char piece) const {
        constexpr std::string_view order = "kqrbnp";
        return shapes[order.find(char(piece | 0x20))];
    }

  private:
    std::array<PieceShape, 6> shapes;
};

struct PlacedPiece {
    char piece;
    QPointF base;
    qreal square; // width of a square where the piece stands, in pixels
};

QTransform PieceTransform(const PieceShape& shape, const PlacedPiece& placed) {
    const qreal scale = placed.square * PieceHeight / shape.kingHeight;
    QTransform transform;
    transform.translate(placed.base.x(), placed.base.y());
    transform.scale(scale, scale);
    transform.translate(-shape.anchor.x(), -shape.anchor.y());
    return transform;
}

std::vector<PlacedPiece> PlacePieces() {
    const QTransform board = BoardTransform();
    std::vector<PlacedPiece> placed;
    int row = 0;
    int file = 0;
    for (const char c : Position) {
        if (c == '/') {
            ++row;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            // The foot stands a little nearer than the middle of the square.
            const QPointF foot(Frame + file + 0.5, Frame + row + 0.62);
            const QPointF left = board.map(foot - QPointF(0.5, 0));
            const QPointF right = board.map(foot + QPointF(0.5, 0));
            placed.push_back(
                {c, board.map(foot), std::hypot(right.x() - left.x(), right.y() - left.y())});
            ++file;
        }
    }
    for (const Captured& piece : CapturedPieces)
        placed.push_back({piece.piece, piece.base, piece.square});
    return placed;
}

void DrawPieceShadows(QPainter& painter, const QImage& canvas, const PieceSet& set,
                      const std::vector<PlacedPiece>& pieces) {
    const QImage layer = SoftLayer(canvas, 1.6, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (const PlacedPiece& placed : pieces) {
            const PieceShape& shape = set.Shape(placed.piece);
            const qreal s = placed.square;
            // Contact shadow where the foot meets the board.
            p.setBrush(QColor(0, 0, 0, 110));
            p.drawEllipse(placed.base + QPointF(0.04 * s, -0.02 * s), 0.36 * s, 0.1 * s);
            // The piece's own shadow, thrown back and to the right.
            QTransform cast = PieceTransform(shape, placed);
            cast *= QTransform::fromTranslate(0.09 * s, 0.03 * s);
            p.setBrush(QColor(0, 0, 0, 85));
            p.drawPath(cast.map(shape.silhouette));
        }
    });
    painter.drawImage(QPointF(0, 0), layer);
}

void DrawPiece(QPainter& painter, const PieceSet& set, const PlacedPiece& placed) {
    const bool isWhite = placed.piece >= 'A' && placed.piece <= 'Z';
    const PieceShape& shape = set.Shape(placed.piece);
    const QTransform transform = PieceTransform(shape, placed);
    const QPainterPath silhouette = transform.map(shape.silhouette);
    const QPainterPath carving = transform.map(shape.carving);
    const QRectF box = silhouette.boundingRect();

    QLinearGradient body(box.topLeft(), box.bottomRight());
    if (isWhite) {
        body.setColorAt(0, QColor(255, 252, 240));
        body.setColorAt(0.55, QColor(238, 224, 192));
        body.setColorAt(1, QColor(190, 166, 124));
    } else {
        body.setColorAt(0, QColor(84, 78, 72));
        body.setColorAt(0.5, QColor(40, 36, 32));
        body.setColorAt(1, QColor(14, 12, 10));
    }
    painter.fillPath(silhouette, body);

    // Turned wood is round: a bright band left of centre, shade on the right.
    QLinearGradient round(box.left(), 0, box.right(), 0);
    round.setColorAt(0, QColor(255, 255, 255, 0));
    round.setColorAt(0.3, QColor(255, 255, 255, isWhite ? 110 : 60));
    round.setColorAt(0.55, QColor(255, 255, 255, 0));
    round.setColorAt(1, QColor(0, 0, 0, isWhite ? 50 : 30));
    painter.fillPath(silhouette, round);

    const QColor edge = isWhite ? QColor(58, 38, 22) : QColor(6, 5, 4);
    painter.fillPath(carving, isWhite ? QColor(84, 58, 36) : QColor(108, 101, 93));
    painter.strokePath(silhouette, QPen(edge, std::max(0.35, placed.square * 0.03)));
}

struct Run {
    QString text;
    QFont font;
    QColor color;
};

QFont MakeFont(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

qreal RunWidth(const std::vector<Run>& runs) {
    qreal width = 0;
    for (const Run& run : runs)
        width += QFontMetricsF(run.font).horizontalAdvance(run.text);
    return width;
}

// Draws a line of text runs from `origin` (on the baseline), pressed into
// the grey: a pale edge below and a faint soft shade around.
void DrawLine(QPainter& painter, QPointF origin, const std::vector<Run>& runs) {
    auto draw = [&](QPainter& p, QPointF at, const QColor* only) {
        for (const Run& run : runs) {
            p.setFont(run.font);
            p.setPen(only ? *only : run.color);
            p.drawText(at, run.text);
            at.rx() += QFontMetricsF(run.font).horizontalAdvance(run.text);
        }
    };
    const QColor pale(255, 255, 255, 150);
    draw(painter, origin + QPointF(0, 1), &pale);
    draw(painter, origin, nullptr);
}

void DrawWords(QPainter& painter) {
    const QColor ink(38, 38, 40);
    const QColor wood(122, 52, 14);
    const QFont headline = MakeFont("DejaVu Sans", 16, true);
    const QFont body = MakeFont("DejaVu Sans", 12, false);
    const QFont bodyBold = MakeFont("DejaVu Sans", 12, true);

    DrawLine(painter, {11, 24},
             {{"Drag a ", headline, ink}, {"FEN", headline, wood}, {" file", headline, ink}});
    DrawLine(painter, {12, 41}, {{"over the chessboard\u2026", body, ink}});

    const std::vector<Run> closing{{"\u2026to convert it into ", body, ink},
                                   {"PGN", bodyBold, wood}};
    DrawLine(painter, {PictureWidth - 9 - RunWidth(closing), PictureHeight - 9}, closing);
}

// Adds a faint fixed noise so the smooth gradients do not band.
void AddGrainNoise(QImage& image) {
    Rng rng(0x6b657374726f76ULL);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(rng.Next() % 5) - 2;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
}

} // namespace

// The window has no frame: a thin dark edge keeps the picture apart from a
// light desktop behind it.
void DrawEdge(QPainter& painter) {
    const QColor edge(88, 88, 88);
    const qreal w = PictureWidth, h = PictureHeight;
    for (const QRectF& strip :
         {QRectF(0, 0, w, 1), QRectF(0, h - 1, w, 1), QRectF(0, 0, 1, h), QRectF(w - 1, 0, 1, h)})
        painter.fillRect(strip, edge);
}

QImage DrawBackground(qreal devicePixelRatio) {
    const qreal fine = devicePixelRatio * Supersample;
    QImage canvas(int(PictureWidth * fine), int(PictureHeight * fine),
                  QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(fine);
    {
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        Rng rng(2031);
        DrawGround(painter);
        DrawBoardShadow(painter, canvas);
        DrawBoardTop(painter, rng);
        DrawFrontEdge(painter, rng);

        const PieceSet set;
        const std::vector<PlacedPiece> pieces = PlacePieces();
        DrawPieceShadows(painter, canvas, set, pieces);
        for (const PlacedPiece& placed : pieces)
            DrawPiece(painter, set, placed);
    }

    QImage picture =
        canvas
            .scaled(int(PictureWidth * devicePixelRatio), int(PictureHeight * devicePixelRatio),
                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    picture.setDevicePixelRatio(devicePixelRatio);
    AddGrainNoise(picture);
    {
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        DrawWords(painter);
        painter.setRenderHint(QPainter::Antialiasing, false);
        DrawEdge(painter);
    }
    return picture;
}

} // namespace Kestrov
