#include "app/ObjectPath.h"

#include "platform/Object.h"

#include <charconv>
#include <string>

namespace ks {

namespace {

struct Step {
    std::string_view name;
    int index = 0;
    bool valid = true;
};

Step parseStep(std::string_view text) {
    Step step{text};
    const auto open = text.find('[');
    if (open == std::string_view::npos) {
        return step;
    }
    step.name = text.substr(0, open);
    const auto close = text.find(']', open);
    const std::string_view digits = text.substr(open + 1, close - open - 1);
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), step.index);
    step.valid = close == text.size() - 1 && result.ec == std::errc() &&
                 result.ptr == digits.data() + digits.size() && step.index >= 0;
    return step;
}

// Depth first, in tree order; counts down the matches still to skip.
Object* findNth(Object& parent, std::string_view name, int& skip) {
    for (const auto& child : parent.children()) {
        if (child->name() == name && skip-- == 0) {
            return child.get();
        }
        if (Object* found = findNth(*child, name, skip)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

Object* ObjectPath::resolve(Object& start, std::string_view path) {
    Object* current = &start;
    while (current && !path.empty()) {
        const auto slash = path.find('/');
        const Step step = parseStep(path.substr(0, slash));
        if (!step.valid || step.name.empty()) {
            return nullptr;
        }
        int skip = step.index;
        current = findNth(*current, step.name, skip);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return current;
}

} // namespace ks
