// A grid's current cell and scroll position, remembered before its rows are
// replaced (a refresh) and put back afterwards, where the row still exists.
// GUI thread only.
#pragma once

class QTableView;

class GridPosition
{
public:
    explicit GridPosition(QTableView *grid) : m_grid(grid) {}

    // Before the model's reset.
    void remember();
    // Once the grid shows the new rows.
    void restore();

private:
    QTableView *m_grid;
    int m_row = -1;
    int m_column = -1;
    int m_vertical = 0;
    int m_horizontal = 0;
};
