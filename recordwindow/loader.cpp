#include "recordwindow/loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "recordwindow/libraryfolder.h"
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
    // The module lies beside the record's library, which it links itself: in the build tree's library
    // folder for every program built there, in the package's private folder when installed.
    const QString folder = LoadedLibraryFolder(VT_RECORD_LIBRARY_FILE);
    if (folder.isEmpty()) {
        return {};
    }
    return {QDir(folder).filePath(ModuleFileName())};
}

QFunctionPointer Loader::ResolveEntry(const QStringList& candidates, const char* name, QString& error) {
    QString path;
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        error = QCoreApplication::translate("recordwindow::Loader", "找不到 %1（查找位置：%2）")
                    .arg(ModuleFileName(), candidates.join(QCoreApplication::translate("recordwindow::Loader", "，")));
        return nullptr;
    }
    QLibrary module(path);
    const QFunctionPointer entry = module.resolve(name);
    if (!entry) {
        error = module.errorString();
    }
    return entry;
}

bool Loader::open() {
    m_error.clear();
    if (!m_window) {
        const QStringList candidates =
            m_modulePath.isEmpty() ? ModuleCandidates() : QStringList{m_modulePath};
        auto create = reinterpret_cast<CreateRecordWindow>(ResolveEntry(candidates, RecordWindowEntryName, m_error));
        if (!create) {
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
