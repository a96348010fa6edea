// The column titles of a grid, clicked to sort: the arrow points up while
// the rows go up (ascending), and each click of a quick double click counts.
// The window's thread only.
#pragma once

#include <QHeaderView>

class SortHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit SortHeader(QWidget *parent = nullptr);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
