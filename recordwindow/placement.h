#pragma once

#include <QRect>

namespace recordwindow {

// Where a window of frame size `size` opens next to the window whose frame is `main`, on a screen
// whose free area is `room`: beside it (right, else left, else below or above) where the screen has
// room, made narrower or lower down to `minimum` for that; else where it covers the least of it.
// Always wholly on the screen, shrunk to it if need be.
QRect PlaceBeside(const QRect& main, QSize size, QSize minimum, const QRect& room);

} // namespace recordwindow
