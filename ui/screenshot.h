#pragma once

#include <QString>

namespace ui {

class MainWindow;

// For the project's documentation: once the window is up, presses "单次" as the operator would,
// waits for the reply (at most a few seconds), saves a picture of the window to `path` and ends
// the program; exit code 0 when a reply was shown, 1 otherwise. Message boxes go to stderr instead
// of opening. main() arms it when VT28C71_SCREENSHOT names a file.
void ArmScreenshot(MainWindow& window, const QString& path);

} // namespace ui
