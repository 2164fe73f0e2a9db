#include "app/AppScreens.h"

#include "app/AppPaths.h"
#include "app/screens/BundledPieces.h"
#include "app/screens/GameScreen.h"
#include "app/screens/HomeScreen.h"
#include "lesson/GameManager.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/sndfile/AudioClipLoader.h"

namespace ks {

namespace {

const char* const demoPiece = "music/ode-to-joy.msc";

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
    const std::string music = Files::join(AppPaths::catalogueDirectory(), "music");
    const std::string data = engine.dataDirectory();
    engine.registerScreen("ServerMusic",
                          [music, data](Object& root) { HomeScreen::build(root, music, data); });
    engine.registerScreen("Game",
                          [&context](Object& root) { GameScreen::build(root, context, false); });
    engine.registerScreen("FreePlay",
                          [&context](Object& root) { GameScreen::build(root, context, true); });
}

void AppScreens::openFirst(Engine& engine, const AppOptions& options) {
    if (options.freePlay) {
        engine.loadScreen("FreePlay");
        return;
    }
    if (options.lessonMusic) {
        GameManager::init(*options.lessonMusic, options.lessonMeta,
                          BundledPiece::describe(*options.lessonMusic, "").displayName);
    } else {
        // Until the library is the home screen, the app opens the demo piece,
        // keeping its progress in the data folder.
        const BundledPiece demo = BundledPiece::describe(
            Files::join(AppPaths::catalogueDirectory(), demoPiece), engine.dataDirectory());
        GameManager::init(demo.musicFile, demo.metaFile, demo.displayName);
    }
    engine.loadScreen("Game");
}

} // namespace ks
