/*
 * Paints a used-space cell. usageShare turns the cell's text and the size column's text from the
 * same row into a fraction and a level. That fraction of the cell, inset by one pixel, is filled
 * in the level's colour, and then the base delegate draws the text on top.
 */
#include "UsageBarDelegate.h"

#include "UsageShare.h"

#include <QPainter>

namespace {

QColor barColour(UsageShare::Level level)
{
    switch (level) {
    case UsageShare::Level::Critical:
        return QColor(0xe0, 0x6c, 0x68);
    case UsageShare::Level::Warning:
        return QColor(0xf0, 0xad, 0x4e);
    case UsageShare::Level::Plain:
        break;
    }
    return QColor(0xc9, 0xdc, 0xee);
}

} // namespace

UsageBarDelegate::UsageBarDelegate(int sizeColumn, QObject *parent)
    : QStyledItemDelegate(parent), m_sizeColumn(sizeColumn)
{
}

void UsageBarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const std::optional<UsageShare> share =
        usageShare(index.data().toString(), index.siblingAtColumn(m_sizeColumn).data().toString());
    if (share && share->fraction > 0) {
        QRect bar = option.rect.adjusted(1, 1, -1, -1);
        // A 100-pixel cell is 98 pixels wide after the inset, so a fraction of 0.5 gives a
        // 49-pixel bar.
        bar.setWidth(qRound(bar.width() * share->fraction));
        painter->fillRect(bar, barColour(share->level));
    }
    QStyledItemDelegate::paint(painter, option, index);
}
