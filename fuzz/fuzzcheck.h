#pragma once

#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QString>

// Invariant checks of the fuzz targets. A broken invariant prints what was expected and what was
// found, then aborts, which libFuzzer reports as a crash and saves the input for replay.
namespace fuzz {

[[noreturn]] inline void Fail(const char* file, int line, const char* condition, const QString& detail) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    if (!detail.isEmpty()) {
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    }
    std::abort();
}

// Hex of bytes for messages: "01 03 04".
inline QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            ::fuzz::Fail(__FILE__, __LINE__, #condition, (detail));                                          \
        }                                                                                                    \
    } while (false)
