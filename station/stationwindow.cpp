/*
 * Joins the addressing page and the batch test page in one window and carries what they share: the
 * station folder, the station and operator names, and the addresses given. A folder change passes
 * through useDirectory, which hands it to both pages and the status bar. Closing during a run is
 * put off: closeEvent asks both pages to stop, and their runningChanged signals trigger the close
 * again.
 */
#include "station/stationwindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QSysInfo>
#include <QTabWidget>

#include "app/languagemenu.h"
#include "master/stationlog.h"
#include "station/addressingpage.h"
#include "station/slotspage.h"

namespace station {

namespace {

// The folder chosen last in the window, in the settings every program of the project shares.
const QString DirectoryKey = QStringLiteral("station/directory");

// Each call makes its own object, returned without a copy, as QSettings cannot be copied. A value
// set on such a temporary is written out when it is destroyed.
QSettings Settings() {
    return QSettings(QStringLiteral("vt28c71"), QStringLiteral("vt28c71"));
}

} // namespace

StationWindow::StationWindow(const QString& stationDirectory, QWidget* parent)
    : QMainWindow(parent), m_tabs(new QTabWidget(this)), m_addressing(new AddressingPage(m_tabs)),
      m_slots(new SlotsPage(m_tabs)) {
    setObjectName(QStringLiteral("stationWindow"));
    m_directoryLabel = new QLabel(this);
    m_directoryLabel->setObjectName(QStringLiteral("stationDirectory"));
    m_directoryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addWidget(m_directoryLabel, 1);
    QString directory = stationDirectory;
    if (directory.isEmpty())
        directory = Settings().value(DirectoryKey).toString();
    // Needs the label made above, since useDirectory writes to it. It does not save the folder, so
    // one given on the command line leaves the remembered choice alone.
    useDirectory(directory.isEmpty() ? master::StationLog::defaultDirectory() : directory);
    m_slots->setTester([this] { return std::pair(m_addressing->stationName(), m_addressing->operatorName()); });
    m_addressing->setStationName(QSysInfo::machineHostName());
    m_tabs->setObjectName(QStringLiteral("pages"));
    m_tabs->addTab(m_addressing, QString());
    m_tabs->addTab(m_slots, QString());
    setCentralWidget(m_tabs);
    m_stationMenu = menuBar()->addMenu(QString());
    m_chooseDirectory = m_stationMenu->addAction(QString(), this, &StationWindow::chooseDirectory);
    m_chooseDirectory->setObjectName(QStringLiteral("chooseDirectory"));
    menuBar()->addMenu(app::LanguageMenu(this));
    // Gives the tabs, the menu and the action their texts, so it must come after all of them
    // exist.
    retranslate();
    resize(900, 600);
    // The slots follow the addresses given in this session: the modules just addressed are the batch.
    connect(m_addressing, &AddressingPage::addressGiven, this, [this](const QString& port, int) {
        // The whole list is passed, not just the new address, because setAddresses sizes the table
        // to the list it gets: three entries make three rows.
        m_slots->setAddresses(port, m_addressing->givenThisSession());
    });
    auto closeWhenDone = [this](bool running) {
        // close() runs closeEvent again, which checks both pages anew. If the other one is still
        // running, the close is refused once more and its own signal retries it.
        if (!running && m_closeWanted) {
            close();
        }
    };
    connect(m_addressing, &AddressingPage::runningChanged, this, closeWhenDone);
    connect(m_slots, &SlotsPage::runningChanged, this, closeWhenDone);
}

void StationWindow::retranslate() {
    setWindowTitle(tr("VT28C71-DS 测试工位"));
    m_tabs->setTabText(m_tabs->indexOf(m_addressing), tr("编址"));
    m_tabs->setTabText(m_tabs->indexOf(m_slots), tr("批量测试"));
    m_stationMenu->setTitle(tr("工位"));
    m_chooseDirectory->setText(tr("工位文件夹…"));
    showDirectory();
}

void StationWindow::showDirectory() {
    // Native separators are for display only; m_directory keeps the path as it was given.
    m_directoryLabel->setText(tr("工位文件夹：%1").arg(QDir::toNativeSeparators(m_directory)));
}

void StationWindow::useDirectory(const QString& directory) {
    m_directory = directory;
    m_addressing->setStationDirectory(directory);
    m_slots->setStationDirectory(directory);
    showDirectory();
}

bool StationWindow::setStationDirectory(const QString& directory) {
    // A running test writes its log lines, reports and records to the folder it began with.
    if (directory.isEmpty() || m_addressing->running() || m_slots->running())
        return false;
    useDirectory(directory);
    // Saved only after the refusals above, so a rejected folder never becomes the one used at the
    // next start.
    Settings().setValue(DirectoryKey, directory);
    return true;
}

void StationWindow::chooseDirectory() {
    // Asked before the dialog opens, so that the operator sees why for five seconds;
    // setStationDirectory alone would refuse without a word.
    if (m_addressing->running() || m_slots->running()) {
        statusBar()->showMessage(tr("编址或测试进行中：结束后再换工位文件夹"), 5000);
        return;
    }
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("工位文件夹"), m_directory);
    // An empty path means the dialog was cancelled, and the folder stays.
    if (!chosen.isEmpty())
        setStationDirectory(chosen);
}

void StationWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

void StationWindow::closeEvent(QCloseEvent* event) {
    if (m_addressing->running() || m_slots->running()) {
        // The addressing loop runs inside the window's events, and a test's verdicts, reports and log
        // lines come when its ports have stopped: let them end first, then close.
        m_closeWanted = true;
        // The flag is raised before the stops, so a runningChanged(false) sent from within either
        // of them already finds it set.
        m_addressing->stop();
        m_slots->stop();
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace station
