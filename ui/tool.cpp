#include "ui/tool.h"

#include <QAction>
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include "record/portdescription.h"

namespace ui {

Tool::Tool()
    : m_session(QApplication::applicationName() + QStringLiteral(" " VT_VERSION)),
      m_controller(m_window, m_port), m_recordWindow(m_session, &m_window) {
    m_session.setPortName([this](const QString& device) {
        const auto number = m_port.CommPort();
        return record::DescribePort(number ? *number : 0, device);
    });
    m_port.setLineObserver(&m_session);
    addRecordWindowAction();
    m_window.load(m_controller);
}

void Tool::addRecordWindowAction() {
    auto* action = new QAction(QStringLiteral("测量记录…"), &m_window);
    action->setObjectName(QStringLiteral("actRecord"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    QObject::connect(action, &QAction::triggered, &m_window, [this] {
        if (!m_recordWindow.open())
            QMessageBox::warning(&m_window, m_window.windowTitle(),
                                 QStringLiteral("无法打开测量记录窗口：%1").arg(m_recordWindow.error()));
    });
    m_window.addAction(action);
    m_window.setContextMenuPolicy(Qt::ActionsContextMenu);
    m_window.installEventFilter(&m_closeWatch);
}

// Closing the main window ends the tool: the record window, which does not keep the tool running,
// closes with it, shown or minimised.
bool Tool::CloseWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && m_tool.m_recordWindow.window())
        m_tool.m_recordWindow.window()->close();
    return QObject::eventFilter(watched, event);
}

void Tool::prepare(QApplication& app) {
    app.setApplicationName(QStringLiteral("vt28c71-tester"));
    // The toolkit's own texts (the message boxes' buttons, the text boxes' menus) in Chinese, like
    // the window's. Without the catalogue they stay English, and the tool works on.
    auto* toolkitTexts = new QTranslator(&app);
    if (toolkitTexts->load(QStringLiteral("qtbase_zh_CN"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(toolkitTexts);
    }
}

void Tool::show() {
    m_window.showCentred();
}

} // namespace ui
