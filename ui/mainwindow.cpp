#include "ui/mainwindow.h"

#include <algorithm>

#include <QApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "controller/frmmain.h"
#include "ui/appicon.h"
#include "ui/controltable.h"
#include "ui/dropdowncombo.h"
#include "ui/enterkeybutton.h"
#include "ui/halfwidthblanklabel.h"
#include "ui/lamppictures.h"
#include "ui/linewidget.h"
#include "ui/multilinebox.h"
#include "ui/porttooltip.h"
#include "ui/singlelinevalidator.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "ui/windowstyle.h"

namespace ui {

namespace {
const QColor WindowBackground(224, 224, 224);
// The window's own texts besides its table's, in the language in use through Translated().
const char* const WindowTitle = QT_TRANSLATE_NOOP("frmMain", "VT28C71-DS粉尘传感器PM2.5及PM1.0测试软件");
const char* const LampTooltip = QT_TRANSLATE_NOOP("frmMain", "数据采集通讯状态指示");
using controller::MainView;

QString Translated(const char* text) {
    return QCoreApplication::translate("frmMain", text);
}

QString FieldName(MainView::Field field) {
    using F = MainView::Field;
    switch (field) {
    case F::txtStationID:
        return QStringLiteral("txtStationID");
    case F::txtFunID:
        return QStringLiteral("txtFunID");
    case F::txtStartID:
        return QStringLiteral("txtStartID");
    case F::txtDataLength:
        return QStringLiteral("txtDataLength");
    case F::txtValue0:
        return QStringLiteral("txtValue(0)");
    case F::txtValue1:
        return QStringLiteral("txtValue(1)");
    case F::txtTimerSet:
        return QStringLiteral("txtTimerSet");
    case F::txtCommand:
        return QStringLiteral("txtCommand");
    case F::txtState:
        return QStringLiteral("txtState");
    case F::txtSetID0:
        return QStringLiteral("txtSetID(0)");
    case F::txtSetID1:
        return QStringLiteral("txtSetID(1)");
    }
    return {};
}

QString CaptionName(MainView::Caption label) {
    return label == MainView::Caption::lblCounter ? QStringLiteral("lblCounter")
                                                  : QStringLiteral("lblErrCounter");
}

QString ListName(MainView::List list) {
    return list == MainView::List::Combo1 ? QStringLiteral("Combo1") : QStringLiteral("Combo2");
}

QString LampName(MainView::Lamp lamp) {
    using L = MainView::Lamp;
    switch (lamp) {
    case L::imgNotConnected:
        return QStringLiteral("imgNotConnected");
    case L::ImgYellow:
        return QStringLiteral("ImgYellow");
    case L::imgConnected:
        return QStringLiteral("imgConnected");
    }
    return {};
}

// The window's font, 9 pt: the captions and boxes were laid out for a system font whose Chinese
// characters are 12 pixels wide at 96 dpi and whose letters and digits are half that. Liberation
// Sans Narrow gives letters and digits about as narrow (so "COM25" fits its drop-down box);
// WenQuanYi Micro Hei gives the Chinese characters, 12 pixels wide.
QFont WindowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans Narrow"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(9);
    return font;
}

// Arial where the computer has it, else its metric twin that the package installs. Asking for an
// Arial that is not there would have the toolkit search every font for a stand-in, twice, at each
// start (about a millisecond), only to arrive at the same face.
QString ArialFamily() {
    const QString arial = QStringLiteral("Arial");
    return QFontDatabase::families().contains(arial, Qt::CaseInsensitive) ? arial
                                                                          : QStringLiteral("Liberation Sans");
}

QFont RedArialFont() {
    QFont font(ArialFamily());
    font.setPointSizeF(10.5);
    font.setWeight(QFont::Normal);
    return font;
}

// True when the widget's own palette already gives the role this colour in every group.
bool HasOwnColour(const QPalette& palette, QPalette::ColorRole role, const QColor& colour) {
    const QBrush solid(colour);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (!palette.isBrushSet(group, role) || palette.brush(group, role) != solid) {
            return false;
        }
    }
    return true;
}

void SetTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    // Each reply sets the same colour again; Qt's own check for a palette that stays the same
    // (resolving and comparing every role) costs more than this one.
    if (HasOwnColour(palette, role, colour)) {
        return;
    }
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

bool IsOpaque(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) != 255) {
                return false;
            }
        }
    }
    return true;
}
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent), m_timer2(this), m_portDevices(&serial::CurrentPorts) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(AppIcon());
    // Sizable, with system menu, minimise and close, but no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    SetTextColour(this, QPalette::Window, WindowBackground);
    setAutoFillBackground(true);
    // No layout: every control keeps its place and size, a larger window shows more background.
    resize(toPixels(ClientWidthTwips), toPixels(ClientHeightTwips));

    // A new line edit lays out its empty text in the application's font before it takes its
    // parent's, and that would load a face the window never shows. While the controls are made the
    // application's font is the window's; message boxes, menus and other windows keep the toolkit's.
    const QFont applicationFont = QApplication::font();
    QApplication::setFont(font());
    createControls();
    findRoles();
    QApplication::setFont(applicationFont);
    fillLists();
    createLamp();
    applyTabOrder();
    retranslate();
    // The port list's tooltips show only in the dropped-down list, so the ports are looked up each
    // time it drops down (plugged-in devices included), not here, where it would slow the start.
    connect(listBox(List::Combo1), &DropDownCombo::aboutToShowPopup, this, &MainWindow::refreshPortTooltips);

    m_timer2.setObjectName(QStringLiteral("Timer2"));
    // A coarse timer may fire up to 5 % of the interval late; the cyclic interval is kept exactly.
    m_timer2.setTimerType(Qt::PreciseTimer);
    control<QWidget>(TabOrder().first())->setFocus();
}

MainWindow::~MainWindow() = default;

int MainWindow::toPixels(int twips) const {
    return TwipsToPixels(twips, logicalDpiX());
}

template <typename T> T* MainWindow::control(const QString& name) const {
    return qobject_cast<T*>(m_controls.value(name));
}

void MainWindow::createControls() {
    for (const ControlEntry& entry : ControlTable()) {
        const QString parentName = QString::fromUtf8(entry.parent);
        QWidget* parent = parentName.isEmpty() ? this : m_controls.value(parentName);
        Q_ASSERT(parent);
        QWidget* widget = createControl(entry, parent);
        widget->setObjectName(QString::fromUtf8(entry.name));
        m_controls.insert(widget->objectName(), widget);
    }
}

