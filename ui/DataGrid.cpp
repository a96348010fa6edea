#include "DataGrid.h"

#include "ColumnFitting.h"
#include "CsvFileChoice.h"
#include "CsvText.h"
#include "ErrorBox.h"
#include "Failure.h"
#include "GridFilterBar.h"
#include "OffThread.h"
#include "RowIndicator.h"
#include "SelectionText.h"
#include "SortHeader.h"
#include "Texts.h"
#include "UsageBarDelegate.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
{
    // Until its first rows, the grid keeps Qt's own headers, empty as its
    // own would be: they stand in at the row indicator's width.
    verticalHeader()->setFixedWidth(RowIndicator::indicatorWidth);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setTabKeyNavigation(true);
    setWordWrap(false);
    addMenuActions();
}

GridProxyModel &DataGrid::proxy()
{
    if (m_proxy)
        return *m_proxy;
    m_proxy = std::make_unique<GridProxyModel>();
    m_titleSelection = std::make_unique<QItemSelectionModel>(m_proxy.get());
    connect(m_proxy.get(), &GridProxyModel::activityChanged, this, &DataGrid::showBusy);
    // Before the selection model's own handler, which is connected later (by
    // setModel): it turns the selection into a saved index per row.
    connect(m_proxy.get(), &QAbstractItemModel::layoutAboutToBeChanged, this, &DataGrid::dropLargeSelection);
    connect(m_proxy.get(), &QAbstractItemModel::modelReset, this, &DataGrid::showRowCount);
    connect(m_proxy.get(), &QAbstractItemModel::rowsInserted, this, &DataGrid::showRowCount);
    connect(m_proxy.get(), &QAbstractItemModel::rowsRemoved, this, &DataGrid::showRowCount);
    connect(m_proxy.get(), &QAbstractItemModel::layoutChanged, this, &DataGrid::showRowCount);
    return *m_proxy;
}

GridFilterBar &DataGrid::filterBar()
{
    if (m_filterBar)
        return *m_filterBar;
    m_filterBar = new GridFilterBar(this);
    connect(m_filterBar, &GridFilterBar::textChanged, &proxy(), &GridProxyModel::setFilterText);
    connect(m_filterBar, &GridFilterBar::dismissed, this, [this](bool hadFocus) {
        updateGeometries();
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
    });
    showRowCount();
    return *m_filterBar;
}

// Made with the first rows: a header is a whole scroll area, and making four
// grids' eight at start-up, to replace Qt's, cost as much as the grids.
void DataGrid::takeOwnHeaders()
{
    if (qobject_cast<SortHeader *>(horizontalHeader()))
        return;
    setVerticalHeader(new RowIndicator(this));
    setHorizontalHeader(new SortHeader(this));
    // A third click on the same title goes back to the server's order; no
    // column is sorted before the first click.
    horizontalHeader()->setSortIndicatorClearable(true);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    fitRowHeight();
    // Children added to a grid on screen stay hidden until shown.
    if (isVisible()) {
        verticalHeader()->show();
        horizontalHeader()->show();
    }
}

void DataGrid::addMenuActions()
{
    auto *copy = new QAction(Texts::copy(), this);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] { copySelection(false); });
    auto *copyWithTitles = new QAction(Texts::copyWithTitles(), this);
    connect(copyWithTitles, &QAction::triggered, this, [this] { copySelection(true); });
    auto *save = new QAction(Texts::saveAsCsv(), this);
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
    disconnect(m_sourceClosed);
    if (QTableView::model()) {
        QTableView::setModel(nullptr);
        m_proxy->setSourceModel(nullptr);
    }
    m_source = model;
    if (model) {
        m_sourceAboutToReset = connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                                       [this] { m_position.remember(); });
        m_sourceClosed = connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::closeFilterWhenSourceCloses);
    }
    if (model && model->columnCount() > 0)
        showSource();
    else if (model)
        m_sourceReset = connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::showSource);
    showRowCount();
}

// Qt's column titles ask the selection, at each paint after it changed,
// whether each column is selected, looking at every row: 200 ms after Ctrl+A
// on a million rows. The titles show no selection (they sort), so they get a
// selection of their own that stays empty.
void DataGrid::setSelectionModel(QItemSelectionModel *selectionModel)
{
    QTableView::setSelectionModel(selectionModel);
    horizontalHeader()->setHighlightSections(false);
    if (m_titleSelection)
        horizontalHeader()->setSelectionModel(m_titleSelection.get());
}

void DataGrid::showSource()
{
    if (m_source->columnCount() == 0)
        return;
    disconnect(m_sourceReset);
    takeOwnHeaders();
    proxy().setSourceModel(m_source);
    QTableView::setModel(m_proxy.get());
    // Connected after the view's own handler: the titles and rows are in
    // place when the columns are fitted and the position is put back.
    m_sourceReset = connect(m_proxy.get(), &QAbstractItemModel::modelReset, this, &DataGrid::showResetRows);
    fitColumns();
}

