// Every text the window shows fits the room its control gives it, in Chinese and in English: each
// caption, the longest value each text box is filled with, every list entry in the field and in the
// dropped-down list. The room is what the style really leaves for the text (its content rectangles
// and margins), measured with the fonts the window really uses.
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "app/translations.h"
#include "ui/halfwidthblanklabel.h"
#include "ui/mainwindow.h"

Q_DECLARE_METATYPE(app::Language)

namespace {

// QLineEdit keeps this much between its contents rectangle (less the text margins) and the text on
// either side, whatever the style (QLineEditPrivate::horizontalMargin).
constexpr int LineEditInnerMargin = 2;

struct Fit {
    int textWidth = 0;
    int roomWidth = 0;
    int textHeight = 0;
    int roomHeight = 0;
};

// Where a line edit puts its text: the style's contents rectangle less the text margins and the
// line edit's own inner margin.
QRect LineEditTextRoom(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    return contents.marginsRemoved(edit->textMargins())
        .adjusted(LineEditInnerMargin, 0, -LineEditInnerMargin, 0);
}

Fit InLineEdit(QLineEdit* edit, const QString& text) {
    const QFontMetrics metrics(edit->font());
    const QRect room = LineEditTextRoom(edit);
    return {metrics.horizontalAdvance(text), room.width(), metrics.height(), room.height()};
}

Fit InLabel(QLabel* label, const QString& text) {
    const QFontMetrics metrics(label->font());
    int width = metrics.horizontalAdvance(text);
    if (qobject_cast<ui::HalfWidthBlankLabel*>(label)) {
        // Its blanks are drawn half as wide as a Chinese character each.
        const int blanks = int(text.count(QLatin1Char(' ')));
        width = metrics.horizontalAdvance(QString(text).remove(QLatin1Char(' '))) +
                blanks * metrics.horizontalAdvance(QChar(0x4E2D)) / 2;
    }
    const QRect room =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    return {width, room.width(), metrics.height(), room.height()};
}

Fit InButton(QPushButton* button, const QString& text) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = button->rect();
    option.text = text;
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QFontMetrics metrics(button->font());
    return {metrics.horizontalAdvance(text), room.width(), metrics.height(), room.height()};
}

Fit InFrameTitle(QGroupBox* frame, const QString& text) {
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.rect = frame->rect();
    option.text = text;
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label =
        frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
    const QRect room = label.intersected(frame->rect());
    const QFontMetrics metrics(frame->font());
    return {metrics.horizontalAdvance(text), room.width(), metrics.height(), room.height()};
}

// The room of one entry in the dropped-down list: its row, as far as the list's viewport shows it,
// less the item delegate's text margins on either side.
Fit InOpenList(QComboBox* box, int row) {
    QAbstractItemView* view = box->view();
    const QModelIndex index = box->model()->index(row, 0);
    view->scrollTo(index);
    const QRect shown = view->visualRect(index).intersected(view->viewport()->rect());
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QFontMetrics metrics(view->font());
    return {metrics.horizontalAdvance(box->itemText(row)), shown.width() - 2 * margin, metrics.height(),
            shown.height()};
}

// A wrapping box: the text's lines, laid out at the box's width, within its height.
Fit InMultiLineBox(QPlainTextEdit* box, const QString& text) {
    box->setPlainText(text);
    QCoreApplication::processEvents();
    int width = 0;
    int lines = 0;
    for (QTextBlock block = box->document()->firstBlock(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            width = qMax(width, qCeil(layout->lineAt(i).naturalTextWidth()));
        }
        lines += layout->lineCount();
    }
    const int margin = qCeil(box->document()->documentMargin());
    const QRect room = box->viewport()->rect().adjusted(margin, margin, -margin, -margin);
    return {width, room.width(), lines * QFontMetrics(box->font()).lineSpacing(), room.height()};
}

QString Echo(const QString& hex) {
    return hex + QLatin1Char(' ');
}

const char* LanguageName(app::Language language) {
    return language == app::Language::English ? "en" : "zh";
}

} // namespace

class TestTextFit : public QObject {
    Q_OBJECT

    std::unique_ptr<ui::MainWindow> window;

private slots:
    void init() {
        window = std::make_unique<ui::MainWindow>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        window.reset();
        app::UseLanguage(*qApp, app::Language::Chinese);
    }

    // Without them the toolkit substitutes wider faces, and the texts below cannot fit.
    void windowFontsAreInstalled() {
        const QStringList installed = QFontDatabase::families();
        for (const QString& family : window->font().families()) {
            QVERIFY2(installed.contains(family),
                     qPrintable(family + QStringLiteral(" is not installed: run scripts/install-deps")));
        }
    }

    void texts_data() {
        QTest::addColumn<app::Language>("language");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inOpenList");
        for (const app::Language language : {app::Language::Chinese, app::Language::English}) {
            app::UseLanguage(*qApp, language);
            addTexts(language);
        }
        app::UseLanguage(*qApp, app::Language::Chinese);
    }

