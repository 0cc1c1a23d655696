#pragma once

#include <QString>

namespace controller {

// The window's fields as the controller sees them. The real window implements it over widgets;
// tests implement it over plain values, with no widgets and no modal box.
class MainView {
public:
    enum class Field {
        txtStationID,
        txtFunID,
        txtStartID,
        txtDataLength,
        txtValue0, // PM2.5
        txtValue1, // PM10
        txtTimerSet,
        txtCommand,
        txtState,
        txtSetID0, // current address
        txtSetID1, // new address
    };
    enum class Caption { lblCounter, lblErrCounter };
    enum class List { Combo1, Combo2 }; // port list, baud list
    enum class Lamp { imgNotConnected, ImgYellow, imgConnected };
    enum class Icon { None, Warning };
    // The text colours the controller gives a field; the window maps them to its own.
    enum class TextColor { Black };

    struct Message {
        QString text;
        QString title; // empty: the window caption
        Icon icon = Icon::None;
        QString detail; // extra text shown on request, e.g. the system's reason for a failure
    };

    virtual ~MainView() = default;

    virtual QString text(Field field) const = 0;
    virtual void setText(Field field, const QString& text) = 0;
    virtual void setTextColor(Field field, TextColor color) = 0;

    virtual QString caption(Caption label) const = 0;
    virtual void setCaption(Caption label, const QString& text) = 0;

    virtual void clearList(List list) = 0;
    virtual void addListItem(List list, const QString& text, int position) = 0;
    virtual int listCount(List list) const = 0;
    virtual QString listItem(List list, int position) const = 0;
    // -1 when no entry is selected.
    virtual int listIndex(List list) const = 0;
    // Selects the entry and nothing else: the controller runs the list's click operation itself.
    virtual void setListIndex(List list, int position) = 0;

    // Brings the lamp to the front.
    virtual void showLamp(Lamp lamp) = 0;

    // Modal: returns when the operator has closed the box.
    virtual void showMessage(const Message& message) = 0;

    // Timer2: ticks call frmMain::Timer2_Timer once per interval while enabled with an interval > 0.
    virtual void setTimerInterval(int milliseconds) = 0;
    virtual void setTimerEnabled(bool enabled) = 0;
};

} // namespace controller
