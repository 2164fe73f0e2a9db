/*
 * Builds the progress screen once, from the practice journal as it stands on opening. The sessions
 * are condensed into one summary, and the builders turn that into figures, a chart of daily
 * minutes and a list of pieces. They create the objects and their texts but leave most sizes to
 * ProgressLayout, handing it pointers to what it must place. It finds the inner labels by name, so
 * a name changed here must change there too. The layout is copied into the arranging function at
 * the end, so it has to be complete by then.
 */
#include "app/screens/ProgressScreen.h"

#include "app/screens/DesignKit.h"
#include "app/screens/LessonJournal.h"
#include "app/screens/ProgressLayout.h"
#include "data/ScreenNames.h"
#include "journal/PracticeJournal.h"
#include "journal/PracticeSummary.h"
#include "journal/WallClock.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollList.h"
#include "widgets/ScreenArrangement.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numeric>
#include <string>

namespace ks {

namespace {

// The chart's top: the longest day rounded up to whole five minutes.
int chartScaleMinutes(const PracticeSummary& summary) {
    // A longest day of 23 minutes gives ceil(4.6) * 5 = 25. The small subtraction keeps rounding
    // noise from adding a step: 10.000000001 stays at 10 and does not become 15. With no practice
    // at all the result is still 5, so the bars never divide by zero.
    const double longest = *std::max_element(summary.minutes.begin(), summary.minutes.end());
    return std::max(5, static_cast<int>(std::ceil(longest / 5.0 - 1e-9)) * 5);
}

// Rounded to the nearest whole minute, halves upwards: 12.5 reads "13 min" and 0.4 reads "0 min".
std::string minutesText(double minutes) {
    return std::to_string(std::lround(minutes)) + " min";
}

// "28 Nov": the day that many days before now.
std::string dateText(double now, int daysBefore) {
    // Whole days of 86400 seconds are taken off the timestamp first, and only then is it turned
    // into a local date.
    const auto when = static_cast<std::time_t>(now) - static_cast<std::time_t>(daysBefore) * 86400;
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof text, "%e %b", &local);
    std::string date(text);
    // "%e" pads a single digit with a space, so " 5 Nov" is cut to "5 Nov".
    return date.substr(date.find_first_not_of(' '));
}

// "88 %": a share from 0 to 1.
std::string percentText(double share) {
    return std::to_string(std::lround(100.0 * share)) + " %";
}

// The labels must keep the names "value" and "caption": the layout looks them up in each figure.
Object& figure(Object& root, const std::string& name, const std::string& value,
               const std::string& caption) {
    Object& card = root.createChild(name);
    DesignKit::panel(card, theme::card);
    DesignKit::label(card, "value", value, theme::accent, HorizontalAlign::Center, true);
    DesignKit::label(card, "caption", caption, theme::mutedInk);
    return card;
}

void buildFigures(Object& root, const PracticeSummary& summary, ProgressLayout& layout) {
    // The days run oldest to newest with today last, so the last seven entries are today and the
    // six days before it.
    const double week = std::accumulate(summary.minutes.end() - 7, summary.minutes.end(), 0.0);
    // The order here is the order on screen: left to right, or the first two above the last two
    // where the layout wraps them.
    layout.figures = {&figure(root, "streak", std::to_string(summary.streak),
                              summary.streak == 1 ? "day in a row" : "days in a row"),
                      &figure(root, "learned", std::to_string(summary.learned), "learned"),
                      &figure(root, "underWay", std::to_string(summary.underWay), "under way"),
                      &figure(root, "thisWeek", minutesText(week), "this week")};
}

// A bar per day, as high as its share of the chart's scale: the bars are
// anchored to their fractions, so any size of the chart keeps them true.
void buildChart(Object& root, const PracticeSummary& summary, double now, ProgressLayout& layout) {
    Object& chart = root.createChild("chart");
    DesignKit::panel(chart, theme::card);
    DesignKit::label(chart, "chartTitle", "Minutes practiced, last four weeks", theme::ink,
                     HorizontalAlign::Left, true);
    // One scale serves the label and the bars, so the line at the chart's top stands for the
    // number written there.
    const int scale = chartScaleMinutes(summary);
    DesignKit::label(chart, "chartScale", std::to_string(scale) + " min", theme::mutedInk,
                     HorizontalAlign::Left);
    DesignKit::panel(chart.createChild("chartTop"), theme::accentSoft).raycastTarget = false;
    Object& bars = chart.createChild("bars");
    // The share of the chart's width that belongs to one day. The bar covers 0.15 to 0.85 of it,
    // which leaves gaps of 30 % of a slot between neighbours.
    const float slot = 1.0f / PracticeSummary::dayCount;
    for (int day = 0; day < PracticeSummary::dayCount; ++day) {
        Object& bar = bars.createChild("day" + std::to_string(day));
        const bool today = day == PracticeSummary::dayCount - 1;
        DesignKit::panel(bar, today ? theme::accent : theme::calm).raycastTarget = false;
        // Capped at 1 because the scale forgives a tiny excess when it rounds, and the longest day
        // could otherwise stick out above the top line.
        const auto share = static_cast<float>(
            std::min(1.0, summary.minutes[static_cast<std::size_t>(day)] / scale));
        // Vertical anchors count from the top, so the foot is at 1 and the head at 1 - share: 15
        // minutes on a scale of 25 gives a share of 0.6 and a bar from 0.4 to 1.
        bar.rect.anchorMin = {(static_cast<float>(day) + 0.15f) * slot, 1.0f - share};
        bar.rect.anchorMax = {(static_cast<float>(day) + 0.85f) * slot, 1.0f};
        // With no size added, the bar is exactly the area between its anchors.
        bar.rect.sizeDelta = {0.0f, 0.0f};
    }
    DesignKit::panel(chart.createChild("chartAxis"), theme::mutedInk).raycastTarget = false;
    // Today is one of the days shown, so the first bar lies one day less than the count back.
    DesignKit::label(chart, "chartStart", dateText(now, PracticeSummary::dayCount - 1),
                     theme::mutedInk, HorizontalAlign::Left);
    DesignKit::label(chart, "chartEnd", "Today", theme::mutedInk, HorizontalAlign::Right);
    layout.chart = &chart;
}

// The piece's sessions' accuracy as a line of dots, 0 at the foot and 100 %
// at the top, oldest on the left; the latest sessions that fit.
constexpr std::size_t lineSessions = 12;

void buildAccuracyLine(Object& row, const PieceProgress& piece) {
    Object& line = row.createChild("accuracyLine");
    DesignKit::panel(line, theme::background).raycastTarget = false;
    // With 15 sessions, count is 12 and the line starts at the fourth oldest; with none, first
    // equals the end and no dot is made.
    const std::size_t count = std::min(piece.accuracies.size(), lineSessions);
    const auto first = piece.accuracies.end() - static_cast<std::ptrdiff_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
        Object& dot = line.createChild("dot" + std::to_string(i));
        DesignKit::panel(dot, theme::calm).raycastTarget = false;
        // Divided by the full number of places, not by count, so a dot's spacing does not depend
        // on how many there are: three sessions stand at 0.042, 0.125 and 0.208, and the line
        // fills towards the right.
        const float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(lineSessions);
        // Room is kept above and below for the dots' size.
        const auto y =
            static_cast<float>(0.15 + 0.7 * (1.0 - first[static_cast<std::ptrdiff_t>(i)]));
        // Both anchors on one point fix the dot's centre and leave its size to the layout. An
        // accuracy of 100 % lies at 0.15, 50 % at 0.5 and 0 % at 0.85.
        dot.rect.anchorMin = dot.rect.anchorMax = {x, y};
        dot.rect.pivot = {0.5f, 0.5f};
    }
}

