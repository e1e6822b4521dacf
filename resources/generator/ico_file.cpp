// Kestrov — writes a Windows .ico file holding several sizes of one icon.
//
// Layout: a 6-byte directory head, one 16-byte entry per image, then the
// images. A bitmap image is a BITMAPINFOHEADER with twice the real height,
// the colour rows bottom-up, then a 1-bit transparency mask, each row padded
// to four bytes.

#include "ico_file.h"

#include <QBuffer>

namespace Kestrov {

namespace {

// Appends only the low byte of `value`; higher bits are dropped, so PutU16 and PutU32 build
// little-endian fields by feeding it successive right shifts.
void PutU8(QByteArray& out, unsigned value) {
    out.append(char(value & 0xff));
}

void PutU16(QByteArray& out, unsigned value) {
    PutU8(out, value);
    PutU8(out, value >> 8);
}

// Little-endian with the low half first, e.g. 0x00012345 becomes the bytes 45 23 01 00.
void PutU32(QByteArray& out, unsigned value) {
    PutU16(out, value & 0xffff);
    PutU16(out, value >> 16);
}

// Rounds a row up to whole 32-bit words, e.g. 16 pixels at 4 bits is 64 bits, or 8 bytes, and a
// 1-bit mask row of 48 pixels is (48 + 31) / 32 = 2 words, or 8 bytes.
int RowBytes(int width, int bitsPerPixel) {
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

bool IsSixteenColour(const QImage& image) {
    return image.format() == QImage::Format_Indexed8 && image.colorCount() <= 16;
}

// Alpha below 128 counts as transparent, the same threshold ReduceColours uses for opaque pixels,
// so the mask agrees with the reduced image's transparent index.
bool IsTransparent(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y)) < 128;
}

// The size comes from the width alone, so images are taken as square. The data size counts colour
// and mask rows, e.g. 32 pixels at 4 bits gives (16 + 4) * 32 = 640 bytes.
void PutBitmapHeader(QByteArray& out, const QImage& image, int bitsPerPixel, int colours) {
    const int size = image.width();
    const unsigned dataBytes = unsigned((RowBytes(size, bitsPerPixel) + RowBytes(size, 1)) * size);
    PutU32(out, 40);
    PutU32(out, unsigned(size));
    PutU32(out, unsigned(2 * size)); // colour rows and mask rows together
    PutU16(out, 1);
    PutU16(out, unsigned(bitsPerPixel));
    PutU32(out, 0); // no compression
    PutU32(out, dataBytes);
    PutU32(out, 0);
    PutU32(out, 0);
    // The number of palette entries that follow the header; 0 for 32-bit images, which carry none.
    PutU32(out, unsigned(colours));
    PutU32(out, 0);
}

// Rows run bottom-up like the colour rows, and bit 7 of each byte is the leftmost pixel; e.g. a
// transparent pixel at x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
void PutMask(QByteArray& out, const QImage& image) {
    const int size = image.width();
    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(RowBytes(size, 1), '\0');
        for (int x = 0; x < size; ++x)
            if (IsTransparent(image, x, y))
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
}

// Expects indices below 16 so each fits a nibble. The palette is always written with 16 entries in
// blue, green, red, zero order, with unused slots as zeros.
QByteArray SixteenColourBitmap(const QImage& image) {
    QByteArray out;
    PutBitmapHeader(out, image, 4, 16);
    for (int i = 0; i < 16; ++i) {
        const QRgb c = i < image.colorCount() ? image.color(i) : 0;
        PutU8(out, unsigned(qBlue(c)));
        PutU8(out, unsigned(qGreen(c)));
        PutU8(out, unsigned(qRed(c)));
        PutU8(out, 0);
    }
    const int size = image.width();
    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(RowBytes(size, 4), '\0');
        const uchar* pixels = image.constScanLine(y);
        for (int x = 0; x < size; ++x)
            row[x / 2] = char(row[x / 2] | (x % 2 == 0 ? pixels[x] << 4 : pixels[x]));
        out.append(row);
    }
    PutMask(out, image);
    return out;
}

QByteArray TrueColourBitmap(const QImage& source) {
    // Non-premultiplied ARGB32 makes the stored channels straight colour plus alpha; at 4 bytes
    // per pixel the rows need no padding.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    QByteArray out;
    PutBitmapHeader(out, image, 32, 0);
    const int size = image.width();
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const QRgb c = image.pixel(x, y);
            PutU8(out, unsigned(qBlue(c)));
            PutU8(out, unsigned(qGreen(c)));
            PutU8(out, unsigned(qRed(c)));
            PutU8(out, unsigned(qAlpha(c)));
        }
    }
    // The mask still follows the alpha pixels, since the header's doubled height and data size
    // both count it.
    PutMask(out, image);
    return out;
}

QByteArray Png(const QImage& image) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

} // namespace

// Every image is encoded first so blob sizes are known before the directory is written; the same
// 16-colour test and the 256 cutoff choose both the blob and its entry fields, keeping them in
// step.
QByteArray EncodeIco(const QList<QImage>& images) {
    QList<QByteArray> blobs;
    for (const QImage& image : images) {
        if (IsSixteenColour(image))
            blobs.push_back(SixteenColourBitmap(image));
        else if (image.width() >= 256)
            blobs.push_back(Png(image));
        else
            blobs.push_back(TrueColourBitmap(image));
    }

    QByteArray out;
    PutU16(out, 0);
    PutU16(out, 1); // an icon, not a cursor
    PutU16(out, unsigned(images.size()));
    // Image data starts after the 6-byte head and all 16-byte entries, e.g. five images start at 6
    // + 80 = 86; each later offset adds the previous blob's size.
    unsigned offset = unsigned(6 + 16 * images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QImage& image = images[i];
        const bool sixteen = IsSixteenColour(image);
        // A side of 256 does not fit in a byte and is written as 0.
        PutU8(out, image.width() >= 256 ? 0 : unsigned(image.width()));
        PutU8(out, image.height() >= 256 ? 0 : unsigned(image.height()));
        PutU8(out, sixteen ? 16 : 0);
        PutU8(out, 0);
        PutU16(out, 1);
        PutU16(out, sixteen ? 4 : 32);
        PutU32(out, unsigned(blobs[i].size()));
        PutU32(out, offset);
        offset += unsigned(blobs[i].size());
    }
    // Blobs are appended in entry order, so each recorded offset points at its own image.
    for (const QByteArray& blob : blobs)
        out.append(blob);
    return out;
}

} // namespace Kestrov
