// The record window as a module of its own, loaded by the tool the first time the operator opens it,
// so that Qt Charts and the window's code cost the tool's start-up nothing.
#include "recordwindow/module.h"
#include "recordwindow/recordwindow.h"
#include "recordwindow/viewerwindow.h"

extern "C" Q_DECL_EXPORT QWidget* VT28C71_RECORD_WINDOW_ENTRY(record::Session* session, QWidget* beside) {
    return new recordwindow::RecordWindow(*session, beside);
}

extern "C" Q_DECL_EXPORT QWidget* VT28C71_VIEWER_WINDOW_ENTRY(const QStringList* files) {
    return new recordwindow::ViewerWindow(*files);
}
