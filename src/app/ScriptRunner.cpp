/*
 * Runs a text script against the engine: each line is stripped of its comment, split into words,
 * looked up in a table of usages and passed to the handler found there. Handlers queue input or
 * load a screen and then step a frame, or print what they find in the object tree. Errors travel
 * as exceptions to the line loop, which prints them and goes on with the next line. The output
 * marks its lines: "=" for answers, "!" for failures, and a time stamp with a letter for log lines
 * and traced voices.
 */
#include "app/ScriptRunner.h"

#include "app/ObjectPath.h"
#include "app/screens/LessonHandOver.h"
#include "data/ScreenNames.h"
#include "editor/MusicEditorManager.h"
#include "keyboard/MidiKeyboard.h"
#include "keyboard/UIPiano.h"
#include "keyboard/UIPianoKey.h"
#include "library/LessonRequest.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/null/NullAudioInput.h"
#include "platform/null/NullMidi.h"
#include "platform/sndfile/AudioClipLoader.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace ks {

namespace {

// Splits a line into words; double quotes keep spaces inside one word.
std::vector<std::string> splitWords(const std::string& line) {
    // The quotes themselves are dropped and may stand inside a word: a"b c"d gives the one word
    // "ab cd". A quote left open runs to the end of the line.
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // Set at the quote, so that "" still makes a word, an empty one. A script needs this
            // to leave out META but give NAME: lesson a.msc "" Title.
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            // The carriage return counts as a space, so scripts with Windows line ends read the
            // same. Several spaces in a row make no empty words.
            if (inWord) {
                words.push_back(std::exchange(word, {}));
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no space after it to end it.
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

// A comment starts at a "#" that begins the line or follows a space, so that
// a sharp in a note name ("C#4") is not one.
std::string withoutComment(const std::string& line) {
    // Quotes are followed as in splitWords but left in the line, because that function still needs
    // them. A "#" between quotes is kept.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == '#' && !quoted &&
                   (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return line.substr(0, i);
        }
    }
    return line;
}

// A whole number of at least 0, or a duration in seconds of at least 0;
// "nan" and "inf" are not amounts.
template <typename T> T parseAmount(const std::string& text, const char* what) {
    T value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12x" parses as 12 but stops at the x and is refused. The
    // finite check is needed beside the sign check because NaN is not less than 0.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(static_cast<double>(value)) || value < 0) {
        throw std::invalid_argument(std::string("not a ") + what + ": " + text);
    }
    return value;
}

// A longer run would take hours of real time, or never end.
template <typename T> T upToADay(const std::string& text, const char* what, T most) {
    // The limit is in the caller's own unit, seconds for `run` and frames for `frames`.
    const T value = parseAmount<T>(text, what);
    if (value > most) {
        throw std::invalid_argument(std::string(what) + " " + text + " is more than a day");
    }
    return value;
}

int parseCount(const std::string& text) {
    return parseAmount<int>(text, "count");
}

std::string colorText(const Color& color) {
    return logText(color.r) + "," + logText(color.g) + "," + logText(color.b) + "," +
           logText(color.a);
}

const Text* textOf(const Object& object) {
    // The object's own text comes before one below it, so a path to a button can give its label.
    if (const Text* own = object.getComponent<Text>()) {
        return own;
    }
    return object.getComponentInChildren<Text>(true);
}

// An object path that names nothing; reported without the command's name.
class MissingObject : public std::runtime_error {
public:
    explicit MissingObject(const std::string& path)
        : std::runtime_error("no object '" + path + "'") {}
};

// The arguments a usage asks for: its words after the name, but for [optional] ones.
std::size_t requiredArguments(std::string_view usage) {
    // Counts the words that do not open with a bracket: "key NOTE down|up [ID]" needs 2, "dump"
    // needs 0. Usages must part their words by single spaces, since a second space in a row would
    // count as one more argument.
    std::size_t count = 0;
    std::size_t at = usage.find(' ');
    while (at != std::string_view::npos) {
        ++at;
        if (usage[at] != '[') {
            ++count;
        }
        at = usage.find(' ', at);
    }
    return count;
}

std::string_view nameOf(std::string_view usage) {
    // A usage without a space, such as "dump", is its own name: the search finds nothing and the
    // whole text is returned.
    return usage.substr(0, usage.find(' '));
}

} // namespace

