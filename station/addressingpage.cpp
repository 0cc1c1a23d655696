/*
 * Leads an operator through giving new modules their addresses, one module on the line at a time.
 * start() opens the line, sets up the station log and the assigner, and then stays in run(), which
 * does a module, shows and emits the result, and waits for the module's removal. Window events are
 * still handled during those waits, so stop() can be called in the middle of the loop; it only
 * aborts the master, and run() itself then winds up and drops the assigner, log and line.
 */
#include "station/addressingpage.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "protocol/modbus.h"

namespace station {

namespace {

// The new address, to be read from a metre away and copied onto the module's label.
constexpr int AddressPointSize = 96;
constexpr int PortCount = 25;
constexpr int StateLines = 5;
constexpr int MaxNameLength = 80;

// A free function, so its texts are translated in QObject's context, not the page's. CannotOpen
// leaves the switch for the general message at the end.
QString PortError(const master::OpenError& error) {
    switch (error.kind) {
    case master::OpenError::Kind::NoDevice:
        return QObject::tr("这个端口没有设备：请接上USB-RS485转换器，或输入设备路径");
    case master::OpenError::Kind::BaudRefused:
        return QObject::tr("端口不接受波特率 %1：%2").arg(error.baud).arg(error.reason);
    case master::OpenError::Kind::CannotOpen:
        break;
    }
    return QObject::tr("端口打不开：%1").arg(error.reason);
}

} // namespace

AddressingPage::AddressingPage(QWidget* parent)
    : QWidget(parent), m_port(new QComboBox(this)), m_baud(new QComboBox(this)), m_start(new QSpinBox(this)),
      m_stationName(new QLineEdit(this)), m_operatorName(new QLineEdit(this)),
      m_startButton(new QPushButton(this)), m_stopButton(new QPushButton(this)),
      m_address(new QLabel(QStringLiteral("—"), this)), m_state(new QLabel(this)),
      m_given(new QListWidget(this)), m_form(new QFormLayout), m_givenCaption(new QLabel(this)),
      m_addressCaption(new QLabel(this)) {
    m_port->setObjectName(QStringLiteral("port"));
    // The list offers only COM1 to COM25; port() takes whatever text stands in the box, so a
    // device path can be typed.
    m_port->setEditable(true);
    for (int number = 1; number <= PortCount; ++number) {
        m_port->addItem(QStringLiteral("COM%1").arg(number));
    }
    m_baud->setObjectName(QStringLiteral("baud"));
    for (const int baud : protocol::ModuleBauds) {
        // The rate is stored as item data too, which start() reads back as a number without
        // parsing the text.
        m_baud->addItem(QString::number(baud), baud);
    }
    m_baud->setCurrentText(QStringLiteral("9600"));
    m_start->setObjectName(QStringLiteral("startAddress"));
    // The range comes before the value, because a spin box clamps its value to the range in force.
    m_start->setRange(master::LowestGivenAddress, master::HighestGivenAddress);
    m_start->setValue(10);
    m_stationName->setObjectName(QStringLiteral("stationName"));
    m_operatorName->setObjectName(QStringLiteral("operatorName"));
    // One line each in the station log; the log quotes and guards whatever is typed.
    m_stationName->setMaxLength(MaxNameLength);
    m_operatorName->setMaxLength(MaxNameLength);
    m_startButton->setObjectName(QStringLiteral("startAssign"));
    m_stopButton->setObjectName(QStringLiteral("stopAssign"));
    m_stopButton->setEnabled(false);
    m_address->setObjectName(QStringLiteral("newAddress"));
    m_address->setAlignment(Qt::AlignCenter);
    QFont big = m_address->font();
    big.setPointSize(AddressPointSize);
    big.setBold(true);
    m_address->setFont(big);
    // This is in pixels while the font size is in points: at 96 dots an inch, 96 points are 128
    // pixels, and the 192 here leave space around the digits.
    m_address->setMinimumHeight(AddressPointSize * 2);
    m_state->setObjectName(QStringLiteral("assignState"));
    m_state->setWordWrap(true);
    // Room for a fault's words and the stop that may follow them, however they wrap.
    m_state->setMinimumHeight(m_state->fontMetrics().lineSpacing() * StateLines);
    m_state->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_given->setObjectName(QStringLiteral("givenAddresses"));

    auto* form = m_form;
    // Each field with a caption of its own, which retranslate() words (a row added with an empty
    // text would get none).
    for (QWidget* field : fields())
        form->addRow(new QLabel(this), field);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_stopButton);
    form->addRow(buttons);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(m_givenCaption);
    left->addWidget(m_given, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_addressCaption);
    right->addWidget(m_address, 1);
    right->addWidget(m_state);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 2);

    connect(m_startButton, &QPushButton::clicked, this, &AddressingPage::start);
    connect(m_stopButton, &QPushButton::clicked, this, &AddressingPage::stop);
    // Must come before retranslate(), which calls m_stateText: an empty std::function would throw
    // there.
    setState([] { return tr("一次只接一个新模块，然后按“开始编址”。"); });
    retranslate();
}

