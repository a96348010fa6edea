#include "IntervalBox.h"

#include <QEvent>
#include <QPainter>
#include <QPolygonF>
#include <QStyleOptionComboBox>

namespace {

constexpr int textMargin = 4;  // the frame to the text, and the text to the arrow
constexpr int arrowWidth = 7;
constexpr int arrowMargin = 4; // the arrow to the frame

} // namespace

IntervalBox::IntervalBox(QWidget *parent) : QComboBox(parent) {}

QSize IntervalBox::sizeHint() const
{
    if (m_sizeHint.isValid())
        return m_sizeHint;
    int widest = 0;
    for (int item = 0; item < count(); ++item)
        widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(item)));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const int height =
        style()->sizeFromContents(QStyle::CT_ComboBox, &option, {widest, fontMetrics().height()}, this).height();
    m_sizeHint = {textMargin + widest + textMargin + arrowWidth + arrowMargin, height};
    return m_sizeHint;
}

QSize IntervalBox::minimumSizeHint() const
{
    return sizeHint();
}

void IntervalBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_sizeHint = QSize();
    QComboBox::changeEvent(event);
}

void IntervalBox::paintEvent(QPaintEvent *)
{
    // A plain field: the style's combo face is drawn from gradients cached as
    // pixmaps, a cost the first frame need not pay for five short texts.
    QPainter painter(this);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.fillRect(rect(), palette().brush(group, QPalette::Base));
    painter.setPen(palette().color(group, QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect inside = rect().adjusted(textMargin, 0, -(arrowWidth + arrowMargin), 0);
    painter.setPen(palette().color(group, QPalette::Text));
    painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter, currentText());

    const QPointF tip(width() - arrowMargin - arrowWidth / 2.0, height() / 2.0 + 2);
    const QPolygonF arrow{tip + QPointF(-arrowWidth / 2.0, -4), tip + QPointF(arrowWidth / 2.0, -4), tip};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(group, QPalette::Text));
    painter.drawPolygon(arrow);
}
