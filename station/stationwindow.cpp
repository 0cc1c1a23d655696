#include "station/stationwindow.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QSysInfo>
#include <QTabWidget>

#include "app/languagemenu.h"
#include "station/addressingpage.h"
#include "station/slotspage.h"

namespace station {

StationWindow::StationWindow(const QString& stationDirectory, QWidget* parent)
    : QMainWindow(parent), m_tabs(new QTabWidget(this)), m_addressing(new AddressingPage(m_tabs)),
      m_slots(new SlotsPage(m_tabs)) {
    setObjectName(QStringLiteral("stationWindow"));
    m_addressing->setStationDirectory(stationDirectory);
    m_slots->setStationDirectory(stationDirectory);
    m_slots->setTester([this] { return std::pair(m_addressing->stationName(), m_addressing->operatorName()); });
    m_addressing->setStationName(QSysInfo::machineHostName());
    m_tabs->setObjectName(QStringLiteral("pages"));
    m_tabs->addTab(m_addressing, QString());
    m_tabs->addTab(m_slots, QString());
    setCentralWidget(m_tabs);
    menuBar()->addMenu(app::LanguageMenu(this));
    retranslate();
    resize(900, 600);
    // The slots follow the addresses given in this session: the modules just addressed are the batch.
    connect(m_addressing, &AddressingPage::addressGiven, this, [this](const QString& port, int) {
        m_slots->setAddresses(port, m_addressing->givenThisSession());
    });
    auto closeWhenDone = [this](bool running) {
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
        m_addressing->stop();
        m_slots->stop();
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace station
