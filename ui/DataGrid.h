// A read-only grid over one data source: column titles from the model, a row
// indicator column, grid lines, columns the user may drag wider or narrower,
// Tab moving between cells. Columns are fitted to a bounded sample of their
// contents whenever the source is reset (a query opens or closes); the current
// cell and scroll position stay across a reset where the row still exists.
// A click on a column title sorts by it, up, down, then back to the server's
// order; Ctrl+F shows a filter line over the grid's bottom; Ctrl+C and the
// context menu copy the selected cells or save the rows shown as CSV.
// Copying and writing CSV run on a worker, and so do sorting and filtering
// when the grid holds many rows; meanwhile the grid stays usable and shows
// the busy cursor (and the filter line says what runs). They read the rows
// the source hands out whole (TDataSource's ResultRole).
// The window's thread only.
#pragma once

#include "GridPosition.h"
#include "GridProxyModel.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>

class GridFilterBar;

class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);

    // Shows `model` through the grid's sort and filter proxy, which is what
    // model() returns once the model first has columns (null until then).
    void setModel(QAbstractItemModel *model) override;

    // Draws the cells of `usedColumn` over a bar of their share of `sizeColumn`.
    void setUsageBar(int usedColumn, int sizeColumn);

    void setSelectionModel(QItemSelectionModel *selectionModel) override;

public slots:
    // Asked for by a view after each successful refresh; a later drag or reset replaces it.
    void setFirstColumnWidth(int pixels);
    // Shows the filter line with the focus in it.
    void showFilter();
    // The selected cells as tab-separated text on the clipboard, with the
    // column titles first when `withTitles` is set; the text is made on a
    // worker and reaches the clipboard after.
    void copySelection(bool withTitles = false);
    // Asks for a file name, proposing one after the grid's tab and the time
    // in the folder last used, then saveCsv(); ".csv" is added to a name
    // typed without a suffix.
    void saveAsCsv();
    // Writes the rows shown, in the order shown, to `path` as CSV on a
    // worker; once written, its folder is the one proposed next. A failure
    // ends here, in the error box, and leaves no partial file nor a folder
    // to propose.
    void saveCsv(const QString &path);

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void updateGeometries() override;

private:
    void takeOwnHeaders();
    void addMenuActions();
    void fitColumns();
    void fitRowHeight();
    void showRowCount();
    void showSource();
    void showResetRows();
    void closeFilterWhenSourceCloses();
    void showBusy();
    void dropLargeSelection();
    // Runs `work` off the window's thread (it gets only frozen rows and
    // whole values), with the busy cursor meanwhile; `done` takes its text
    // on this thread, unless the grid is gone by then.
    void runTask(std::function<QString()> work, std::function<void(const QString &)> done);
    // The title of the tab the grid lies on, or its name.
    QString viewName() const;
    // Made on first use (the first rows with columns, Ctrl+F, a copy or a
    // CSV file): the window starts without paying for grids nobody sees yet.
    GridProxyModel &proxy();
    GridFilterBar &filterBar();

    std::unique_ptr<GridProxyModel> m_proxy;
    std::unique_ptr<QItemSelectionModel> m_titleSelection; // over m_proxy, made with it
    GridPosition m_position{this};
    GridFilterBar *m_filterBar = nullptr;
    QPointer<QAbstractItemModel> m_source;
    QMetaObject::Connection m_sourceReset;
    QMetaObject::Connection m_sourceAboutToReset;
    QMetaObject::Connection m_sourceClosed;
    int m_runningTasks = 0; // copies and CSV files being made
};
