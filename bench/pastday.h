#pragma once

namespace bench {

// A day's record file (lines exchanges at 50 ms) opened in vt28c71-viewer's window, beside pandas
// reading the same file: the time to the trend drawn, the longest stall of the event loop while it
// loads, the resident memory it adds to the empty window, and the loaded day's trend repaint and
// switch between runs. Prints its rows.
void PastDay(long lines);

} // namespace bench
