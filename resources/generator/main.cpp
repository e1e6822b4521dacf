// Kestrov — artwork generator: writes the window picture and the program
// icon into the resources folder.
//
// Usage: kestrov_artwork OUTPUT_DIR [FONT_DIR]
// The DejaVu fonts are loaded from FONT_DIR (default: Debian's place), so
// the drawing never depends on whatever else the machine has installed.
// Run with QT_QPA_PLATFORM=offscreen; no display is needed.

#include "background.h"
#include "ico_file.h"
#include "icon.h"

#include <array>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageWriter>

namespace {

constexpr int JpegQuality = 92;
constexpr std::array IconSizes{16, 32, 48, 64, 128, 256};
constexpr std::array FontFiles{"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};

bool Fail(const QString& message) {
    std::fprintf(stderr, "kestrov_artwork: %s\n", qPrintable(message));
    return false;
}

bool WriteImage(const QImage& image, const QString& path, const char* format, int quality = -1) {
    QImageWriter writer(path, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return Fail(path + ": " + writer.errorString());
    std::printf("wrote %s (%dx%d)\n", qPrintable(path), image.width(), image.height());
    return true;
}

bool WriteBytes(const QByteArray& bytes, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return Fail(path + ": " + file.errorString());
    std::printf("wrote %s (%lld bytes)\n", qPrintable(path), static_cast<long long>(bytes.size()));
    return true;
}

bool Generate(const QDir& out) {
    if (!out.mkpath("icon"))
        return Fail("cannot create " + out.filePath("icon"));

    // The @2x picture is the same drawing at twice the pixel density.
    for (const int ratio : {1, 2}) {
        QImage picture = Kestrov::DrawBackground(ratio);
        picture.setDevicePixelRatio(1);
        const QString name = ratio == 1 ? "background.jpg" : "background@2x.jpg";
        if (!WriteImage(picture, out.filePath(name), "jpg", JpegQuality))
            return false;
    }

    QList<QImage> icoImages;
    for (const int size : IconSizes) {
        QImage icon = Kestrov::DrawIcon(size);
        // The classic icon is 32 x 32 in 16 colours; the other sizes keep full colour.
        if (size == 32)
            icon = Kestrov::ReduceColours(icon, 16);
        if (!WriteImage(icon, out.filePath(QString("icon/kestrov-%1.png").arg(size)), "png"))
            return false;
        // The .ico holds the sizes Windows asks for (small and large icons,
        // Explorer's views up to 256); it scales 256 down for 128.
        if (size != 128)
            icoImages.push_back(icon);
    }
    return WriteBytes(Kestrov::EncodeIco(icoImages), out.filePath("icon/kestrov.ico"));
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: kestrov_artwork OUTPUT_DIR [FONT_DIR]\n");
        return 2;
    }
    const QDir fonts(args.size() == 3 ? args[2] : "/usr/share/fonts/truetype/dejavu");
    for (const char* file : FontFiles) {
        if (QFontDatabase::addApplicationFont(fonts.filePath(file)) < 0) {
            Fail("cannot load font " + fonts.filePath(file));
            return 1;
        }
    }
    return Generate(QDir(args[1])) ? 0 : 1;
}
