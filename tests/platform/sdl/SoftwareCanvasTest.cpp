/*
 * Builds small UI trees in a headless engine, renders them with a software canvas and judges the
 * result by reading pixels back. The fixture's draw helper builds and renders once; tests that go
 * on to alter a label or rectangle render a fresh draw list themselves. Shapes are checked at
 * chosen pixels on either side of an edge, while text is checked by where its dark pixels begin
 * and end, which leaves room for small differences in the glyphs. The picture tests make canvases
 * of their own, because they load images that an earlier canvas saved to the data directory.
 */
#include "platform/sdl/SoftwareCanvas.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "support/ColorMatch.h"
#include "support/HeadlessEngine.h"

#include <SDL_image.h>

#include <gtest/gtest.h>

#include <cmath>

namespace ks {
namespace {

constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// Also what a canvas shows where nothing has been drawn, so many checks use it to mean "empty".
constexpr Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};

using test::sameColor;

// The image returned lives in the tree, so callers can go on to set its corner radius or picture,
// or add children to its object.
Image& addImage(Object& parent, const char* name, RectTransform rect, Color color) {
    Object& object = parent.createChild(name);
    object.rect = rect;
    Image& image = object.addComponent<Image>();
    image.color = color;
    return image;
}

class SoftwareCanvasTest : public ::testing::Test {
protected:
    // Each engine in these tests gets its event system before the first tree is built.
    SoftwareCanvasTest() { EventSystem::install(headless.engine()); }

    test::HeadlessEngine headless;
    SoftwareCanvas canvas{headless.engine(), 200, 100, KS_SOURCE_DIR "/assets"};

    // Nothing redraws by itself: after a later change to the tree, a test must call canvas.render
    // again to see it.
    void draw(const std::function<void(Object&)>& builder) {
        headless.build(builder);
        canvas.render(headless.engine().makeDrawList());
    }
};

// The red image covers columns and rows 0 to 99, and the half-transparent green one 0 to 49. The
// blue child hangs in the green one's lower right corner, covering 40 to 49, so 45,45 is blue
// while 25,25 is half red and half green.
TEST_F(SoftwareCanvasTest, ImagesCoverTheirRectanglesInTreeOrder) {
    draw([](Object& root) {
        addImage(root, "left", RectTransform::at({0.0f, 0.0f}, {100.0f, 100.0f}), kRed);
        Image& over = addImage(root, "over", RectTransform::at({0.0f, 0.0f}, {50.0f, 50.0f}),
                               {0.0f, 1.0f, 0.0f, 0.5f});
        // A child lies over its parent; later siblings over earlier ones.
        addImage(over.object(), "child", RectTransform::at({1.0f, 1.0f}, {10.0f, 10.0f}), kBlue);
    });
    EXPECT_TRUE(sameColor(canvas.pixel(75, 75), kRed));
    EXPECT_TRUE(sameColor(canvas.pixel(99, 99), kRed)) << "last pixel inside";
    EXPECT_TRUE(sameColor(canvas.pixel(100, 99), kBlack)) << "first pixel outside";
    EXPECT_TRUE(sameColor(canvas.pixel(150, 50), kBlack)) << "background";
    EXPECT_TRUE(sameColor(canvas.pixel(25, 25), {0.5f, 0.5f, 0.0f, 1.0f})) << "blended";
    EXPECT_TRUE(sameColor(canvas.pixel(45, 45), kBlue));
    // The canvas is 200 wide, so 199 is the last column and 200 is already outside.
    EXPECT_THROW(canvas.pixel(200, 0), std::out_of_range);
}

TEST_F(SoftwareCanvasTest, AHiddenParentHidesItsChildren) {
    draw([](Object& root) {
        Image& parent = addImage(root, "parent", RectTransform::fill(), kRed);
        addImage(parent.object(), "child", RectTransform::at({0.5f, 0.5f}, {20.0f, 20.0f}), kBlue);
        parent.object().setActive(false);
    });
    // The middle of the canvas would be blue with the child drawn and red with only the parent
    // drawn, so black rules out both.
    EXPECT_TRUE(sameColor(canvas.pixel(100, 50), kBlack));
}

TEST_F(SoftwareCanvasTest, RoundedCornersLeaveTheCornersToTheBackground) {
    draw([](Object& root) {
        addImage(root, "button", RectTransform::at({0.0f, 0.0f}, {100.0f, 60.0f}), kRed)
            .cornerRadius = 20.0f;
    });
    // The top left arc has its centre at 20,20 and a radius of 20. Pixel 1,1 is about 26 away from
    // it and stays outside, while 8,8 is about 16 away and is filled.
    EXPECT_TRUE(sameColor(canvas.pixel(1, 1), kBlack));
    EXPECT_TRUE(sameColor(canvas.pixel(98, 58), kBlack));
    EXPECT_TRUE(sameColor(canvas.pixel(50, 1), kRed)) << "straight edge";
    EXPECT_TRUE(sameColor(canvas.pixel(1, 30), kRed)) << "straight edge";
    EXPECT_TRUE(sameColor(canvas.pixel(8, 8), kRed)) << "inside the arc";
}

TEST_F(SoftwareCanvasTest, TextDrawsDarkGlyphsInsideItsRectangle) {
    draw([](Object& root) {
        addImage(root, "paper", RectTransform::fill(), kWhite);
        Object& label = root.createChild("label");
        label.rect = RectTransform::at({0.0f, 0.0f}, {100.0f, 50.0f});
        Text& text = label.addComponent<Text>();
        text.text = "Hello";
        text.horizontalAlign = HorizontalAlign::Left;
        text.verticalAlign = VerticalAlign::Top;
    });
    int darkInside = 0;
    int darkOutside = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // The low limit counts the solid parts of the glyphs and passes over their pale,
            // smoothed edges.
            if (canvas.pixel(x, y).r < 0.3f) {
                // The condition picks which of the two counters is incremented.
                ++(x < 100 && y < 50 ? darkInside : darkOutside);
            }
        }
    }
    // Without this lower bound a label that drew nothing would pass the check for ink outside.
    EXPECT_GT(darkInside, 50);
    EXPECT_EQ(darkOutside, 0);
}

