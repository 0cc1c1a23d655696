#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "controller/mainview.h"

namespace controller {
class frmMain;
}

namespace testsupport {

// The window's fields as plain values, starting from the window's own defaults, with a real QTimer
// as Timer2. Message boxes return at once and are recorded, as is every lamp shown.
class HeadlessView final : public controller::MainView {
public:
    HeadlessView();

    // Lets Timer2 tick into the controller's cyclic tick.
    void attach(controller::frmMain& form);

    QString text(Field field) const override { return m_texts.value(field); }
    void setText(Field field, const QString& text) override;
    void setTextColor(Field field, const QColor& color) override { m_colors[field] = color; }
    QColor textColor(Field field) const { return m_colors.value(field); }

    QString caption(Caption label) const override { return m_captions.value(label); }
    void setCaption(Caption label, const QString& text) override { m_captions[label] = text; }

    void clearList(List list) override;
    void addListItem(List list, const QString& text, int position) override;
    int listCount(List list) const override { return static_cast<int>(m_lists.value(list).size()); }
    QString listItem(List list, int position) const override { return m_lists.value(list).value(position); }
    int listIndex(List list) const override { return m_selected.value(list, -1); }
    void setListIndex(List list, int position) override { m_selected[list] = position; }

    void showLamp(Lamp lamp) override { m_lamps.append(lamp); }
    // The lamp in front: the last shown, imgNotConnected while none has been.
    Lamp frontLamp() const { return m_lamps.isEmpty() ? Lamp::imgNotConnected : m_lamps.last(); }
    const QList<Lamp>& lampsShown() const { return m_lamps; }

    void showMessage(const Message& message) override { m_messages.append(message); }
    const QList<Message>& messages() const { return m_messages; }
    QStringList messageTexts() const;
    void clearMessages() { m_messages.clear(); }

    void setTimerInterval(int milliseconds) override;
    void setTimerEnabled(bool enabled) override;
    int timerInterval() const { return m_interval; }
    bool timerEnabled() const { return m_enabled; }
    bool timerTicking() const { return m_timer.isActive(); }

    // How often the controller wrote a field: txtCommand is written once per request sent or shown.
    int writes(Field field) const { return m_writes.value(field); }

private:
    void updateTimer();

    QMap<Field, QString> m_texts;
    QMap<Field, QColor> m_colors;
    QMap<Field, int> m_writes;
    QMap<Caption, QString> m_captions;
    QMap<List, QStringList> m_lists;
    QMap<List, int> m_selected;
    QList<Lamp> m_lamps;
    QList<Message> m_messages;
    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = true;
};

} // namespace testsupport
