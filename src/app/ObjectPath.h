#pragma once

#include <string_view>

namespace ks {

class Object;

// Finds objects by a path of names: "NAME" is the first object of that name
// below the start, "NAME[K]" the K-th (from 0, in tree order), and "A/B" an
// object B somewhere below A.
class ObjectPath {
public:
    static Object* resolve(Object& start, std::string_view path);
};

} // namespace ks