TEST_F(SoftwareCanvasTest, AHighlightLiesBehindTheTextOnly) {
    draw([](Object& root) {
        Object& label = root.createChild("label");
        label.rect = RectTransform::fill();
        Text& text = label.addComponent<Text>();
        text.text = "Hi";
        text.color = kWhite;
        text.highlight = kBlue;
    });
    // The label fills the canvas, so this pixel lies in its rectangle and would be blue if the
    // highlight covered more than the text.
    EXPECT_TRUE(sameColor(canvas.pixel(2, 50), kBlack)) << "beside the text";
    int blue = 0;
    // The text is centred, so its highlight must cross these 40 columns around the middle. The
    // white strokes interrupt the blue, hence the modest count asked for.
    for (int x = 80; x < 120; ++x) {
        blue += sameColor(canvas.pixel(x, 50), kBlue) ? 1 : 0;
    }
    EXPECT_GT(blue, 5);
}

TEST_F(SoftwareCanvasTest, TextIsAlignedAndWrappedInItsRectangle) {
    // Columns (x) that hold dark pixels, left and right ends.
    auto inkSpan = [this](int top, int bottom) {
        // Starting from the opposite ends lets min and max close in on the ink. With no ink the
        // pair stays at 200 and -1, so a second value of 0 or more means that something was drawn.
        int first = canvas.width();
        int last = -1;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                if (canvas.pixel(x, y).r < 0.5f) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        return std::pair{first, last};
    };
    Text* label = nullptr;
    draw([&](Object& root) {
        addImage(root, "paper", RectTransform::fill(), kWhite);
        Object& object = root.createChild("label");
        object.rect = RectTransform::fill();
        label = &object.addComponent<Text>();
        label->text = "Ab";
        label->fontSize = 20.0f;
    });
    const auto [left, right] = inkSpan(0, 100);
    // The label has set no alignment, so this checks the default. The tolerance allows for the
    // unequal blank space beside the first and last glyph.
    EXPECT_NEAR((left + right) / 2.0, 100.0, 3.0) << "centred";
    label->horizontalAlign = HorizontalAlign::Right;
    canvas.render(headless.engine().makeDrawList());
    // Up to five empty columns may remain between the last glyph and the right edge.
    EXPECT_GE(inkSpan(0, 100).second, 194);
    EXPECT_LT(inkSpan(0, 100).second, 200);

    label->text = "one two three four five six seven";
    label->horizontalAlign = HorizontalAlign::Left;
    label->verticalAlign = VerticalAlign::Top;
    // At this font size the sentence is too long for 200 pixels, so it has to go on in a second
    // line, looked for in rows 25 to 49.
    canvas.render(headless.engine().makeDrawList());
    EXPECT_LT(inkSpan(0, 100).second, 200) << "wrapped within the width";
    EXPECT_GE(inkSpan(25, 50).second, 0) << "a second line";
}

