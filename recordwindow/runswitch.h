#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QWidget>

#include "app/saidtexts.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace recordwindow {

class PastRunView;

// The runs a record window shows, one at a time, never mixed: the live run (when there is one) and
// each record file opened as a past run ("打开记录…", or files dropped on the window), chosen with a
// switch "实时 / file name". A file that cannot be shown is said in the window's message line.
class RunSwitch : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(RunSwitch)

public:
    // live: the live run's view, shown under "实时"; nullptr for a window of files alone.
    explicit RunSwitch(QWidget* live, QWidget* parent = nullptr);

    // Opens each file as a past run of its own and shows the first.
    void open(const QStringList& paths);
    // Asks for files with a dialog, which starts in the record folder.
    void chooseFiles();
    // The past runs open now, in the switch's order.
    QList<PastRunView*> pastRuns() const;
    // The run shown: nullptr for the live one.
    PastRunView* shownRun() const;
    // Closes the past run shown.
    void closeShown();

    // Shows "text" in the message line (red when warning).
    void say(const QString& text, bool warning);

protected:
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ended(PastRunView* view, const QString& message);
    void showChoice(int index);

    QWidget* m_live;
    QComboBox* m_choice = nullptr;
    QPushButton* m_close = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_message = nullptr;
    app::SaidTexts m_texts;
};

} // namespace recordwindow
