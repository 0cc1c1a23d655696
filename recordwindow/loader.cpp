#include "recordwindow/loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "recordwindow/module.h"

namespace recordwindow {

Loader::Loader(record::Session& session, QWidget* beside) : m_session(session), m_beside(beside) {}

Loader::~Loader() {
    delete m_window;
} // before the session it looks at; the module stays loaded

QString Loader::ModuleFileName() {
    return QStringLiteral(VT_RECORDWINDOW_FILE);
}

QStringList Loader::ModuleCandidates() {
    const QDir programDir(QCoreApplication::applicationDirPath());
    // Next to the program in the build tree; the installed folder; the build tree's, for the project's
    // other programs built there (the screenshot maker, the benchmarks).
    return {programDir.filePath(ModuleFileName()),
            QDir::cleanPath(
                programDir.filePath(QStringLiteral(VT_RECORDWINDOW_FROM_BINDIR "/") + ModuleFileName())),
            QStringLiteral(VT_RECORDWINDOW_BUILD_PATH)};
}

bool Loader::open() {
    m_error.clear();
    if (!m_window) {
        const QStringList candidates =
            m_modulePath.isEmpty() ? ModuleCandidates() : QStringList{m_modulePath};
        QString path;
        for (const QString& candidate : candidates) {
            if (QFileInfo::exists(candidate)) {
                path = candidate;
                break;
            }
        }
        if (path.isEmpty()) {
            m_error = QStringLiteral("找不到 %1（查找位置：%2）")
                          .arg(ModuleFileName(), candidates.join(QStringLiteral("，")));
            return false;
        }
        QLibrary module(path);
        auto create = reinterpret_cast<CreateRecordWindow>(module.resolve(RecordWindowEntryName));
        if (!create) {
            m_error = module.errorString();
            return false;
        }
        m_window = create(&m_session, m_beside);
    }
    // Raising and activating do not undo a minimise; without a task bar the window would stay lost.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return true;
}

} // namespace recordwindow
