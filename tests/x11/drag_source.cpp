// A window that starts a drag carrying one file when a mouse button goes
// down on it, as a file manager does. The real-X test drops it on Kestrov.
//
// Usage: drag_source FILE         the file as a percent-encoded file URL
//        drag_source --raw FILE   a text/uri-list line "file://FILE" with the
//                                 path's bytes as they are, not encoded, as
//                                 some file managers (Xfe) send it
// The window is 120 x 80 at 40, 40. It says on standard output what the test
// waits for: "pressed" when the drag starts, "accepted" when a target takes
// the drop's data (the XDND status of the window under the pointer), and
// "ended" when the drag is over.

#include <QApplication>
#include <QByteArray>
#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

void Say(const char* event) {
    std::printf("%s\n", event);
    std::fflush(stdout);
}

class DragSource : public QWidget {
  public:
    DragSource(QByteArray path, bool raw) : path_(std::move(path)), raw_(raw) {
        setWindowTitle(QStringLiteral("drag source"));
        setFixedSize(120, 80);
        move(40, 40);
    }

  protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* data = new QMimeData;
        if (raw_)
            data->setData(QStringLiteral("text/uri-list"), "file://" + path_ + "\r\n");
        else
            data->setUrls({QUrl::fromLocalFile(QString::fromLocal8Bit(path_))});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            if (action == Qt::CopyAction)
                Say("accepted");
        });
        Say("pressed");
        drag->exec(Qt::CopyAction);
        Say("ended");
    }

  private:
    QByteArray path_;
    bool raw_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool raw = argc == 3 && std::strcmp(argv[1], "--raw") == 0;
    if (argc != 2 && !raw)
        return 2;
    DragSource source(QByteArray(argv[argc - 1]), raw);
    source.show();
    return app.exec();
}
