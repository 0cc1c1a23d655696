/*
 * Hosts past-run record files in a top-level window of their own: the constructor builds a
 * RunSwitch filling the layout and hands it the files, and changeEvent keeps the title in the
 * current language.
 */
#include "recordwindow/viewerwindow.h"

#include <QEvent>
#include <QMenu>
#include <QVBoxLayout>

#include "app/languagemenu.h"

#include "recordwindow/runswitch.h"

namespace recordwindow {

ViewerWindow::ViewerWindow(const QStringList& files, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("viewerWindow"));
    setWindowTitle(tr("测量记录"));
    // "语言 / Language" in its context menu, as in the record window's.
    addAction(app::LanguageMenu(this)->menuAction());
    // Makes Qt build the context menu from the widget's actions, here the language menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* layout = new QVBoxLayout(this);
    m_runs = new RunSwitch(nullptr, this);
    layout->addWidget(m_runs);
    resize(1040, 760);
    m_runs->open(files);
}

void ViewerWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(tr("测量记录"));
    QWidget::changeEvent(event);
}

} // namespace recordwindow
