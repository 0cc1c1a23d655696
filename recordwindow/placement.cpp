#include "recordwindow/placement.h"

#include <algorithm>
#include <vector>

namespace recordwindow {

namespace {

constexpr int Gap = 8;

// rect moved (not resized) so that it lies within room; room must be at least as large.
QRect Inside(QRect rect, const QRect& room) {
    rect.moveLeft(std::clamp(rect.left(), room.left(), room.right() + 1 - rect.width()));
    rect.moveTop(std::clamp(rect.top(), room.top(), room.bottom() + 1 - rect.height()));
    return rect;
}

qint64 Overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

QRect PlaceBeside(const QRect& main, QSize size, QSize minimum, const QRect& room) {
    size = size.boundedTo(room.size());
    minimum = minimum.boundedTo(size);
    // Beside it, as wide (or as high) as the room there allows down to the minimum.
    const int right = room.right() + 1 - (main.right() + 1 + Gap);
    const int left = main.left() - Gap - room.left();
    const int below = room.bottom() + 1 - (main.bottom() + 1 + Gap);
    const int above = main.top() - Gap - room.top();
    if (right >= minimum.width()) {
        const int width = std::min(size.width(), right);
        return Inside(QRect(main.right() + 1 + Gap, main.top(), width, size.height()), room);
    }
    if (left >= minimum.width()) {
        const int width = std::min(size.width(), left);
        return Inside(QRect(main.left() - Gap - width, main.top(), width, size.height()), room);
    }
    if (below >= minimum.height()) {
        const int height = std::min(size.height(), below);
        return Inside(QRect(main.left(), main.bottom() + 1 + Gap, size.width(), height), room);
    }
    if (above >= minimum.height()) {
        const int height = std::min(size.height(), above);
        return Inside(QRect(main.left(), main.top() - Gap - height, size.width(), height), room);
    }
    // No room beside it: beside it as far as the screen allows, or in a corner of the screen, at its
    // size or its smallest, whichever covers the least of it (the larger of two that cover as much).
    std::vector<QRect> places;
    for (const QSize s : {size, minimum}) {
        places.push_back(Inside(QRect(main.right() + 1 + Gap, main.top(), s.width(), s.height()), room));
        places.push_back(Inside(QRect(main.left() - Gap - s.width(), main.top(), s.width(), s.height()), room));
        places.push_back(Inside(QRect(room.topRight() - QPoint(s.width() - 1, 0), s), room));
        places.push_back(Inside(QRect(room.topLeft(), s), room));
        places.push_back(Inside(QRect(room.bottomRight() - QPoint(s.width() - 1, s.height() - 1), s), room));
        places.push_back(Inside(QRect(room.bottomLeft() - QPoint(0, s.height() - 1), s), room));
    }
    return *std::min_element(places.begin(), places.end(), [&main](const QRect& a, const QRect& b) {
        const qint64 coverA = Overlap(a, main), coverB = Overlap(b, main);
        return coverA != coverB ? coverA < coverB
                                : qint64(a.width()) * a.height() > qint64(b.width()) * b.height();
    });
}

} // namespace recordwindow
