// Rows are matched by position: the views are ordered by the server, so the
// row at a position after a refresh is the nearest thing to the one before.
#include "GridPosition.h"

#include <QAbstractItemModel>
#include <QScrollBar>
#include <QTableView>

void GridPosition::remember()
{
    const QModelIndex current = m_grid->currentIndex();
    m_row = current.isValid() ? current.row() : -1;
    m_column = current.isValid() ? current.column() : -1;
    m_vertical = m_grid->verticalScrollBar()->value();
    m_horizontal = m_grid->horizontalScrollBar()->value();
}

void GridPosition::restore()
{
    QAbstractItemModel *shown = m_grid->model();
    if (!shown || shown->rowCount() == 0)
        return;
    // The scroll bars know the new row count only once the rows are laid out.
    m_grid->doItemsLayout();
    if (m_row >= 0 && m_row < shown->rowCount() && m_column < shown->columnCount())
        m_grid->setCurrentIndex(shown->index(m_row, m_column));
    m_grid->verticalScrollBar()->setValue(m_vertical);
    m_grid->horizontalScrollBar()->setValue(m_horizontal);
}