const std::vector<ScriptRunner::Command>& ScriptRunner::commands() {
    // The usage text is more than help: its first word is what a script line is matched with, and
    // its unbracketed words set how many arguments are demanded. Optional arguments must come
    // last, because handlers read their words by position.
    static const std::vector<Command> table = {
        {"screen NAME", &ScriptRunner::screen},
        {"lesson MUSIC [META] [NAME]", &ScriptRunner::lesson},
        {"editor MUSIC", &ScriptRunner::editor},
        {"run SECONDS", &ScriptRunner::runSeconds},
        {"frames N", &ScriptRunner::frames},
        {"tap PATH", &ScriptRunner::tap},
        {"down PATH [ID]", &ScriptRunner::down},
        {"up PATH [ID]", &ScriptRunner::up},
        {"wheel PATH up|down NOTCHES", &ScriptRunner::wheel},
        {"key NOTE down|up [ID]", &ScriptRunner::key},
        {"keydown K", &ScriptRunner::keydown},
        {"keyup K", &ScriptRunner::keyup},
        {"midi NOTE on|off [VELOCITY]", &ScriptRunner::midi},
        {"midi-device NAME on|off", &ScriptRunner::midiDevice},
        {"mic FILE.wav", &ScriptRunner::mic},
        {"drop FILE", &ScriptRunner::drop},
        {"text PATH", &ScriptRunner::text},
        {"active PATH", &ScriptRunner::active},
        {"color PATH", &ScriptRunner::color},
        {"dump", &ScriptRunner::dump},
        {"shot FILE.png", &ScriptRunner::shot},
    };
    return table;
}

std::vector<std::string> ScriptRunner::usages() {
    std::vector<std::string> result;
    for (const Command& command : commands()) {
        result.emplace_back(command.usage);
    }
    return result;
}

ScriptRunner::ScriptRunner(Engine& engine, std::ostream& out, Services services)
    : ScriptRunner(engine, out, std::move(services), Limits{}) {}

ScriptRunner::ScriptRunner(Engine& engine, std::ostream& out, Services services, Limits limits)
    : engine_(engine), out_(out), services_(std::move(services)), limits_(limits),
      logSink_(Log::addSink([this](LogLevel level, const std::string& text) {
          // Levels other than Error are all printed as I.
          printStamped(level == LogLevel::Error ? 'E' : 'I', text);
      })) {}

ScriptRunner::~ScriptRunner() {
    // The sink holds a pointer to this runner; left registered, the next log line would write
    // through a destroyed object.
    Log::removeSink(logSink_);
}

void ScriptRunner::printStamped(char kind, const std::string& text) {
    char stamp[32];
    // The stamp is the engine's time, not the wall clock: a log line at 1.5 seconds starts "1.500
    // I".
    std::snprintf(stamp, sizeof stamp, "%.3f", engine_.time().time());
    out_ << stamp << ' ' << kind << ' ' << text << '\n';
}

int ScriptRunner::run(std::istream& script) {
    std::string line;
    // A failed command does not end the script. The lines after it still run, and the status is 1
    // if any line failed.
    while (std::getline(script, line)) {
        const Words words = splitWords(withoutComment(line));
        if (words.empty()) {
            continue;
        }
        try {
            // MissingObject is itself a std::exception, so its handler must stay first or the
            // message would get the command's name in front.
            execute(words);
        } catch (const MissingObject& missing) {
            fail(missing.what());
        } catch (const std::exception& error) {
            fail(words[0] + ": " + error.what());
        }
    }
    out_.flush();
    return failed_ ? 1 : 0;
}

void ScriptRunner::fail(const std::string& reason) {
    // Never cleared again, so one failure decides the status however well the rest goes.
    failed_ = true;
    out_ << "! " << reason << '\n';
}

