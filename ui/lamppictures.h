#pragma once

#include <QColor>
#include <QImage>

#include "controller/mainview.h"

namespace ui {

// The look of one lamp picture: a disc 14 pixels across with a one-pixel outline and a small pale
// highlight, on a 16 × 16 square that is either transparent or opaque.
struct LampLook {
    QColor disc;
    QColor outline;
    QColor surround; // alpha 0: transparent
};

LampLook LookOf(controller::MainView::Lamp lamp);

// The lamp's 16 × 16 picture (ARGB32). The disc fills rows and columns 1 to 14; the highlight is
// the 2 × 2 square at columns 5 and 6 of rows 5 and 6.
QImage LampPicture(controller::MainView::Lamp lamp);

// The colour of the highlight on a disc of the given colour.
QColor HighlightOf(const QColor& disc);

constexpr int LampPictureSize = 16;

} // namespace ui
