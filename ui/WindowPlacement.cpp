// Placement is computed on frame rectangles: that is what the user sees and
// what must stay on the screen. QWidget::move() takes the frame's top-left,
// resize() the inside size.
#include "WindowPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect besideRect(QSize frameSize, const QRect &mainFrame, const QRect &available)
{
    const QSize size = frameSize.boundedTo(available.size());
    // QRect::right() is the last pixel inside; the room is counted in pixels.
    const int roomRight = available.x() + available.width() - (mainFrame.x() + mainFrame.width());
    const int roomLeft = mainFrame.x() - available.x();
    int x;
    if (size.width() <= roomRight)
        x = mainFrame.x() + mainFrame.width();
    else if (size.width() <= roomLeft)
        x = mainFrame.x() - size.width();
    else if (roomRight >= roomLeft)
        x = available.x() + available.width() - size.width();
    else
        x = available.x();
    const int lowestTop = available.y() + available.height() - size.height();
    const int y = std::clamp(mainFrame.y(), available.y(), lowestTop);
    return QRect(QPoint(x, y), size);
}

void placeBeside(QWidget &window, const QWidget &mainWindow)
{
    const QRect mainFrame = mainWindow.frameGeometry();
    const QRect mainInside = mainWindow.geometry();
    const QMargins frame(mainInside.left() - mainFrame.left(), mainInside.top() - mainFrame.top(),
                         mainFrame.right() - mainInside.right(), mainFrame.bottom() - mainInside.bottom());
    const QScreen *screen = mainWindow.screen();
    const QRect available = screen->availableGeometry();
    const QSize frameSize = window.size().grownBy(frame);
    const QRect placed = besideRect(frameSize, mainFrame, available);
    window.resize(placed.size().shrunkBy(frame).expandedTo(window.minimumSize()));
    window.move(placed.topLeft());
}