void ScriptRunner::execute(const Words& words) {
    const auto& table = commands();
    const auto command = std::find_if(table.begin(), table.end(), [&](const Command& entry) {
        return nameOf(entry.usage) == words[0];
    });
    if (command == table.end()) {
        // Reported here and not thrown, as the line loop would put the unknown word in front of
        // the message a second time.
        fail("unknown command '" + words[0] + "'");
        return;
    }
    const std::size_t needed = requiredArguments(command->usage);
    // The command's own name is words[0], hence the one more. After this check a handler may read
    // its required words without a test but must check the size before an optional one. Surplus
    // words are not refused.
    if (words.size() < needed + 1) {
        throw std::invalid_argument("needs " + std::to_string(needed) + " argument(s)");
    }
    (this->*command->handler)(words);
}

void ScriptRunner::step() {
    // The handlers here step through this method, so the budget covers the whole script and not a
    // single command. Once it is spent, commands that need a frame fail, while `text`, `dump` and
    // others that just look still work.
    if (framesStepped_ >= limits_.frameBudget) {
        throw std::runtime_error("the script's " + std::to_string(limits_.frameBudget) +
                                 " frames are spent");
    }
    ++framesStepped_;
    engine_.step();
}

void ScriptRunner::requireScreen(const std::string& name) const {
    // The engine would log the unknown name and stay where it is; a script
    // that asked for it cannot go on as written.
    if (!engine_.hasScreen(name)) {
        throw std::runtime_error("screen '" + name + "' is not registered");
    }
}

void ScriptRunner::showScreen(const std::string& name) {
    // Checked before the load; the frame after it runs before the next line is read.
    requireScreen(name);
    engine_.loadScreen(name);
    step();
}

void ScriptRunner::screen(const Words& words) {
    showScreen(words[1]);
}

void ScriptRunner::lesson(const Words& words) {
    std::optional<std::string> meta;
    // An empty META counts as none given, so that "" can hold its place before NAME.
    if (words.size() > 2 && !words[2].empty()) {
        meta = words[2];
    }
    // openLesson does not go through showScreen, so the check is made here, before anything is
    // handed over.
    requireScreen(screens::lesson);
    LessonHandOver::openLesson(engine_, {words[1], meta, words.size() > 3 ? words[3] : ""});
    step();
}

void ScriptRunner::editor(const Words& words) {
    // Set before the load, so that the piece is in place when the editor screen opens.
    MusicEditorManager::musicFile = words[1];
    showScreen(screens::editor);
}

void ScriptRunner::runSeconds(const Words& words) {
    const double seconds = upToADay<double>(words[1], "duration", kMaxRunSeconds);
    // The small slack absorbs rounding in the clock. Ten steps of 0.1 can add up to
    // 0.9999999999999999, and without it `run 1` would then take an eleventh frame. `run 0` steps
    // none.
    const double end = engine_.time().time() + seconds - 1e-9;
    while (engine_.time().time() < end) {
        step();
    }
}

void ScriptRunner::frames(const Words& words) {
    // The same time limit as for `run`, turned into frames: a step of 0.02 seconds allows 50
    // frames for each second of it.
    const auto most = static_cast<std::int64_t>(kMaxRunSeconds / limits_.frameStep);
    for (auto i = upToADay<std::int64_t>(words[1], "count", most); i > 0; --i) {
        step();
    }
}

Object& ScriptRunner::target(const std::string& path) {
    // The search starts at the root and finds inactive objects too, so commands that need a
    // visible one check that themselves. Resolving can also scroll a list to show the row.
    Object* object = ObjectPath::resolve(engine_.root(), path);
    if (!object) {
        throw MissingObject(path);
    }
    return *object;
}

void ScriptRunner::pointer(Object& object, PointerPhase phase, int id) {
    PointerEvent event;
    event.id = id;
    event.phase = phase;
    // The position is taken when the event is queued, and one frame is stepped for each event, so
    // a press and its release fall into different frames.
    event.position = Layout::screenRect(object).centre();
    engine_.input().queuePointer(event);
    step();
}

