#pragma once

#include <string_view>

namespace ks {

// The JSON library recurses once per level when it writes, compares or copies
// a value, so a text from outside nested a hundred thousand deep overflows the
// stack long after it parsed. Every reader of outside JSON asks this first,
// before anything is built; no file or catalogue of ours nests beyond a few
// levels.
class JsonDepth {
public:
    static constexpr int limit = 64;

    // True when no array or object in the text lies deeper than the limit.
    // Counts brackets outside strings only; it does not check the text is JSON.
    static bool withinLimit(std::string_view text, int limit = JsonDepth::limit);
};

} // namespace ks
