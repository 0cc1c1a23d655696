#pragma once

#include <QIcon>
#include <QImage>

class QPainter;

namespace ui {

inline constexpr int AppIconSize = 32;

// Draws the icon, a sensor module with its status lamp, into the square from (0, 0) to
// (AppIconSize, AppIconSize) of p's coordinates; a scaled painter draws it at any other size.
void PaintAppIcon(QPainter& p);

// The window's icon: the drawing at 32 × 32 pixels in 256 colours.
QImage AppIconImage();
QIcon AppIcon();

} // namespace ui
