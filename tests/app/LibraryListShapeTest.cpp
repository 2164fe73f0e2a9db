/*
 * Checks the geometry of the library's scrolling list and the pixels of its titles. The fixture
 * has loaded the screen once before a test's body begins; tests that need another catalogue,
 * screen size or density change it and load the screen again, since the new values have to be in
 * place before the rows are built. Most checks compare screen rectangles, while the last test
 * draws into a software canvas and counts lines of dark pixels.
 */
#include "app/AppPaths.h"
#include "app/LibraryRows.h"
#include "app/LibraryScreenFixture.h"
#include "app/screens/DesignKit.h"
#include "library/ServerAPI.h"
#include "platform/sdl/SoftwareCanvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks {
namespace {

// How the library's list shows on the screen: that it goes on below the
// view, and titles too long for a row.
class LibraryListShapeTest : public test::LibraryScreenFixture {
protected:
    // The library again over a catalogue of `count` entries.
    void openWithCatalogue(int count) {
        // The JSON is put together by hand, with a comma before each entry but the first, so a
        // count of 0 leaves an empty but valid list of musics. The answer has to be set before the
        // screen loads, and the frames after it let the reply arrive and the rows be laid out.
        std::string catalogue = R"({"packages":[{"id":"p","name":"Many","musics":[)";
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            catalogue += (i ? "," : "") + std::string(R"({"id":"piece-)") + n +
                         R"(","author":"Composer","name":"Piece )" + n + R"(","url":")" +
                         test::LibraryFixture::urlOf(n) + R"("})";
        }
        library.web->answer(ServerAPI::ServerDataUrl(test::LibraryFixture::base),
                            {200, catalogue + "]}]}"});
        headless.engine().loadScreen("ServerMusic");
        headless.frames(3);
    }
    Object& named(const std::string& name) { return *headless.engine().root().find(name); }
    Rect rectOf(const std::string& name) { return Layout::screenRect(named(name)); }
    static float bottomOf(const Rect& rect) { return rect.y + rect.height; }
};

TEST_F(LibraryListShapeTest, TheListRunsToTheBottomWithAPartRowAndAnIndicatorOfWhereItIs) {
    const struct {
        int width, height;
        float dpi;
    } screens[] = {{1280, 800, 160.0f}, {1920, 1080, 96.0f}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        headless.engine().screen() = {screen.width, screen.height, screen.dpi};
        openWithCatalogue(12);
        ASSERT_FALSE(named("objectToHideOnDownload").activeSelf());
        const Rect list = rectOf("content");
        test::LibraryRows rows(headless.engine().root());
        const float rowHeight = Layout::screenRect(rows.look(rows.piece(0))).height;
        // The list may stop short of the screen's bottom by less than a quarter of a row: on a
        // screen 800 high with rows of 80, its bottom edge has to lie below 780.
        EXPECT_GT(bottomOf(list), static_cast<float>(screen.height) - rowHeight / 4.0f)
            << "no band below the rows";
        // A row cut by the list's bottom edge tells that more follow.
        bool partRow = false;
        for (const auto& row : named("rows").children()) {
            const Rect r = Layout::screenRect(*row);
            // The row has to start above the list's bottom edge and end below it; inactive row
            // objects don't count, as they may keep an old place.
            partRow = partRow ||
                      (row->activeSelf() && r.y < bottomOf(list) && bottomOf(r) > bottomOf(list));
        }
        EXPECT_TRUE(partRow);

        ScrollList& scroll = *named("content").getComponent<ScrollList>();
        ASSERT_TRUE(named("scrollIndicator").activeSelf());
        const Rect atTop = rectOf("scrollIndicator");
        EXPECT_FLOAT_EQ(atTop.y, list.y);
        // A view of 600 over content of 1200 asks for an indicator half as long as the list.
        EXPECT_NEAR(atTop.height / list.height, list.height / scroll.contentHeight(), 0.01f)
            << "as long as the share of the list in view";
        // The full content height lies past the last useful offset, so this also checks that the
        // list stops at its end.
        scroll.setScrollOffset(scroll.contentHeight());
        headless.frames(1);
        EXPECT_NEAR(bottomOf(rectOf("scrollIndicator")), bottomOf(list), 0.5f)
            << "at the bottom once the list is";
    }
    // A list that fits shows no indicator.
    openWithCatalogue(0);
    // With no catalogue entries just the two stored pieces are left, which fit in the view.
    EXPECT_FALSE(named("scrollIndicator").activeSelf());
}