// The order matters: the constructor makes the form's rows from it, and retranslate() pairs it by
// index with its captions. A new field needs a caption at the same place.
QList<QWidget*> AddressingPage::fields() const {
    return {m_port, m_baud, m_start, m_stationName, m_operatorName};
}

void AddressingPage::retranslate() {
    m_startButton->setText(tr("开始编址"));
    m_stopButton->setText(tr("停止"));
    const QString captions[] = {tr("端口"), tr("波特率"), tr("起始地址"), tr("工位"), tr("操作员")};
    const QList<QWidget*> rows = fields();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The form finds the label that addRow() was given together with the field, so the
        // captions need no members of their own.
        if (auto* caption = qobject_cast<QLabel*>(m_form->labelForField(rows.at(i))))
            caption->setText(captions[i]);
    }
    m_givenCaption->setText(tr("已分配的地址"));
    m_addressCaption->setText(tr("新地址"));
    // Says the current state again in the new language, with the values its closure captured.
    m_state->setText(m_stateText());
}

void AddressingPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// The state is kept as how to say it, so that a new language says it again in its words.
void AddressingPage::setState(std::function<QString()> text) {
    m_stateText = std::move(text);
    m_state->setText(m_stateText());
}

AddressingPage::~AddressingPage() {
    stop();
}

void AddressingPage::setStationName(const QString& name) {
    m_stationName->setText(name);
}

QString AddressingPage::stationName() const {
    return m_stationName->text().trimmed();
}

QString AddressingPage::operatorName() const {
    return m_operatorName->text().trimmed();
}

QString AddressingPage::port() const {
    return m_port->currentText().trimmed();
}

void AddressingPage::start() {
    if (m_running) {
        return;
    }
    master::LineOptions options;
    options.port = port();
    options.baud = m_baud->currentData().toInt();
    m_line = std::make_unique<master::Session>(options);
    if (const std::optional<master::OpenError> error = m_line->open(options.baud)) {
        // The error is captured by value, since the closure is kept and called again on a language
        // change, after this local is gone.
        setState([error = *error] { return PortError(error); });
        m_line.reset();
        return;
    }
    // An empty m_directory means the log's default directory.
    m_log = std::make_unique<master::StationLog>(
        m_directory.isEmpty() ? master::StationLog::defaultDirectory() : m_directory);
    m_assigner = std::make_unique<master::Assigner>(*m_line, *m_log,
                                                    master::AssignSettings{m_start->value(),
                                                                           m_stationName->text().trimmed(),
                                                                           m_operatorName->text().trimmed()});
    if (const std::optional<QString> problem = m_assigner->prepare()) {
        setState([problem = *problem] { return tr("站点记录不能用：%1").arg(problem); });
        m_line.reset();
        return;
    }
    // Shows the addresses the assigner counts as given after prepare(), before any module is done.
    refreshGiven();
    // Has to precede run(), whose loop tests m_running. run() returns only when the session is
    // over, so this click's handler lasts as long; the check at the top turns away a second start
    // meanwhile.
    setRunning(true);
    run();
}

void AddressingPage::stop() {
    if (m_running && m_line) {
        // Nothing is freed here: run() is still on the stack and may be inside a call that uses
        // the line.
        m_line->master().abort();
    }
}

// Module after module until stopped; the master's waits keep the window's events going.
void AddressingPage::run() {
    while (m_running) {
        // With no address left the state text stays as it is, and the step from assignNext()
        // decides what is shown.
        if (const std::optional<int> next = m_assigner->nextAddress()) {
            setState([next = *next] { return tr("请接上一个新模块（它将得到地址 %1）……").arg(next); });
        }
        const master::AssignStep step = m_assigner->assignNext();
        show(step);
        emit stepDone(step);
        // These outcomes concern the module at hand, so the next one can still be tried. The
        // others, such as a lost line or a log that cannot be written, end the run.
        const bool goesOn =
            step.fault == master::AssignFault::None || step.fault == master::AssignFault::Collision ||
            step.fault == master::AssignFault::NotTaken || step.fault == master::AssignFault::Refused ||
            step.fault == master::AssignFault::ReadBackFailed;
        // After an outcome that ends the run, removal is not waited for. Otherwise the wait keeps
        // the module just done from being met again as the next new one.
        if (!goesOn || !m_assigner->waitForRemoval()) {
            break;
        }
    }
    // The old closure is copied into the new one before setState() replaces it, so both lines
    // follow a later change of language.
    if (m_line && m_line->master().aborted()) {
        // What the last module came to stays in view.
        setState(
            [last = m_stateText] { return last() + u'\n' + tr("已停止。已分配的地址都记在站点记录中。"); });
    }
    // Dropped in the reverse order of their making, as the assigner was built on the log and the
    // line.
    m_assigner.reset();
    m_log.reset();
    m_line.reset();
    setRunning(false);
}

