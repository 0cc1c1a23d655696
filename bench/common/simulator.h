#pragma once

#include <memory>
#include <stdexcept>

#include <QStringList>

#include "tests/support/simprocess.h"

namespace bench {

// The simulated sensor as a child process, the tests' launcher; throws std::runtime_error with the
// reason when it does not come up.
inline std::unique_ptr<testsupport::SimProcess> StartSimulator(const QStringList& options) {
    auto sim = std::make_unique<testsupport::SimProcess>();
    if (!sim->start(options))
        throw std::runtime_error("simulator: " + sim->error().toStdString());
    return sim;
}

} // namespace bench
