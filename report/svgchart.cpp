/*
 * Builds two kinds of chart as SVG text: a square scatter and a chart over time. Each builder
 * first takes the data ranges from its series, puts them in a Frame, and then places points, ticks
 * and lines through the frame's px and py. SVG paints in document order, so the grid goes in first
 * and the border last. A series needs a y for each x, and the time chart also needs x ascending.
 * Colours of grid, border and 1:1 line come from the stylesheet of the embedding page.
 */
#include "report/svgchart.h"

#include <algorithm>
#include <cmath>

#include "analysis/sources.h"

namespace report {

namespace {

// Pixels kept free around the plot: in the 320 by 320 scatter the data fill x from 56 to 304 and y
// from 16 to 276.
constexpr double Left = 56, Right = 16, Top = 16, Bottom = 44;

// QString::number ignores the locale, so the decimal mark is a point, as SVG coordinates need.
QString N(double value) { return QString::number(value, 'f', 1); }

// A round step for about count ticks over span.
double NiceStep(double span, int count) {
    // Rounds up to a round number, so at most count steps fit in the span. Span 105 with count 5:
    // raw is 21, magnitude 10, and 10 and 20 are too small, so the step is 25. The span must be
    // above 0 for the logarithm.
    const double raw = span / count;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (factor * magnitude >= raw)
            return factor * magnitude;
    }
    return 10 * magnitude;
}

QString Label(double value) {
    return QString::number(value, 'g', 6).toHtmlEscaped();
}

struct Frame {
    double width, height;
    double x0, x1, y0, y1; // data ranges
    double px(double x) const { return Left + (x - x0) / (x1 - x0) * (width - Left - Right); }
    // SVG's y grows downwards, so the value is subtracted from the bottom edge. An empty range
    // would divide by zero; both builders widen theirs beforehand.
    double py(double y) const { return height - Bottom - (y - y0) / (y1 - y0) * (height - Top - Bottom); }

    QString yAxis(const QString& title) const {
        QString out;
        const double step = NiceStep(y1 - y0, 5);
        // Starts at the first multiple of step not below y0. The small allowance keeps a tick at
        // y1 that summed rounding errors would push just past it.
        for (double v = std::ceil(y0 / step) * step; v <= y1 + step * 1e-9; v += step) {
            out += QStringLiteral("<line x1=\"%1\" x2=\"%2\" y1=\"%3\" y2=\"%3\" class=\"grid\"/>"
                                  "<text x=\"%4\" y=\"%5\" text-anchor=\"end\">%6</text>\n")
                       .arg(N(Left), N(width - Right), N(py(v)), N(Left - 4), N(py(v) + 4), Label(v));
        }
        out += QStringLiteral("<text x=\"12\" y=\"%1\" transform=\"rotate(-90 12 %1)\" text-anchor=\"middle\">%2</text>\n")
                   .arg(N((height - Bottom + Top) / 2), title.toHtmlEscaped());
        return out;
    }
};

} // namespace

QString SeriesColour(std::size_t n) {
    static const char* const colours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                          "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
    // Colours repeat after ten series: n = 10 gets the first again.
    return QLatin1String(colours[n % std::size(colours)]);
}

QString ScatterSvg(const ChartSeries& points, std::optional<double> slope, std::optional<double> intercept,
                   const QString& xTitle, const QString& yTitle) {
    // Starting at 1 keeps the range above zero with no points or only zeros. Both axes share top,
    // which makes the 1:1 line the diagonal.
    double top = 1;
    for (std::size_t i = 0; i < points.x.size(); ++i)
        top = std::max({top, points.x[i], points.y[i]});
    top *= 1.05;
    const Frame frame{320, 320, 0, top, 0, top};
    QString out = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"320\" height=\"320\" "
                                 "viewBox=\"0 0 320 320\" role=\"img\">\n");
    out += frame.yAxis(yTitle);
    const double step = NiceStep(top, 5);
    for (double v = 0; v <= top; v += step) {
        out += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>\n")
                   .arg(N(frame.px(v)), N(320 - Bottom + 16), Label(v));
    }
    out += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>\n")
               .arg(N((Left + 320 - Right) / 2), N(320 - 8), xTitle.toHtmlEscaped());
    out += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" class=\"one\"/>\n")
               .arg(N(frame.px(0)), N(frame.py(0)), N(frame.px(top)), N(frame.py(top)));
    // Every point up to a few thousand; beyond, an even share of them.
    const std::size_t every = std::max<std::size_t>(1, points.x.size() / 3000);
    out += QStringLiteral("<g fill=\"%1\" fill-opacity=\"0.6\">").arg(points.colour);
    // The integer division gives 1 below 6000 points, 2 from 6000 and 3 from 9000, so at most 5999
    // circles are drawn.
    for (std::size_t i = 0; i < points.x.size(); i += every)
        out += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"2.5\"/>").arg(N(frame.px(points.x[i])), N(frame.py(points.y[i])));
    out += QStringLiteral("</g>\n");
    if (slope && intercept) {
        // The fitted line within the frame: from x = 0 (or where it enters) to x = top.
        double xa = 0, xb = top;
        const auto clampX = [&](double y) { return (y - *intercept) / *slope; };
        double ya = *intercept, yb = *slope * top + *intercept;
        // Cuts the line where it crosses the frame. With slope 1.2, intercept -6 and top 105, it
        // enters at x = 5, y = 0 and leaves at x = 92.5, y = 105. Slope 0 has no crossing and
        // would divide by zero in clampX.
        if (ya < 0 && *slope != 0) {
            xa = clampX(0);
            ya = 0;
        }
        if (yb > top && *slope != 0) {
            xb = clampX(top);
            yb = top;
        }
        if (yb < 0 && *slope != 0) {
            xb = clampX(0);
            yb = 0;
        }
        out += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" class=\"fit\"/>\n")
                   .arg(N(frame.px(xa)), N(frame.py(std::clamp(ya, 0.0, top))), N(frame.px(xb)),
                        N(frame.py(std::clamp(yb, 0.0, top))), points.colour);
    }
    // Needs fill:none from the stylesheet: SVG fills shapes black by default, and this one lies
    // over the whole plot.
    out += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" class=\"box\"/>\n</svg>\n")
               .arg(N(Left), N(Top), N(320 - Left - Right), N(320 - Top - Bottom));
    return out;
}

