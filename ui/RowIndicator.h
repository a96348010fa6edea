// The row indicator column of a grid: a narrow vertical header that shows no
// row titles, only a marker beside the current row.
#pragma once

#include <QHeaderView>

class RowIndicator : public QHeaderView
{
    Q_OBJECT

public:
    static constexpr int indicatorWidth = 12;

    explicit RowIndicator(QWidget *parent = nullptr);

    void setSelectionModel(QItemSelectionModel *selectionModel) override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    // The current row, or the first one while no cell has been made current.
    int markedRow() const;

    QMetaObject::Connection m_currentChanged;
};
