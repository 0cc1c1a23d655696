#include <QApplication>
#include <QCommandLineParser>

#include "app/translations.h"
#include "master/stationlog.h"
#include "station/stationwindow.h"
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vt28c71-station"));
    QApplication::setApplicationVersion(QStringLiteral(VT_VERSION));
    // The tool's icon as the package installs it; the window layer's drawing of it is not the station's.
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vt28c71-tester")));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("VT28C71-DS test station: addressing fresh modules, testing a batch"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption directory(QStringLiteral("station-dir"),
                                       QStringLiteral("The station's folder with its log, reports and records (default: %1).")
                                           .arg(master::StationLog::defaultDirectory()),
                                       QStringLiteral("DIR"));
    parser.addOption(directory);
    parser.process(app);
    // The command line's help stays English; the window speaks the language chosen in any program.
    app::UseChosenLanguage(app);
    station::StationWindow window(parser.value(directory));
    window.show();
    return QApplication::exec();
}
