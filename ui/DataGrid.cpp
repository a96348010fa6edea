#include "DataGrid.h"

#include "RowIndicator.h"

#include <QEvent>
#include <QHeaderView>
#include <algorithm>

namespace {
// A long text (a file name, a program) should not push every other column
// out of sight; the user can still drag the column wider.
constexpr int widestFittedColumn = 300;
}

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
{
    setVerticalHeader(new RowIndicator(this));
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setTabKeyNavigation(true);
    setWordWrap(false);
    fitRowHeight();
}

void DataGrid::setModel(QAbstractItemModel *model)
{
    disconnect(m_modelReset);
    QTableView::setModel(model);
    if (model)
        m_modelReset = connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::fitColumns);
    fitColumns();
}

void DataGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitRowHeight();
}

// One line of text with a little air, as in a classic data grid; the style's
// default leaves rows nearly twice as tall.
void DataGrid::fitRowHeight()
{
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void DataGrid::fitColumns()
{
    resizeColumnsToContents();
    for (int column = 0; column < horizontalHeader()->count(); ++column)
        setColumnWidth(column, std::min(columnWidth(column), widestFittedColumn));
}

void DataGrid::setFirstColumnWidth(int pixels)
{
    setColumnWidth(0, pixels);
}
