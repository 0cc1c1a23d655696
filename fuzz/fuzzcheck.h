#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Invariant checks of the fuzz targets, and the reader of their inputs. A broken invariant prints what was
// expected and what was found, then aborts, which libFuzzer reports as a crash and saves the input for
// replay.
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

// Reads a fuzz input front to back; past the end every read gives 0 bytes.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_pos >= m_size; }
    std::uint8_t byte() { return atEnd() ? 0 : m_data[m_pos++]; }
    // Two bytes, the high-order one first.
    std::uint16_t word() {
        const std::uint8_t high = byte();
        return static_cast<std::uint16_t>(high << 8 | byte());
    }
    QByteArray bytes(std::size_t count) { return view(count).toByteArray(); }
    // The next count bytes where they stand in the input, which outlives the run of one input.
    QByteArrayView view(std::size_t count) {
        const std::size_t n = std::min(count, m_size - std::min(m_pos, m_size));
        const QByteArrayView result(m_data + m_pos, static_cast<qsizetype>(n));
        m_pos += n;
        return result;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

} // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            ::fuzz::Fail(__FILE__, __LINE__, #condition, (detail));                                          \
        }                                                                                                    \
    } while (false)
