/*
 * Colours a grid row's background before the base delegate paints it, reading the row's mark and
 * blocker columns from the model rather than from the cell being drawn.
 */
#include "BlockingRowDelegate.h"

#include "ActivitySnapshot.h"

const QColor BlockingRowDelegate::blockerColour{255, 204, 204};
const QColor BlockingRowDelegate::waiterColour{255, 235, 190};

void BlockingRowDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Rows without a mark keep the style's background; a marked row that names a blocker is a
    // waiter, and any other marked row is a blocker.
    if (!index.siblingAtColumn(ActivitySnapshot::Marks).data().isValid())
        return;
    const bool waits = index.siblingAtColumn(ActivitySnapshot::BlockingSession).data().isValid();
    option->backgroundBrush = waits ? waiterColour : blockerColour;
}
