// vt28c71-viewer-screenshot: the picture of a past run for the documentation. Opens the record
// files in vt28c71-viewer's window, as the viewer does, waits until the first is read and drawn, sets
// the two markers at 30 % and 70 % of the trend, and saves the window as a PNG. Exit code 0 when the picture was written, 1 otherwise.
//   vt28c71-viewer-screenshot OUTPUT.png FILE...
#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QTimer>

#include <cstdio>

#include "recordwindow/loader.h"
#include "tools/ctrlclick.h"
#include "recordwindow/module.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: vt28c71-viewer-screenshot OUTPUT.png FILE...\n"
                             "Opens the record files as the viewer does and saves its window once the first "
                             "is shown.\n");
        return 2;
    }
    const QString path = args.at(1);
    QStringList files;
    for (const QString& file : args.mid(2))
        files << QDir::current().absoluteFilePath(file);
    QString error;
    const auto create = reinterpret_cast<CreateViewerWindow>(recordwindow::Loader::ResolveEntry(
        recordwindow::Loader::ModuleCandidates(), ViewerWindowEntryName, error));
    if (!create) {
        std::fprintf(stderr, "vt28c71-viewer-screenshot: %s\n", qPrintable(error));
        return 1;
    }
    QWidget* window = create(&files);
    window->resize(1280, 820);
    window->move(0, 0);
    window->show();
    QTimer poll;
    int waited = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* trend = window->findChild<QChartView*>(QStringLiteral("pastTrend"));
        if (!trend || !trend->isVisible()) {
            if (++waited > 600) {
                std::fprintf(stderr, "vt28c71-viewer-screenshot: the run was not shown within a minute\n");
                QApplication::exit(1);
            }
            return;
        }
        poll.stop();
        // A turn of the event loop or two, for the layout and the trend at its width, and for the
        // marker panel after each marker.
        QTimer::singleShot(500, [&, trend] { CtrlClickTrend(trend, 0.3, Qt::LeftButton); });
        QTimer::singleShot(1000, [&, trend] { CtrlClickTrend(trend, 0.7, Qt::RightButton); });
        QTimer::singleShot(1800, [&] {
            const bool saved = window->grab().save(path, "PNG");
            if (!saved)
                std::fprintf(stderr, "vt28c71-viewer-screenshot: cannot write %s\n", qPrintable(path));
            QApplication::exit(saved ? 0 : 1);
        });
    });
    poll.start(100);
    const int status = QApplication::exec();
    delete window;
    return status;
}
