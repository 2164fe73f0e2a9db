#include "app/AppScreens.h"
#include "app/LibraryFixture.h"
#include "app/LibraryRows.h"
#include "app/LibraryScreenFixture.h"
#include "library/ServerMusicManager.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "sound/Piano.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ks {
namespace {

class ServerMusicScreenTest : public test::LibraryScreenFixture {
protected:
    // The preview buttons' pictures, row by row: 'p' play, 's' stop.
    std::string previews() {
        std::string shown;
        test::LibraryRows rows(headless.engine().root());
        for (std::size_t row = 0; row < rows.count(); ++row) {
            if (const Object* button = rows.look(row).find("openButton")) {
                const std::string& picture = button->getComponent<Image>()->picture;
                shown += picture == "pictures/preview-stop.png"   ? 's'
                         : picture == "pictures/preview-play.png" ? 'p'
                                                                  : '?';
            }
        }
        return shown;
    }
    // The preview button of the k-th piece.
    void press(int piece) {
        test::LibraryRows rows(headless.engine().root());
        Object& row = rows.show(rows.piece(static_cast<std::size_t>(piece)));
        row.find("openButton")->getComponent<Button>()->click();
        headless.frames(2);
    }
};

TEST_F(ServerMusicScreenTest, TheStopPictureShowsOnTheRowWhosePreviewIsCurrent) {
    // Rows: two stored pieces, then three catalogue entries.
    ASSERT_EQ(previews(), "ppppp");
    const std::string file = headless.dataDirectory() + "/served.msc";
    FileParser::save(test::LibraryFixture::piece(), file);
    for (const char* id : {"ode", "long"}) {
        library.web->answer(test::LibraryFixture::urlOf(id), {200, Files::readText(file)});
    }
    const struct {
        int row;
        const char* shown;
        const char* why;
    } steps[] = {
        {0, "spppp", "a stored piece's preview starts at once"},
        {1, "psppp", "another row's preview replaces it"},
        {1, "ppppp", "the same row again stops it"},
        {2, "ppspp", "a catalogue preview once its download has arrived"},
        {3, "pppsp", "another catalogue row"},
        {4, "pppsp", "a failed download leaves the current preview as it was"},
        {3, "ppppp", "the current row's press stops its preview"},
    };
    for (const auto& step : steps) {
        press(step.row);
        EXPECT_EQ(previews(), step.shown) << step.why;
    }
}

// Two rows pressed before either preview has arrived: each preview, when it
// plays, shows its stop picture on its own row.
TEST_F(ServerMusicScreenTest, ALatePreviewShowsOnTheRowItWasPressedOn) {
    const std::string body = FileParser::musicToJson(test::LibraryFixture::piece());
    library.web->answer(test::LibraryFixture::urlOf("ode"), {200, body, 3});
    library.web->answer(test::LibraryFixture::urlOf("long"), {200, body, 10});
    press(2);
    EXPECT_EQ(previews(), "ppppp") << "the first download is under way";
    press(3);
    EXPECT_EQ(previews(), "ppspp") << "the first row's preview arrived after the second press";
    headless.frames(10);
    EXPECT_EQ(previews(), "pppsp") << "the second row's preview replaced it";
}

// The home screen is the app's first: it shows while the piano samples are
// still decoding, and its piano comes with them.
TEST(ServerMusicScreenSamplesTest, TheHomeScreenDoesNotWaitForTheSamples) {
    test::HeadlessEngine headless(1.0 / 60.0);
    Engine& engine = headless.engine();
    engine.setAudio(std::make_unique<SilentAudioDevice>(engine.time()));
    test::LibraryFixture library{headless.dataDirectory()};
    engine.setWeb(library.web);
    EventSystem::install(engine);
    ScreenContext context;
    context.deployment.catalogueUrl = test::LibraryFixture::base;
    std::promise<void> decoded;
    std::shared_future<void> release = decoded.get_future().share();
    context.pianoSamples.decodeInBackground([release] {
        // Bounded, so that a screen that does wait is a failure and no hang.
        release.wait_for(std::chrono::seconds(5));
        return PianoSamples::Clips{
            std::make_shared<const AudioClip>(AudioClip{"C4", 1000, std::vector<float>(10)})};
    });
    AppScreens::registerAll(engine, context);
    engine.loadScreen("ServerMusic");
    headless.frames(3);
    Object& sound = *engine.root().find("piano");
    EXPECT_FALSE(engine.root().find("objectToHideOnDownload")->activeInHierarchy())
        << "the list is shown";
    EXPECT_EQ(sound.getComponent<Piano>(), nullptr) << "no piano before its samples";
    decoded.set_value();
    while (!context.pianoSamples.isReady()) {
        std::this_thread::yield();
    }
    headless.frames(1);
    ASSERT_NE(sound.getComponent<Piano>(), nullptr);
    EXPECT_EQ(sound.getComponent<Piano>()->notes.size(), 1u);
}

} // namespace
} // namespace ks