TEST_F(SoftwareCanvasTest, LinesBelowTheRectangleAreCutOffButOneLineAlwaysShows) {
    // Dark rows of the canvas: the first and the last.
    auto inkRows = [this] {
        // As with the columns above, a canvas without ink gives 100 and -1.
        int first = canvas.height();
        int last = -1;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                if (canvas.pixel(x, y).r < 0.5f) {
                    first = std::min(first, y);
                    last = std::max(last, y);
                }
            }
        }
        return std::pair{first, last};
    };
    Object* holder = nullptr;
    draw([&](Object& root) {
        addImage(root, "paper", RectTransform::fill(), kWhite);
        holder = &root.createChild("label");
        // Two lines take about 38 of the 40 rows, and a third would end near row 57. The canvas is
        // 100 high, so lines that were not cut off would show up in the count.
        holder->rect = RectTransform::at({0.0f, 0.0f}, {200.0f, 40.0f});
        Text& text = holder->addComponent<Text>();
        text.text = "Ag\nAg\nAg\nAg";
        text.fontSize = 16.0f;
        text.verticalAlign = VerticalAlign::Top;
    });
    EXPECT_LT(inkRows().second, 40) << "two lines of about 19 pixels fit";
    EXPECT_GT(inkRows().second, 20) << "the second line shows";
    // Lower than a single line. The first line is still drawn and runs past the rectangle's
    // bottom, but no second one follows.
    holder->rect.sizeDelta.y = 5.0f;
    canvas.render(headless.engine().makeDrawList());
    EXPECT_GT(inkRows().second, 5) << "one line shows in a low rectangle";
    EXPECT_LT(inkRows().second, 20);
}

