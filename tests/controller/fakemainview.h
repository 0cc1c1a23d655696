/*
 * Gives the controller a window that exists only in memory. Each setter of the MainView interface
 * stores its value first and then hands record() a line of text, which goes into m_events and on
 * to the hook set with setOnEvent(). The getters read the same stored values, so the controller
 * gets back what it or a test wrote last. Nothing here calls the controller by itself: a test
 * drives clicks and timer ticks directly, and showMessage() returns as soon as its callback has
 * run.
 */
#pragma once

#include <functional>
#include <utility>

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "controller/mainview.h"

namespace controller {

// The window's fields over plain values, for tests: no widgets and no modal boxes. It starts with
// the values the window defines (device address "2", both lists before start-up, the red lamp,
// Timer2 enabled with interval 0), records every write in order in events(), and can run a
// callback inside showMessage, as an event delivered while a modal box is open would run.
class FakeMainView final : public MainView {
public:
    // Fills the maps directly rather than through the setters, so a new object has an empty event
    // list and the starting values do not show up in a test's trace.
    FakeMainView() {
        m_texts = {
            {Field::txtStationID, QStringLiteral("2")},
            {Field::txtFunID, QStringLiteral("3")},
            {Field::txtStartID, QStringLiteral("0")},
            {Field::txtDataLength, QStringLiteral("2")},
            {Field::txtValue0, QStringLiteral("0")},
            {Field::txtValue1, QStringLiteral("0")},
            {Field::txtTimerSet, QStringLiteral("1000")},
            {Field::txtCommand, QString()},
            {Field::txtState, QString()},
            {Field::txtSetID0, QStringLiteral("1")},
            {Field::txtSetID1, QStringLiteral("1")},
        };
        m_captions = {{Caption::lblCounter, QStringLiteral("0")},
                      {Caption::lblErrCounter, QStringLiteral("0")}};
        // Positions count from 0, so position 0 is COM1 and position 24 is COM25.
        for (int i = 1; i <= 25; ++i) {
            m_lists[List::Combo1].append(QStringLiteral("COM%1").arg(i));
        }
        m_lists[List::Combo2] = {QStringLiteral("9600"), QStringLiteral("19200")};
        // -1 stands for no selection, as in clearList() and the default of listIndex().
        m_indexes = {{List::Combo1, -1}, {List::Combo2, -1}};
    }

    // These names become part of the event texts that tests compare literally, including the index
    // in parentheses: setting txtSetID1 to 2 records "txtSetID(1)=2". Changing a name here breaks
    // the expected traces.
    static QString Name(Field field) {
        switch (field) {
        case Field::txtStationID:
            return QStringLiteral("txtStationID");
        case Field::txtFunID:
            return QStringLiteral("txtFunID");
        case Field::txtStartID:
            return QStringLiteral("txtStartID");
        case Field::txtDataLength:
            return QStringLiteral("txtDataLength");
        case Field::txtValue0:
            return QStringLiteral("txtValue(0)");
        case Field::txtValue1:
            return QStringLiteral("txtValue(1)");
        case Field::txtTimerSet:
            return QStringLiteral("txtTimerSet");
        case Field::txtCommand:
            return QStringLiteral("txtCommand");
        case Field::txtState:
            return QStringLiteral("txtState");
        case Field::txtSetID0:
            return QStringLiteral("txtSetID(0)");
        case Field::txtSetID1:
            return QStringLiteral("txtSetID(1)");
        }
        // Reached only by a value outside the enumerators above; a new field without a case would
        // show up as "?" in the trace.
        return QStringLiteral("?");
    }
    static QString Name(Caption label) {
        return label == Caption::lblCounter ? QStringLiteral("lblCounter") : QStringLiteral("lblErrCounter");
    }
    static QString Name(List list) {
        return list == List::Combo1 ? QStringLiteral("Combo1") : QStringLiteral("Combo2");
    }
    static QString Name(Lamp lamp) {
        switch (lamp) {
        case Lamp::imgNotConnected:
            return QStringLiteral("imgNotConnected");
        case Lamp::ImgYellow:
            return QStringLiteral("ImgYellow");
        case Lamp::imgConnected:
            return QStringLiteral("imgConnected");
        }
        return QStringLiteral("?");
    }

