// Kestrov — the program's one window.

#include "form1.h"

#include <QLabel>

namespace Kestrov {

namespace {

constexpr QSize ClientSize(346, 206);

} // namespace

Form1::Form1(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Kestrov"));
    setFixedSize(ClientSize);

    Label1 = new QLabel(QStringLiteral("Exit"), this);
    Label1->setGeometry(288, 18, 46, 16);

    Label3 = new QLabel(QStringLiteral("0%"), this);
    Label3->setGeometry(288, 87, 46, 16);
}

} // namespace Kestrov
