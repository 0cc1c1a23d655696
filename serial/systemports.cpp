#include "serial/systemports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <dlfcn.h>

namespace serial {

namespace {
// The module's entry, looked up once for the process; null when it cannot be loaded.
ListSystemPorts LoadModule() {
    // The module lies beside this library: in the build tree's library folder, or in the package's
    // private folder when installed.
    Dl_info self{};
    if (dladdr(reinterpret_cast<const void*>(&SystemPorts), &self) == 0 || self.dli_fname == nullptr) {
        qWarning("vt28c71: the serial ports cannot be listed: the serial library's folder is unknown");
        return nullptr;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(self.dli_fname))
                             .absoluteDir()
                             .filePath(QStringLiteral(VT_SYSTEMPORTS_FILE));
    // Loaded for good: the listing is asked for again at each port selection.
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        qWarning("vt28c71: the serial ports cannot be listed: %s", dlerror());
        return nullptr;
    }
    auto* list = reinterpret_cast<ListSystemPorts>(dlsym(module, ListSystemPortsName));
    if (list == nullptr) {
        qWarning("vt28c71: the serial ports cannot be listed: %s has no %s", qPrintable(path),
                 ListSystemPortsName);
    }
    return list;
}
} // namespace

QList<PortDevice> SystemPorts() {
    static const ListSystemPorts list = LoadModule();
    QList<PortDevice> ports;
    if (list != nullptr) {
        list(&ports);
    }
    return ports;
}

} // namespace serial
