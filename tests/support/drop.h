// Kestrov — a file drop made by hand, as the platform delivers one.

#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace Kestrov::Testing {

// Drops `data` on `target` at `at`: the drag enters, then drops. Returns
// whether the target accepted the drag.
inline bool SyntheticDrop(QWidget& target, const QMimeData* data, QPoint at = {150, 120}) {
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    return enter.isAccepted();
}

} // namespace Kestrov::Testing
