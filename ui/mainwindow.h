#pragma once

#include <array>
#include <functional>

#include <QHash>
#include <QList>
#include <QTimer>
#include <QWidget>

#include "controller/mainview.h"
#include "serial/portmap.h"

class QLabel;

namespace controller {
class frmMain;
}

namespace ui {

class DropDownCombo;
struct ControlEntry;
struct ListEntry;

// The tool's one window, frmMain. Its controls come from the control table (each carries its name
// as object name); it shows the controller's fields and hands every event to the controller.
class MainWindow : public QWidget, public controller::MainView {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Binds the events of the controls and of Timer2 to the controller, then raises Load, which
    // runs start-up. Call once, before the window is shown.
    void load(controller::frmMain& controller);
    // Shows the window centred on its screen.
    void showCentred();

    // Replaces the modal message box, e.g. for tests: the handler is called instead of exec().
    using MessageHandler = std::function<void(const Message&)>;
    void setMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }

    // Where the port list's tooltips come from; serial::CurrentPorts unless replaced.
    using PortDevices = std::function<QList<serial::PortDevice>()>;
    void setPortDevices(PortDevices source);
    // A line more for a port number's tooltip (its device gone and back), empty for none.
    using PortNote = std::function<QString(int number)>;
    void setPortNote(PortNote note) { m_portNote = std::move(note); }

    // MainView
    QString text(Field field) const override;
    void setText(Field field, const QString& text) override;
    void setTextColor(Field field, TextColor color) override;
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

protected:
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    QWidget* createControl(const ControlEntry& entry, QWidget* parent);
    void fillLists();
    void createLamp();
    void applyTabOrder();
    void retranslate();
    void retranslateList(DropDownCombo* box, const ListEntry& entry);
    void refreshPortTooltips();
    // Timer2 ticks once per interval while enabled with an interval above 0.
    void applyTimer();

    int toPixels(int twips) const;
    template <typename T> T* control(const QString& name) const;
    QWidget* fieldWidget(Field field) const;
    QLabel* captionLabel(Caption label) const;
    DropDownCombo* listBox(List list) const;
    QLabel* lampImage(Lamp lamp) const;

    void findRoles();
    bool controllerOwned(const QWidget* widget) const;

    QHash<QString, QWidget*> m_controls;
    // The controls the controller reaches by their role, found once: a poll reaches a dozen of them.
    std::array<QWidget*, static_cast<int>(Field::txtSetID1) + 1> m_fields{};
    std::array<QLabel*, 2> m_captions{};
    std::array<DropDownCombo*, 2> m_lists{};
    std::array<QLabel*, 3> m_lamps{};
    QTimer m_timer2;
    int m_timerInterval = 0;    // as the window defines Timer2: Interval 0 ...
    bool m_timerEnabled = true; // ... and Enabled true, so it does not tick yet
    MessageHandler m_messageHandler;
    PortDevices m_portDevices;
    PortNote m_portNote;
    QHash<Field, TextColor> m_textColours; // the colour each field was last given
};

} // namespace ui