// Controls start with the table's texts as written; retranslate() says the captions, the lamp's
// tooltip and the fixed lists in the language in use.
QWidget* MainWindow::createControl(const ControlEntry& entry, QWidget* parent) {
    const QString text = QString::fromUtf8(entry.text);
    const QRect place(toPixels(entry.left), toPixels(entry.top), toPixels(entry.width),
                      toPixels(entry.height));
    const Qt::Alignment horizontal = (entry.flags & Centred) ? Qt::AlignHCenter : Qt::AlignLeft;
    QWidget* widget = nullptr;

    switch (entry.kind) {
    case ControlKind::Frame: {
        auto* frame = new QGroupBox(text, parent);
        frame->setStyle(WindowStyle::instance());
        frame->setAutoFillBackground(true);
        widget = frame;
        break;
    }
    case ControlKind::Label: {
        auto* label = (entry.flags & HalfWidthBlanks) ? new HalfWidthBlankLabel(text, parent)
                                                      : new QLabel(text, parent);
        label->setAlignment(horizontal | Qt::AlignTop);
        // Captions and counts are plain text; Qt would otherwise look for markup in each new count.
        label->setTextFormat(Qt::PlainText);
        label->setAutoFillBackground(!(entry.flags & Transparent));
        if (entry.flags & BlackText) {
            SetTextColour(label, QPalette::WindowText, Qt::black);
        }
        if (entry.flags & RedArial) {
            SetTextColour(label, QPalette::WindowText, QColor(255, 0, 0));
            label->setFont(RedArialFont());
        }
        widget = label;
        break;
    }
    case ControlKind::TextBox: {
        auto* box = new TextBox(text, parent);
        box->setValidator(new SingleLineValidator(box));
        box->setAlignment(horizontal | Qt::AlignVCenter);
        widget = box;
        break;
    }
    case ControlKind::MultiLineBox: {
        widget = new MultiLineBox(text, parent);
        break;
    }
    case ControlKind::DropDown: {
        auto* box = new DropDownCombo(parent);
        box->setStyle(WindowStyle::instance());
        box->setEditText(text);
        widget = box;
        break;
    }
    case ControlKind::Button:
        widget = new EnterKeyButton(text, parent);
        break;
    case ControlKind::Picture:
        widget = new QWidget(parent);
        widget->setAutoFillBackground(true);
        widget->setFocusPolicy(Qt::StrongFocus);
        break;
    case ControlKind::Image: {
        auto* image = new QLabel(parent);
        image->setScaledContents(true);
        widget = image;
        break;
    }
    case ControlKind::Line:
        // Lines are given by their end points, not by a box.
        return new LineWidget(
            QLine(toPixels(entry.left), toPixels(entry.top), toPixels(entry.width), toPixels(entry.height)),
            parent);
    }
    widget->setGeometry(place);
    // Fixed as well: a control whose text changes (a counter, every poll) asks its parent for a new
    // layout unless its size cannot change, and no parent here has a layout to run.
    widget->setFixedSize(place.size());
    return widget;
}

void MainWindow::fillLists() {
    for (const ListEntry& entry : ListTable()) {
        auto* box = control<DropDownCombo>(QString::fromUtf8(entry.name));
        const QString text = box->currentText();
        box->addItems(entry.items);
        // The text given with the box selects the entry that reads the same, if there is one.
        box->setCurrentIndex(box->findText(text));
        box->setEditText(text);
        box->showTextStart();
    }
}

// Every caption of the table in the language in use, and the fixed lists' entries with them; the
// window builds its texts here and says them anew here when the language changes.
void MainWindow::retranslate() {
    setWindowTitle(Translated(WindowTitle));
    for (const ControlEntry& entry : ControlTable()) {
        QWidget* widget = m_controls.value(QString::fromUtf8(entry.name));
        if (controllerOwned(widget))
            continue;
        const QString text = Translated(entry.text);
        switch (entry.kind) {
        case ControlKind::Frame:
            static_cast<QGroupBox*>(widget)->setTitle(text);
            break;
        case ControlKind::Label:
            static_cast<QLabel*>(widget)->setText(text);
            break;
        case ControlKind::Button:
            static_cast<QPushButton*>(widget)->setText(text);
            break;
        case ControlKind::Image:
            widget->setToolTip(Translated(LampTooltip));
            break;
        default:
            break;
        }
    }
    for (const ListEntry& entry : ListTable()) {
        auto* box = control<DropDownCombo>(QString::fromUtf8(entry.name));
        if (!controllerOwned(box))
            retranslateList(box, entry);
    }
}

