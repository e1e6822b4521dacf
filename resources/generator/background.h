// Kestrov — the window picture: a wooden chessboard in perspective on a grey
// ground, with the words that tell the user what to do.

#pragma once

#include <QImage>

namespace Kestrov {

// The picture's size in logical pixels; it fills the window's client area.
constexpr int PictureWidth = 346;
constexpr int PictureHeight = 206;

// Draws the picture at `devicePixelRatio` (1 for the plain file, 2 for @2x).
QImage DrawBackground(qreal devicePixelRatio);

} // namespace Kestrov
