#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "serial/lineobserver.h"

namespace testsupport {

// A line observer that keeps every call, for tests that look at what passed the line.
class LineLog final : public serial::LineObserver {
public:
    enum class Kind { Opened, Closed, Lost, Sent, Received };
    struct Entry {
        Kind kind;
        QByteArray bytes; // Sent, Received
        QString device;   // Opened
        QString settings; // Opened
        Clock::time_point at;
    };

    void lineOpened(const QString& device, const QString& settings) override {
        m_entries.append({Kind::Opened, {}, device, settings, Clock::now()});
    }
    void lineClosed(serial::LineEnd how) override {
        m_entries.append({how == serial::LineEnd::Lost ? Kind::Lost : Kind::Closed, {}, {}, {}, Clock::now()});
    }
    void bytesSent(const QByteArray& bytes, Clock::time_point at) override {
        m_entries.append({Kind::Sent, bytes, {}, {}, at});
    }
    void bytesReceived(const QByteArray& bytes, Clock::time_point at) override {
        m_entries.append({Kind::Received, bytes, {}, {}, at});
    }

    const QList<Entry>& entries() const { return m_entries; }
    int count(Kind kind) const {
        return static_cast<int>(std::count_if(m_entries.cbegin(), m_entries.cend(),
                                              [kind](const Entry& entry) { return entry.kind == kind; }));
    }
    // Every byte of one direction, in the order reported.
    QByteArray bytes(Kind kind) const {
        QByteArray all;
        for (const Entry& entry : m_entries) {
            if (entry.kind == kind) {
                all += entry.bytes;
            }
        }
        return all;
    }
    qsizetype received() const { return bytes(Kind::Received).size(); }
    // Whether the times never go back, across both directions and the opening and closing.
    bool timesRise() const {
        for (qsizetype i = 1; i < m_entries.size(); ++i) {
            if (m_entries[i].at < m_entries[i - 1].at) {
                return false;
            }
        }
        return true;
    }
    void clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
};

} // namespace testsupport