// A fixed list's entries and its text, which reads as the entry it selects; a list whose words stay
// the same is left alone (at start-up in Chinese, all of them).
void MainWindow::retranslateList(DropDownCombo* box, const ListEntry& entry) {
    bool changed = false;
    for (qsizetype i = 0; i < entry.items.size(); ++i) {
        const QString item = Translated(entry.items.at(i).toUtf8().constData());
        if (box->itemText(int(i)) != item) {
            box->setItemText(int(i), item);
            changed = true;
        }
    }
    const auto given =
        std::find_if(ControlTable().cbegin(), ControlTable().cend(), [box](const ControlEntry& control) {
            return box->objectName() == QLatin1String(control.name);
        });
    const QString text = Translated(given->text);
    if (!changed && box->currentText() == text)
        return;
    box->setCurrentIndex(box->findText(text));
    box->setEditText(text);
    box->showTextStart();
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void MainWindow::createLamp() {
    for (Lamp lamp : {Lamp::imgNotConnected, Lamp::ImgYellow, Lamp::imgConnected}) {
        QLabel* image = lampImage(lamp);
        const QImage picture = LampPicture(lamp);
        image->setPixmap(QPixmap::fromImage(picture));
        // A picture without transparent pixels covers its whole image, so what lies behind need not
        // be drawn when it is in front: each poll switches the lamp twice.
        image->setAttribute(Qt::WA_OpaquePaintEvent, IsOpaque(picture));
    }
    // The red lamp in front, the yellow one behind it, the green one at the back.
    for (Lamp lamp : {Lamp::imgConnected, Lamp::ImgYellow, Lamp::imgNotConnected}) {
        lampImage(lamp)->raise();
    }
}

void MainWindow::applyTabOrder() {
    const QStringList& order = TabOrder();
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(control<QWidget>(order[i - 1]), control<QWidget>(order[i]));
    }
}

void MainWindow::setPortDevices(PortDevices source) {
    m_portDevices = std::move(source);
}

void MainWindow::refreshPortTooltips() {
    DropDownCombo* ports = listBox(List::Combo1);
    const QStringList tips =
        PortTooltips(m_portDevices ? m_portDevices() : QList<serial::PortDevice>{}, ports->count());
    for (int i = 0; i < ports->count(); ++i) {
        const QString note = m_portNote ? m_portNote(i + 1) : QString();
        ports->setItemData(i, note.isEmpty() ? tips.at(i) : tips.at(i) + QLatin1Char('\n') + note, Qt::ToolTipRole);
    }
}

void MainWindow::load(controller::frmMain& controller) {
    using C = controller::frmMain;
    const std::pair<const char*, void (C::*)()> clicks[] = {
        {"comDoOnce", &C::comDoOnce_Click},     {"cmdOneM", &C::cmdOneM_Click},
        {"cmdStopOnce", &C::cmdStopOnce_Click}, {"cmdReadAdd", &C::cmdReadAdd_Click},
        {"cmdChangeID", &C::cmdChangeID_Click}, {"cmdCom", &C::cmdCom_Click},
        {"Command1", &C::Command1_Click},
    };
    for (const auto& [name, operation] : clicks) {
        connect(control<QPushButton>(QString::fromUtf8(name)), &QPushButton::clicked, &controller, operation);
    }
    connect(listBox(List::Combo1), &DropDownCombo::chosen, &controller, &C::Combo1_Click);
    connect(listBox(List::Combo2), &DropDownCombo::chosen, &controller, &C::Combo2_Click);
    connect(&m_timer2, &QTimer::timeout, &controller, &C::Timer2_Timer);

    controller.Form_Load();
}

void MainWindow::showCentred() {
    const QRect screenArea = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    move(screenArea.center() - QPoint(frame.width() / 2, frame.height() / 2));
    show();
}

void MainWindow::findRoles() {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i] = m_controls.value(FieldName(static_cast<Field>(i)));
    }
    for (std::size_t i = 0; i < m_captions.size(); ++i) {
        m_captions[i] = control<QLabel>(CaptionName(static_cast<Caption>(i)));
    }
    for (std::size_t i = 0; i < m_lists.size(); ++i) {
        m_lists[i] = control<DropDownCombo>(ListName(static_cast<List>(i)));
    }
    for (std::size_t i = 0; i < m_lamps.size(); ++i) {
        m_lamps[i] = control<QLabel>(LampName(static_cast<Lamp>(i)));
    }
    Q_ASSERT(std::all_of(m_fields.cbegin(), m_fields.cend(), [](const QWidget* w) { return w != nullptr; }));
}

