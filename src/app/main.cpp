/*
 * Picks one way to run from the command line: exit after parsing, detect one file, or start the
 * headless or the window app, whose result becomes the exit code. A missing share directory or an
 * exception from the apps ends in 1.
 */
#include "app/AppOptions.h"
#include "app/AppPaths.h"
#include "app/FileDetection.h"
#include "app/HeadlessApp.h"
#include "app/WindowApp.h"
#include "platform/Log.h"

#include <exception>
#include <iostream>

namespace {

ks::Log::Terminal terminalFor(ks::AppOptions::Verbosity verbosity) {
    switch (verbosity) {
    case ks::AppOptions::Verbosity::Quiet:
        return ks::Log::Terminal::Nothing;
    case ks::AppOptions::Verbosity::Normal:
        return ks::Log::Terminal::Errors;
    case ks::AppOptions::Verbosity::Verbose:
        break;
    }
    return ks::Log::Terminal::Everything;
}

} // namespace

int main(int argc, char** argv) {
    ks::AppOptions options;
    options.helpFooter = ks::AppPaths::helpFooter();
    // Tests whether there is an exit code, not its value: a 0 from parse ends the program too.
    if (const auto exitCode = ks::AppOptions::parse(argc, argv, options)) {
        return *exitCode;
    }
    // Comes before the share directory check, so detection is not refused where that directory is
    // missing.
    if (options.detectPath) {
        return ks::detectFile(*options.detectPath, std::cout, std::cerr);
    }
    if (!ks::AppPaths::findShareDirectory()) {
        std::cerr << ks::AppPaths::missingShareDirectoryLine() << '\n';
        return 1;
    }
    // The script runner prints its own lines; the window keeps its log in a file.
    if (!options.headless) {
        ks::Log::toFile(ks::AppPaths::logFile(), terminalFor(options.verbosity));
    }
    try {
        ks::AppPaths::moveOldFolder(options);
        return options.headless ? ks::HeadlessApp(options).run() : ks::WindowApp(options).run();
    } catch (const std::exception& error) {
        ks::Log::toTerminal(std::string("keysprout: ") + error.what() + '\n');
        return 1;
    }
}
