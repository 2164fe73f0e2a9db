/*
 * Checks which font face is chosen for a text: the bundled one while it has the characters, else
 * an installed font that has them, and the bundled one again when none does. The tests compare
 * face pointers, so they also show when a face is reused, and a LogCapture shows what was
 * reported.
 */
#include "platform/sdl/FontFallback.h"

#include "platform/Log.h"

#include <SDL_ttf.h>

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

class FontFallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        bundled = TTF_OpenFont(KS_SOURCE_DIR "/assets/fonts/DejaVuSans.ttf", 20);
        ASSERT_NE(bundled, nullptr) << TTF_GetError();
    }
    void TearDown() override {
        // The fallback goes first, because the faces it opened must be closed before TTF_Quit()
        // ends the library.
        fallback.reset();
        TTF_CloseFont(bundled);
        TTF_Quit();
    }

    static bool hasEvery(TTF_Font* face, std::u32string_view text) {
        for (const char32_t point : text) {
            if (!TTF_GlyphIsProvided32(face, point)) {
                return false;
            }
        }
        return true;
    }

    TTF_Font* bundled = nullptr;
    std::unique_ptr<FontFallback> fallback = std::make_unique<FontFallback>();
};

TEST_F(FontFallbackTest, TheBundledFontDrawsWhatItHas) {
    LogCapture log;
    for (const char* text : {"Ode to Joy", "Caf\u00e9 \u2013 5 / 10 \u2026", ""}) {
        EXPECT_EQ(fallback->faceFor(bundled, text, 20, false), bundled) << text;
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FontFallbackTest, AJapaneseTitleGetsAnInstalledFontThatHasIt) {
    const char* title = "\u304d\u3089\u304d\u3089\u661f"; // kira kira boshi
    LogCapture log;
    TTF_Font* face = fallback->faceFor(bundled, title, 20, false);
    // Getting the bundled face back means that this machine has no suitable font, which is no
    // failure of the code.
    if (face == bundled) {
        GTEST_SKIP() << "no installed font has Japanese (scripts/install-deps --dev installs "
                        "fonts-droid-fallback): "
                     << (log.errors().empty() ? "" : log.errors().front());
    }
    EXPECT_TRUE(hasEvery(face, U"\u304d\u3089\u661f"));
    EXPECT_EQ(fallback->faceFor(bundled, title, 20, false), face) << "opened once";
    EXPECT_NE(fallback->faceFor(bundled, title, 32, false), face) << "a face per size";
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FontFallbackTest, CharactersNoFontHasAreToldOnceAndDrawnAsBoxes) {
    const char* unassigned = "\U0010FFFD\U0010FFFC"; // private use: no font has them
    LogCapture log;
    EXPECT_EQ(fallback->faceFor(bundled, unassigned, 20, false), bundled);
    // Another size needs another face, but the missing characters are the same, so no second error
    // may appear. The message lists them in text order.
    EXPECT_EQ(fallback->faceFor(bundled, unassigned, 24, false), bundled);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors().front(), "No installed font has the characters U+10FFFD U+10FFFC; they "
                                    "show as boxes (fonts-noto-cjk has most)");
}

} // namespace
} // namespace ks
