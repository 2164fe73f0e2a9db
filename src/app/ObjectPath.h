#pragma once

#include <functional>
#include <string_view>

namespace ks {

class Object;

// Finds objects by a path of names: "NAME" is the first object of that name
// below the start, "NAME[K]" the K-th (from 0, in tree order), and "A/B" an
// object B somewhere below A. A list that makes objects only for the rows in
// view counts as holding one object per row of its data, in row order; a
// path that ends in or below a row out of view scrolls it into view.
class ObjectPath {
public:
    static Object* resolve(Object& start, std::string_view path);
    // The objects right below the parent as a path counts them.
    static void forEachChild(Object& parent, const std::function<void(Object& child)>& visit);
};

} // namespace ks
