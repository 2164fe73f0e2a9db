// The command line, one argument per line of the input: parsing ends in
// options or an exit code, never in a crash.
#include "app/AppOptions.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        std::cout.setstate(std::ios::failbit);
        std::cerr.setstate(std::ios::failbit);
        return true;
    }();
    (void)quiet;
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> arguments{"keysprout"};
    for (std::string line; std::getline(lines, line);) {
        arguments.push_back(line);
    }
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    ks::AppOptions options;
    ks::AppOptions::parse(static_cast<int>(arguments.size()), argv.data(), options);
    return 0;
}
