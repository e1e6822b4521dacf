// Kestrov — writes a Windows .ico file holding several sizes of one icon.

#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace Kestrov {

// Encodes `images` (square, at most 256 pixels) as one .ico file. An
// indexed image of at most 16 colours is stored as a 4-bit bitmap, a 256
// pixel image as PNG, and any other as a 32-bit bitmap with alpha.
QByteArray EncodeIco(const QList<QImage>& images);

} // namespace Kestrov
