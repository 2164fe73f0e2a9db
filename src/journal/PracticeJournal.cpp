/*
 * Keeps practice sessions as rows of one SQLite table and turns database failures into log lines.
 * The constructor opens and checks the database; record and sessions then work on the handle it
 * left, and do nothing when that is null. Inside, SQLite's result codes become exceptions in fail.
 * Damage has a type of its own because it alone leads to a second attempt with a new file.
 */
#include "journal/PracticeJournal.h"

#include "platform/Log.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace ks {

namespace {

// The file is there but is no sound journal: it is set aside.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// INTEGER PRIMARY KEY makes id the table's rowid, which is why sqlite3_last_insert_rowid yields a
// new session's id. IF NOT EXISTS leaves an existing table as it is, so a column added here does
// not reach journals already on disk.
const char* const schema = "CREATE TABLE IF NOT EXISTS sessions ("
                           " id INTEGER PRIMARY KEY,"
                           " piece_id TEXT NOT NULL,"
                           " title TEXT NOT NULL,"
                           " start REAL NOT NULL,"
                           " end REAL NOT NULL,"
                           " parts_played INTEGER NOT NULL,"
                           " presses INTEGER NOT NULL,"
                           " wrong_presses INTEGER NOT NULL,"
                           " progress_before INTEGER NOT NULL,"
                           " progress_after INTEGER NOT NULL,"
                           " piece_notes INTEGER NOT NULL)";

// Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and
// 267 & 0xff is 11, SQLITE_CORRUPT.
bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// sqlite3_errmsg tells of the connection's latest call, so this must run before db is used again.
// Without a handle, the code's general text stands in.
[[noreturn]] void fail(sqlite3* db, int code, const std::string& doing) {
    const std::string message = doing + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    if (isDamage(code)) {
        throw Damaged(message);
    }
    throw std::runtime_error(message);
}

// A prepared statement whose values are bound, never spliced into its text.
class Statement {
public:
    // When this throws, the destructor does not run; nothing leaks, as SQLite leaves the statement
    // null on an error.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (const int code = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
            code != SQLITE_OK) {
            fail(db, code, "preparing a statement");
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int at, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the string need not
        // outlive it. Parameters count from 1, while the columns read below count from 0.
        check(sqlite3_bind_text(statement_, at, text.c_str(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int at, double value) {
        check(sqlite3_bind_double(statement_, at, value));
        return *this;
    }
    Statement& bind(int at, std::int64_t value) {
        check(sqlite3_bind_int64(statement_, at, value));
        return *this;
    }
    Statement& bind(int at, int value) {
        check(sqlite3_bind_int(statement_, at, value));
        return *this;
    }
    // True while there is a row to read.
    bool step() {
        const int code = sqlite3_step(statement_);
        if (code == SQLITE_ROW) {
            return true;
        }
        if (code != SQLITE_DONE) {
            fail(db_, code, "running a statement");
        }
        return false;
    }
    std::string text(int column) const {
        // A NULL column comes back as a null pointer, from which no std::string may be built; it
        // reads as empty text.
        const auto* text = sqlite3_column_text(statement_, column);
        return text ? reinterpret_cast<const char*>(text) : "";
    }
    double real(int column) const { return sqlite3_column_double(statement_, column); }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    int number(int column) const { return sqlite3_column_int(statement_, column); }

private:
    void check(int code) const {
        if (code != SQLITE_OK) {
            fail(db_, code, "binding a value");
        }
    }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

void execute(sqlite3* db, const char* sql) {
    Statement statement(db, sql);
    while (statement.step()) {
    }
}

// A sound database answers with the single row "ok"; otherwise the first row names a problem and
// goes into the message. No row at all leaves the verdict empty and counts as damage too.
void checkIntegrity(sqlite3* db) {
    Statement check(db, "PRAGMA integrity_check");
    std::string verdict;
    if (check.step()) {
        verdict = check.text(0);
    }
    if (verdict != "ok") {
        throw Damaged("integrity check: " + verdict);
    }
}

} // namespace

void PracticeJournal::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

// The inner try deals with damage alone and opens a second time at most. Any other failure, a
// failing setAside or a failing second open reaches the outer catch, and db_ stays null.
PracticeJournal::PracticeJournal(std::string path) : path_(std::move(path)) {
    try {
        try {
            db_ = open();
        } catch (const Damaged& damage) {
            // Unwinding out of open has already closed the damaged database, so its files are no
            // longer held by this connection when they are renamed.
            setAside(damage.what());
            db_ = open();
        }
    } catch (const std::exception& error) {
        Log::error("practice journal ", path_, " cannot be opened: ", error.what(),
                   "; practice is not recorded");
    }
}

PracticeJournal::~PracticeJournal() = default;

PracticeJournal::Database PracticeJournal::open() const {
    sqlite3* raw = nullptr;
    const int code =
        sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite may hand back a handle even when opening fails, and it has to be closed as well, so
    // it gets its owner before the code is looked at.
    Database db(raw);
    if (code != SQLITE_OK) {
        fail(raw, code, "opening");
    }
    // Waits up to two seconds for another connection's lock instead of failing at once. Set before
    // the first statement so that it covers that one too.
    sqlite3_busy_timeout(db.get(), 2000);
    Statement mode(db.get(), "PRAGMA journal_mode=WAL");
    if (!mode.step() || mode.text(0) != "wal") {
        throw std::runtime_error("the write-ahead log cannot be used");
    }
    // Comes before the schema, so that the table is created only in a file that has passed.
    checkIntegrity(db.get());
    execute(db.get(), schema);
    return db;
}

// The database and its log files are kept together, so that the log of the
// damaged one is never played into the new one.
void PracticeJournal::setAside(const std::string& problem) const {
    // The name is fixed, so a journal damaged later takes the place of one kept earlier.
    const std::string kept = path_ + ".damaged";
    std::error_code error;
    std::filesystem::rename(path_, kept, error);
    for (const char* log : {"-wal", "-shm"}) {
        // SQLite removes these files when the last connection closes in good order, so their
        // absence is nothing unusual.
        std::error_code ignored;
        if (std::filesystem::exists(path_ + log, ignored)) {
            std::filesystem::rename(path_ + log, kept + log, ignored);
        }
    }
    if (error) {
        Log::error("practice journal ", path_, " is damaged and is ignored: ", problem, "; ",
                   error.message());
        // Goes to the constructor's outer catch and skips the second open, which would meet the
        // same file again.
        throw std::runtime_error("it cannot be set aside");
    }
    Log::error("practice journal ", path_, " is damaged and is ignored: ", problem, "; kept as ",
               kept, "; a new one is started");
}

void PracticeJournal::record(JournalSession& session) {
    if (!db_) {
        return;
    }
    try {
        // Both texts number the same ten columns ?1 to ?10, so one chain of binds serves either.
        // ?11 exists only in the UPDATE; binding it to the INSERT would fail as out of range.
        Statement write(db_.get(),
                        session.id == 0
                            ? "INSERT INTO sessions (piece_id, title, start, end, parts_played,"
                              " presses, wrong_presses, progress_before, progress_after,"
                              " piece_notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"
                            : "UPDATE sessions SET piece_id = ?1, title = ?2, start = ?3,"
                              " end = ?4, parts_played = ?5, presses = ?6, wrong_presses = ?7,"
                              " progress_before = ?8, progress_after = ?9, piece_notes = ?10"
                              " WHERE id = ?11");
        write.bind(1, session.pieceId)
            .bind(2, session.title)
            .bind(3, session.start)
            .bind(4, session.end)
            .bind(5, session.partsPlayed)
            .bind(6, session.presses)
            .bind(7, session.wrongPresses)
            .bind(8, session.progressBefore)
            .bind(9, session.progressAfter)
            .bind(10, session.pieceNotes);
        if (session.id != 0) {
            write.bind(11, session.id);
        }
        write.step();
        // Reached only when the step succeeded: after a failed insert the id stays 0, and the next
        // call inserts again instead of updating a row that does not exist.
        if (session.id == 0) {
            session.id = sqlite3_last_insert_rowid(db_.get());
        }
    } catch (const std::exception& error) {
        Log::error("practice journal ", path_, ": the session cannot be written: ", error.what());
    }
}

std::vector<JournalSession> PracticeJournal::sessions() const {
    std::vector<JournalSession> found;
    if (!db_) {
        return found;
    }
    try {
        // Sessions with the same start follow their ids. PracticeSummary::of relies on this order
        // to find each piece's latest session.
        Statement read(db_.get(), "SELECT id, piece_id, title, start, end, parts_played, presses,"
                                  " wrong_presses, progress_before, progress_after, piece_notes"
                                  " FROM sessions ORDER BY start, id");
        while (read.step()) {
            // The braces fill the members in their declared order, so the SELECT list, these
            // indexes and JournalSession have to change together.
            found.push_back({read.integer(0), read.text(1), read.text(2), read.real(3),
                             read.real(4), read.number(5), read.number(6), read.number(7),
                             read.number(8), read.number(9), read.number(10)});
        }
    } catch (const std::exception& error) {
        // Rows read before the failure stay in the result, so the list may be a partial one.
        Log::error("practice journal ", path_, ": the sessions cannot be read: ", error.what());
    }
    return found;
}

} // namespace ks
