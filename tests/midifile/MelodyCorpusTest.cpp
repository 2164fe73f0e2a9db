#include "midifile/CorpusScore.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

// The default import over the corpus of known melodies with accompaniment:
// nearly every file's melody found whole, none badly, few notes added.
TEST(MelodyCorpus, TheDefaultImportFindsTheMelodyOfNearlyEveryFile) {
    LogCapture quiet;
    const std::vector<std::string> files = test::corpusFiles();
    ASSERT_GE(files.size(), 40u);
    int good = 0;
    int imported = 0;
    int added = 0;
    for (const std::string& path : files) {
        const test::CorpusScore score = test::scoreFile(path);
        EXPECT_TRUE(score.failure.empty()) << score.file << ": " << score.failure;
        EXPECT_GE(score.share(), 0.5)
            << score.file << ": " << score.matched << " of " << score.melodyNotes;
        good += score.share() >= 0.95;
        imported += score.importedNotes;
        added += score.added();
    }
    EXPECT_GE(good * 10, static_cast<int>(files.size()) * 9);
    EXPECT_LE(added * 50, imported);
}

} // namespace
} // namespace ks
