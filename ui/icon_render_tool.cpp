// Build step: draws SVG icons at the sizes the start shows them, with Qt's own
// SVG engine, into a C++ table of pixmaps (premultiplied ARGB32), so that the
// program's first window needs no SVG plugin.
// Usage: zelmora_render_icons OUTPUT.cpp SVG_DIR NAME:WxH...

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

// Collects the whole source text in memory and writes it last, so a bad entry or an icon that does
// not draw leaves OUTPUT as it was. Returns 2 for wrong arguments, 1 when drawing or writing
// fails.
int main(int argc, char** argv)
{
    // No display is needed to draw into an image.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: zelmora_render_icons OUTPUT.cpp SVG_DIR NAME:WxH...\n");
        return 2;
    }
    QString text;
    QTextStream out(&text);
    out << "// Made by zelmora_render_icons from res/icons; not to be edited.\n"
        << "#include \"ui/prerendered_icon.h\"\n\nnamespace {\n\n";
    // The rows refer to the pixel arrays, so they are gathered apart and put out after the last
    // array.
    QString table;
    QTextStream rows(&table);
    for (int i = 3; i < args.size(); ++i) {
        const QStringList parts = args[i].split(QLatin1Char(':'));
        // value(1) is empty when the colon is missing and then splits into one part, which the
        // check below rejects. "open.svg:24x16" gives "open.svg", 24 and 16.
        const QStringList size = parts.value(1).split(QLatin1Char('x'));
        if (parts.size() != 2 || size.size() != 2) {
            std::fprintf(stderr, "zelmora_render_icons: bad entry %s\n", qPrintable(args[i]));
            return 2;
        }
        const QSize requested(size[0].toInt(), size[1].toInt());
        const QIcon icon(args[2] + QLatin1Char('/') + parts[0]);
        // At ratio 1.0 the request counts in pixels. The result may be smaller than asked, so the
        // table keeps both sizes.
        const QImage image = icon.pixmap(requested, 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            std::fprintf(stderr, "zelmora_render_icons: %s does not draw (no SVG plugin?)\n", qPrintable(args[i]));
            return 1;
        }
        // Numbered by argument, so the first array is kPixels3; its row below uses the same
        // number.
        out << "const unsigned int kPixels" << i << "[] = {";
        for (int y = 0; y < image.height(); ++y) {
            const auto* pLine = reinterpret_cast<const unsigned int*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                out << ((x % 8 == 0) ? "\n    " : " ") << "0x" << QString::number(pLine[x], 16) << ",";
        }
        out << "\n};\n\n";
        // The name gets the resource prefix because PrerenderedIcon compares whole paths.
        rows << "    {\":/icons/" << parts[0] << "\", " << requested.width() << ", " << requested.height() << ", "
             << image.width() << ", " << image.height() << ", kPixels" << i << "},\n";
    }
    out << "}  // namespace\n\nconst SPrerenderedPixmap kPrerenderedPixmaps[] = {\n"
        << table << "};\nconst int kPrerenderedPixmapCount = " << (args.size() - 3) << ";\n";
    out.flush();
    // QSaveFile replaces the target only at commit, so a failed write keeps the earlier file.
    QSaveFile file(args[1]);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "zelmora_render_icons: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
