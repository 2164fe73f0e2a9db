/*
 * Drives the music list screen headlessly, with scripted web answers in place of a server. The
 * first tests press preview buttons and read back which row shows the stop picture, also when
 * downloads arrive late or fail. The next replaces the catalogue by a huge one and scrolls through
 * it, checking that rows appear in order while few row objects exist. The last sets up its own
 * engine and holds back the sample decoding, to show that the list appears first and the piano
 * follows.
 */
#include "app/AppScreens.h"
#include "app/LibraryRows.h"
#include "app/LibraryScreenFixture.h"
#include "library/LibraryScene.h"
#include "library/ServerAPI.h"
#include "library/ServerMusicManager.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "sound/Piano.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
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
            // Headings have no preview button and add no letter, so the string has one letter for
            // each piece, and its positions match the piece numbers that press() takes.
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
        // Pieces are counted without the headings, so the number is first turned into a row of the
        // list, and that row is shown before its button is clicked.
        Object& row = rows.show(rows.piece(static_cast<std::size_t>(piece)));
        row.find("openButton")->getComponent<Button>()->click();
        // An answer without a delay has arrived by the end of these two frames; one with a longer
        // delay is still under way, which the late preview test relies on.
        headless.frames(2);
    }
};

TEST_F(ServerMusicScreenTest, TheStopPictureShowsOnTheRowWhosePreviewIsCurrent) {
    // Rows: two stored pieces, then three catalogue entries.
    ASSERT_EQ(previews(), "ppppp");
    const std::string file = headless.dataDirectory() + "/served.msc";
    FileParser::save(test::LibraryFixture::piece(), file);
    // Only the first two catalogue entries get an answer. The third has none, so its download
    // fails, as the step for row 4 needs.
    for (const char* id : {"ode", "long"}) {
        library.web->answer(test::LibraryFixture::urlOf(id), {200, Files::readText(file)});
    }
    // The steps build on one another: each starts from the preview that the step before left
    // playing, so their order matters.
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
    // The last number is the answer's delay. Each press runs two frames, so after the second press
    // the first request has had four, past its 3, while the second has had two of its 10. The ten
    // frames that follow finish that one too.
    library.web->answer(test::LibraryFixture::urlOf("ode"), {200, body, 3});
    library.web->answer(test::LibraryFixture::urlOf("long"), {200, body, 10});
    press(2);
    EXPECT_EQ(previews(), "ppppp") << "the first download is under way";
    press(3);
    EXPECT_EQ(previews(), "ppspp") << "the first row's preview arrived after the second press";
    headless.frames(10);
    EXPECT_EQ(previews(), "pppsp") << "the second row's preview replaced it";
}

// The rows whose objects lie in the list's view in the frame drawn now, top
// to bottom.
std::vector<std::string> rowsInView(Engine& engine) {
    // Comes before any rectangle is read, so that the positions belong to the frame drawn now.
    engine.makeDrawList();
    Object& view = *engine.root().find("content");
    const Rect shown = Layout::screenRect(view);
    std::vector<std::pair<float, std::string>> rows;
    for (const auto& row : view.find("rows")->children()) {
        const Rect rect = Layout::screenRect(*row);
        // Row objects that are switched off are left out. The comparisons are strict: a row that
        // merely touches an edge of the view is not in it.
        if (row->activeInHierarchy() && rect.y < shown.y + shown.height &&
            rect.y + rect.height > shown.y) {
            rows.emplace_back(rect.y, row->find("nameText")->getComponent<Text>()->text);
        }
    }
    // Sorts by the y position, the first of each pair, so the order of the child objects does not
    // matter.
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> labels;
    for (auto& row : rows) {
        labels.push_back(std::move(row.second));
    }
    return labels;
}