void AddressingPage::show(const master::AssignStep& step) {
    refreshGiven();
    if (step.fault == master::AssignFault::None) {
        m_address->setText(QString::number(step.given));
        m_session.append(step.given);
        // One arg() fills both places of %2. The readings come in tenths: 123 is shown as 12.3.
        setState([step] {
            return tr("地址 %1 → %2，读回正常（PM2.5 %3 ug/m3，PM10 %4 ug/m3）。请把 %2 "
                      "写在标签上，然后取下模块。")
                .arg(step.found)
                .arg(step.given)
                .arg(step.pm25Tenths / 10.0, 0, 'f', 1)
                .arg(step.pm10Tenths / 10.0, 0, 'f', 1);
        });
        // The port box is disabled during a run, so port() still names the line that start()
        // opened.
        emit addressGiven(port(), step.given);
        return;
    }
    // An abort changes neither the large address nor the state text, so the last module's result
    // stays in view; run() adds the note about stopping.
    if (step.fault != master::AssignFault::Aborted) {
        m_address->setText(QStringLiteral("—"));
        setState([step] { return faultText(step); });
    }
}

// Returns an empty text for None and Aborted, which show() handles without it.
QString AddressingPage::faultText(const master::AssignStep& step) {
    switch (step.fault) {
    case master::AssignFault::None:
    case master::AssignFault::Aborted:
        return {};
    case master::AssignFault::Collision:
        return tr("线上不止一个模块在回答（回答乱了或重复了）。请只留一个模块，其余取下。");
    case master::AssignFault::Refused:
        return tr("地址 %1 的模块拒绝了新地址 %2（异常 %3）。请把这个模块放在一边。")
            .arg(step.found)
            .arg(step.given)
            .arg(step.evidence.exchange.exceptionCode);
    // The address counts as free again here, unlike after ReadBackFailed. The arguments run given,
    // then found, the reverse of Refused, so the two texts' markers are not interchangeable.
    case master::AssignFault::NotTaken:
        return tr("模块没有接受地址 %1，仍在地址 %2 回答。请把这个模块放在一边；地址 %1 仍可用。")
            .arg(step.given)
            .arg(step.found);
    case master::AssignFault::ReadBackFailed:
        return tr("模块已被分配地址 %1，但在该地址读回失败。地址 %1 算作已分配；请检查这个模块。")
            .arg(step.given);
    case master::AssignFault::NoAddressLeft:
        return tr("从起始地址到 %1 的地址都已分配。请选择较小的起始地址。").arg(master::HighestGivenAddress);
    case master::AssignFault::LineLost:
        return tr("端口出错：%1。请检查转换器，然后重新开始。")
            .arg(step.problem.isEmpty() ? tr("设备已断开") : step.problem);
    // The module already carries the new address although the log lacks it, so the text names it.
    case master::AssignFault::LogFailed:
        return tr("模块现在的地址是 %1，但站点记录写不进去：%2").arg(step.given).arg(step.problem);
    }
    return {};
}

void AddressingPage::setRunning(bool running) {
    // Set before the signal, so that a slot asking about the page finds the new state. The fields
    // are locked because start() has already handed their values on, and later edits would not
    // reach the session.
    m_running = running;
    m_startButton->setEnabled(!running);
    m_stopButton->setEnabled(running);
    m_port->setEnabled(!running);
    m_baud->setEnabled(!running);
    m_start->setEnabled(!running);
    m_stationName->setEnabled(!running);
    m_operatorName->setEnabled(!running);
    emit runningChanged(running);
}

void AddressingPage::refreshGiven() {
    // run() drops the assigner at its end; the list then keeps the addresses it last showed.
    if (!m_assigner) {
        return;
    }
    m_given->clear();
    for (const int address : m_assigner->given()) {
        m_given->addItem(QString::number(address));
    }
}

} // namespace station
