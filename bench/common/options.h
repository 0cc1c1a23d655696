#pragma once

#include <map>
#include <set>
#include <string>

namespace bench {

// "--name value" and "--flag" options of a benchmark program. Anything not declared stops the
// program with a usage line, so a mistyped option never silently runs the default.
class Options {
public:
    // valued: options that take a value; flags: options that take none.
    Options(int argc, char** argv, const std::set<std::string>& valued, const std::set<std::string>& flags);

    bool flag(const std::string& name) const { return m_flags.count(name) != 0; }
    double number(const std::string& name, double fallback) const;

private:
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_flags;
};

} // namespace bench
