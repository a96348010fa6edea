// A read-only table model over one TZReadOnlyQuery: one column per field,
// titled with the field's name, one row per result row. It resets whenever
// the query opens or closes. Cells cannot be edited.
// Threads: window thread; the result it hands out (ResultRole) any.
#pragma once

#include "TZReadOnlyQuery.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <memory>

class TDataSource : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(TZReadOnlyQuery *DataSet READ dataSet WRITE setDataSet)
    Q_PROPERTY(bool AutoEdit READ autoEdit WRITE setAutoEdit)

public:
    // What the grid asks of its source to sort, filter and copy, rather than
    // guess it from how a cell is drawn.
    enum Role {
        // A cell's bool: its column holds numbers (exact decimal text).
        NumberRole = Qt::UserRole,
        // A column title's std::shared_ptr<const QueryResult>, the same for
        // every column: all rows as they are until the next reset, readable
        // on any thread.
        ResultRole,
    };

    explicit TDataSource(QObject *parent = nullptr);

    TZReadOnlyQuery *dataSet() const { return m_dataSet; }
    void setDataSet(TZReadOnlyQuery *query);
    // Kept for the record: the model never edits, whatever its value.
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool value) { m_autoEdit = value; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // DisplayRole: the cell's text (an invalid QVariant for NULL);
    // TextAlignmentRole: numbers right-aligned, all vertically centred;
    // NumberRole as above.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The field's name; ResultRole as above.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Enabled and selectable, never editable.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool holdsNumbers(int column) const;

    QPointer<TZReadOnlyQuery> m_dataSet;
    bool m_autoEdit = true;
    QMetaObject::Connection m_aboutToChange;
    QMetaObject::Connection m_changed;
    QMetaObject::Connection m_destroyed;
};
