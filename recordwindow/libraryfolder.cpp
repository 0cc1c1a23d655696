#include "recordwindow/libraryfolder.h"

#include <climits>

#include <dlfcn.h>

namespace recordwindow {

QString LoadedLibraryFolder(const char* soname) {
    // A library that is loaded already is not loaded again: dlopen hands back its handle, found by
    // its soname, and its origin is the folder the dynamic linker took it from (GNU's dlinfo).
    void* handle = dlopen(soname, RTLD_LAZY);
    if (!handle) {
        return {};
    }
    char origin[PATH_MAX + 1] = {};
    const bool found = dlinfo(handle, RTLD_DI_ORIGIN, origin) == 0;
    dlclose(handle);
    return found ? QString::fromLocal8Bit(origin) : QString();
}

} // namespace recordwindow
