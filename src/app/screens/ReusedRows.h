#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace ks {

class Object;

// The rows of a short list in a card, kept under their parent for the next
// list: a shorter one hides the rows it does not need, a longer one makes
// the rows missing.
class ReusedRows {
public:
    // Makes row `index` under the parent.
    using Make = std::function<Object&(std::size_t index)>;

    // The first `count` rows of the parent, shown, the others hidden.
    static std::vector<Object*> show(Object& parent, std::size_t count, const Make& make);
};

} // namespace ks