void DataGrid::showResetRows()
{
    fitColumns();
    m_position.restore();
}

// A closed query (a disconnect) leaves nothing to filter.
void DataGrid::closeFilterWhenSourceCloses()
{
    if (m_filterBar && m_source && m_source->columnCount() == 0 && !m_filterBar->isHidden())
        m_filterBar->clearAndHide();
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
// The vertical scroll bar runs down beside that strip: the line ends where
// the rows end, so the bar never covers the count.
void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (!m_filterBar || m_filterBar->isHidden())
        return;
    const int barHeight = m_filterBar->sizeHint().height();
    const QMargins margins = viewportMargins();
    setViewportMargins(margins.left(), margins.top(), margins.right(), barHeight);
    const QRect area = viewport()->geometry();
    m_filterBar->setGeometry(contentsRect().left(), area.bottom() + 1, area.right() + 1 - contentsRect().left(),
                             barHeight);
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
    filterBar().showWithFocus();
    updateGeometries();
}

void DataGrid::showRowCount()
{
    if (!m_filterBar)
        return;
    const GridProxyModel::Activity activity = proxy().activity();
    const QString busy = activity == GridProxyModel::Activity::Sorting     ? Texts::sortingRows()
                         : activity == GridProxyModel::Activity::Filtering ? Texts::filteringRows()
                                                                           : QString();
    m_filterBar->showRowCount(proxy().rowCount(), m_source ? m_source->rowCount() : 0, busy);
}

// Across a sort or filter, Qt's selection keeps each selected row by itself:
// half a million rows selected then cost seconds to move, and as many ranges
// afterwards at every paint. A selection that large, unless it is the whole
// table (which Qt keeps as such), is dropped; the current cell stays.
void DataGrid::dropLargeSelection()
{
    constexpr qsizetype rowsKept = 10000;
    QItemSelectionModel *selection = selectionModel();
    if (!selection)
        return;
    qsizetype rows = 0;
    bool wholeTable = false;
    for (const QItemSelectionRange &range : selection->selection()) {
        rows += range.height();
        wholeTable = wholeTable || (range.top() == 0 && range.left() == 0 && range.bottom() == m_proxy->rowCount() - 1
                                    && range.right() == m_proxy->columnCount() - 1);
    }
    if (rows > rowsKept && !(wholeTable && selection->selection().size() == 1))
        selection->clearSelection();
}

void DataGrid::showBusy()
{
    showRowCount();
    if ((m_proxy && m_proxy->activity() != GridProxyModel::Activity::Idle) || m_runningTasks > 0)
        viewport()->setCursor(Qt::BusyCursor);
    else
        viewport()->unsetCursor();
}

void DataGrid::copySelection(bool withTitles)
{
    if (!selectionModel())
        return;
    QList<QRect> blocks;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        blocks.append(QRect(QPoint(range.left(), range.top()), QPoint(range.right(), range.bottom())));
    runTask([rows = proxy().shownRows(), blocks, withTitles] { return selectionText(rows, blocks, withTitles); },
            [](const QString &text) { QApplication::clipboard()->setText(text); });
}

QString DataGrid::viewName() const
{
    for (const QWidget *page = this; page; page = page->parentWidget()) {
        const QWidget *stack = page->parentWidget();
        auto *tabs = stack ? qobject_cast<const QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && qobject_cast<const QStackedWidget *>(stack) && tabs->indexOf(page) >= 0)
            return tabs->tabText(tabs->indexOf(page));
    }
    return objectName();
}

void DataGrid::saveAsCsv()
{
    // On the heap: closing the window during exec() deletes the dialog with the grid.
    const QPointer<QFileDialog> dialog = new QFileDialog(
        this, Texts::saveAsCsvTitle(), proposedCsvPath(viewName(), QDateTime::currentDateTime()),
        Texts::csvFileFilter());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return;
    const QStringList chosen = dialog->selectedFiles();
    delete dialog;
    if (!accepted || chosen.isEmpty())
        return;
    saveCsv(chosen.constFirst());
}

void DataGrid::saveCsv(const QString &path)
{
    runTask(
        [rows = proxy().shownRows(), path] {
            try {
                saveCsvFile(rows, path);
                return QString();
            } catch (const Failure &failure) {
                return QString::fromStdString(failure.message());
            } catch (const std::exception &failure) {
                return QString::fromLocal8Bit(failure.what());
            }
        },
        // Only a folder written to is proposed again.
        [this, path](const QString &failure) {
            if (failure.isEmpty())
                rememberCsvFolder(path);
            else
                showErrorBox(Failure(failure.toStdString()), this);
        });
}

// The busy cursor is gone before `done` runs, which may open a box.
void DataGrid::runTask(std::function<QString()> work, std::function<void(const QString &)> done)
{
    ++m_runningTasks;
    showBusy();
    runOffThread<QString>(
        this, [work = std::move(work)](QPromise<QString> &) { return work(); },
        [this, done = std::move(done)](const QString &result) {
            --m_runningTasks;
            showBusy();
            done(result);
        });
}
