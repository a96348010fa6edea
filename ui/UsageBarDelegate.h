// Draws a cell of used space over a bar as long as its share of the size
// held in another column of the same row: amber from 85 %, red from 95 %.
// The cell's text is drawn as the model gives it.
#pragma once

#include <QStyledItemDelegate>

class UsageBarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    UsageBarDelegate(int sizeColumn, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const int m_sizeColumn;
};
