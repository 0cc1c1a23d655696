#include "ui/lamppictures.h"

#include <cmath>

namespace ui {

namespace {
using Lamp = controller::MainView::Lamp;

const QColor OpaqueSurround(212, 208, 200);

// Disc geometry on the 16 × 16 grid: centre between pixels 7 and 8, radius 7, so the disc spans
// pixels 1 to 14. A pixel belongs to the disc when its centre lies within the radius, and to the
// outline when it lies in the outermost pixel of it.
constexpr double Centre = 8.0;
constexpr double Radius = 7.0;
constexpr double InnerRadius = Radius - 1.0;

double DistanceFromCentre(int x, int y) {
    return std::hypot(x + 0.5 - Centre, y + 0.5 - Centre);
}

bool InHighlight(int x, int y) {
    return x >= 5 && x <= 6 && y >= 5 && y <= 6;
}
} // namespace

LampLook LookOf(Lamp lamp) {
    switch (lamp) {
    case Lamp::imgNotConnected:
        return {QColor(255, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0, 0)};
    case Lamp::ImgYellow:
        return {QColor(250, 238, 2), QColor(31, 30, 0), OpaqueSurround};
    case Lamp::imgConnected:
        return {QColor(40, 250, 2), QColor(86, 162, 2), OpaqueSurround};
    }
    return {};
}

QColor HighlightOf(const QColor& disc) {
    // Three quarters of the way from the disc's colour to white.
    auto pale = [](int channel) { return 255 - (255 - channel) / 4; };
    return QColor(pale(disc.red()), pale(disc.green()), pale(disc.blue()));
}

QImage LampPicture(Lamp lamp) {
    const LampLook look = LookOf(lamp);
    QImage picture(LampPictureSize, LampPictureSize, QImage::Format_ARGB32);
    for (int y = 0; y < LampPictureSize; ++y) {
        for (int x = 0; x < LampPictureSize; ++x) {
            const double distance = DistanceFromCentre(x, y);
            QColor colour = look.surround;
            if (distance <= InnerRadius) {
                colour = InHighlight(x, y) ? HighlightOf(look.disc) : look.disc;
            } else if (distance <= Radius) {
                colour = look.outline;
            }
            picture.setPixelColor(x, y, colour);
        }
    }
    return picture;
}

} // namespace ui
