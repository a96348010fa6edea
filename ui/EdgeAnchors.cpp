/*
 * Stores each anchored child's gaps to the window's right and bottom edges, then on each resize of
 * the window stretches or shrinks the child's width or height so those gaps stay the same.
 */
#include "EdgeAnchors.h"

#include <QResizeEvent>
#include <QWidget>
#include <algorithm>

EdgeAnchors::EdgeAnchors(QWidget *window)
    : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

void EdgeAnchors::anchor(QWidget *child, Qt::Edges edges)
{
    const QRect place = child->geometry();
    m_anchors.append({child, edges,
                      m_window->width() - (place.x() + place.width()),
                      m_window->height() - (place.y() + place.height())});
}

bool EdgeAnchors::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        follow(static_cast<QResizeEvent *>(event)->size());
    return QObject::eventFilter(watched, event);
}

void EdgeAnchors::follow(const QSize &windowSize) const
{
    for (const Anchor &anchor : m_anchors) {
        QRect place = anchor.child->geometry();
        // Window 800 wide, child at x 10 and 100 wide: gap 690; resized to 1000, the width becomes
        // 1000 - 690 - 10 = 300; a window narrower than x plus the gap gives 0.
        if (anchor.edges & Qt::RightEdge)
            place.setWidth(std::max(0, windowSize.width() - anchor.rightGap - place.x()));
        if (anchor.edges & Qt::BottomEdge)
            place.setHeight(std::max(0, windowSize.height() - anchor.bottomGap - place.y()));
        anchor.child->setGeometry(place);
    }
}
