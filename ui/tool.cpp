#include "ui/tool.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>

#include "app/languagemenu.h"
#include "app/translations.h"
#include "record/portdescription.h"
#include "serial/portmap.h"
#include "ui/portoptions.h"
#include "ui/portoptionsdialog.h"
#include "ui/porttooltip.h"

namespace ui {

namespace {

// The tool's entries in the main window's context menu, by object name, with their texts.
const std::pair<const char*, const char*> ActionTexts[] = {
    {"actRecord", QT_TRANSLATE_NOOP("ui::Tool", "测量记录…")},
    {"actPortOptions", QT_TRANSLATE_NOOP("ui::Tool", "串口选项…")},
};

QString Translated(const char* text) {
    return QCoreApplication::translate("ui::Tool", text);
}

} // namespace

Tool::Tool()
    : m_session(QApplication::applicationName() + QStringLiteral(" " VT_VERSION)),
      m_controller(m_window, m_port), m_recordWindow(m_session, &m_window) {
    m_session.setPortName([this](const QString& device) {
        const auto number = m_port.CommPort();
        return record::DescribePort(number ? *number : 0, device);
    });
    m_session.setPortKey([this](const QString& device) {
        const auto number = m_port.CommPort();
        return number ? QStringLiteral("COM%1").arg(*number) : device;
    });
    m_port.setLineObserver(&m_session);
    // The port whose device went away while open says in its tooltip whether the device is back.
    m_window.setPortNote([this](int number) {
        if (m_session.lineState() != record::Session::LineState::Lost ||
            m_session.port() != QStringLiteral("COM%1").arg(number))
            return QString();
        return DeviceReturnText(m_session.deviceBackAt());
    });
    // The echo and RS-485 mode remembered for the device, at each open; the window's port is at
    // echo off and without RS-485 mode unless chosen in "串口选项…".
    m_port.setOptionsFor([](const QString& device) { return LoadPortOptions(device); });
    QObject::connect(&m_port, &serial::TtyPort::rs485Refused, &m_window,
                     [this](const QString& device, const QString& reason) {
                         m_session.addNote(QStringLiteral("rs485"), device + QStringLiteral(": ") + reason);
                     });
    addRecordWindowAction();
    addPortOptionsAction();
    m_window.addAction(app::LanguageMenu(&m_window)->menuAction());
    retranslate();
    m_window.load(m_controller);
}

void Tool::addRecordWindowAction() {
    auto* action = new QAction(&m_window);
    action->setObjectName(QStringLiteral("actRecord"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    QObject::connect(action, &QAction::triggered, &m_window, [this] {
        if (!m_recordWindow.open())
            QMessageBox::warning(&m_window, m_window.windowTitle(),
                                 Translated(QT_TRANSLATE_NOOP("ui::Tool", "无法打开测量记录窗口：%1"))
                                     .arg(m_recordWindow.error()));
    });
    m_window.addAction(action);
    m_window.setContextMenuPolicy(Qt::ActionsContextMenu);
    m_window.installEventFilter(&m_windowWatch);
}

void Tool::addPortOptionsAction() {
    auto* action = new QAction(&m_window);
    action->setObjectName(QStringLiteral("actPortOptions"));
    QObject::connect(action, &QAction::triggered, &m_window, [this] { editPortOptions(); });
    m_window.addAction(action);
}

// The options of the device the chosen port number names now; the echo takes effect at once, the
// RS-485 mode at the next open.
void Tool::editPortOptions() {
    const auto number = m_port.CommPort();
    const QString device = m_port.devicePath().isEmpty()
                               ? serial::DevicePathForPort(number ? *number : 1).value_or(QString())
                               : m_port.devicePath();
    if (device.isEmpty()) {
        QMessageBox::information(&m_window, m_window.windowTitle(),
                                 Translated(QT_TRANSLATE_NOOP("ui::Tool", "该串口号没有对应的设备。")));
        return;
    }
    PortOptionsDialog dialog(device, LoadPortOptions(device),
                             m_port.devicePath().isEmpty() ? std::nullopt : m_port.rs485Refusal(), &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SavePortOptions(device, dialog.options());
    m_port.setEchoMode(dialog.options().echo);
}

void Tool::retranslate() {
    for (const auto& [name, text] : ActionTexts) {
        if (auto* action =
                m_window.findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
            action->setText(Translated(text));
    }
}

// Closing the main window ends the tool: the record window, which does not keep the tool running,
// closes with it, shown or minimised. A new language renames the tool's entries of the context menu.
bool Tool::WindowWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && m_tool.m_recordWindow.window())
        m_tool.m_recordWindow.window()->close();
    if (event->type() == QEvent::LanguageChange)
        m_tool.retranslate();
    return QObject::eventFilter(watched, event);
}

void Tool::prepare(QApplication& app) {
    app.setApplicationName(QStringLiteral("vt28c71-tester"));
    // The window's and the toolkit's texts (the message boxes' buttons, the text boxes' menus) in
    // the language chosen, Chinese unless English was.
    app::UseChosenLanguage(app);
}

void Tool::show() {
    m_window.showCentred();
}

} // namespace ui
