#include "GridProxyModel.h"

#include "DecimalText.h"

GridProxyModel::GridProxyModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setFilterKeyColumn(-1);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
}

void GridProxyModel::setFilterText(const QString &text)
{
    setFilterFixedString(text);
}

bool GridProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant leftValue = left.data();
    const QVariant rightValue = right.data();
    // A descending sort asks lessThan(right, left): NULL must be the greater
    // one going up and the lesser one going down to stay last.
    if (!leftValue.isValid() || !rightValue.isValid()) {
        if (leftValue.isValid() == rightValue.isValid())
            return false;
        return leftValue.isValid() == (sortOrder() == Qt::AscendingOrder);
    }
    const QString leftText = leftValue.toString();
    const QString rightText = rightValue.toString();
    const bool number = left.data(Qt::TextAlignmentRole).value<Qt::Alignment>().testFlag(Qt::AlignRight);
    if (number)
        return compareDecimalText(leftText, rightText) < 0;
    return QString::compare(leftText, rightText, Qt::CaseInsensitive) < 0;
}
