#pragma once

#include <QIcon>
#include <QImage>

namespace ui {

// The window's icon: a 32 × 32 picture in 256 colours of a sensor module with its status lamp.
QImage AppIconImage();
QIcon AppIcon();

} // namespace ui
