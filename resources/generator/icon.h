// Kestrov — the program icon: a cream knight's head on a brown ground.

#pragma once

#include <QImage>

namespace Kestrov {

// The icon at `size` x `size` pixels, in full colour with alpha.
QImage DrawIcon(int size);

// `icon` reduced to at most `colours` entries (one of them transparent),
// as an indexed image, for the classic 16-colour icon.
QImage ReduceColours(const QImage& icon, int colours);

} // namespace Kestrov
