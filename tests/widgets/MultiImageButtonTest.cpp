/*
 * Checks a button that cycles through a list of pictures: a click moves activeImage on, wraps to 0
 * at the end, shows the sprite on the Image of the same object and passes the new index to a
 * callback. The fixture builds the object in a headless engine and keeps raw pointers to its
 * components, so buildButton has to run before a test uses image or button.
 */
#include "widgets/MultiImageButton.h"
#include "platform/ui/Image.h"
#include "support/HeadlessEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ks {
namespace {

const std::vector<std::string> threePictures{"ui/hard.png", "ui/easy.png", "ui/other.png"};

class MultiImageButtonTest : public ::testing::Test {
protected:
    // With withImage false the object gets no Image and the fixture's image pointer stays null,
    // which the test of the missing Image relies on.
    void buildButton(std::vector<std::string> sprites, int activeImage, bool withImage = true) {
        h.build([&](Object& root) {
            Object& object = root.createChild("gameModeButton");
            if (withImage) {
                image = &object.addComponent<Image>();
            }
            button = &object.addComponent<MultiImageButton>();
            button->sprites = std::move(sprites);
            button->activeImage = activeImage;
        });
    }

    test::HeadlessEngine h;
    Image* image = nullptr;
    MultiImageButton* button = nullptr;
    std::vector<int> reported;
};

TEST_F(MultiImageButtonTest, StartShowsTheCurrentPicture) {
    buildButton(threePictures, 1);
    h.frames(1);
    EXPECT_EQ(image->picture, "ui/easy.png");
}

// One click on a button with that many pictures must lead from index from to index to: {3, 2, 0}
// goes from the last of three back to the first, and {1, 0, 0} stays on the only picture but still
// reports it.
struct ClickCase {
    int pictures;
    int from;
    int to;
};

class MultiImageButtonClicks : public MultiImageButtonTest,
                               public ::testing::WithParamInterface<ClickCase> {};

TEST_P(MultiImageButtonClicks, AClickShowsTheNextPictureAndReportsItsIndex) {
    const auto [pictures, from, to] = GetParam();
    // The braces make a vector from an iterator pair, so pictures = 2 takes ui/hard.png and
    // ui/easy.png.
    buildButton({threePictures.begin(), threePictures.begin() + pictures}, from);
    button->setCallback([&](int index) { reported.push_back(index); });
    button->onClick();
    EXPECT_EQ(button->activeImage, to);
    EXPECT_EQ(image->picture, threePictures[static_cast<std::size_t>(to)]);
    EXPECT_EQ(reported, (std::vector<int>{to}));
}

INSTANTIATE_TEST_SUITE_P(Cycling, MultiImageButtonClicks,
                         ::testing::Values(ClickCase{3, 0, 1}, ClickCase{3, 2, 0},
                                           ClickCase{2, 1, 0}, ClickCase{1, 0, 0},
                                           // Beyond the end (a stale stored index) wraps too.
                                           ClickCase{2, 5, 0}));

TEST_F(MultiImageButtonTest, WithoutACallbackTheClickStillChangesThePicture) {
    buildButton(threePictures, 0);
    button->onClick();
    EXPECT_EQ(image->picture, "ui/easy.png");
}

TEST_F(MultiImageButtonTest, ANewCallbackReplacesTheOldOne) {
    buildButton(threePictures, 0);
    std::vector<int> old;
    button->setCallback([&](int index) { old.push_back(index); });
    button->setCallback([&](int index) { reported.push_back(index); });
    button->onClick();
    EXPECT_TRUE(old.empty());
    EXPECT_EQ(reported, (std::vector<int>{1}));
}

TEST_F(MultiImageButtonTest, SetImageShowsThatPicture) {
    buildButton(threePictures, 0);
    button->setImage(2);
    EXPECT_EQ(button->activeImage, 2);
    EXPECT_EQ(image->picture, "ui/other.png");
}

TEST_F(MultiImageButtonTest, AnIndexWithoutAPictureIsReportedAndThePictureKept) {
    buildButton(threePictures, 0);
    // Leaves the starting picture first, so the last check shows that the failed call kept the
    // current picture and did not fall back to the first.
    button->setImage(1);
    EXPECT_THAT([&] { button->setImage(7); },
                ::testing::ThrowsMessage<std::out_of_range>(::testing::StrEq(
                    "MultiImageButton 'gameModeButton' has no picture 7 (it has 3)")));
    EXPECT_EQ(image->picture, "ui/easy.png");
}

TEST_F(MultiImageButtonTest, AMissingImageIsReported) {
    buildButton(threePictures, 0, false);
    EXPECT_THAT([&] { button->showImage(); },
                ::testing::ThrowsMessage<std::logic_error>(
                    ::testing::StrEq("MultiImageButton 'gameModeButton' has no Image")));
}

} // namespace
} // namespace ks
