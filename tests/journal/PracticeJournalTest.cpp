/*
 * Tests the practice journal's SQLite file from two sides: through PracticeJournal's own calls,
 * and by reading or spoiling the file directly. Scopes matter here, because closing the journal
 * folds the write-ahead log into the file, so the journal goes before its file is inspected or
 * damaged. LogCapture is created just before the opening under test, so the lines it counts come
 * from that opening and the calls after it.
 */
#include "journal/PracticeJournal.h"
#include "platform/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace ks {
namespace {

// The end lies 90 after the start: a session from 1000 is read back with the end 1090.
JournalSession session(const std::string& piece, double start, int presses, int wrong) {
    JournalSession row;
    row.pieceId = piece;
    row.title = "Author  " + piece;
    row.start = start;
    row.end = start + 90.0;
    row.partsPlayed = 2;
    row.presses = presses;
    row.wrongPresses = wrong;
    row.progressBefore = 1;
    row.progressAfter = 3;
    row.pieceNotes = 10;
    return row;
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What another program opening the file sees of it.
std::string pragma(const std::string& path, const char* statement) {
    // Read-only, so looking does not alter the stored rows. A statement that fails or gives no row
    // leaves the value empty, and the caller's comparison then fails.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, statement, -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW) {
        value = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    }
    // The statement goes first: sqlite3_close refuses a connection that still has one open.
    sqlite3_finalize(query);
    sqlite3_close(db);
    return value;
}

TEST(PracticeJournalTest, KeepsSessionsAcrossReopeningInWriteAheadMode) {
    test::TempDir dir;
    const std::string path = dir.file(PracticeJournal::fileName);
    {
        PracticeJournal journal(path);
        ASSERT_TRUE(journal.isOpen());
        JournalSession first = session("ode", 1000.0, 40, 4);
        // record writes the new row's id back into its argument. Passing the same object again is
        // what makes the later call rewrite that row instead of adding one.
        journal.record(first);
        EXPECT_GT(first.id, 0);
        // A part more: the same row, rewritten.
        first.partsPlayed = 3;
        first.presses = 55;
        journal.record(first);
        // A title with a quote and a semicolon is a value, not statement text.
        JournalSession second = session("buns'; DROP TABLE sessions; --", 500.0, 10, 0);
        journal.record(second);
        EXPECT_NE(second.id, first.id);
    }
    // Write-ahead mode is stored in the file itself, so a separate connection still reports it
    // after the journal has closed.
    EXPECT_EQ(pragma(path, "PRAGMA journal_mode"), "wal");

    LogCapture log;
    const PracticeJournal reopened(path);
    const auto rows = reopened.sessions();
    // Three calls to record, two rows: the second call rewrote the first row.
    ASSERT_EQ(rows.size(), 2u);
    // Oldest first.
    EXPECT_EQ(rows[0].pieceId, "buns'; DROP TABLE sessions; --");
    EXPECT_EQ(rows[1].pieceId, "ode");
    EXPECT_EQ(rows[1].title, "Author  ode");
    EXPECT_EQ(rows[1].partsPlayed, 3);
    EXPECT_EQ(rows[1].presses, 55);
    EXPECT_EQ(rows[1].wrongPresses, 4);
    EXPECT_DOUBLE_EQ(rows[1].start, 1000.0);
    EXPECT_DOUBLE_EQ(rows[1].end, 1090.0);
    EXPECT_EQ(rows[1].progressBefore, 1);
    EXPECT_EQ(rows[1].progressAfter, 3);
    EXPECT_EQ(rows[1].pieceNotes, 10);
    EXPECT_TRUE(log.errors().empty());
}

struct Damage {
    // Becomes part of the test's name, so it must be unique and is best kept to letters and
    // digits.
    const char* name;
    // Spoils the journal's file.
    std::function<void(const std::string& path)> spoil;
};

// Overwrites the bytes of the file's second page, where the rows are.
void spoilARowPage(const std::string& path) {
    {
        PracticeJournal journal(path);
        for (int i = 0; i < 200; ++i) {
            JournalSession row = session("piece" + std::to_string(i), i, 10, 1);
            journal.record(row);
        }
    }
    // The log is folded into the file when the last connection closes.
    ASSERT_FALSE(std::filesystem::exists(path + "-wal"));
    // Opening with in as well as out keeps the file's contents; out alone would empty it.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // The garbage covers bytes 4104 to 7103, inside the second page, which ends at 8192. The first
    // page, with the file header, stays whole, so the file still passes for a database and the
    // damage is left for the integrity check to find.
    file.seekp(4096 + 8);
    const std::string garbage(3000, '\x5a');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

const Damage damages[] = {
    {"NotADatabase",
     [](const std::string& path) {
         std::ofstream(path) << "these are not the pages of a database\n";
     }},
    {"FailsItsIntegrityCheck", spoilARowPage},
};

class DamagedJournalTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedJournalTest, IsSetAsideWithOneLineAndANewOneStarts) {
    test::TempDir dir;
    const std::string path = dir.file(PracticeJournal::fileName);
    // A failed ASSERT inside spoil ends that function but not this test.
    GetParam().spoil(path);
    // Read before the journal opens, to show below that the damaged file is kept byte for byte.
    const std::string spoiled = bytesOf(path);

    LogCapture log;
    PracticeJournal journal(path);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("is damaged"), std::string::npos) << log.errors()[0];
    EXPECT_NE(log.errors()[0].find(path + ".damaged"), std::string::npos) << log.errors()[0];
    EXPECT_EQ(bytesOf(path + ".damaged"), spoiled);

    ASSERT_TRUE(journal.isOpen());
    EXPECT_TRUE(journal.sessions().empty());
    JournalSession row = session("ode", 10.0, 5, 0);
    journal.record(row);
    ASSERT_EQ(journal.sessions().size(), 1u);
    // Still the one line from the opening: recording into the new file logs no error.
    EXPECT_EQ(log.errors().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedJournalTest, ::testing::ValuesIn(damages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PracticeJournalTest, AFolderThatCannotHoldItLeavesTheJournalClosed) {
    test::TempDir dir;
    // SQLite creates a missing file but not a missing folder, so the opening fails.
    const std::string path = dir.file("no-such-folder/" + std::string(PracticeJournal::fileName));
    LogCapture log;
    PracticeJournal journal(path);
    EXPECT_FALSE(journal.isOpen());
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("practice is not recorded"), std::string::npos);
    // A closed journal still accepts calls: the record leaves no session and no file behind.
    JournalSession row = session("ode", 10.0, 5, 0);
    journal.record(row);
    EXPECT_TRUE(journal.sessions().empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace ks
