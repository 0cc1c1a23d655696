#include "ui/tool.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

Tool::Tool() : m_controller(m_window, m_port) {
    m_window.load(m_controller);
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
