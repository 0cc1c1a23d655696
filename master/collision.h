#pragma once

#include <cstdint>

#include <QList>

#include "master/addresslist.h"
#include "record/exchange.h"

namespace master {

// What came back from one address over a run, for telling a shared address from a bad line.
struct AddressHealth {
    std::uint8_t address = 0;
    std::uint64_t exchanges = 0;
    std::uint64_t answered = 0; // a whole, correct reply (ok or an exception)
    std::uint64_t garbled = 0;  // CRC errors, noise, short or foreign frames, second answers
};

// Two modules at one address answer the same request: their replies overlap, come as one frame with
// a wrong CRC, or one after the other. A bad line garbles every module alike, so an address is named
// only while another module on the same line answers cleanly. Judged by what the bytes come to,
// whatever form the overlap takes on the wire.
bool Garbled(record::Result result);
// The addresses whose replies came garbled at least atLeast times and in a fifth of the exchanges,
// while at least one other module answered clean (garbled in no more than a twentieth).
AddressList LikelyCollisions(const QList<AddressHealth>& modules, std::uint64_t atLeast);

} // namespace master
