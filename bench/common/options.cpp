/*
 * Sorts a benchmark's command line into a set of flags and a map of raw value texts; a text
 * becomes a number when number() is asked for it. Bad input at either stage ends the program with
 * status 2.
 */
#include "bench/common/options.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {
[[noreturn]] void Usage(const char* program, const std::set<std::string>& valued,
                        const std::set<std::string>& flags) {
    std::fprintf(stderr, "usage: %s", program);
    for (const auto& name : valued)
        std::fprintf(stderr, " [%s N]", name.c_str());
    for (const auto& name : flags)
        std::fprintf(stderr, " [%s]", name.c_str());
    std::fprintf(stderr, "\n");
    std::exit(2);
}
} // namespace

Options::Options(int argc, char** argv, const std::set<std::string>& valued,
                 const std::set<std::string>& flags) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (flags.count(name)) {
            m_flags.insert(name);
        } else if (valued.count(name) && i + 1 < argc) {
            // The next argument is taken whatever it looks like, so "-5" can be a value, and a
            // repeated option keeps its last one.
            m_values[name] = argv[++i];
        } else {
            Usage(argv[0], valued, flags);
        }
    }
}

double Options::number(const std::string& name, double fallback) const {
    const auto found = m_values.find(name);
    if (found == m_values.end())
        return fallback;
    char* end = nullptr;
    const double value = std::strtod(found->second.c_str(), &end);
    // "12x" leaves end at the x, and a text without a number leaves it at the start; both are
    // refused.
    if (end == found->second.c_str() || *end != '\0') {
        std::fprintf(stderr, "%s: not a number: %s\n", name.c_str(), found->second.c_str());
        std::exit(2);
    }
    return value;
}

} // namespace bench
