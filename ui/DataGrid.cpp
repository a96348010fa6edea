#include "DataGrid.h"

#include "ColumnFitting.h"
#include "CsvText.h"
#include "ErrorBox.h"
#include "GridFilterBar.h"
#include "RowIndicator.h"
#include "SelectionText.h"
#include "UsageBarDelegate.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent), m_filterBar(new GridFilterBar(this))
{
    setVerticalHeader(new RowIndicator(this));
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setTabKeyNavigation(true);
    setWordWrap(false);
    fitRowHeight();

    // A third click on the same title goes back to the server's order; no
    // column is sorted before the first click.
    horizontalHeader()->setSortIndicatorClearable(true);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);

    connect(m_filterBar, &GridFilterBar::textChanged, &m_proxy, &GridProxyModel::setFilterText);
    connect(m_filterBar, &GridFilterBar::dismissed, this, [this] {
        updateGeometries();
        setFocus(Qt::OtherFocusReason);
    });
    connect(&m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::showRowCount);
    connect(&m_proxy, &QAbstractItemModel::rowsInserted, this, &DataGrid::showRowCount);
    connect(&m_proxy, &QAbstractItemModel::rowsRemoved, this, &DataGrid::showRowCount);
    connect(&m_proxy, &QAbstractItemModel::layoutChanged, this, &DataGrid::showRowCount);
    addMenuActions();
}

void DataGrid::addMenuActions()
{
    auto *copy = new QAction(tr("Copy"), this);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] { copySelection(false); });
    auto *copyWithTitles = new QAction(tr("Copy with titles"), this);
    connect(copyWithTitles, &QAction::triggered, this, [this] { copySelection(true); });
    auto *save = new QAction(tr("Save as CSV…"), this);
    connect(save, &QAction::triggered, this, &DataGrid::saveAsCsv);
    addActions({copy, copyWithTitles, save});
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Qt's view is wired to the proxy only once the source first has columns:
// until then an unwired grid looks just like an empty one, and the window
// starts without paying for four models nobody can see yet.
void DataGrid::setModel(QAbstractItemModel *model)
{
    disconnect(m_sourceReset);
    disconnect(m_sourceAboutToReset);
    if (QTableView::model()) {
        QTableView::setModel(nullptr);
        m_proxy.setSourceModel(nullptr);
    }
    m_source = model;
    if (model)
        m_sourceAboutToReset = connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                                       [this] { m_position.remember(); });
    if (model && model->columnCount() > 0)
        showSource();
    else if (model)
        m_sourceReset = connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::showSource);
    showRowCount();
}

void DataGrid::showSource()
{
    if (m_source->columnCount() == 0)
        return;
    disconnect(m_sourceReset);
    m_proxy.setSourceModel(m_source);
    QTableView::setModel(&m_proxy);
    // Connected after the view's own handler: the titles and rows are in
    // place when the columns are fitted and the position is put back.
    m_sourceReset = connect(&m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::showResetRows);
    fitColumns();
}

void DataGrid::showResetRows()
{
    fitColumns();
    m_position.restore();
}

void DataGrid::setUsageBar(int usedColumn, int sizeColumn)
{
    delete itemDelegateForColumn(usedColumn);
    setItemDelegateForColumn(usedColumn, new UsageBarDelegate(sizeColumn, this));
}

void DataGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitRowHeight();
}

// Ctrl+F is handled as a key, not a shortcut: the window binds it for every
// grid, and two live shortcuts on one key would cancel each other.
void DataGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Find)) {
        showFilter();
        return;
    }
    QTableView::keyPressEvent(event);
}

// QTableView sets the viewport margins for its headers only; the filter line
// takes the bottom strip of the grid's own area, so the grid keeps its place.
void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (m_filterBar->isHidden())
        return;
    const int barHeight = m_filterBar->sizeHint().height();
    const QMargins margins = viewportMargins();
    setViewportMargins(margins.left(), margins.top(), margins.right(), barHeight);
    const QRect area = viewport()->geometry();
    m_filterBar->setGeometry(contentsRect().left(), area.bottom() + 1, contentsRect().width(), barHeight);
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
    if (!m_source)
        return;
    const std::vector<int> widths = fittedColumnWidths(*m_source, *this);
    for (std::size_t column = 0; column < widths.size(); ++column)
        setColumnWidth(int(column), widths[column]);
}

void DataGrid::setFirstColumnWidth(int pixels)
{
    setColumnWidth(0, pixels);
}

void DataGrid::showFilter()
{
    m_filterBar->showWithFocus();
    updateGeometries();
}

void DataGrid::showRowCount()
{
    m_filterBar->showRowCount(m_proxy.rowCount(), m_source ? m_source->rowCount() : 0);
}

void DataGrid::copySelection(bool withTitles)
{
    if (selectionModel())
        QApplication::clipboard()->setText(selectionText(*selectionModel(), withTitles));
}

void DataGrid::saveAsCsv()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save as CSV"), QString(),
                                                      tr("CSV files (*.csv);;All files (*)"));
    if (!path.isEmpty())
        saveCsv(path);
}

void DataGrid::saveCsv(const QString &path)
{
    try {
        saveCsvFile(m_proxy, path);
    } catch (const std::exception &failure) {
        showErrorBox(failure, this);
    }
}
