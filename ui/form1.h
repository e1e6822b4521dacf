// Kestrov — the program's one window.

#pragma once

#include <QIcon>
#include <QPixmap>
#include <QWidget>

class QLabel;

namespace Kestrov {

class RunServices;

// The knight icon in every size the program carries.
QIcon KnightIcon();

class Form1 : public QWidget {
    Q_OBJECT

  public:
    explicit Form1(QWidget* parent = nullptr);

    // What drops, "Exit" and Esc work through; set before the window is shown.
    void SetRunServices(RunServices& services) { services_ = &services; }

    QLabel* Label1 = nullptr; // "Exit"
    QLabel* Label3 = nullptr; // the progress display

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Label1Click();
    void EndProgram();
    void ConvertDropped(const QString& inputPath);

    RunServices* services_ = nullptr;
    QPixmap picture_;
    QPixmap picture2x_;
};

} // namespace Kestrov
