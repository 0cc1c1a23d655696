#include "controller/frmmain.h"

namespace controller {

frmMain::frmMain(MainView& view, serial::SerialPort& port, QObject* parent)
    : QObject(parent), m_view(view), m_port(port) {}

} // namespace controller
