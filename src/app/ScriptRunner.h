#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace ks {

class Engine;
class Object;

// Drives the app headless from a script, one command a line, and prints the
// log, the voices and the answers of the queries with engine time stamps.
class ScriptRunner {
public:
    struct Services {
        // Renders the current frame of the screen into a PNG file.
        std::function<void(const std::string& path)> screenshot;
    };

    ScriptRunner(Engine& engine, std::ostream& out, Services services);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs the script; the result is 0 unless a command could not be carried out.
    int run(std::istream& script);

    // "<t> <kind> <text>", t being the engine time in seconds.
    void printStamped(char kind, const std::string& text);

private:
    using Words = std::vector<std::string>;
    void execute(const Words& words);
    void fail(const std::string& reason);
    Object* target(const std::string& path);
    void pointer(Object& object, int phase, int id);
    void tap(const Words& words);
    void pointerCommand(const Words& words, bool down);
    void keyboardKey(const Words& words);
    void query(const Words& words);
    void dump(const Object& object, int depth);
    void lesson(const Words& words);
    void advance(const Words& words);

    Engine& engine_;
    std::ostream& out_;
    Services services_;
    int logSink_;
    bool failed_ = false;
};

} // namespace ks
