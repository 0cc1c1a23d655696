#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "controller/frmmain.h"
#include "controller/mainview.h"

namespace testsupport {

// The window's fields over plain values, for tests and fuzzers: no widgets and no modal boxes. It
// starts with the values the window defines (device address "2", both lists before start-up, the
// red lamp, Timer2 enabled with interval 0), keeps every text, colour, caption, list, lamp shown,
// message and the timer state, records every write in order in events(), and can run a callback
// inside showMessage, as an event delivered while a modal box is open would run.
//
// Timer2 is a pair of values until attach() gives it a real QTimer that ticks into the controller,
// for runs against the simulated module.
class RecordingView : public controller::MainView {
public:
    RecordingView() {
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
        for (int i = 1; i <= 25; ++i) {
            m_lists[List::Combo1].append(QStringLiteral("COM%1").arg(i));
        }
        m_lists[List::Combo2] = {QStringLiteral("9600"), QStringLiteral("19200")};
        m_indexes = {{List::Combo1, -1}, {List::Combo2, -1}};
    }

    // Lets a real Timer2 tick into the controller's cyclic tick from now on, a precise timer like the
    // window's.
    void attach(controller::frmMain& form) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer.get(), &QTimer::timeout, &form, [&form] { form.Timer2_Timer(); });
        updateTimer();
    }

    // ---- MainView ----
    QString text(Field field) const override { return m_texts.value(field); }
    void setText(Field field, const QString& text) override {
        m_texts[field] = text;
        ++m_writes[field];
        if (recording()) {
            record(Name(field) + QLatin1Char('=') + text);
        }
        if (onText) {
            onText(field, text);
        }
    }
    void setTextColor(Field field, TextColor color) override {
        m_colors[field] = color;
        if (recording()) {
            record(Name(field) + QStringLiteral(".color=") + Name(color));
        }
    }
    QString caption(Caption label) const override { return m_captions.value(label); }
    void setCaption(Caption label, const QString& text) override {
        m_captions[label] = text;
        if (recording()) {
            record(Name(label) + QLatin1Char('=') + text);
        }
        if (onCaption) {
            onCaption(label, text);
        }
    }
    void clearList(List list) override {
        m_lists[list].clear();
        m_indexes[list] = -1;
        if (recording()) {
            record(Name(list) + QStringLiteral(".clear"));
        }
    }
    void addListItem(List list, const QString& text, int position) override {
        m_lists[list].insert(qBound(0, position, int(m_lists[list].size())), text);
        if (recording()) {
            record(QStringLiteral("%1.add(%2)=%3").arg(Name(list)).arg(position).arg(text));
        }
    }
    int listCount(List list) const override { return int(m_lists.value(list).size()); }
    QString listItem(List list, int position) const override { return m_lists.value(list).value(position); }
    int listIndex(List list) const override { return m_indexes.value(list, -1); }
    void setListIndex(List list, int position) override {
        m_indexes[list] = position;
        if (recording()) {
            record(QStringLiteral("%1.ListIndex=%2").arg(Name(list)).arg(position));
        }
    }
    void showLamp(Lamp lamp) override {
        m_lamps.append(lamp);
        if (recording()) {
            record(QStringLiteral("lamp=") + Name(lamp));
        }
    }
    void showMessage(const Message& message) override {
        m_messages.append(message);
        if (recording()) {
            record(QStringLiteral("message=") + message.text);
        }
        ++m_openMessages;
        if (m_duringMessage) {
            m_duringMessage(message);
        }
        --m_openMessages;
    }
    void setTimerInterval(int milliseconds) override {
        m_timerInterval = milliseconds;
        if (recording()) {
            record(QStringLiteral("Timer2.Interval=%1").arg(milliseconds));
        }
        updateTimer();
    }
    void setTimerEnabled(bool enabled) override {
        if (recording()) {
            record(QStringLiteral("Timer2.Enabled=%1")
                       .arg(enabled ? QStringLiteral("true") : QStringLiteral("false")));
        }
        // Enabling a ticking timer again does not restart its count.
        if (enabled == m_timerEnabled) {
            return;
        }
        m_timerEnabled = enabled;
        updateTimer();
    }

    // ---- What the tests look at ----
    // Every write so far, in order: "txtState=", "lblCounter=1", "lamp=ImgYellow", "message=...".
    const QStringList& events() const { return m_events; }
    void clearEvents() { m_events.clear(); }
    // Off: events() stays empty, for long runs whose receive texts would fill it with megabytes.
    void setKeepEvents(bool keep) { m_keepEvents = keep; }
    // Called with each event as it is recorded, e.g. to interleave it with the serial log.
    void setOnEvent(std::function<void(const QString&)> onEvent) { m_onEvent = std::move(onEvent); }
    // Called after each text or caption write with no event text built, for timing the controller.
    std::function<void(Field, const QString&)> onText;
    std::function<void(Caption, const QString&)> onCaption;

    // How often the controller wrote a field: txtCommand is written once per request sent or shown.
    int writes(Field field) const { return m_writes.value(field); }
    // nullopt until the controller sets a colour.
    std::optional<TextColor> textColor(Field field) const {
        const auto found = m_colors.find(field);
        return found == m_colors.end() ? std::nullopt : std::optional<TextColor>(*found);
    }
    QStringList list(List list) const { return m_lists.value(list); }
    // The lamp in front: the last shown, imgNotConnected while none has been.
    Lamp lamp() const { return m_lamps.isEmpty() ? Lamp::imgNotConnected : m_lamps.last(); }
    const QList<Lamp>& lampsShown() const { return m_lamps; }

    const QList<Message>& messages() const { return m_messages; }
    QStringList messageTexts() const {
        QStringList texts;
        for (const Message& message : m_messages) {
            texts.append(message.text);
        }
        return texts;
    }
    void clearMessages() { m_messages.clear(); }
    // Runs inside showMessage, while the box counts as open.
    void setDuringMessage(std::function<void(const Message&)> during) { m_duringMessage = std::move(during); }
    bool messageOpen() const { return m_openMessages > 0; }

    int timerInterval() const { return m_timerInterval; }
    bool timerEnabled() const { return m_timerEnabled; }
    // Timer2 ticks only while enabled with an interval above 0; once attached, whether the real
    // timer runs.
    bool timerTicking() const {
        return m_timer ? m_timer->isActive() : m_timerEnabled && m_timerInterval > 0;
    }

