#pragma once

// The record window's module: the one function it exports, which builds the window for a session
// (its caller owns the window), and the module's file name and folders (the build defines them in
// recordwindow/CMakeLists.txt).
class QWidget;
namespace record {
class Session;
}

#define VT28C71_RECORD_WINDOW_ENTRY vt28c71_create_record_window
using CreateRecordWindow = QWidget* (*)(record::Session* session, QWidget* beside);
