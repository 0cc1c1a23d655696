// render-icon: writes the window's icon for the desktop's icon theme, drawn afresh at each size
// rather than scaled from one picture, so that every size is sharp.
//   render-icon DIR NAME SIZE...   DIR/SIZExSIZE/NAME.png for each size, and DIR/scalable/NAME.svg
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

#include "ui/appicon.h"

namespace {

bool Fail(const QString& message) {
    std::fprintf(stderr, "render-icon: %s\n", qPrintable(message));
    return false;
}

bool MakeFolder(const QString& folder) {
    return QDir().mkpath(folder) || Fail(QStringLiteral("cannot create the folder %1").arg(folder));
}

bool WritePng(const QString& dir, const QString& name, int size) {
    const QString folder = QStringLiteral("%1/%2x%2").arg(dir).arg(size);
    if (!MakeFolder(folder)) {
        return false;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(double(size) / ui::AppIconSize, double(size) / ui::AppIconSize);
        ui::PaintAppIcon(p);
    }
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return image.save(path, "PNG") || Fail(QStringLiteral("cannot write %1").arg(path));
}

bool WriteSvg(const QString& dir, const QString& name) {
    const QString folder = dir + QStringLiteral("/scalable");
    if (!MakeFolder(folder)) {
        return false;
    }
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".svg");
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(ui::AppIconSize, ui::AppIconSize));
    svg.setViewBox(QRect(0, 0, ui::AppIconSize, ui::AppIconSize));
    svg.setTitle(name);
    svg.setDescription(QStringLiteral("A dust sensor module with its status lamp"));
    QPainter p;
    if (!p.begin(&svg)) {
        return Fail(QStringLiteral("cannot write %1").arg(path));
    }
    ui::PaintAppIcon(p);
    return p.end() || Fail(QStringLiteral("cannot write %1").arg(path));
}

} // namespace

int main(int argc, char* argv[]) {
    // The application object gives the SVG its default font and the PNGs the usual resolution; the
    // offscreen platform needs no display, which a build machine may lack.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: render-icon DIR NAME SIZE...\n");
        return 1;
    }
    const QString& dir = args[0];
    const QString& name = args[1];
    for (const QString& text : args.mid(2)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size < 1 || size > 1024) {
            std::fprintf(stderr, "render-icon: a size is a pixel count from 1 to 1024, not '%s'\n",
                         qPrintable(text));
            return 1;
        }
        if (!WritePng(dir, name, size)) {
            return 1;
        }
    }
    return WriteSvg(dir, name) ? 0 : 1;
}
