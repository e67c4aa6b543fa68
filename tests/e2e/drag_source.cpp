// A drag source for the end-to-end test: a small window at the place given
// that, when a mouse button goes down on it, drags the files named on its
// command line the way a file manager does (copy or move offered, copy
// preferred), over the real drag-and-drop protocol of the display. It says
// on standard output how the drop ended, and runs on until it is ended: the
// target fetches the files' names after the drop, from the running source.
//
//     zelmora-drag-source X Y FILE...

#include <QApplication>
#include <QFile>
#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class CDragSource : public QWidget {
public:
    explicit CDragSource(QList<QUrl> urls) : m_urls(std::move(urls))
    {
        setWindowTitle(QStringLiteral("drag source"));
        resize(100, 100);
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* pDrag = new QDrag(this);
        auto* pData = new QMimeData;
        pData->setUrls(m_urls);
        pDrag->setMimeData(pData);
        const Qt::DropAction action = pDrag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        const char* name = action == Qt::CopyAction ? "copy" : action == Qt::MoveAction ? "move" : "ignored";
        std::printf("drop: %s\n", name);
        std::fflush(stdout);
    }

private:
    QList<QUrl> m_urls;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: zelmora-drag-source X Y FILE...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (int i = 3; i < argc; ++i)
        urls << QUrl::fromLocalFile(QFile::decodeName(argv[i]));
    CDragSource source(urls);
    source.move(std::atoi(argv[1]), std::atoi(argv[2]));
    source.show();
    return QApplication::exec();
}
