/*
 * Checks how notes read from a MIDI file become a stored piece: the id made from path and notes,
 * the music and progress files written to the store, the numbering of repeats and what is left
 * after a failed write. The tests feed in the same small piece and read the result back through
 * FileParser and ServerMusicManager, so an id or a file that the library could not use would show
 * up. Each test that stores something does so below a temporary folder of its own.
 */
#include "library/MidiFileImport.h"
#include "library/LocalStore.h"

#include "data/FileParser.h"
#include "library/ServerMusicManager.h"
#include "platform/Files.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace ks {
namespace {

// Changing only the second note gives different music under the same file name, which the hash
// check needs.
MusicData twoNotes(const char* second = "E4") {
    MusicData music;
    music.notes.push_back({"C4", 0.5f, 0.0f, 0, 0.8f, 1, 0});
    music.notes.push_back({second, 0.5f, 0.5f, 0, 0.8f, 0, 0});
    return music;
}

TEST(MidiFileImport, IdsKeepWithinTheStoresLimitWhateverTheFileIsCalled) {
    // For "x.mid" the id is "my-x-" and the hash, so dropping five characters leaves the hash. It
    // fits all the cases below because it comes from the notes and not from the path.
    const std::string hash = MidiFileImport::idFor("x.mid", twoNotes()).substr(5);
    ASSERT_EQ(hash.size(), 8u);
    // A run of characters that an id cannot hold becomes one dash, even the two bytes of "ü". A
    // name with nothing usable left becomes "piece", and 300 letters are cut to 40.
    const struct {
        std::string path;
        std::string id;
    } cases[] = {
        {"/home/ann/Für_Elise (easy).MID", "my-f-r-elise-easy-" + hash},
        {"songs/ode_to_joy.mid", "my-ode-to-joy-" + hash},
        {"C:\\music\\..\\a/..mid", "my-piece-" + hash},
        {"___.mid", "my-piece-" + hash},
        {"\x01\x02tab\tname.mid", "my-tab-name-" + hash},
        {std::string(300, 'a') + ".mid", "my-" + std::string(40, 'a') + "-" + hash},
    };
    for (const auto& c : cases) {
        const std::string id = MidiFileImport::idFor(c.path, twoNotes());
        EXPECT_EQ(id, c.id) << c.path;
        EXPECT_TRUE(ServerMusicManager::isUsableId(id)) << id;
    }
    // The hash tells pieces of the same name apart.
    EXPECT_NE(MidiFileImport::idFor("a.mid", twoNotes("E4")),
              MidiFileImport::idFor("a.mid", twoNotes("F4")));
}

TEST(MidiFileImport, StoresTheMusicAndANewProgressFileThatTheLibraryReadsBack) {
    test::TempDir data;
    const std::string store = data.path() + "/Music";
    const std::string id = MidiFileImport::store(LocalStore(store), "/tmp/my_song.mid", twoNotes());

    const std::string base = store + "/m_" + id;
    EXPECT_EQ(ServerMusicManager::idFromMusicFile(base + ".msc"), id);
    const MusicData music = FileParser::load(base + ".msc");
    EXPECT_EQ(music.notes, twoNotes().notes);
    EXPECT_EQ(music.id, id);
    EXPECT_EQ(music.name, "my song");
    // Only id and name are set, so the new record must equal a default MusicMeta in its other
    // fields.
    MusicMeta expected;
    expected.id = id;
    expected.name = "my song";
    EXPECT_EQ(FileParser::loadMeta(base + ".msm"), expected);
}

TEST(MidiFileImport, TheSameFileAddedAgainIsAPieceOfItsOwn) {
    test::TempDir data;
    const std::string store = data.path() + "/Music";
    const std::string first = MidiFileImport::store(LocalStore(store), "song.mid", twoNotes());
    MusicMeta progressed = FileParser::loadMeta(store + "/m_" + first + ".msm");
    progressed.progress = 7;
    FileParser::saveMeta(progressed, store + "/m_" + first + ".msm");

    const std::string second = MidiFileImport::store(LocalStore(store), "song.mid", twoNotes());
    const std::string third = MidiFileImport::store(LocalStore(store), "song.mid", twoNotes());
    // Same name and same notes give the same id, so the store has to add "-2" and then "-3" rather
    // than overwrite the first piece and its progress of 7.
    EXPECT_EQ(second, first + "-2");
    EXPECT_EQ(third, first + "-3");
    EXPECT_EQ(FileParser::loadMeta(store + "/m_" + first + ".msm").progress, 7);
    EXPECT_EQ(FileParser::loadMeta(store + "/m_" + second + ".msm").progress, 1);
    EXPECT_EQ(Files::listFiles(store, "*.msc").size(), 3u);
}

TEST(MidiFileImport, AFailedWriteLeavesNothingBehind) {
    test::TempDir data;
    const std::string store = data.path() + "/Music";
    {
        // A disk that takes no more than a few bytes: the music file's write fails.
        test::FileSizeLimit limit(16);
        EXPECT_THROW(MidiFileImport::store(LocalStore(store), "song.mid", twoNotes()),
                     std::runtime_error);
    }
    EXPECT_TRUE(Files::listFiles(store).empty());
}

} // namespace
} // namespace ks
