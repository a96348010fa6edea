// Tints the rows of the activity grid that take part in blocking: a session
// that blocks others in red, one that waits on another in amber. It asks
// the model, not the drawing: a row blocks or waits when its blocking mark
// (ActivitySnapshot::Marks) is set, and waits when its blocker
// (ActivitySnapshot::BlockingSession) is. Threads: the window's only.
#pragma once

#include <QStyledItemDelegate>

class BlockingRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static const QColor blockerColour;
    static const QColor waiterColour;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
