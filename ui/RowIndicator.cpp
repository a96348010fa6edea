/*
 * Draws a narrow vertical header whose sections are plain styled boxes, with a triangle in the
 * section of the current row. The constructor fixes the width and keeps every row the same height.
 * setSelectionModel keeps one connection from the model's currentRowChanged to a viewport repaint,
 * so the marker follows the current row. paintSection asks markedRow which section gets the
 * triangle.
 */
#include "RowIndicator.h"

#include <QPainter>
#include <QPolygon>
#include <QStyleOptionHeader>

RowIndicator::RowIndicator(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
    setFixedWidth(indicatorWidth);
    // A click makes that row current; rows keep one height.
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
}

void RowIndicator::setSelectionModel(QItemSelectionModel *selectionModel)
{
    // The connection to the previous model is dropped first, so a replaced model stops causing
    // repaints and a second call never leaves two connections.
    disconnect(m_currentChanged);
    QHeaderView::setSelectionModel(selectionModel);
    if (selectionModel)
        m_currentChanged = connect(selectionModel, &QItemSelectionModel::currentRowChanged,
                                   viewport(), qOverload<>(&QWidget::update));
}

int RowIndicator::markedRow() const
{
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    return current.isValid() ? current.row() : 0;
}

void RowIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    if (logicalIndex != markedRow())
        return;

    // A small right-pointing triangle, centred in the section.
    const QPoint centre = rect.center();
    const QPolygon marker({centre + QPoint(-2, -4), centre + QPoint(2, 0), centre + QPoint(-2, 4)});
    painter->save();
    // With antialiasing off, the small triangle's edges land on whole pixels instead of blurring.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::WindowText));
    painter->drawPolygon(marker);
    painter->restore();
}
