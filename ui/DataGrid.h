// A read-only grid over one data source: column titles from the model, a row
// indicator column, grid lines, columns the user may drag wider or narrower,
// Tab moving between cells. Columns are fitted to their contents whenever the
// model is reset (a query opens or closes).
#pragma once

#include <QTableView>

class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

public slots:
    // Asked for by a view after each successful refresh; a later drag or reset replaces it.
    void setFirstColumnWidth(int pixels);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitColumns();
    void fitRowHeight();

    QMetaObject::Connection m_modelReset;
};