TEST_F(SoftwareCanvasTest, AnEllipsisCutsALongTextToTheLinesItsRectangleHolds) {
    // Dark pixels of the canvas from row `fromY` down: the ends of their
    // columns and rows, and the rows that hold ink among the rightmost
    // columns given.
    struct Ink {
        // The start values lie beyond any pixel of the canvas, so the first dark pixel replaces
        // them all. Where no ink is found, right and bottom stay at -1.
        int left = 1000, right = -1, top = 1000, bottom = -1;
        int tailTop = 1000, tailBottom = -1;
    };
    auto ink = [this](int tailFrom, int fromY = 0) {
        Ink found;
        for (int y = fromY; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                if (canvas.pixel(x, y).r >= 0.5f) {
                    continue;
                }
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
                found.top = std::min(found.top, y);
                found.bottom = std::max(found.bottom, y);
                // Columns from tailFrom on are also measured by themselves. A value past the
                // canvas, such as 1000, leaves the tail empty when only the overall extent is
                // wanted.
                if (x >= tailFrom) {
                    found.tailTop = std::min(found.tailTop, y);
                    found.tailBottom = std::max(found.tailBottom, y);
                }
            }
        }
        return found;
    };
    Text* label = nullptr;
    Object* box = nullptr;
    draw([&](Object& root) {
        addImage(root, "paper", RectTransform::fill(), kWhite);
        box = &root.createChild("label");
        // Covers columns 20 to 139 and rows 20 to 39. The margin around it makes ink that spills
        // over any side visible.
        box->rect = RectTransform::at({0.0f, 0.0f}, {120.0f, 20.0f}, {20.0f, 20.0f});
        label = &box->addComponent<Text>();
        label->text = "Wolfgang Amadeus Mozart - Eine kleine Nachtmusik";
        label->fontSize = 16.0f;
        label->horizontalAlign = HorizontalAlign::Left;
        label->ellipsis = true;
    });
    // One line's room: the text is cut to the width.
    const Ink line = ink(0);
    // The last dot's columns.
    const Ink cut = ink(line.right - 2);
    // The text is measured twice, because the tail can only be placed once the right end is known:
    // the first pass finds the last column, the second measures the last three columns by
    // themselves.
    EXPECT_GE(cut.left, 20);
    EXPECT_LE(cut.right, 140) << "within the rectangle's width";
    // The ellipsis may stop short of the edge by up to the font size, 16, since a further
    // character might not have fitted.
    EXPECT_GE(cut.right, 140 - 16) << "filled up to a character of the width";
    EXPECT_LT(cut.bottom - cut.top, 20) << "one line";
    // The dots of the ellipsis sit on the baseline, low and short.
    EXPECT_LE(cut.tailBottom - cut.tailTop, 3) << "ends in dots";
    // Letters such as g reach below the baseline, so the dots may end a few rows above the lowest
    // ink.
    EXPECT_GE(cut.tailTop, cut.bottom - 4);

    // Two lines' room: the words wrap and the second line ends in the dots.
    box->rect.sizeDelta.y = 40.0f;
    canvas.render(headless.engine().makeDrawList());
    const Ink both = ink(0);
    EXPECT_GT(both.bottom - both.top, 20) << "two lines";
    // The rectangle starts at row 20 and is now 40 high, which puts its end at 60.
    EXPECT_LE(both.bottom, 60) << "within the rectangle";
    // A line is about 19 rows high, so counting from 19 below the top of the ink leaves the second
    // line.
    const Ink second = ink(1000, both.top + 19);
    EXPECT_LE(second.right, 140);
    const Ink secondEnd = ink(second.right - 2, both.top + 19);
    EXPECT_LE(secondEnd.tailBottom - secondEnd.tailTop, 3) << "the last line ends in dots";
    EXPECT_GE(secondEnd.tailTop, second.bottom - 4);

    // A text that fits is drawn whole, as without the flag.
    label->text = "Mozart";
    canvas.render(headless.engine().makeDrawList());
    const Ink whole = ink(0);
    label->ellipsis = false;
    canvas.render(headless.engine().makeDrawList());
    // Drawn again with the flag off for comparison: a text that fits must end at the same column
    // and row either way.
    const Ink plain = ink(0);
    EXPECT_EQ(whole.right, plain.right);
    EXPECT_EQ(whole.bottom, plain.bottom);
}

