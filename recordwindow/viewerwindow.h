#pragma once

#include <QCoreApplication>
#include <QWidget>

namespace recordwindow {

class RunSwitch;

// The record window alone on record files, with no port and no live run (vt28c71-viewer): each file
// a past run of its own; with none, an empty window that offers "打开记录…".
class ViewerWindow : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(ViewerWindow)

public:
    explicit ViewerWindow(const QStringList& files, QWidget* parent = nullptr);
    RunSwitch* runs() const { return m_runs; }

protected:
    void changeEvent(QEvent* event) override;

private:
    RunSwitch* m_runs;
};

} // namespace recordwindow
