#pragma once

class QAbstractItemModel;
class QTableView;
class QWidget;

namespace recordwindow {

// The table of a run's exchanges ("historyTable"), live or past: rows of a fixed height, columns as
// wide as their usual texts, the hint taking the rest.
QTableView* MakeHistoryTable(QAbstractItemModel* model, QWidget* parent);

} // namespace recordwindow
