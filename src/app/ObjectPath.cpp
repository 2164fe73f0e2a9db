#include "app/ObjectPath.h"

#include "platform/Object.h"
#include "platform/ui/RowSource.h"
#include "platform/ui/ScrollList.h"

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

// The list whose rows from data the object holds, if it is such a content.
ScrollList* rowsListOf(const Object& object) {
    Object* parent = object.parent();
    ScrollList* list = parent ? parent->getComponent<ScrollList>() : nullptr;
    return list && list->source() && list->content == &object ? list : nullptr;
}

Object* findNth(Object& parent, std::string_view name, int& skip);

// The object itself when it is the match still looked for, else below it.
Object* matchOrBelow(Object& object, std::string_view name, int& skip) {
    if (object.name() == name && skip-- == 0) {
        return &object;
    }
    return findNth(object, name, skip);
}

// Each row is bound to an object for the look; the row of the match is then
// brought into view and looked at again on the object that shows it.
Object* findInRows(ScrollList& list, std::string_view name, int& skip) {
    const std::size_t count = list.source()->rowCount();
    for (std::size_t row = 0; row < count; ++row) {
        const int before = skip;
        if (matchOrBelow(list.rowObject(row), name, skip)) {
            skip = before;
            return matchOrBelow(list.reveal(row), name, skip);
        }
    }
    return nullptr;
}

// Depth first, in tree order; counts down the matches still to skip.
Object* findNth(Object& parent, std::string_view name, int& skip) {
    if (ScrollList* list = rowsListOf(parent)) {
        return findInRows(*list, name, skip);
    }
    for (const auto& child : parent.children()) {
        if (Object* found = matchOrBelow(*child, name, skip)) {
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

void ObjectPath::forEachChild(Object& parent, const std::function<void(Object& child)>& visit) {
    if (ScrollList* list = rowsListOf(parent)) {
        const std::size_t count = list->source()->rowCount();
        for (std::size_t row = 0; row < count; ++row) {
            visit(list->rowObject(row));
        }
        return;
    }
    for (const auto& child : parent.children()) {
        visit(*child);
    }
}

} // namespace ks
