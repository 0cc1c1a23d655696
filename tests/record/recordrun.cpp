// record-run: the tool as its program builds it (ui::Tool), recording for a test: opens the record
// window, starts the recording with its button, and reads cyclically at INTERVAL_MS on COM1
// (VT28C71_PORTS). It prints "path <record file>" once and "closed <n>" (exchanges written so far)
// as they grow. With COUNT it stops after COUNT exchanges: cyclic reading off, the last exchange
// closed, the recording stopped, "done <n>", exit 0. Without COUNT it runs until killed.
//   record-run INTERVAL_MS [COUNT]
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#include "ui/tool.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2)
        return 2;
    const QString interval = args.at(1);
    const qulonglong count = args.size() > 2 ? args.at(2).toULongLong() : 0;

    ui::Tool::prepare(app);
    ui::Tool tool;
    tool.window().setMessageHandler([](const controller::MainView::Message& message) {
        std::fprintf(stderr, "record-run: message: %s\n", qPrintable(message.text));
    });
    tool.show();
    if (!tool.recordWindow().open()) {
        std::fprintf(stderr, "record-run: %s\n", qPrintable(tool.recordWindow().error()));
        return 1;
    }
    tool.recordWindow().window()->findChild<QPushButton*>(QStringLiteral("recordButton"))->click();
    if (!tool.session().isRecording()) {
        std::fprintf(stderr, "record-run: %s\n", qPrintable(tool.session().recordError()));
        return 1;
    }
    std::printf("path %s\n", qPrintable(tool.session().recordPath()));
    std::fflush(stdout);
    tool.window().findChild<QLineEdit*>(QStringLiteral("txtTimerSet"))->setText(interval);
    tool.window().findChild<QPushButton*>(QStringLiteral("cmdOneM"))->click();

    QTimer report;
    std::uint64_t reported = 0;
    bool stopping = false;
    QObject::connect(&report, &QTimer::timeout, [&] {
        const std::uint64_t lines = tool.session().recordedLines();
        if (lines != reported) {
            reported = lines;
            std::printf("closed %llu\n", static_cast<unsigned long long>(lines));
            std::fflush(stdout);
        }
        if (count > 0 && lines >= count && !stopping) {
            stopping = true;
            tool.window().findChild<QPushButton*>(QStringLiteral("cmdStopOnce"))->click();
            // The last request closes at its deadline, well within two seconds.
            QTimer::singleShot(2000, [&] {
                tool.session().stopRecording();
                std::printf("done %llu\n", static_cast<unsigned long long>(tool.session().recordedLines()));
                std::fflush(stdout);
                QApplication::exit(0);
            });
        }
    });
    report.start(10);
    return QApplication::exec();
}