    // ---- MainView ----
    QString text(Field field) const override { return m_texts.value(field); }
    // Stores before recording, so a hook that reads text() already sees the new value. A write of
    // the same text again is recorded too.
    void setText(Field field, const QString& text) override {
        m_texts[field] = text;
        record(Name(field) + QLatin1Char('=') + text);
    }
    void setTextColor(Field field, const QColor& color) override {
        m_colors[field] = color;
        // QColor::name() gives the #rrggbb form, so pure red on txtState is recorded as
        // "txtState.color=#ff0000" and transparency is left out.
        record(Name(field) + QStringLiteral(".color=") + color.name());
    }
    QString caption(Caption label) const override { return m_captions.value(label); }
    void setCaption(Caption label, const QString& text) override {
        m_captions[label] = text;
        record(Name(label) + QLatin1Char('=') + text);
    }
    void clearList(List list) override {
        m_lists[list].clear();
        // The selection goes with the items; otherwise listIndex() would point into an empty list.
        m_indexes[list] = -1;
        record(Name(list) + QStringLiteral(".clear"));
    }
    void addListItem(List list, const QString& text, int position) override {
        // The position is clamped to the list, while the event keeps the one asked for: position 5
        // in a list of two inserts at 2 and records add(5). The selected index is not shifted by
        // an insertion.
        m_lists[list].insert(qBound(0, position, int(m_lists[list].size())), text);
        // The text is substituted last, so a percent sign followed by a digit in it is not taken
        // for a placeholder.
        record(QStringLiteral("%1.add(%2)=%3").arg(Name(list)).arg(position).arg(text));
    }
    int listCount(List list) const override { return int(m_lists.value(list).size()); }
    // A position outside the list gives an empty string instead of failing.
    QString listItem(List list, int position) const override { return m_lists.value(list).value(position); }
    int listIndex(List list) const override { return m_indexes.value(list, -1); }
    // Takes the position unchecked and raises no click; a test that wants the click handler to run
    // calls it itself.
    void setListIndex(List list, int position) override {
        m_indexes[list] = position;
        record(QStringLiteral("%1.ListIndex=%2").arg(Name(list)).arg(position));
    }
    void showLamp(Lamp lamp) override {
        m_lamp = lamp;
        record(QStringLiteral("lamp=") + Name(lamp));
    }
    void showMessage(const Message& message) override {
        m_messages.append(message);
        record(QStringLiteral("message=") + message.text);
        // A depth rather than a flag: if the callback leads to another message, messageOpen()
        // stays true until the outer box has returned as well.
        ++m_openMessages;
        if (m_duringMessage) {
            m_duringMessage(message);
        }
        --m_openMessages;
    }
    // No real timer stands behind this. The value matters only to timerInterval() and
    // timerTicking().
    void setTimerInterval(int milliseconds) override {
        m_timerInterval = milliseconds;
        record(QStringLiteral("Timer2.Interval=%1").arg(milliseconds));
    }
    void setTimerEnabled(bool enabled) override {
        m_timerEnabled = enabled;
        record(QStringLiteral("Timer2.Enabled=%1")
                   .arg(enabled ? QStringLiteral("true") : QStringLiteral("false")));
    }

    // ---- What the tests look at ----
    // Every write so far, in order: "txtState=", "lblCounter=1", "lamp=ImgYellow", "message=...".
    const QStringList& events() const { return m_events; }
    // Drops the recorded lines but leaves fields, lists, lamp and messages as they are.
    void clearEvents() { m_events.clear(); }
    // Called with each event as it is recorded, e.g. to interleave it with the serial log.
    void setOnEvent(std::function<void(const QString&)> onEvent) { m_onEvent = std::move(onEvent); }

    // Invalid until the controller sets a colour.
    QColor textColor(Field field) const { return m_colors.value(field); }
    QStringList list(List list) const { return m_lists.value(list); }
    Lamp lamp() const { return m_lamp; }
    const QList<Message>& messages() const { return m_messages; }
    void clearMessages() { m_messages.clear(); }
    // Runs inside showMessage, while the box counts as open.
    void setDuringMessage(std::function<void(const Message&)> during) { m_duringMessage = std::move(during); }
    bool messageOpen() const { return m_openMessages > 0; }

    int timerInterval() const { return m_timerInterval; }
    bool timerEnabled() const { return m_timerEnabled; }
    // Timer2 ticks only while enabled with an interval above 0.
    bool timerTicking() const { return m_timerEnabled && m_timerInterval > 0; }

private:
    void record(const QString& event) {
        // Appended before the hook runs, so the hook finds the event already in events().
        m_events.append(event);
        if (m_onEvent) {
            m_onEvent(event);
        }
    }

    QMap<Field, QString> m_texts;
    QMap<Field, QColor> m_colors;
    QMap<Caption, QString> m_captions;
    QMap<List, QStringList> m_lists;
    QMap<List, int> m_indexes;
    Lamp m_lamp = Lamp::imgNotConnected;
    QList<Message> m_messages;
    int m_openMessages = 0;
    int m_timerInterval = 0;
    // Enabled with interval 0 means timerTicking() is false until an interval above 0 is set.
    bool m_timerEnabled = true;
    QStringList m_events;
    std::function<void(const QString&)> m_onEvent;
    std::function<void(const Message&)> m_duringMessage;
};

} // namespace controller