void ScriptRunner::tap(const Words& words) {
    Object& object = target(words[1]);
    if (!object.activeInHierarchy()) {
        throw std::runtime_error("'" + words[1] + "' is not visible");
    }
    // As a finger would: what lies over the object's centre, or a list that
    // has scrolled it out of view, takes the tap instead. The frame's list is
    // made first: it places rows that a list has just been given.
    const DrawList& frame = engine_.makeDrawList();
    const Object* hit = EventSystem::hitTest(frame, Layout::screenRect(object).centre());
    // Climbs from what was hit towards the root. Meeting the object on the way means it, or
    // something inside it such as a button's label, takes the tap. Running out of parents means
    // something else lies on top, or, when nothing was hit at all, that the centre shows no
    // target; the message then names no cover.
    for (const Object* at = hit; at != &object; at = at->parent()) {
        if (!at) {
            throw std::runtime_error("'" + words[1] + "' is out of reach" +
                                     (hit ? ", under '" + hit->name() + "'" : ""));
        }
    }
    // A tap takes two frames, with the pointer ID that `down` and `up` use when none is given.
    pointer(object, PointerPhase::Down, 0);
    pointer(object, PointerPhase::Up, 0);
}

// The mouse over the object's centre, its wheel turned; down scrolls a list
// on to its later rows.
void ScriptRunner::wheel(const Words& words) {
    // The count and direction are checked before the path is resolved, so a mistyped line does not
    // scroll a list by looking for its row.
    const float notches = static_cast<float>(parseCount(words[3]));
    if (words[2] != "up" && words[2] != "down") {
        throw std::invalid_argument("expected up or down, not " + words[2]);
    }
    PointerEvent event;
    event.phase = PointerPhase::Wheel;
    event.position = Layout::screenRect(target(words[1])).centre();
    event.wheelDelta = words[2] == "up" ? notches : -notches;
    engine_.input().queuePointer(event);
    step();
}

void ScriptRunner::pointerAt(const Words& words, PointerPhase phase) {
    // Different IDs act as different fingers: after `down A 1` and `down B 2` both are held, and
    // `up` must name the ID it releases. Unlike `tap`, nothing checks here that the object is
    // visible or can be reached.
    const int id = words.size() > 2 ? parseCount(words[2]) : 0;
    pointer(target(words[1]), phase, id);
}

void ScriptRunner::down(const Words& words) {
    pointerAt(words, PointerPhase::Down);
}

void ScriptRunner::up(const Words& words) {
    pointerAt(words, PointerPhase::Up);
}

void ScriptRunner::key(const Words& words) {
    const std::string& note = words[1];
    const bool down = words[2] == "down";
    if (!down && words[2] != "up") {
        throw std::invalid_argument("expected down or up, not " + words[2]);
    }
    const int id = words.size() > 3 ? parseCount(words[3]) : 0;
    UIPiano* keyboard = engine_.root().getComponentInChildren<UIPiano>(true);
    // Tested before the lookup below, whose own exception would not name the note.
    if (!keyboard || !keyboard->keys.contains(note)) {
        throw std::runtime_error("no key for note '" + note + "'");
    }
    Object& keyObject = keyboard->keys.at(note)->object();
    // A hidden key gets no input, as a hidden button gets no tap.
    if (!keyObject.activeInHierarchy()) {
        throw std::runtime_error("the key for note '" + note + "' is not visible");
    }
    // Sent as a pointer on the key's centre, so it shares its IDs with `down` and `up`. A chord
    // needs one ID for each key: `key C4 down 1`, then `key E4 down 2`.
    pointer(keyObject, down ? PointerPhase::Down : PointerPhase::Up, id);
}

void ScriptRunner::computerKey(const Words& words, bool down) {
    // The key's name goes on as written, with no check here.
    engine_.input().queueKey(words[1], down);
    step();
}

void ScriptRunner::keydown(const Words& words) {
    computerKey(words, true);
}

void ScriptRunner::keyup(const Words& words) {
    computerKey(words, false);
}

NullMidi& ScriptRunner::midiInput() const {
    // Null when the run takes its notes from real MIDI ports.
    if (!services_.midi) {
        throw std::runtime_error("no MIDI input in this run");
    }
    return *services_.midi;
}

