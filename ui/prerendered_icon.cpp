/*
 * Serves icons from the pixel table drawn at build time and falls back to the SVG for other sizes.
 * PrerenderedIcon collects the table rows for a path and hands them to an icon engine; with no row
 * it returns a plain QIcon. The engine's paint and actualSize go through pixmap, which looks for a
 * row of the exact size, then in the cache, and loads the SVG only when no row fits.
 */
#include "ui/prerendered_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <map>
#include <memory>
#include <utility>
#include <vector>

// The SVGs live in the library's resources.
static void InitResources() { Q_INIT_RESOURCE(zelmora); }

namespace {

class CPrerenderedIconEngine : public QIconEngine {
public:
    CPrerenderedIconEngine(QString path, std::vector<const SPrerenderedPixmap*> drawn)
        : m_path(std::move(path)), m_drawn(std::move(drawn))
    {
    }

    // The copy shares the table rows but starts with an empty cache and no loaded SVG.
    QIconEngine* clone() const override { return new CPrerenderedIconEngine(m_path, m_drawn); }
    QString key() const override { return QStringLiteral("zelmora-prerendered"); }
    bool isNull() override { return false; }
    // As the SVG engine: no fixed sizes.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {}; }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const SPrerenderedPixmap* pDrawn = Find(size);
        if (!pDrawn)
            return Svg().pixmap(size, 1.0, mode, state);
        // A miss inserts a null pixmap, filled below. The state is not in the key, because On and
        // Off give the same picture here.
        QPixmap& cached = m_cache[{pDrawn, mode}];
        if (cached.isNull()) {
            const QImage image(reinterpret_cast<const uchar*>(pDrawn->pixels), pDrawn->width, pDrawn->height,
                               QImage::Format_ARGB32_Premultiplied);
            // The image only borrows the table's memory; the copy gives the pixmap its own.
            QPixmap pm = QPixmap::fromImage(image.copy());
            // The other modes as the SVG engine makes them: from the normal
            // pixmap by the style.
            if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
                QStyleOption option(0);
                option.palette = QGuiApplication::palette();
                const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pm, &option);
                if (!generated.isNull())
                    pm = generated;
            }
            cached = pm;
        }
        return cached;
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap pm = pixmap(size, mode, state);
        return pm.isNull() ? QSize() : pm.size();
    }

    void paint(QPainter* pPainter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        QSize size = rect.size();
        // A 16x16 rectangle at ratio 2 asks for 32x32, so a row for 16x16 is not stretched.
        if (pPainter->device())
            size *= pPainter->device()->devicePixelRatio();
        pPainter->drawPixmap(rect, pixmap(size, mode, state));
    }

private:
    const SPrerenderedPixmap* Find(const QSize& size) const
    {
        for (const SPrerenderedPixmap* pDrawn : m_drawn) {
            if (pDrawn->requestWidth == size.width() && pDrawn->requestHeight == size.height())
                return pDrawn;
        }
        return nullptr;
    }

    const QIcon& Svg()
    {
        if (!m_pSvg)
            m_pSvg = std::make_unique<QIcon>(m_path);
        return *m_pSvg;
    }

    QString m_path;
    // Points into kPrerenderedPixmaps, which lasts as long as the program.
    std::vector<const SPrerenderedPixmap*> m_drawn;
    std::map<std::pair<const SPrerenderedPixmap*, int>, QPixmap> m_cache;
    std::unique_ptr<QIcon> m_pSvg;
};

}  // namespace

QIcon PrerenderedIcon(const QString& path)
{
    // A static's initialiser runs once, so the resources are registered on the first call, before
    // an SVG path is opened.
    static const bool bResources = (InitResources(), true);
    (void)bResources;
    std::vector<const SPrerenderedPixmap*> drawn;
    for (int i = 0; i < kPrerenderedPixmapCount; ++i) {
        if (path == QLatin1String(kPrerenderedPixmaps[i].pszPath))
            drawn.push_back(&kPrerenderedPixmaps[i]);
    }
    if (drawn.empty())
        return QIcon(path);
    // QIcon takes ownership of the engine.
    return QIcon(new CPrerenderedIconEngine(path, std::move(drawn)));
}
