// vt28c71-viewer: the record window alone on record files (past runs), for "Open with" in a file
// manager and for a shell. No port, no main window.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>

#include <cstdio>

#include "app/stopsignals.h"
#include "app/translations.h"
#include "recordwindow/loader.h"
#include "recordwindow/module.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vt28c71-viewer"));
    QApplication::setApplicationVersion(QStringLiteral(VT_VERSION));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vt28c71-tester")));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows VT28C71-DS record files: the trend, the statistics, "
                                                    "the checks and the exchanges of each, as the record window does."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Record files to open (none: an empty window)."),
                                 QStringLiteral("[FILE...]"));
    parser.process(app);
    // The command line's help stays English; the window speaks the language chosen in any program.
    app::UseChosenLanguage(app);
    app::StopSignals stopSignals;
    QObject::connect(&stopSignals, &app::StopSignals::stop, &app, &QCoreApplication::quit);

    QString error;
    const auto create = reinterpret_cast<CreateViewerWindow>(
        recordwindow::Loader::ResolveEntry(recordwindow::Loader::ModuleCandidates(), ViewerWindowEntryName, error));
    if (!create) {
        std::fprintf(stderr, "vt28c71-viewer: the record window cannot be loaded: %s; reinstall the package\n",
                     qPrintable(error));
        return 1;
    }
    QStringList files;
    for (const QString& file : parser.positionalArguments())
        files << QDir::current().absoluteFilePath(file);
    QWidget* window = create(&files);
    window->show();
    const int status = QApplication::exec();
    delete window;
    return status;
}
