#include "app/AppScreens.h"

#include "app/AppPaths.h"
#include "app/screens/EscapeBack.h"
#include "app/screens/GameScreen.h"
#include "app/screens/LessonHandOver.h"
#include "app/screens/MusicEditorScreen.h"
#include "app/screens/ProgressScreen.h"
#include "app/screens/ServerMusicScreen.h"
#include "data/FileParser.h"
#include "data/ScreenNames.h"
#include "lesson/GameManager.h"
#include "library/LessonRequest.h"
#include "library/LocalStore.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/sndfile/AudioClipLoader.h"

#include <filesystem>
#include <string>

namespace ks {

namespace {

const char* const demoPiece = "music/ode-to-joy.msc";

// "author  name" of a piece given on the command line; its file's name when
// it cannot be read (its lesson then says why).
std::string lessonName(const std::string& musicFile) {
    try {
        const MusicData music = FileParser::load(musicFile);
        return LocalStore::displayName(music.author, music.name);
    } catch (const std::exception&) {
        return std::filesystem::path(musicFile).stem().string();
    }
}

} // namespace

void AppScreens::registerAll(Engine& engine, ScreenContext& context) {
    // The lesson's development default: a screen loaded by name alone shows the demo piece.
    if (GameManager::musicFile.empty()) {
        GameManager::musicFile = Files::join(AppPaths::catalogueDirectory(), demoPiece);
    }
    // A context that already holds the samples (one shared by many engines,
    // as the script fuzzer's) keeps them.
    if (!context.pianoSamples.isSet()) {
        const std::string samples = Files::join(AppPaths::assetsDirectory(), "samples");
        context.pianoSamples.decodeInBackground(
            [samples] { return AudioClipLoader::loadDirectory(samples); });
    }
    // Escape leaves every screen the way its own back button does.
    const auto withEscape = [](auto build) {
        return [build](Object& root) {
            build(root);
            root.addComponent<EscapeBack>();
        };
    };
    engine.registerScreen(screens::library, withEscape([&context](Object& root) {
                              ServerMusicScreen::build(root, context);
                          }));
    engine.registerScreen(screens::lesson, withEscape([&context](Object& root) {
                              GameScreen::build(root, context, false);
                          }));
    engine.registerScreen(screens::freePlay, withEscape([&context](Object& root) {
                              GameScreen::build(root, context, true);
                          }));
    engine.registerScreen(screens::editor, withEscape([&context](Object& root) {
                              MusicEditorScreen::build(root, context);
                          }));
    engine.registerScreen(screens::progress, withEscape(ProgressScreen::build));
}

void AppScreens::openFirst(Engine& engine, const AppOptions& options) {
    if (options.freePlay) {
        engine.loadScreen(screens::freePlay);
        return;
    }
    if (!options.lessonMusic) {
        engine.loadScreen(screens::library);
        return;
    }
    LessonHandOver::openLesson(
        engine, {*options.lessonMusic, options.lessonMeta, lessonName(*options.lessonMusic)});
}

} // namespace ks
