#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace record {
class Session;
}

namespace recordwindow {

// Opens the record window of a session. The window lives in a module of its own (with Qt Charts),
// loaded the first time open() is called from beside the record's library (the build tree's lib/, or
// lib/<arch>/vt28c71 when installed); the window is built once and shown again after that.
class Loader {
public:
    Loader(record::Session& session, QWidget* beside);
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // Shows and raises the window. False with error() when the module cannot be found or loaded.
    bool open();
    QWidget* window() const { return m_window; }
    QString error() const { return m_error; }

    // The module's file name, and the places it is looked for, in order.
    static QString ModuleFileName();
    static QStringList ModuleCandidates();
    // The module's function name from the first of candidates that exists; nullptr with error when
    // none does or it cannot be loaded.
    static QFunctionPointer ResolveEntry(const QStringList& candidates, const char* name, QString& error);
    // Loads the module from path instead (tests that load a module of their choosing).
    void setModulePath(const QString& path) { m_modulePath = path; }

private:
    record::Session& m_session;
    QWidget* m_beside;
    QPointer<QWidget> m_window;
    QString m_modulePath;
    QString m_error;
};

} // namespace recordwindow
