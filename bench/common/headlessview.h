#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QTimer>

#include "controller/frmmain.h"
#include "controller/mainview.h"
#include "serial/qtserialport.h"

namespace bench {

// The window's fields as plain values, with the window's initial texts and lists, so the controller
// runs without widgets: nothing is painted and a message box returns at once. Timer2 is a real
// QTimer of the chosen type. Hooks let a benchmark see the moment a field is written.
class HeadlessView final : public controller::MainView {
public:
    explicit HeadlessView(Qt::TimerType timerType = Qt::CoarseTimer);

    // Called after a field's text or a caption has been written.
    std::function<void(Field, const QString&)> onText;
    std::function<void(Caption, const QString&)> onCaption;
    // Called on each tick of Timer2, where the window would call frmMain::Timer2_Timer.
    std::function<void()> onTimer;

    int messageCount() const { return m_messages; }
    const QString& lastMessage() const { return m_lastMessage; }
    Lamp lamp() const { return m_lamp; }

    QString text(Field field) const override;
    void setText(Field field, const QString& text) override;
    void setTextColor(Field field, const QColor& color) override;
    QString caption(Caption label) const override;
    void setCaption(Caption label, const QString& text) override;
    void clearList(List list) override;
    void addListItem(List list, const QString& text, int position) override;
    int listCount(List list) const override;
    QString listItem(List list, int position) const override;
    int listIndex(List list) const override;
    void setListIndex(List list, int position) override;
    void showLamp(Lamp lamp) override;
    void showMessage(const Message& message) override;
    void setTimerInterval(int milliseconds) override;
    void setTimerEnabled(bool enabled) override;

private:
    void applyTimer();

    std::map<Field, QString> m_texts;
    std::map<Caption, QString> m_captions;
    std::map<List, std::vector<QString>> m_lists;
    std::map<List, int> m_index;
    Lamp m_lamp = Lamp::imgNotConnected;
    int m_messages = 0;
    QString m_lastMessage;
    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = true; // as the window defines Timer2: enabled, interval 0
};

// The tool without its window: the real serial component and the controller on a headless view,
// start-up run. COM1 comes from VT28C71_PORTS.
struct HeadlessTool {
    HeadlessView view;
    serial::QtSerialPort port;
    controller::frmMain frm{view, port};

    explicit HeadlessTool(Qt::TimerType timerType = Qt::CoarseTimer) : view(timerType) {
        view.onTimer = [this] { frm.Timer2_Timer(); };
        frm.Form_Load();
    }
    bool portOpen() const {
        const auto open = port.PortOpen();
        return open.ok() && *open;
    }
};

} // namespace bench