// The latest session's share of right presses; the dots show the ones before.
std::string stateText(const PieceProgress& piece) {
    std::string state = piece.learned ? "Learned" : "Under way";
    // A piece without recorded accuracies shows the bare state; back() must not be called on an
    // empty list.
    if (!piece.accuracies.empty()) {
        state += ", " + percentText(piece.accuracies.back()) + " right";
    }
    return state;
}

void buildPieces(Object& root, const PracticeSummary& summary, ProgressLayout& layout) {
    Object& pieces = root.createChild("pieces");
    DesignKit::panel(pieces, theme::card);
    DesignKit::label(pieces, "piecesTitle", "Pieces", theme::ink, HorizontalAlign::Left, true);
    Object& list = pieces.createChild("pieceList");
    // Fully transparent, so the card's colour shows between the rows.
    list.addComponent<Image>().color = {0.0f, 0.0f, 0.0f, 0.0f};
    auto& scroll = list.addComponent<ScrollList>();
    Object& rows = list.createChild("rows");
    scroll.content = &rows;
    // The rows keep the summary's order. They all share one name, so the layout gets them by
    // pointer and looks up by name only inside a row.
    for (const PieceProgress& piece : summary.pieces) {
        Object& row = rows.createChild("pieceRow");
        DesignKit::panel(row, theme::accentSoft).raycastTarget = false;
        DesignKit::label(row, "nameText", piece.title, theme::ink, HorizontalAlign::Left, true)
            .ellipsis = true;
        DesignKit::label(row, "stateText", stateText(piece), theme::mutedInk, HorizontalAlign::Left)
            .ellipsis = true;
        buildAccuracyLine(row, piece);
        layout.rows.push_back(&row);
    }
    // Made even when there are pieces, only inactive then, because the layout looks it up in
    // either case.
    DesignKit::label(pieces, "emptyText", "No practice yet: the lessons you play show here.",
                     theme::mutedInk)
        .object()
        .setActive(summary.pieces.empty());
    layout.pieces = &pieces;
}

void buildTopBar(Object& root, ProgressLayout& layout) {
    Object& bar = root.createChild("topBar");
    DesignKit::panel(bar, theme::card);
    layout.topBar = &bar;
    // The button's action runs long after this function has returned, so it holds a copy of the
    // root's address and not a reference to a local.
    Object* rootObject = &root;
    layout.back =
        &DesignKit::button(bar, "toMenu", "< Library", theme::accentSoft, theme::ink, [rootObject] {
             rootObject->engine().loadScreen(screens::library);
         }).object();
    Text& title =
        DesignKit::label(bar, "title", "Progress", theme::ink, HorizontalAlign::Center, true);
    title.ellipsis = true;
    layout.title = &title.object();
}

} // namespace

void ProgressScreen::build(Object& root) {
    DesignKit::panel(root, theme::background);
    const PracticeJournal journal(LessonJournal::pathIn(root.engine().dataDirectory()));
    // Read once and used for both the summary and the chart's dates, so they agree on which day is
    // today even if midnight passes while the screen is built.
    const double now = secondsSince1970();
    const PracticeSummary summary = PracticeSummary::of(journal.sessions(), now);

    ProgressLayout layout;
    buildTopBar(root, layout);
    buildFigures(root, summary, layout);
    buildChart(root, summary, now, layout);
    buildPieces(root, summary, layout);
    // Captured by value: the local layout is gone when the arrangement runs. The copy points to
    // the same objects, but anything added to the layout after this line would be missed.
    root.addComponent<ScreenArrangement>().arrange = [layout](const ScreenMetrics& screen) {
        layout.apply(screen);
    };
}

} // namespace ks
