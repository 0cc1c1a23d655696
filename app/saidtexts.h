#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace app {

// The texts of a window kept as how to say them: each is said at once, and said again in the new
// language by sayAgain(), which the window calls on its LanguageChange. The one list builds the
// window's texts and renames them, so that no text can be left out of the second.
class SaidTexts {
public:
    void add(std::function<void()> say) {
        say();
        m_say.push_back(std::move(say));
    }
    void sayAgain() const {
        for (const auto& say : m_say)
            say();
    }

private:
    std::vector<std::function<void()>> m_say;
};

} // namespace app
