// Keeps chosen edges of a window's children at their designed distance from
// the window's edges while it is resized (left and top edges never move), so
// the designed pixel positions hold without a layout.
#pragma once

#include <QList>
#include <QObject>

class QWidget;

class EdgeAnchors : public QObject
{
    Q_OBJECT

public:
    // Follows the resizing of `window`, which owns this object.
    explicit EdgeAnchors(QWidget *window);

    // Call while `child` and the window have their designed geometry: the
    // current gaps to the window's right and bottom edges are the ones kept.
    // `edges` may hold Qt::RightEdge and Qt::BottomEdge.
    void anchor(QWidget *child, Qt::Edges edges);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Anchor
    {
        QWidget *child;
        Qt::Edges edges;
        int rightGap;
        int bottomGap;
    };

    void follow(const QSize &windowSize) const;

    QWidget *const m_window;
    QList<Anchor> m_anchors;
};
