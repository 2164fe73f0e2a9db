// Any settings file is read without a crash, and a value set afterwards is
// read back.
#include "FuzzInput.h"
#include "platform/Settings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ks::fuzz::InputFile input;
    ks::Settings settings(input.write(data, size));
    settings.getInt("isEasyMode", 1);
    settings.setInt("isEasyMode", 0);
    if (ks::Settings(settings.path()).getInt("isEasyMode", 1) != 0) {
        std::abort();
    }
    return 0;
}