TEST_F(LibraryListShapeTest, TheListEndsAboveTheFooterWhileItShows) {
    // A refused connection brings up the footer, and the list has to give way to it.
    library.web->answer(ServerAPI::ServerDataUrl(test::LibraryFixture::base),
                        test::Reply::refused());
    headless.engine().loadScreen("ServerMusic");
    headless.frames(3);
    ASSERT_TRUE(named("objectToHideOnDownload").activeSelf());
    EXPECT_LE(bottomOf(rectOf("content")), rectOf("objectToHideOnDownload").y);
}

// An object that showed an own row (with its remove button) and shows a
// catalogue row after a removal is drawn with the catalogue row's title.
TEST_F(LibraryListShapeTest, ARowBoundAnewIsDrawnInTheShapeOfWhatItShows) {
    test::LibraryRows rows(headless.engine().root());
    const auto titleWidth = [&](std::size_t row) {
        return Layout::screenRect(*rows.look(row).find("nameText")).width;
    };
    // Measured before the removal, which moves the rows up; pieces 0 and 1 are the stored ones, so
    // piece 2 comes from the catalogue.
    const float catalogueTitle = titleWidth(rows.piece(2));
    ASSERT_LT(titleWidth(rows.piece(0)), catalogueTitle) << "room for the remove button";
    rows.show(rows.piece(0)).find("removeButton")->getComponent<Button>()->click();
    named("confirmRemove").getComponent<Button>()->click();
    headless.frames(1);
    headless.engine().makeDrawList();
    for (const auto& row : named("rows").children()) {
        // Headers have no remove button and are passed over; an active row whose button is hidden
        // now shows a catalogue piece.
        const Object* remove = row->find("removeButton");
        if (row->activeSelf() && remove && !remove->activeSelf()) {
            EXPECT_FLOAT_EQ(Layout::screenRect(*row->find("nameText")).width, catalogueTitle)
                << DesignKit::textOf(*row->find("nameText")).text;
        }
    }
}

// Dark rows of the canvas within the rectangle, in bands of adjacent rows:
// one band a line of text.
int inkLines(const SoftwareCanvas& canvas, const Rect& rect) {
    // A band is counted where a dark pixel row follows a clear one: ink at rows 10 to 14 and 20 to
    // 24 gives 2. The gap under the dot of an i splits no line as long as another letter has ink
    // at that height.
    int bands = 0;
    bool inBand = false;
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.height); ++y) {
        bool ink = false;
        for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.width); ++x) {
            ink = ink || canvas.pixel(x, y).r < 0.5f;
        }
        bands += ink && !inBand ? 1 : 0;
        inBand = ink;
    }
    return bands;
}

TEST_F(LibraryListShapeTest, ATitleTooLongForItsRowTakesTwoLinesBeforeItIsCut) {
    // At this density the long title needs more width than a row has; the canvas has to be there
    // before the screen loads.
    headless.engine().screen().dpi = 420.0f;
    SoftwareCanvas canvas(headless.engine(), 1080, 2340, AppPaths::assetsDirectory());
    headless.engine().loadScreen("ServerMusic");
    headless.frames(3);
    test::LibraryRows rows(headless.engine().root());
    const std::string mozart =
        "Wolfgang Amadeus Mozart - Serenade No. 13 for strings in G major, Eine kleine Nachtmusik";
    // The row is scrolled into view first, since the count reads pixels from the canvas, and the
    // frame lets the new position take effect before drawing.
    Object& row = rows.show(rows.withLabel(mozart));
    headless.frames(1);
    canvas.render(headless.engine().makeDrawList());
    EXPECT_EQ(inkLines(canvas, Layout::screenRect(*row.find("nameText"))), 2);
    Object& shortRow = rows.show(rows.withLabel("Ludwig van Beethoven - Ode to Joy"));
    headless.frames(1);
    canvas.render(headless.engine().makeDrawList());
    EXPECT_EQ(inkLines(canvas, Layout::screenRect(*shortRow.find("nameText"))), 2)
        << "wrapped whole, author on the first line";
}

} // namespace
} // namespace ks
