/*
 * Compares the measuring of text with its drawing, pixel for pixel. The fixture puts a text
 * through a TextCache on a small software renderer and takes the size of the placed target; the
 * metrics object, built on the same asset folder, must give the same numbers without drawing. The
 * tests cover single lines, wrapped blocks and the distance between lines.
 */
#include "platform/sdl/TtfTextMetrics.h"

#include "platform/sdl/TextCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ks {
namespace {

constexpr const char* kAssets = KS_SOURCE_DIR "/assets";

// What the renderer draws a text item in a large rectangle to, aligned top
// left: the size of its glyphs on screen.
class DrawnText : public ::testing::Test {
protected:
    DrawnText()
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888),
                   SDL_FreeSurface),
          renderer_(SDL_CreateSoftwareRenderer(surface_.get()), SDL_DestroyRenderer),
          cache_(renderer_.get(), kAssets) {}

    // A wrapWidth of 0 means one line: wrapping is off and the rectangle is 4000 wide, so that its
    // width does not cut into the sizes compared. Each call passes a new frame number to the
    // cache.
    Vec2 drawnSize(const std::string& text, float size, bool bold, float wrapWidth) {
        DrawItem item;
        item.kind = DrawItem::Kind::Text;
        item.id = &item;
        item.rect = {0.0f, 0.0f, wrapWidth > 0.0f ? wrapWidth : 4000.0f, 4000.0f};
        item.text = text;
        item.fontSize = size;
        item.bold = bold;
        item.wrap = wrapWidth > 0.0f;
        item.color = {0.0f, 0.0f, 0.0f, 1.0f};
        const auto placed = cache_.place(item, ++frame_);
        return placed ? Vec2{static_cast<float>(placed->target.w),
                             static_cast<float>(placed->target.h)}
                      : Vec2{};
    }

    TtfTextMetrics metrics{kAssets};

private:
    // The order of these members matters: the renderer is made from the surface and the cache from
    // the renderer, and destruction runs the other way round.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface_;
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer_;
    TextCache cache_;
    std::int64_t frame_ = 0;
};

TEST_F(DrawnText, MeasuresAsTheRendererDraws) {
    struct Case {
        const char* text;
        float size;
        bool bold;
        float wrapWidth; // 0: one line
    };
    const Case cases[] = {
        {"Well done!", 28.0f, true, 0.0f},
        {"You have learned the whole piece.", 18.6f, false, 0.0f},
        {"You have learned the whole piece.", 18.0f, false, 150.0f},
        {"fits", 18.0f, false, 300.0f},
        {"two\nlines", 12.0f, false, 300.0f},
        {"Practise again, from the start, and then once more", 31.0f, true, 220.0f},
        {"Ω and é", 9.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        const Vec2 drawn = drawnSize(c.text, c.size, c.bold, c.wrapWidth);
        const Vec2 measured = c.wrapWidth > 0.0f
                                  ? metrics.wrappedSize(c.text, c.size, c.bold, c.wrapWidth)
                                  : metrics.lineSize(c.text, c.size, c.bold);
        // Equality is exact, without a tolerance, so a difference of one pixel between measuring
        // and drawing fails.
        EXPECT_EQ(measured.x, drawn.x) << c.text << " at " << c.size;
        EXPECT_EQ(measured.y, drawn.y) << c.text << " at " << c.size;
        if (c.wrapWidth > 0.0f) {
            EXPECT_LE(measured.x, c.wrapWidth) << c.text;
        }
    }
}

TEST_F(DrawnText, LinesFollowEachOtherAtTheLineHeight) {
    for (const float size : {10.0f, 18.0f, 40.0f}) {
        const float one = drawnSize("A", size, false, 500.0f).y;
        const float three = drawnSize("A\nB\nC", size, false, 500.0f).y;
        // Subtracting the one-line height cancels whatever the first line takes, which leaves the
        // two steps down to B and C.
        EXPECT_EQ(three - one, 2.0f * metrics.lineHeight(size, false)) << size;
        EXPECT_GT(metrics.lineHeight(size, true), size) << size;
    }
}

} // namespace
} // namespace ks
