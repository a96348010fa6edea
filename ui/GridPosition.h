// Keeps a grid's current cell and scroll position across a reset of the
// model it shows (a refresh replacing the rows), where the row still exists.
#pragma once

#include <QObject>

class QAbstractItemModel;
class QTableView;

class GridPosition : public QObject
{
    Q_OBJECT

public:
    // Follows the resets of `model` (the grid's own, or the one beneath it).
    GridPosition(QTableView *grid, QAbstractItemModel *model);

private:
    void remember();
    void restore();

    QTableView *m_grid;
    int m_row = -1;
    int m_column = -1;
    int m_vertical = 0;
    int m_horizontal = 0;
};
