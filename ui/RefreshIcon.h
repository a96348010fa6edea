// The refresh button's icon: a circular arrow painted at whatever size and
// pixel ratio the button asks for, in the palette's text colour (dimmed when
// disabled). Painting it costs nothing at start-up, where the style's own
// icon would search the desktop's icon themes and load image plugins before
// the window could show. GUI thread only.
#pragma once

#include <QIcon>

QIcon refreshIcon();