// The counts and the port and baud lists are the controller's; their texts are data, never captions.
bool MainWindow::controllerOwned(const QWidget* widget) const {
    return std::find(m_captions.cbegin(), m_captions.cend(), widget) != m_captions.cend() ||
           std::find(m_lists.cbegin(), m_lists.cend(), widget) != m_lists.cend();
}

QWidget* MainWindow::fieldWidget(Field field) const {
    return m_fields[static_cast<std::size_t>(field)];
}

QLabel* MainWindow::captionLabel(Caption label) const {
    return m_captions[static_cast<std::size_t>(label)];
}

DropDownCombo* MainWindow::listBox(List list) const {
    return m_lists[static_cast<std::size_t>(list)];
}

QLabel* MainWindow::lampImage(Lamp lamp) const {
    return m_lamps[static_cast<std::size_t>(lamp)];
}

QString MainWindow::text(Field field) const {
    QWidget* widget = fieldWidget(field);
    if (auto* box = qobject_cast<MultiLineBox*>(widget)) {
        return box->text();
    }
    return qobject_cast<QLineEdit*>(widget)->text();
}

void MainWindow::setText(Field field, const QString& text) {
    QWidget* widget = fieldWidget(field);
    if (auto* box = qobject_cast<MultiLineBox*>(widget)) {
        box->replaceText(text);
        return;
    }
    // QLineEdit lays the text out anew even when it stays the same, as each reply's values mostly do.
    if (auto* line = qobject_cast<QLineEdit*>(widget); line->text() != text) {
        line->setText(text);
    }
}

void MainWindow::setTextColor(Field field, TextColor color) {
    // Every reply sets the value fields black again; the colour each field was last given is kept,
    // so that only a change looks at the field's palette.
    if (const auto given = m_textColours.constFind(field); given != m_textColours.cend() && *given == color) {
        return;
    }
    m_textColours.insert(field, color);
    switch (color) {
    case TextColor::Black:
        SetTextColour(fieldWidget(field), QPalette::Text, QColor(Qt::black));
        break;
    }
}

QString MainWindow::caption(Caption label) const {
    return captionLabel(label)->text();
}

void MainWindow::setCaption(Caption label, const QString& text) {
    captionLabel(label)->setText(text);
}

void MainWindow::clearList(List list) {
    listBox(list)->clear();
}

void MainWindow::addListItem(List list, const QString& text, int position) {
    listBox(list)->insertItem(position, text);
}

int MainWindow::listCount(List list) const {
    return listBox(list)->count();
}

QString MainWindow::listItem(List list, int position) const {
    return listBox(list)->itemText(position);
}

int MainWindow::listIndex(List list) const {
    return listBox(list)->currentIndex();
}

void MainWindow::setListIndex(List list, int position) {
    listBox(list)->setCurrentIndex(position);
}

void MainWindow::showLamp(Lamp lamp) {
    lampImage(lamp)->raise();
}

void MainWindow::showMessage(const Message& message) {
    if (m_messageHandler) {
        m_messageHandler(message);
        return;
    }
    const QString title = message.title.isEmpty() ? windowTitle() : message.title;
    const auto icon = message.icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon;
    QMessageBox box(icon, title, message.text, QMessageBox::Ok, this);
    if (!message.detail.isEmpty()) {
        box.setDetailedText(message.detail);
    }
    box.exec();
}

void MainWindow::setTimerInterval(int milliseconds) {
    m_timerInterval = milliseconds;
    applyTimer();
}

void MainWindow::setTimerEnabled(bool enabled) {
    if (enabled == m_timerEnabled) {
        return; // enabling a running timer does not restart its interval
    }
    m_timerEnabled = enabled;
    applyTimer();
}

void MainWindow::applyTimer() {
    if (m_timerEnabled && m_timerInterval > 0) {
        m_timer2.start(m_timerInterval); // (re)starts the interval
    } else {
        m_timer2.stop();
    }
}

} // namespace ui
