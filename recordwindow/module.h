#pragma once

// The record window's module: the functions it exports, which build the window for a session, or
// the window alone on record files for vt28c71-viewer (their caller owns the window). The module's
// file name and folders are defined by the build, in recordwindow/CMakeLists.txt.
#include <QtContainerFwd>

class QWidget;
namespace record {
class Session;
}

#define VT28C71_RECORD_WINDOW_ENTRY vt28c71_create_record_window
#define VT28C71_VIEWER_WINDOW_ENTRY vt28c71_create_viewer_window
#define VT28C71_NAME_OF(symbol) #symbol
#define VT28C71_SYMBOL_NAME(symbol) VT28C71_NAME_OF(symbol)
// The entry point's name as the loader looks it up.
inline constexpr const char* RecordWindowEntryName = VT28C71_SYMBOL_NAME(VT28C71_RECORD_WINDOW_ENTRY);
using CreateRecordWindow = QWidget* (*)(record::Session* session, QWidget* beside);
inline constexpr const char* ViewerWindowEntryName = VT28C71_SYMBOL_NAME(VT28C71_VIEWER_WINDOW_ENTRY);
using CreateViewerWindow = QWidget* (*)(const QStringList* files);
