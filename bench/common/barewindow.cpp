#include "bench/common/barewindow.h"

#include <stdexcept>
#include <string>

namespace bench {

namespace {
// The control of the tool's window with this object name; throws when it has none.
const QWidget& ModelControl(const QWidget& model, const char* name) {
    const auto* control = model.findChild<const QWidget*>(QString::fromLatin1(name));
    if (!control)
        throw std::runtime_error(std::string("the window has no control ") + name);
    return *control;
}

// Places `copy` over the window where `original` sits in `model`, in the same font.
template <typename Widget> Widget* Copy(QWidget& window, const QWidget& model, const char* name) {
    const QWidget& original = ModelControl(model, name);
    auto* copy = new Widget(&window);
    copy->setGeometry(QRect(original.mapTo(&model, QPoint(0, 0)), original.size()));
    copy->setFont(original.font());
    return copy;
}

QPixmap Lamp(QSize size, QColor colour) {
    QPixmap picture(size);
    picture.fill(colour);
    return picture;
}

// A reading as the tool shows it: tenths as a decimal without a trailing zero.
QString Reading(int tenths) {
    return QString::number(tenths / 10.0);
}
} // namespace

BareWindow::BareWindow(const QWidget& model) {
    m_window.setWindowTitle(model.windowTitle());
    m_window.setFont(model.font());
    m_window.setPalette(model.palette());
    m_window.setAutoFillBackground(true);
    m_window.resize(model.size());

    m_received = Copy<QPlainTextEdit>(m_window, model, "txtState");
    m_received->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_received->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_values[0] = Copy<QLineEdit>(m_window, model, "txtValue(0)");
    m_values[1] = Copy<QLineEdit>(m_window, model, "txtValue(1)");
    m_pollCount = Copy<QLabel>(m_window, model, "lblCounter");
    m_eventCount = Copy<QLabel>(m_window, model, "lblErrCounter");
    for (QLabel* count : {m_pollCount, m_eventCount}) {
        count->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        count->setText(QStringLiteral("0"));
    }
    m_lamp = Copy<QLabel>(m_window, model, "ImgYellow");
    m_yellow = Lamp(m_lamp->size(), Qt::yellow);
    m_green = Lamp(m_lamp->size(), Qt::green);
    m_lamp->setPixmap(m_green);

    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    // A timer of its own, not a queued call: the repaint of the tick is posted at low priority, and a
    // queued call would run before it, so yellow would never be painted.
    m_reply.setSingleShot(true);
    m_reply.setInterval(0);
    QObject::connect(&m_reply, &QTimer::timeout, [this] { reply(); });
    m_window.move(model.pos());
    m_window.show();
}

void BareWindow::start(int intervalMs) {
    m_polls = 0;
    m_replies = 0;
    m_timer.start(intervalMs);
}

void BareWindow::tick() {
    ++m_polls;
    m_received->clear();
    m_pollCount->setText(QString::number(m_polls));
    m_lamp->setPixmap(m_yellow);
    m_reply.start();
}

void BareWindow::reply() {
    ++m_replies;
    // Readings that move from poll to poll, as the drifting simulator's do.
    const int pm25 = 100 + (m_replies * 7) % 300;
    const int pm10 = pm25 + 150 + (m_replies * 3) % 200;
    const unsigned char bytes[] = {
        0x01, 0x03, 0x04, static_cast<unsigned char>(pm25 >> 8), static_cast<unsigned char>(pm25),
        static_cast<unsigned char>(pm10 >> 8), static_cast<unsigned char>(pm10),
        // two bytes where the CRC stands: only the text's length and look count
        static_cast<unsigned char>(m_replies), static_cast<unsigned char>(m_replies >> 8)};
    QString text;
    for (const unsigned char byte : bytes)
        text += QStringLiteral(" %1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    m_received->setPlainText(text);
    m_values[0]->setText(Reading(pm25));
    m_values[1]->setText(Reading(pm10));
    m_eventCount->setText(QString::number(m_replies));
    m_lamp->setPixmap(m_green);
}

} // namespace bench