private:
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
        return QStringLiteral("?");
    }
    static QString Name(TextColor color) {
        switch (color) {
        case TextColor::Black:
            return QStringLiteral("black");
        }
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

    // Whether anyone takes the events: only then are their texts built.
    bool recording() const { return m_keepEvents || m_onEvent; }
    void record(const QString& event) {
        if (m_keepEvents) {
            m_events.append(event);
        }
        if (m_onEvent) {
            m_onEvent(event);
        }
    }

    // With a real timer: it runs while enabled with an interval above 0; a new interval restarts it.
    void updateTimer() {
        if (!m_timer) {
            return;
        }
        if (m_timerEnabled && m_timerInterval > 0) {
            m_timer->start(m_timerInterval);
        } else {
            m_timer->stop();
        }
    }

    QMap<Field, QString> m_texts;
    QMap<Field, TextColor> m_colors;
    QMap<Field, int> m_writes;
    QMap<Caption, QString> m_captions;
    QMap<List, QStringList> m_lists;
    QMap<List, int> m_indexes;
    QList<Lamp> m_lamps;
    QList<Message> m_messages;
    int m_openMessages = 0;
    int m_timerInterval = 0;
    bool m_timerEnabled = true;
    std::unique_ptr<QTimer> m_timer;
    bool m_keepEvents = true;
    QStringList m_events;
    std::function<void(const QString&)> m_onEvent;
    std::function<void(const Message&)> m_duringMessage;
};

} // namespace testsupport
