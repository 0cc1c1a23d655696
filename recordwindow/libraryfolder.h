#pragma once

#include <QString>

namespace recordwindow {

// The folder of the shared library that the process loaded (or would load) under soname, as the
// dynamic linker found it: the build tree's library folder, or the package's private folder when
// installed. Empty when no such library can be loaded.
QString LoadedLibraryFolder(const char* soname);

} // namespace recordwindow
