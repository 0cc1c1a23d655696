/*
 * Keeps what the controller writes to its window in maps, so that it reads its own values back and
 * a test can inspect them. The constructor fills in the starting texts, captions and lists; ticks
 * reach the controller only after attach(). Interval and enabled state both go through
 * updateTimer(), which alone starts or stops the timer.
 */
#include "tests/support/headlessview.h"

#include "controller/frmmain.h"

namespace testsupport {

// Fills the maps directly instead of through setText(), so the write counts start at 0. Neither
// list has a selection yet: listIndex() gives -1.
HeadlessView::HeadlessView() {
    // The texts and lists the window is defined with, before start-up changes any of them.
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
    m_captions = {{Caption::lblCounter, QStringLiteral("0")}, {Caption::lblErrCounter, QStringLiteral("0")}};
    QStringList ports;
    for (int n = 1; n <= 25; ++n) {
        ports.append(QStringLiteral("COM%1").arg(n));
    }
    m_lists = {{List::Combo1, ports}, {List::Combo2, {QStringLiteral("9600"), QStringLiteral("19200")}}};
}

void HeadlessView::attach(controller::frmMain& form) {
    // The form is also the connection's context, so the connection ends with it and the captured
    // reference is not used afterwards.
    QObject::connect(&m_timer, &QTimer::timeout, &form, [&form] { form.Timer2_Timer(); });
}

void HeadlessView::setText(Field field, const QString& text) {
    m_texts[field] = text;
    // Counts a write even when the text stays the same.
    ++m_writes[field];
}

void HeadlessView::clearList(List list) {
    m_lists[list].clear();
    m_selected[list] = -1;
}

void HeadlessView::addListItem(List list, const QString& text, int position) {
    QStringList& items = m_lists[list];
    // Positions out of range are pulled to the nearest end: with 3 items, 9 appends and -1 inserts
    // at the front.
    items.insert(qBound(0, position, static_cast<int>(items.size())), text);
}

QStringList HeadlessView::messageTexts() const {
    QStringList texts;
    for (const Message& message : m_messages) {
        texts.append(message.text);
    }
    return texts;
}

void HeadlessView::setTimerInterval(int milliseconds) {
    // As the view starts out enabled, the first interval above 0 sets the timer going without a
    // call to setTimerEnabled().
    m_interval = milliseconds;
    updateTimer();
}

void HeadlessView::setTimerEnabled(bool enabled) {
    // Enabling a ticking timer again does not restart its count.
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    updateTimer();
}

void HeadlessView::updateTimer() {
    // Timer2 ticks only while enabled with an interval above 0; a new interval restarts the count.
    if (m_enabled && m_interval > 0) {
        m_timer.start(m_interval);
    } else {
        m_timer.stop();
    }
}

} // namespace testsupport