// As a MIDI keyboard would send it: the next frame delivers it. A number
// is a MIDI note number, for notes the app has no name for.
void ScriptRunner::midi(const Words& words) {
    auto note = MidiKeyboard::midiNote(words[1]);
    // A number is tried after the note names. "60" becomes note 60, "60x" is refused as a count,
    // and "-1" does not start with a digit and so ends as an unknown note.
    if (!note && !words[1].empty() && std::isdigit(static_cast<unsigned char>(words[1][0]))) {
        note = parseCount(words[1]);
    }
    if (!note || *note > 127) {
        throw std::invalid_argument("no note '" + words[1] + "'");
    }
    if (words[2] == "on") {
        const int velocity = words.size() > 3 ? parseCount(words[3]) : 100;
        // Velocity 0 is refused because MIDI reads a note-on with it as a release. The message can
        // use words[3], since the default of 100 never gets here.
        if (velocity < 1 || velocity > 127) {
            throw std::invalid_argument("velocity " + words[3] + " is not in 1..127");
        }
        midiInput().noteOn(*note, velocity);
    } else if (words[2] == "off") {
        midiInput().noteOff(*note);
    } else {
        throw std::invalid_argument("expected on or off, not " + words[2]);
    }
    step();
}

// As a microphone would hear it: from the next frame on, in frame time.
void ScriptRunner::mic(const Words& words) {
    if (!services_.microphone) {
        throw std::runtime_error("no microphone in this run");
    }
    // Asked before the file is loaded, so a script that forgot to start listening gets this
    // message and not silence.
    if (!services_.microphone->isOpen()) {
        throw std::runtime_error("the app is not listening to the microphone");
    }
    const auto clip = AudioClipLoader::load(words[1]);
    // No frame is stepped here: the sound reaches the app as later commands such as `run` let time
    // pass.
    services_.microphone->play(clip->samples, clip->sampleRate);
}

void ScriptRunner::midiDevice(const Words& words) {
    if (words[2] == "on") {
        // As with notes, a frame follows, so the app can react to the device before the next line.
        midiInput().connect(words[1]);
    } else if (words[2] == "off") {
        midiInput().disconnect(words[1]);
    } else {
        throw std::invalid_argument("expected on or off, not " + words[2]);
    }
    step();
}

// As the window passes on a file dropped on it.
void ScriptRunner::drop(const Words& words) {
    engine_.input().queueDroppedFile(words[1]);
    step();
}

void ScriptRunner::text(const Words& words) {
    const Text* text = textOf(target(words[1]));
    if (!text) {
        throw std::runtime_error("'" + words[1] + "' has no text");
    }
    // Quotes and line breaks inside the text are printed as they are, not escaped.
    out_ << "= text " << words[1] << " \"" << text->text << "\"\n";
}

void ScriptRunner::active(const Words& words) {
    // Asks about the parents too: an object that is switched on below an inactive one prints
    // false.
    const bool active = target(words[1]).activeInHierarchy();
    out_ << "= active " << words[1] << ' ' << (active ? "true" : "false") << '\n';
}

void ScriptRunner::color(const Words& words) {
    // Looks at the object itself, where `text` also looks below it.
    const Image* image = target(words[1]).getComponent<Image>();
    if (!image) {
        throw std::runtime_error("'" + words[1] + "' has no image");
    }
    out_ << "= color " << words[1] << ' ' << colorText(image->color) << '\n';
}

void ScriptRunner::dump(const Words&) {
    dumpObject(engine_.root(), 0);
}

void ScriptRunner::dumpObject(Object& object, int depth) {
    // Two spaces for each level, so a grandchild of the root is set in by four. The mark tells the
    // object's own state: children of an inactive object are listed without it unless they are
    // switched off themselves.
    out_ << "= " << std::string(static_cast<std::size_t>(depth) * 2, ' ') << object.name()
         << (object.activeSelf() ? "" : " (inactive)");
    if (const Text* text = object.getComponent<Text>()) {
        out_ << " \"" << text->text << '"';
    }
    out_ << '\n';
    // Goes through the children as paths count them, list rows out of view included. Each child is
    // printed with all below it during its visit, because a list may bind a row to an object just
    // for that look.
    ObjectPath::forEachChild(object,
                             [this, depth](Object& child) { dumpObject(child, depth + 1); });
}

void ScriptRunner::shot(const Words& words) {
    // Shows the state the last command left, without stepping a frame.
    services_.screenshot(words[1]);
}

} // namespace ks