    void texts() {
        QFETCH(app::Language, language);
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(bool, inOpenList);
        app::UseLanguage(*qApp, language);
        measure(control, text, inOpenList);
    }

private:
    // The rows of one language: the window's captions in it, the values, the lists' entries.
    void addTexts(app::Language language) {
        const char* in = LanguageName(language);
        // The captions of the labels, buttons and frames, as the window has them.
        const ui::MainWindow shown;
        for (QWidget* widget : shown.findChildren<QWidget*>()) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                text = label->text();
            } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
                text = button->text();
            } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
                text = frame->title();
            }
            if (!text.isEmpty() && !widget->objectName().isEmpty()) {
                QTest::addRow("%s %s %s", in, qPrintable(widget->objectName()), qPrintable(text))
                    << language << widget->objectName() << text << false;
            }
        }

        // The widest values the controls are filled with: addresses up to 250, a byte in the
        // function code and start register, at most 9 registers, values up to 6553.4 (the largest
        // register a value is shown from, in tenths) and the range's 1999.9, intervals up to 60000,
        // a poll count that wraps after 65535 and an event count that stops at the 32-bit limit.
        const QList<std::pair<const char*, QString>> values = {
            {"txtStationID", "250"},
            {"txtFunID", "255"},
            {"txtStartID", "255"},
            {"txtDataLength", "9"},
            {"txtSetID(0)", "250"},
            {"txtSetID(1)", "250"},
            {"txtValue(0)", "1999.9"},
            {"txtValue(0)", "6553.4"},
            {"txtValue(1)", "1999.9"},
            {"txtValue(1)", "6553.4"},
            {"txtTimerSet", "60000"},
            {"lblCounter", "65535"},
            {"lblErrCounter", "2147483647"},
            // The echo of a request on the send box's one line; the receive box's widest reply, to
            // nine registers.
            {"txtCommand", Echo("FF 03 FF 00 00 09 FF FF")},
            {"txtCommand", Echo("FA 06 0B 00 00 FA FF FF")},
            {"txtState", QStringLiteral(" FF").repeated(5 + 2 * 9)},
        };
        for (const auto& [name, text] : values) {
            QTest::addRow("%s %s %s", in, name, qPrintable(text))
                << language << QString::fromUtf8(name) << text << false;
        }

        // Every list entry, in the field and in the open list; the baud list as start-up fills it.
        const QList<std::pair<const char*, QStringList>> lists = {
            {"Combo1", {}}, {"Combo2", {"2400", "4800", "9600", "19200"}}, {"Combo3", {}}, {"Combo4", {}},
            {"Combo5", {}},
        };
        for (const auto& [name, replaced] : lists) {
            QStringList entries = replaced;
            if (entries.isEmpty()) {
                auto* box = shown.findChild<QComboBox*>(QString::fromUtf8(name));
                for (int i = 0; i < box->count(); ++i) {
                    entries << box->itemText(i);
                }
            }
            for (const QString& entry : entries) {
                QTest::addRow("%s %s field %s", in, name, qPrintable(entry))
                    << language << QString::fromUtf8(name) << entry << false;
                QTest::addRow("%s %s list %s", in, name, qPrintable(entry))
                    << language << QString::fromUtf8(name) << entry << true;
            }
        }
    }

    void measure(const QString& control, const QString& text, bool inOpenList) {
        auto* widget = window->findChild<QWidget*>(control);
        QVERIFY(widget);

        Fit fit;
        if (auto* box = qobject_cast<QComboBox*>(widget)) {
            if (box->findText(text) < 0) {
                box->clear();
                box->addItems({QStringLiteral("9600"), text});
            }
            if (inOpenList) {
                box->showPopup();
                QTRY_VERIFY(box->view()->isVisible());
                fit = InOpenList(box, box->findText(text));
                box->hidePopup();
            } else {
                box->setEditText(text);
                fit = InLineEdit(box->lineEdit(), text);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            edit->setText(text);
            fit = InLineEdit(edit, text);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(text);
            fit = InLabel(label, text);
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            fit = InButton(button, text);
        } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            fit = InFrameTitle(frame, text);
        } else if (auto* multiLine = qobject_cast<QPlainTextEdit*>(widget)) {
            fit = InMultiLineBox(multiLine, text);
        } else {
            QFAIL("no text of this kind of control is measured");
        }

        const QString report = QStringLiteral("text %1 x %2 px, room %3 x %4 px")
                                   .arg(fit.textWidth)
                                   .arg(fit.textHeight)
                                   .arg(fit.roomWidth)
                                   .arg(fit.roomHeight);
        qInfo("%s", qPrintable(report));
        QVERIFY2(fit.textWidth <= fit.roomWidth, qPrintable(report));
        QVERIFY2(fit.textHeight <= fit.roomHeight, qPrintable(report));
    }
};

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
