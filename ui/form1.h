// Kestrov — the program's one window.
//
// The window knows nothing of conversions: it reports a dropped file (or one
// chosen in the file chooser), a click on "Exit" and the Esc key as signals,
// and start-up wires them to the run.

#pragma once

#include "platform.h"

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QFileDialog;
class QLabel;
class QMimeData;

namespace Kestrov {

// The knight icon in every size the program carries.
QIcon KnightIcon();

// The local files a drop carries, in the order the source gave them, as the
// system's own path bytes.
std::vector<NativeString> DroppedFiles(const QMimeData* data);

class Form1 : public QWidget {
    Q_OBJECT

  public:
    explicit Form1(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr; // "Exit"
    QLabel* Label3 = nullptr; // the progress display

    // Sets the progress display's text, shows it at once and tells assistive
    // technology of the new percentage.
    void ShowProgress(const QString& text);

    // A click on "Exit", or its press through assistive technology: closes
    // the window and reports it.
    void Label1Click();

    // Opens the file chooser (Enter, Ctrl+O, a double-click on the board);
    // the file chosen in it is reported as a drop.
    void ChooseFile();

    // Notes a file handed to a conversion: the chooser opens in its folder next.
    void RememberConvertedFile(const Kestrov::NativeString& path);

  signals:
    // The first file of a drop, or the file chosen in the chooser, once the
    // drop has been answered or the chooser closed.
    void FileDropped(const Kestrov::NativeString& path);
    // "Exit" was clicked; the window is already closed.
    void ExitClicked();
    void EscPressed();
    // The window is being closed: by "Exit", by the window manager (Alt+F4,
    // its menu's Close) or by the end of the desktop session.
    void CloseRequested();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPixmap picture_;
    QPixmap picture2x_;
    QPointer<QFileDialog> chooser_; // while it is open
    QString chooserFolder_;         // where the last converted file was
};

} // namespace Kestrov
