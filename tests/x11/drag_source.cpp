// A window that starts a drag carrying one file when a mouse button goes
// down on it, as a file manager does. The real-X test drops it on Kestrov.
//
// Usage: drag_source FILE         the file as a percent-encoded file URL
//        drag_source --raw FILE   a text/uri-list line "file://FILE" with the
//                                 path's bytes as they are, not encoded, as
//                                 some file managers (Xfe) send it
// The window is 120 x 80 at 40, 40.

#include <QApplication>
#include <QByteArray>
#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <cstring>
#include <utility>

namespace {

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
        drag->exec(Qt::CopyAction);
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
