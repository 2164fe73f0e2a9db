// The window on a real X server that reports no monitor size (Xvfb, as a
// virtual or remote screen): its layout takes the server's own density.

#include "platform/sdl/SdlWindow.h"

#include "server/ChildProcess.h"
#include "support/HeadlessEngine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

// On X, SDL starts D-Bus (screen saver, input methods), which keeps a buffer
// for the life of the process; the leak checker of sanitizer builds is told.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace ks {
namespace {

std::string xvfbProgram() {
    for (const char* folder : {"/usr/bin", "/usr/local/bin"}) {
        const std::string program = std::string(folder) + "/Xvfb";
        if (std::filesystem::exists(program)) {
            return program;
        }
    }
    return "";
}

TEST(X11Density, TheWindowLaysOutAtTheXServersDensity) {
    const std::string program = xvfbProgram();
    if (program.empty()) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps --dev installs it)";
    }
    test::TempDir dir;
    // -displayfd 1: the server writes the display it took to its output once it is ready.
    test::ChildProcess xvfb({program, "-displayfd", "1", "-dpi", "192", "-nolisten", "tcp",
                             "-screen", "0", "1280x800x24"},
                            dir.file("xvfb.log"));
    ASSERT_TRUE(xvfb.started());
    std::string display;
    for (int tries = 0; tries < 100 && display.empty() && !xvfb.ended(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string output = xvfb.output();
        if (const auto end = output.find('\n'); end != std::string::npos) {
            display = ":" + output.substr(0, end);
        }
    }
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << xvfb.output();
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);

    test::HeadlessEngine headless;
    {
        SdlWindow window{headless.engine(), {"test", 640, 400, KS_SOURCE_DIR "/assets"}};
        EXPECT_NEAR(headless.engine().screen().dpi, 192.0f, 1.0f);
        window.setDpi(300.0f);
        EXPECT_EQ(headless.engine().screen().dpi, 300.0f) << "--dpi wins";
    }
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    xvfb.signal(SIGTERM); // it cleans up its socket and lock file
    xvfb.wait();
}

} // namespace
} // namespace ks
