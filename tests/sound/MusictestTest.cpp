/*
 * Feeds queued key events to a Musictest beside a silent Piano and reads the piano's two note
 * lists after each frame, since a queued key takes effect only when a frame runs. A second test
 * leaves the piano unset and watches the error log instead.
 */
#include "sound/Musictest.h"

#include "platform/Log.h"
#include "platform/null/SilentAudioDevice.h"
#include "support/HeadlessEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ks {
namespace {

using ::testing::ElementsAre;

TEST(MusictestTest, KeysZAndXPlayD1AndF3) {
    test::HeadlessEngine h(0.1);
    h.engine().setAudio(std::make_unique<SilentAudioDevice>(h.engine().time()));
    Piano* piano = nullptr;
    h.build([&](Object& root) {
        piano = &root.createChild("piano").addComponent<Piano>();
        auto clip = std::make_shared<AudioClip>();
        clip->name = "C3";
        clip->samples.assign(441000, 0.0f);
        piano->notes = {clip};
        root.createChild("musictest").addComponent<Musictest>().piano = piano;
    });
    Input& input = h.engine().input();

    input.queueKey("z", true);
    input.queueKey("x", true);
    h.frames(1);
    EXPECT_THAT(piano->pressedButtons, ElementsAre("D1", "F3"));

    input.queueKey("x", false);
    h.frames(1);
    EXPECT_THAT(piano->pressedButtons, ElementsAre("D1"));
    EXPECT_THAT(piano->unPressedButtons, ElementsAre("F3"));

    input.queueKey("z", false);
    input.queueKey("a", true);
    h.frames(1);
    EXPECT_TRUE(piano->pressedButtons.empty());
    // F3 was released a frame before D1 and is still fading, so it stands first. The "a" key
    // queued in the same frame adds no note.
    EXPECT_THAT(piano->unPressedButtons, ElementsAre("F3", "D1"));
}

TEST(MusictestTest, WithoutAPianoAKeyGivesAnErrorLine) {
    test::HeadlessEngine h(0.1);
    h.build([](Object& root) { root.addComponent<Musictest>(); });
    LogCapture log;
    // A missing piano goes unreported while no key is down; the error line comes with the key
    // press.
    h.frames(1);
    EXPECT_TRUE(log.errors().empty());
    h.engine().input().queueKey("z", true);
    h.frames(1);
    EXPECT_EQ(log.errors().size(), 1u);
}

} // namespace
} // namespace ks
