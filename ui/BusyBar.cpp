/*
 * Animates a block moving back and forth: a timer that runs only while the bar is shown advances a
 * step counter, and each paint turns that step into a position.
 */
#include "BusyBar.h"

#include <QPainter>

namespace {

constexpr int steps = 8; // block positions from one end to the other
constexpr std::chrono::milliseconds stepTime(100);

} // namespace

BusyBar::BusyBar(QWidget *parent) : QWidget(parent)
{
    // paintEvent fills the whole rect itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_timer, &QTimer::timeout, this, &BusyBar::step);
}

void BusyBar::step()
{
    // The count runs 0 to 15 and wraps. paintEvent folds it into a position that goes out and
    // back.
    m_step = (m_step + 1) % (2 * steps);
    update();
}

void BusyBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
    // There and back: positions 0..steps, then steps-1..1.
    const int position = m_step <= steps ? m_step : 2 * steps - m_step;
    const QRect inside = frame.adjusted(1, 1, 0, 0);
    const int blockWidth = inside.width() / 3;
    // Example: with an inside width of 90, the block is 30 wide. At position 4 of 8 it starts 30
    // px in, and at position 8 it touches the right edge.
    const int left = inside.left() + (inside.width() - blockWidth) * position / steps;
    painter.fillRect(QRect(left, inside.top(), blockWidth, inside.height()), palette().highlight());
}

void BusyBar::showEvent(QShowEvent *)
{
    // Each showing starts again from the left end.
    m_step = 0;
    m_timer.start(stepTime);
}

void BusyBar::hideEvent(QHideEvent *)
{
    m_timer.stop();
}
