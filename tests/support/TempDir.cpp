/*
 * Makes a fresh directory for a test and deletes it with its contents in the destructor.
 */
#include "support/TempDir.h"

#include <filesystem>
#include <stdexcept>
#include <stdlib.h>

namespace ks::test {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "keysprout-test-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in place, so `pattern` holds the real path
    // afterwards.
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const {
    return (std::filesystem::path(path_) / name).string();
}

} // namespace ks::test
