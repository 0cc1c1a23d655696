#include "recordwindow/viewerwindow.h"

#include <QVBoxLayout>

#include "recordwindow/runswitch.h"

namespace recordwindow {

ViewerWindow::ViewerWindow(const QStringList& files, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("viewerWindow"));
    setWindowTitle(tr("测量记录"));
    auto* layout = new QVBoxLayout(this);
    m_runs = new RunSwitch(nullptr, this);
    layout->addWidget(m_runs);
    resize(1040, 760);
    m_runs->open(files);
}

} // namespace recordwindow