QString TimeSeriesSvg(const std::vector<ChartSeries>& series, std::int64_t gapMs, int offsetMinutes,
                      const QString& yTitle) {
    constexpr double width = 900, height = 320;
    double x0 = INFINITY, x1 = -INFINITY, y1 = 1;
    for (const ChartSeries& s : series) {
        if (s.x.empty())
            continue;
        x0 = std::min(x0, s.x.front());
        x1 = std::max(x1, s.x.back());
        for (const double y : s.y)
            y1 = std::max(y1, y);
    }
    // True for no points (x0 is still infinite) and for a single time; the latter gets 1 ms on
    // either side, which puts it in the middle.
    if (!(x1 > x0)) {
        x0 = std::isfinite(x0) ? x0 - 1 : 0;
        x1 = x0 + 2;
    }
    const Frame frame{width, height, x0, x1, 0, y1 * 1.05};
    QString out = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"900\" height=\"%1\" "
                                 "viewBox=\"0 0 900 %1\" role=\"img\">\n")
                      .arg(N(height + 20 * double((series.size() + 3) / 4)));
    out += frame.yAxis(yTitle);
    for (int i = 0; i <= 4; ++i) {
        const double t = x0 + (x1 - x0) * i / 4;
        out += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"%3\">%4</text>\n")
                   .arg(N(frame.px(t)), N(height - Bottom + 16),
                        i == 0 ? QStringLiteral("start") : i == 4 ? QStringLiteral("end") : QStringLiteral("middle"),
                        analysis::TimeText(std::int64_t(t), offsetMinutes, false).left(16).toHtmlEscaped());
    }
    for (std::size_t n = 0; n < series.size(); ++n) {
        const ChartSeries& s = series[n];
        QString path;
        double column = -1, low = 0, high = 0;
        std::int64_t previous = INT64_MIN;
        // Writes the pending pixel column as its lowest and highest value, or one point if they
        // are equal. It leaves column as it is, so the caller sets it afterwards.
        const auto flush = [&] {
            if (column < 0)
                return;
            path += QStringLiteral("%1,%2 ").arg(N(column), N(frame.py(low)));
            if (high != low)
                path += QStringLiteral("%1,%2 ").arg(N(column), N(frame.py(high)));
        };
        for (std::size_t i = 0; i < s.x.size(); ++i) {
            const std::int64_t t = std::int64_t(s.x[i]);
            const double px = std::round(frame.px(s.x[i]));
            // Ends the polyline inside the path text and opens another; the first opening and the
            // last closing come from the string after the loop. Resetting column stops the new
            // piece from merging with the old one in the same pixel. With gapMs 2000, times 0,
            // 2000 and 4001 break only before 4001.
            if (previous != INT64_MIN && t - previous > gapMs) {
                flush();
                column = -1;
                path += QStringLiteral("\" /><polyline class=\"line\" stroke=\"%1\" points=\"").arg(s.colour);
            }
            if (px != column) {
                flush();
                column = px;
                low = high = s.y[i];
            } else {
                low = std::min(low, s.y[i]);
                high = std::max(high, s.y[i]);
            }
            previous = t;
        }
        flush();
        out += QStringLiteral("<polyline class=\"line\" stroke=\"%1\" points=\"%2\" />\n").arg(s.colour, path);
        // Four legend entries to a row: n = 5 stands at x 266, y 344, within the extra height
        // added above.
        const double lx = Left + double(n % 4) * 210, ly = height + 4 + 20 * double(n / 4);
        out += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"14\" height=\"4\" fill=\"%3\"/>"
                              "<text x=\"%4\" y=\"%5\">%6</text>\n")
                   .arg(N(lx), N(ly + 4), s.colour, N(lx + 20), N(ly + 10), s.name.toHtmlEscaped());
    }
    out += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" class=\"box\"/>\n</svg>\n")
               .arg(N(Left), N(Top), N(width - Left - Right), N(height - Top - Bottom));
    return out;
}

} // namespace report
