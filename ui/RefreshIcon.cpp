/*
 * Paints the refresh icon on demand through a QIcon engine. refreshIcon hands QIcon a new engine,
 * and QIcon then calls paint or pixmap for each size and mode it needs. pixmap fills a transparent
 * pixmap and paints into it. clone returns a fresh engine because the engine keeps no state of its
 * own.
 */
#include "RefreshIcon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace {

class RefreshIconEngine : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QGuiApplication::palette();
        // Disabled mode takes the palette's disabled text colour, and every other mode takes the
        // active one.
        const QColor colour = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                                            QPalette::ButtonText);
        const qreal side = std::min(rect.width(), rect.height());
        // The pen is an eighth of the shorter side and never thinner than one pixel: 16 by 16
        // gives 2, and 32 by 24 gives 3.
        const qreal pen = std::max<qreal>(1.0, side / 8);
        // The arc leaves a gap at the top right, where the arrow head sits.
        const QRectF circle = QRectF(0, 0, side, side).adjusted(pen * 1.5, pen * 1.5, -pen * 1.5, -pen * 1.5)
                                  .translated(rect.center() - QPointF(side, side) / 2 + QPointF(0.5, 0.5));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(colour, pen, Qt::SolidLine, Qt::FlatCap));
        // Angles are in sixteenths of a degree, so the arc runs counter-clockwise from 60° through
        // 270° and ends at 330°.
        painter->drawArc(circle, 60 * 16, 270 * 16);

        const qreal head = pen * 2.2;
        // The tip sits where the arc starts, at 60°: cos 60° is 0.5 and sin 60° is about 0.866,
        // and y is negated because screen y grows downward.
        const QPointF tip = circle.center() + QPointF(circle.width() / 2 * 0.5, -circle.height() / 2 * 0.866);
        QPainterPath arrow;
        arrow.moveTo(tip + QPointF(head * 0.4, -head));
        arrow.lineTo(tip + QPointF(head * 0.6, head * 0.5));
        arrow.lineTo(tip + QPointF(-head * 0.8, head * 0.1));
        arrow.closeSubpath();
        painter->fillPath(arrow, colour);
        painter->restore();
    }

    // The base class paints on an unfilled pixmap.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, pixmap.rect(), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new RefreshIconEngine; }
};

} // namespace

QIcon refreshIcon()
{
    return QIcon(new RefreshIconEngine);
}
