// Kestrov — the program's one window.

#pragma once

#include <QWidget>

class QLabel;

namespace Kestrov {

class Form1 : public QWidget {
    Q_OBJECT

  public:
    explicit Form1(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr; // "Exit"
    QLabel* Label3 = nullptr; // the progress display
};

} // namespace Kestrov
