#include "recordwindow/historytable.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QTableView>

namespace recordwindow {

namespace {

// The columns as wide as their usual texts, in the language in use; the hint takes the rest (its
// whole text is the cell's tooltip).
void SizeColumns(QTableView* table) {
    const QFontMetrics metrics = table->fontMetrics();
    const QString widest[] = {QStringLiteral("2026-12-31 16:00:00.000"), QStringLiteral("01 03 00 00 00 02 C4 0B"),
                              QStringLiteral("01 03 04 00 7B 01 C8 8A 2C"),
                              QCoreApplication::translate("RecordWindow", "往返 (ms)"),
                              QCoreApplication::translate("RecordWindow", "应答不完整")};
    for (int c = 0; c < int(std::size(widest)); ++c)
        table->setColumnWidth(c, metrics.horizontalAdvance(widest[c]) + 16);
}

// Sizes the table's columns again for the words of a new language.
class ColumnWidths : public QObject {
public:
    explicit ColumnWidths(QTableView* table) : QObject(table), m_table(table) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_table && event->type() == QEvent::LanguageChange)
            SizeColumns(m_table);
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* m_table;
};

} // namespace

QTableView* MakeHistoryTable(QAbstractItemModel* model, QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setObjectName(QStringLiteral("historyTable"));
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->setModel(model);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    // Long hints and replies are cut at the column's edge: eliding them would lay out every whole
    // text at every repaint.
    table->setTextElideMode(Qt::ElideNone);
    SizeColumns(table);
    table->installEventFilter(new ColumnWidths(table));
    return table;
}

} // namespace recordwindow
