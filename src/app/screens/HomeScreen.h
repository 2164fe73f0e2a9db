#pragma once

#include <string>

namespace ks {

class Object;

// The home screen "ServerMusic" until the library takes its place: the
// bundled demo pieces, each opening its lesson, and free play.
class HomeScreen {
public:
    static void build(Object& root, const std::string& musicDirectory,
                      const std::string& dataDirectory);
};

} // namespace ks
