#pragma once

#include "platform/Input.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <limits>
#include <string>
#include <vector>

namespace ks {

class Engine;
class NullAudioInput;
class NullMidi;
class Object;

// Drives the app headless from a script, one command a line, and prints the
// log, the voices and the answers of the queries with engine time stamps.
class ScriptRunner {
public:
    struct Services {
        // Renders the current frame of the screen into a PNG file.
        std::function<void(const std::string& path)> screenshot;
        // Where the `midi` commands play; they are refused without it.
        NullMidi* midi = nullptr;
        // Where the `mic` recordings play; refused without it.
        NullAudioInput* microphone = nullptr;
    };

    struct Limits {
        // The engine's frame step: `frames` may advance no more time than `run`.
        double frameStep = 1.0 / 60.0;
        // Frames the whole script may advance; past it every command that
        // steps the engine is refused. Only the fuzzer sets it, to keep each
        // input cheap.
        std::int64_t frameBudget = std::numeric_limits<std::int64_t>::max();
    };

    // The longest `run` or `frames` one line may ask for, in seconds: a day.
    static constexpr double kMaxRunSeconds = 86400.0;

    ScriptRunner(Engine& engine, std::ostream& out, Services services);
    ScriptRunner(Engine& engine, std::ostream& out, Services services, Limits limits);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs the script; the result is 0 unless a command could not be carried out.
    int run(std::istream& script);

    // "<t> <kind> <text>", t being the engine time in seconds.
    void printStamped(char kind, const std::string& text);

    // Every command's usage, e.g. "key NOTE down|up [ID]", in the order of the table.
    static std::vector<std::string> usages();

private:
    using Words = std::vector<std::string>;
    // One line of the command table: the usage gives the name and, by its
    // words outside brackets, how many arguments the command needs.
    struct Command {
        const char* usage;
        void (ScriptRunner::*handler)(const Words& words);
    };
    static const std::vector<Command>& commands();

    void execute(const Words& words);
    void fail(const std::string& reason);
    void step();
    void requireScreen(const std::string& name) const;
    void showScreen(const std::string& name);
    Object& target(const std::string& path);
    void pointer(Object& object, PointerPhase phase, int id);
    void pointerAt(const Words& words, PointerPhase phase);
    void wheel(const Words& words);
    void computerKey(const Words& words, bool down);

    void screen(const Words& words);
    void lesson(const Words& words);
    void editor(const Words& words);
    void runSeconds(const Words& words);
    void frames(const Words& words);
    void tap(const Words& words);
    void down(const Words& words);
    void up(const Words& words);
    void key(const Words& words);
    void keydown(const Words& words);
    void keyup(const Words& words);
    void midi(const Words& words);
    void midiDevice(const Words& words);
    NullMidi& midiInput() const;
    void mic(const Words& words);
    void drop(const Words& words);
    void text(const Words& words);
    void active(const Words& words);
    void color(const Words& words);
    void dump(const Words& words);
    void dumpObject(Object& object, int depth);
    void shot(const Words& words);

    Engine& engine_;
    std::ostream& out_;
    Services services_;
    Limits limits_;
    std::int64_t framesStepped_ = 0;
    int logSink_;
    bool failed_ = false;
};

} // namespace ks