// The renderer's counter of rendered texts shows whether a label was drawn anew or reused from an
// earlier frame.
TEST_F(SoftwareCanvasTest, UnchangedLabelsRenderNoGlyphs) {
    Text* label = nullptr;
    draw([&](Object& root) {
        for (const char* name : {"a", "b", "c"}) {
            Object& object = root.createChild(name);
            object.rect = RectTransform::fill();
            Text& text = object.addComponent<Text>();
            text.text = name;
            // Ends up pointing at the last label, "c", the only one the changes below touch.
            label = &text;
        }
    });
    const auto afterFirst = canvas.renderer().textRenderCount();
    EXPECT_EQ(afterFirst, 3);
    // A new draw list with the same content must not raise the count.
    canvas.render(headless.engine().makeDrawList());
    EXPECT_EQ(canvas.renderer().textRenderCount(), afterFirst);
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // Changes pile up on the same label, so each step differs from the one before in a single
    // property.
    const Change changes[] = {
        {"text", [&] { label->text = "changed"; }},
        {"colour", [&] { label->color = kRed; }},
        {"size", [&] { label->fontSize = 30.0f; }},
        {"bold", [&] { label->bold = true; }},
    };
    auto count = afterFirst;
    for (const auto& change : changes) {
        change.apply();
        canvas.render(headless.engine().makeDrawList());
        // Just one more each time, from 3 up to 7: the changed label is rendered again and the two
        // others are not.
        EXPECT_EQ(canvas.renderer().textRenderCount(), ++count) << change.what;
    }
}

TEST_F(SoftwareCanvasTest, ScrollListClipsItsRowsToTheViewport) {
    draw([](Object& root) {
        Object& viewport = root.createChild("list");
        viewport.rect = RectTransform::at({0.0f, 0.0f}, {200.0f, 40.0f});
        viewport.addComponent<ScrollList>();
        Object& content = viewport.createChild("content");
        for (const char* name : {"row0", "row1"}) {
            RectTransform rect = RectTransform::fill();
            // The list stacks its rows by their heights, so row1 follows row0 at row 30 and would
            // reach to 59. The viewport ends at 40, which leaves 35 visible and cuts off 45.
            rect.sizeDelta.y = 30.0f;
            addImage(content, name, rect, kRed);
        }
    });
    EXPECT_TRUE(sameColor(canvas.pixel(100, 35), kRed)) << "inside the viewport";
    EXPECT_TRUE(sameColor(canvas.pixel(100, 45), kBlack)) << "the second row is cut off";
}

