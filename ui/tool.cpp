#include "ui/tool.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>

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
}

void Tool::prepare(QApplication& app) {
    app.setApplicationName(QStringLiteral("vt28c71-tester"));
}

void Tool::show() {
    m_window.showCentred();
}

} // namespace ui
