#pragma once

#include "journal/JournalSession.h"

#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace ks {

// The learner's practice sessions in an SQLite database (write-ahead log, one
// statement per write, so a killed app loses at most what was not yet
// written). A file that is not a database or fails its integrity check is set
// aside as ".damaged" with one error line and a new journal is started; one
// that cannot be opened at all leaves the journal closed, with an error line:
// the lessons go on unrecorded.
class PracticeJournal {
public:
    static constexpr const char* fileName = "journal.sqlite";

    explicit PracticeJournal(std::string path);
    ~PracticeJournal();
    PracticeJournal(const PracticeJournal&) = delete;
    PracticeJournal& operator=(const PracticeJournal&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    // Adds the session (id 0, which then gets the row's id) or rewrites its
    // row. A failure is an error line: the lesson goes on.
    void record(JournalSession& session);
    // Every session, oldest first; none from a closed journal.
    std::vector<JournalSession> sessions() const;

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    using Database = std::unique_ptr<sqlite3, Closer>;

    // The opened and checked database; throws when it cannot be.
    Database open() const;
    void setAside(const std::string& problem) const;

    std::string path_;
    Database db_;
};

} // namespace ks
