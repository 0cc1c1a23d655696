#pragma once

#include <QtGlobal>

namespace ui {

// Places and sizes of the window are given in twips: 1440 per inch, so 15 per pixel at 96 dots
// per inch. Converting with the screen's logical dots per inch keeps the controls in step with the
// fonts, which Qt also sizes by the logical DPI; the device pixel ratio does the rest on dense screens.
constexpr int TwipsPerInch = 1440;
constexpr qreal StandardDpi = 96.0;

inline int TwipsToPixels(int twips, qreal logicalDpi = StandardDpi) {
    return qRound(twips * logicalDpi / TwipsPerInch);
}

} // namespace ui