// A catalogue of 100,000 entries, scrolled by the wheel a screenful at a time
// to its end and back: every row passes through the view once, in order.
TEST_F(ServerMusicScreenTest, AHundredThousandRowsScrollByInOrder) {
    constexpr int entries = 100000;
    std::string catalogue = R"({"packages":[{"id":"p","name":"Many","musics":[)";
    // Starts from the labels of the screen as the fixture loaded it and drops the three catalogue
    // entries at the end, which the new catalogue replaces.
    std::vector<std::string> expected = test::LibraryRows(headless.engine().root()).labels();
    expected.pop_back();
    expected.pop_back();
    expected.pop_back();
    ASSERT_EQ(expected.back(), "Available musics") << "the stored pieces, then the catalogue";
    for (int i = 0; i < entries; ++i) {
        const std::string n = std::to_string(i);
        // The label expected for an entry joins author and name: number 7 becomes 'Composer -
        // Piece 7'.
        catalogue += (i ? "," : "") + std::string(R"({"id":"piece-)") + n +
                     R"(","author":"Composer","name":"Piece )" + n + R"(","url":")" +
                     test::LibraryFixture::urlOf(n) + R"("})";
        expected.push_back("Composer - Piece " + n);
    }
    library.web->answer(ServerAPI::ServerDataUrl(test::LibraryFixture::base),
                        {200, catalogue + "]}]}"});
    Engine& engine = headless.engine();
    // Set before the screen loads, as the checks below count exact frames around the worker's
    // reading of the catalogue.
    engine.setSettlesWork(true);
    engine.screen().widthPixels = 1080;
    engine.screen().heightPixels = 1920;
    engine.screen().dpi = 420.0f;
    engine.loadScreen("ServerMusic");
    headless.frames(3);
    ASSERT_TRUE(engine.root().find("objectToHideOnDownload")->activeInHierarchy())
        << "read on a worker";
    headless.frames(1);
    ASSERT_FALSE(engine.root().find("objectToHideOnDownload")->activeInHierarchy())
        << "the whole list on the frame after the catalogue arrived";
    // The list counts all its rows, over 100,000, although fewer than 40 row objects exist, as
    // checked a frame later.
    ASSERT_EQ(test::LibraryRows(engine.root()).count(), expected.size());
    headless.frames(1);
    EXPECT_LT(engine.root().find("rows")->children().size(), 40u) << "objects for the view only";

    ScrollList& list = *engine.root().find("content")->getComponent<ScrollList>();
    // Rounded down so that one turn of the wheel never moves further than the view is high, or
    // rows could pass unseen between two frames. With a view of 1000 and a step of 60 it would be
    // 16 notches, or 960.
    const float notches = std::floor(Layout::screenRect(list.object()).height / list.wheelStep);
    const Vec2 centre = Layout::screenRect(list.object()).centre();
    // Scrolls until the view no longer changes and returns the labels in the order they came into
    // view, -1 for down and 1 for up. A label is recorded when the frame before did not show it,
    // so a row that stays in view over several frames counts once, and one that came back later
    // would count again and fail the comparison.
    const auto scrollThrough = [&](float direction) {
        std::vector<std::string> seen;
        std::vector<std::string> before;
        // The bound ends the loop even if the view never comes to rest.
        for (int frame = 0; frame < 2 * entries; ++frame) {
            std::vector<std::string> now = rowsInView(engine);
            if (direction > 0.0f) {
                // On the way up, rows come into view from the top.
                std::reverse(now.begin(), now.end());
            }
            for (const std::string& label : now) {
                if (std::find(before.begin(), before.end(), label) == before.end()) {
                    seen.push_back(label);
                }
            }
            // The wheel moved nothing, so the end is reached. On the first pass there is no
            // earlier view to compare with, and the loop goes on.
            if (now == before) {
                break;
            }
            before = now;
            PointerEvent wheel;
            wheel.phase = PointerPhase::Wheel;
            // The pointer has to be over the list for the wheel to scroll it.
            wheel.position = centre;
            wheel.wheelDelta = direction * notches;
            engine.input().queuePointer(wheel);
            headless.frames(1);
        }
        return seen;
    };
    EXPECT_EQ(scrollThrough(-1.0f), expected) << "down to the end";
    // At the end, the offset and the height of the view add up to the whole content.
    EXPECT_EQ(list.scrollOffset() + Layout::screenRect(list.object()).height, list.contentHeight());
    std::reverse(expected.begin(), expected.end());
    const std::vector<std::string> up = scrollThrough(1.0f);
    EXPECT_EQ(up, expected) << "back to the top";
    EXPECT_EQ(list.scrollOffset(), 0.0f);
    EXPECT_LT(engine.root().find("rows")->children().size(), 40u);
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
    // A shared future can be copied along with the closure that waits on it; a plain one can only
    // be moved.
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
    // Lets the decoding finish. It ends on another thread, so the test waits until the samples are
    // ready and then runs one frame, in which the screen creates its piano.
    decoded.set_value();
    while (!context.pianoSamples.isReady()) {
        std::this_thread::yield();
    }
    headless.frames(1);
    ASSERT_NE(sound.getComponent<Piano>(), nullptr);
    // One note for the one clip decoded above.
    EXPECT_EQ(sound.getComponent<Piano>()->notes.size(), 1u);
}

} // namespace
} // namespace ks
