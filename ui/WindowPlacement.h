// Where a window of its own (the activity window, the trends window) opens:
// beside the main window, wholly on the main window's screen.
// Threads: the window's only.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// The frame rectangle for a window whose frame is `frameSize`, beside
// `mainFrame` within `available` (a screen's available geometry, in the same
// logical pixels). The frame is first made to fit `available`; then it goes
// right of the main window where it fits wholly there, else left of it, else
// on the roomier side, pushed back onto the screen so it covers as little of
// the main window as it can. Its top is level with the main window's, moved
// up as far as the bottom must.
QRect besideRect(QSize frameSize, const QRect &mainFrame, const QRect &available);

// Sizes and moves `window` (a top-level, not yet shown) by besideRect on
// `mainWindow`'s screen, keeping the size it has unless the screen is
// smaller. The window manager draws its frame only once it is shown, so the
// main window's frame margins stand for the new window's.
void placeBeside(QWidget &window, const QWidget &mainWindow);
