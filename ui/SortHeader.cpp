#include "SortHeader.h"

#include <QMouseEvent>
#include <QStyleOptionHeader>

SortHeader::SortHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
}

// QHeaderView asks the style for a down arrow when ascending (SortDown), and
// the styles draw that as it says: the arrow then points against the rows.
void SortHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    if (option->sortIndicator == QStyleOptionHeader::SortDown)
        option->sortIndicator = QStyleOptionHeader::SortUp;
    else if (option->sortIndicator == QStyleOptionHeader::SortUp)
        option->sortIndicator = QStyleOptionHeader::SortDown;
}

// The second press of a double click arrives as a double click, which the
// base takes for no press at all; as a press, its release clicks again.
void SortHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    QHeaderView::mousePressEvent(event);
}
