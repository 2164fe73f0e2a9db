#include "app/AppOptions.h"
#include "app/FileDetection.h"
#include "app/HeadlessApp.h"
#include "app/WindowApp.h"
#include "platform/Log.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    ks::AppOptions options;
    if (const auto exitCode = ks::AppOptions::parse(argc, argv, options)) {
        return *exitCode;
    }
    if (options.detectPath) {
        return ks::detectFile(*options.detectPath, std::cout, std::cerr);
    }
    try {
        return options.headless ? ks::HeadlessApp(options).run() : ks::WindowApp(options).run();
    } catch (const std::exception& error) {
        ks::Log::flush(); // the lines that led up to it come first
        std::cerr << "keysprout: " << error.what() << '\n';
        return 1;
    }
}
