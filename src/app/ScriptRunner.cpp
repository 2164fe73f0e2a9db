#include "app/ScriptRunner.h"

#include "app/ObjectPath.h"
#include "keyboard/UIPiano.h"
#include "keyboard/UIPianoKey.h"
#include "lesson/GameManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

#include <charconv>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

namespace ks {

namespace {

// Splits a line into words; double quotes keep spaces inside one word.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (inWord) {
                words.push_back(std::exchange(word, {}));
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

std::string withoutComment(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == '#' && !quoted) {
            return line.substr(0, i);
        }
    }
    return line;
}

// A whole number of at least 0, or a duration in seconds of at least 0.
template <typename T> T parseAmount(const std::string& text, const char* what) {
    T value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 0) {
        throw std::invalid_argument(std::string("not a ") + what + ": " + text);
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
    if (const Text* own = object.getComponent<Text>()) {
        return own;
    }
    return object.getComponentInChildren<Text>(true);
}

} // namespace

ScriptRunner::ScriptRunner(Engine& engine, std::ostream& out, Services services)
    : engine_(engine), out_(out), services_(std::move(services)),
      logSink_(Log::addSink([this](LogLevel level, const std::string& text) {
          printStamped(level == LogLevel::Error ? 'E' : 'I', text);
      })) {}

ScriptRunner::~ScriptRunner() {
    Log::removeSink(logSink_);
}

void ScriptRunner::printStamped(char kind, const std::string& text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f", engine_.time().time());
    out_ << stamp << ' ' << kind << ' ' << text << '\n';
}

int ScriptRunner::run(std::istream& script) {
    std::string line;
    while (std::getline(script, line)) {
        const Words words = splitWords(withoutComment(line));
        if (words.empty()) {
            continue;
        }
        try {
            execute(words);
        } catch (const std::exception& error) {
            fail(words[0] + ": " + error.what());
        }
    }
    out_.flush();
    return failed_ ? 1 : 0;
}

void ScriptRunner::fail(const std::string& reason) {
    failed_ = true;
    out_ << "! " << reason << '\n';
}

void ScriptRunner::execute(const Words& words) {
    const std::string& command = words[0];
    const auto needs = [&](std::size_t count) {
        if (words.size() < count + 1) {
            throw std::invalid_argument("needs " + std::to_string(count) + " argument(s)");
        }
    };
    if (command == "screen") {
        needs(1);
        engine_.loadScreen(words[1]);
        engine_.step();
    } else if (command == "lesson") {
        needs(1);
        lesson(words);
    } else if (command == "editor") {
        needs(1);
        fail("editor: screen 'MusicEditor' is not registered");
    } else if (command == "run" || command == "frames") {
        needs(1);
        advance(words);
    } else if (command == "tap") {
        needs(1);
        tap(words);
    } else if (command == "down" || command == "up") {
        needs(1);
        pointerCommand(words, command == "down");
    } else if (command == "key") {
        needs(2);
        keyboardKey(words);
    } else if (command == "keydown" || command == "keyup") {
        needs(1);
        engine_.input().queueKey(words[1], command == "keydown");
        engine_.step();
    } else if (command == "text" || command == "active" || command == "color") {
        needs(1);
        query(words);
    } else if (command == "dump") {
        dump(engine_.root(), 0);
    } else if (command == "shot") {
        needs(1);
        services_.screenshot(words[1]);
    } else {
        fail("unknown command '" + command + "'");
    }
}

void ScriptRunner::advance(const Words& words) {
    if (words[0] == "frames") {
        for (int i = parseCount(words[1]); i > 0; --i) {
            engine_.step();
        }
        return;
    }
    const double seconds = parseAmount<double>(words[1], "duration");
    const double end = engine_.time().time() + seconds - 1e-9;
    while (engine_.time().time() < end) {
        engine_.step();
    }
}

void ScriptRunner::lesson(const Words& words) {
    std::optional<std::string> meta;
    if (words.size() > 2 && !words[2].empty()) {
        meta = words[2];
    }
    GameManager::init(words[1], meta, words.size() > 3 ? words[3] : "");
    engine_.loadScreen("Game");
    engine_.step();
}

Object* ScriptRunner::target(const std::string& path) {
    Object* object = ObjectPath::resolve(engine_.root(), path);
    if (!object) {
        fail("no object '" + path + "'");
    }
    return object;
}

void ScriptRunner::pointer(Object& object, int phase, int id) {
    PointerEvent event;
    event.id = id;
    event.phase = static_cast<PointerPhase>(phase);
    event.position = Layout::screenRect(object).centre();
    engine_.input().queuePointer(event);
    engine_.step();
}

void ScriptRunner::tap(const Words& words) {
    if (Object* object = target(words[1])) {
        if (!object->activeInHierarchy()) {
            fail("tap: '" + words[1] + "' is not visible");
            return;
        }
        pointer(*object, static_cast<int>(PointerPhase::Down), 0);
        pointer(*object, static_cast<int>(PointerPhase::Up), 0);
    }
}

void ScriptRunner::pointerCommand(const Words& words, bool down) {
    const int id = words.size() > 2 ? parseCount(words[2]) : 0;
    if (Object* object = target(words[1])) {
        pointer(*object, static_cast<int>(down ? PointerPhase::Down : PointerPhase::Up), id);
    }
}

void ScriptRunner::keyboardKey(const Words& words) {
    const std::string& note = words[1];
    const bool down = words[2] == "down";
    if (!down && words[2] != "up") {
        throw std::invalid_argument("expected down or up, not " + words[2]);
    }
    const int id = words.size() > 3 ? parseCount(words[3]) : 0;
    UIPiano* keyboard = engine_.root().getComponentInChildren<UIPiano>(true);
    if (!keyboard || !keyboard->keys.contains(note)) {
        fail("key: no key for note '" + note + "'");
        return;
    }
    pointer(keyboard->keys.at(note)->object(),
            static_cast<int>(down ? PointerPhase::Down : PointerPhase::Up), id);
}

void ScriptRunner::query(const Words& words) {
    Object* object = target(words[1]);
    if (!object) {
        return;
    }
    const std::string& what = words[0];
    if (what == "active") {
        out_ << "= active " << words[1] << ' ' << (object->activeInHierarchy() ? "true" : "false")
             << '\n';
    } else if (what == "text") {
        const Text* text = textOf(*object);
        if (!text) {
            fail("text: '" + words[1] + "' has no text");
            return;
        }
        out_ << "= text " << words[1] << " \"" << text->text << "\"\n";
    } else {
        const Image* image = object->getComponent<Image>();
        if (!image) {
            fail("color: '" + words[1] + "' has no image");
            return;
        }
        out_ << "= color " << words[1] << ' ' << colorText(image->color) << '\n';
    }
}

void ScriptRunner::dump(const Object& object, int depth) {
    out_ << "= " << std::string(static_cast<std::size_t>(depth) * 2, ' ') << object.name()
         << (object.activeSelf() ? "" : " (inactive)");
    if (const Text* text = object.getComponent<Text>()) {
        out_ << " \"" << text->text << '"';
    }
    out_ << '\n';
    for (const auto& child : object.children()) {
        dump(*child, depth + 1);
    }
}

} // namespace ks