TEST(SoftwareCanvasPictures, PicturesAreStretchedAndTintedAndAScreenshotReloads) {
    test::HeadlessEngine headless;
    EventSystem::install(headless.engine());
    // Serves both as the place to save to and as the canvases' asset folder, so the second canvas
    // finds the saved picture by its bare name.
    const std::string dir = headless.dataDirectory();
    SoftwareCanvas painter(headless.engine(), 16, 8, dir);
    headless.build([](Object& root) {
        addImage(root, "left", RectTransform::at({0.0f, 0.0f}, {8.0f, 8.0f}), kRed);
        addImage(root, "right", RectTransform::at({1.0f, 0.0f}, {8.0f, 8.0f}), kWhite);
    });
    painter.render(headless.engine().makeDrawList());
    const std::string path = Files::join(dir, "picture.png");
    painter.savePng(path);
    SDL_Surface* reloaded = IMG_Load(path.c_str());
    ASSERT_NE(reloaded, nullptr) << IMG_GetError();
    EXPECT_EQ(reloaded->w, 16);
    EXPECT_EQ(reloaded->h, 8);
    SDL_FreeSurface(reloaded);
    // The path of a file is used as a directory here, so the save cannot succeed and must throw.
    EXPECT_THROW(painter.savePng(Files::join(path, "inside-a-file.png")), std::runtime_error);

    SoftwareCanvas canvas(headless.engine(), 200, 100, dir);
    // Has to exist before the canvas renders, or the error about the missing picture would not be
    // caught.
    LogCapture log;
    headless.build([](Object& root) {
        addImage(root, "plain", RectTransform::at({0.0f, 0.0f}, {100.0f, 100.0f}), kWhite).picture =
            "picture.png";
        addImage(root, "tinted", RectTransform::at({1.0f, 0.0f}, {100.0f, 100.0f}),
                 {0.0f, 1.0f, 1.0f, 1.0f})
            .picture = "picture.png";
        addImage(root, "missing", RectTransform::at({0.5f, 1.0f}, {10.0f, 10.0f}), kBlue).picture =
            "nothing.png";
    });
    canvas.render(headless.engine().makeDrawList());
    // Rendered twice so that the single error expected below proves the missing picture is not
    // reported again with every frame.
    canvas.render(headless.engine().makeDrawList());
    // The 16 pixels of the picture are stretched to 100, which moves the border between red and
    // white from 8 to 50. The columns read, 20 and 80, keep well away from it, where smoothing
    // could mix the colours.
    EXPECT_TRUE(sameColor(canvas.pixel(20, 50), kRed));
    EXPECT_TRUE(sameColor(canvas.pixel(80, 50), kWhite));
    // A tint multiplies channel by channel: red times cyan leaves nothing, while the white half
    // further right turns cyan.
    EXPECT_TRUE(sameColor(canvas.pixel(120, 50), kBlack)) << "red tinted cyan";
    EXPECT_TRUE(sameColor(canvas.pixel(180, 50), {0.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(sameColor(canvas.pixel(100, 95), kBlue)) << "a missing picture leaves the colour";
    EXPECT_EQ(log.errors().size(), 1u) << "reported once";
}

// Round picture buttons at the sizes and places a large screen gives them:
// the outline's points, worked out with sines, may land a hair outside the
// picture's rectangle, and the whole picture must still be drawn.
TEST(SoftwareCanvasPictures, RoundPicturesAreDrawnAtEverySizeAndPlace) {
    test::HeadlessEngine headless;
    EventSystem::install(headless.engine());
    const std::string dir = headless.dataDirectory();
    {
        // This canvas serves only to write a plain red picture and is gone at the end of the
        // block.
        SoftwareCanvas painter(headless.engine(), 4, 4, dir);
        headless.build([](Object& root) { addImage(root, "red", RectTransform::fill(), kRed); });
        painter.render(headless.engine().makeDrawList());
        painter.savePng(Files::join(dir, "red.png"));
    }
    SoftwareCanvas canvas(headless.engine(), 2048, 1536, dir);
    struct Round {
        float size;
        Vec2 at;
    };
    std::vector<Round> rounds;
    for (int i = 0; i < 12; ++i) {
        // Sizes run from 27.3 to 237.4, with fractions on purpose so that the outlines do not fall
        // on whole pixels.
        const float size = 27.3f + 19.1f * static_cast<float>(i);
        // The division i / 8 is on integers, so the first eight go in the top row and the last
        // four 300 pixels lower. Adding i shifts each a little further down, and all of them stay
        // within the canvas.
        rounds.push_back({size, {211.7f * static_cast<float>(i % 8), 300.0f * (i / 8) + i}});
    }
    headless.build([&rounds](Object& root) {
        for (const Round& round : rounds) {
            Image& image = addImage(
                root, "round", RectTransform::at({0.0f, 0.0f}, {round.size, round.size}, round.at),
                kWhite);
            image.picture = "red.png";
            // Half the size as radius turns the square into a circle.
            image.cornerRadius = round.size / 2.0f;
        }
    });
    canvas.render(headless.engine().makeDrawList());
    for (const Round& round : rounds) {
        const int x = static_cast<int>(round.at.x);
        const int y = static_cast<int>(round.at.y);
        const int half = static_cast<int>(round.size / 2.0f);
        // Red can only come from the picture, since the image's own colour is white; a circle
        // whose picture was dropped would fail here.
        EXPECT_TRUE(sameColor(canvas.pixel(x + half, y + half), kRed))
            << round.size << " px at " << round.at.x << "," << round.at.y;
        // Even for the smallest circle, with a radius of 13.65, this pixel is about 17 from the
        // centre and must stay background.
        EXPECT_TRUE(sameColor(canvas.pixel(x + 1, y + 1), kBlack)) << "a corner, " << round.size;
    }
}

} // namespace
} // namespace ks
