// Which notes the default import takes as the melody, over the MIDI corpus:
// one row a file (melody notes, matched, missing, added), then the share of
// files at 95 % or better, the worst file and the added notes in all. With
// --track, the same with each file's melody chosen on the import card: of
// the tracks (or channels) the card lists, the one whose line is the truth's,
// found by trying each one.
#include "midifile/CorpusScore.h"
#include "midifile/MelodyLine.h"
#include "midifile/MidiReader.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

int main(int argc, char** argv) {
    using namespace ks;
    const bool chooseTrack = argc > 1 && std::strcmp(argv[1], "--track") == 0;
    LogCapture quiet;
    int files = 0;
    int good = 0;
    int melody = 0;
    int imported = 0;
    int added = 0;
    double worst = 1;
    std::printf("%-36s %6s %7s %7s %5s %6s\n", "file", "melody", "matched", "missing", "added",
                "share");
    for (const std::string& path : test::corpusFiles()) {
        test::CorpusScore score = test::scoreFile(path);
        for (const midi::MidiTrack& voice : chooseTrack
                                                ? midi::melodyCandidates(midi::readSong(path))
                                                : std::vector<midi::MidiTrack>{}) {
            if (voice.notes.empty()) {
                continue;
            }
            const test::CorpusScore tried =
                test::scoreFile(path, {voice.number, std::nullopt, voice.channel});
            if (tried.failure.empty() &&
                tried.matched - tried.added() > score.matched - score.added()) {
                score = tried;
            }
        }
        std::printf("%-36s %6d %7d %7d %5d %5.1f%%%s%s\n", score.file.c_str(), score.melodyNotes,
                    score.matched, score.missing(), score.added(), 100 * score.share(),
                    score.failure.empty() ? "" : "  refused: ", score.failure.c_str());
        ++files;
        good += score.share() >= 0.95;
        worst = std::min(worst, score.share());
        melody += score.melodyNotes;
        imported += score.importedNotes;
        added += score.added();
    }
    std::printf("\n%d files; %d (%.0f %%) at 95 %% or better; worst %.1f %%; %d melody notes; "
                "added %d of %d imported (%.2f %%)\n",
                files, good, 100.0 * good / files, 100 * worst, melody, added, imported,
                imported ? 100.0 * added / imported : 0.0);
}
