/*
 * Stands in for the window by keeping its texts, captions, lists and selections in memory, with
 * nothing drawn. Setters store the value and, for texts and captions, then call the hook if one is
 * set; getters read the stored value back. One real timer drives onTimer, and both timer setters
 * go through applyTimer, so they can be called in either order.
 */
#include "bench/common/headlessview.h"

#include <algorithm>

namespace bench {

using F = controller::MainView::Field;

HeadlessView::HeadlessView(Qt::TimerType timerType) {
    m_texts = {{F::txtStationID, "2"}, {F::txtFunID, "3"},  {F::txtStartID, "0"},     {F::txtDataLength, "2"},
               {F::txtValue0, "0"},    {F::txtValue1, "0"}, {F::txtTimerSet, "1000"}, {F::txtCommand, ""},
               {F::txtState, ""},      {F::txtSetID0, "1"}, {F::txtSetID1, "1"}};
    m_captions = {{Caption::lblCounter, "0"}, {Caption::lblErrCounter, "0"}};
    for (int i = 1; i <= 25; ++i)
        m_lists[List::Combo1].push_back(QStringLiteral("COM%1").arg(i));
    m_lists[List::Combo2] = {"9600", "19200"};
    // -1 stands for no selection, here and after clearList.
    m_index = {{List::Combo1, -1}, {List::Combo2, -1}};
    m_timer.setTimerType(timerType);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // Looked up at each tick, so the hook can be set or replaced after construction.
        if (onTimer)
            onTimer();
    });
}

QString HeadlessView::text(Field field) const {
    return m_texts.at(field);
}

void HeadlessView::setText(Field field, const QString& text) {
    // Stored before the hook runs, so a hook that calls text() gets the new value.
    m_texts[field] = text;
    if (onText)
        onText(field, text);
}

void HeadlessView::setTextColor(Field, const QColor&) {}

QString HeadlessView::caption(Caption label) const {
    return m_captions.at(label);
}
void HeadlessView::setCaption(Caption label, const QString& text) {
    m_captions[label] = text;
    if (onCaption)
        onCaption(label, text);
}

void HeadlessView::clearList(List list) {
    m_lists[list].clear();
    m_index[list] = -1;
}

void HeadlessView::addListItem(List list, const QString& text, int position) {
    auto& items = m_lists[list];
    // A negative position appends and one past the end is cut back to it: with 3 items, -1 and 7
    // both give 3, while 1 inserts before the second item. The selected index stays as it was,
    // even when the insertion is ahead of it.
    const auto at =
        std::clamp<std::size_t>(position < 0 ? items.size() : std::size_t(position), 0, items.size());
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), text);
}

int HeadlessView::listCount(List list) const {
    return static_cast<int>(m_lists.at(list).size());
}

QString HeadlessView::listItem(List list, int position) const {
    const auto& items = m_lists.at(list);
    // A position outside the list, such as the -1 of an empty selection, gives a null string.
    return position >= 0 && position < static_cast<int>(items.size()) ? items[std::size_t(position)]
                                                                      : QString();
}

int HeadlessView::listIndex(List list) const {
    return m_index.at(list);
}
void HeadlessView::setListIndex(List list, int position) {
    m_index[list] = position;
}
void HeadlessView::showLamp(Lamp lamp) {
    m_lamp = lamp;
}

void HeadlessView::showMessage(const Message& message) {
    // Only counted and remembered: the call returns at once, with nobody needed to close a box.
    ++m_messages;
    m_lastMessage = message.text;
}

void HeadlessView::setTimerInterval(int milliseconds) {
    m_interval = milliseconds;
    applyTimer();
}

void HeadlessView::setTimerEnabled(bool enabled) {
    m_enabled = enabled;
    applyTimer();
}

// Ticks only while enabled with an interval above 0; a new interval restarts the count.
void HeadlessView::applyTimer() {
    // Starting a running timer restarts it, so enabling it again also begins a full interval: at
    // 1000 ms, a call 400 ms after a tick puts the next tick 1400 ms after that one.
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

} // namespace bench
