/*
 * Drives NullMidi by connecting and disconnecting named devices and checks what it reports.
 * Changes are queued until poll, and events then holds just what came since the poll before.
 */
#include "platform/Midi.h"
#include "platform/null/NullMidi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ks {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(MidiTest, ADeviceThatGoesAwayReleasesTheNotesItHeldJustBeforeItGoes) {
    NullMidi midi;
    midi.connect("Stage Piano");
    midi.noteOn(60, 100);
    midi.noteOn(64, 90);
    midi.noteOn(67, 80);
    // Released by hand, so 64 must not be released a second time when the device goes; only 60 and
    // 67 are still held.
    midi.noteOff(64);
    midi.poll();
    midi.connect("Pads");
    // A note belongs to the device connected last, here Pads, so it stays held when the piano
    // goes.
    midi.noteOn(48, 70);
    midi.disconnect("Stage Piano");
    midi.poll();
    EXPECT_THAT(midi.events(),
                ElementsAre(MidiEvent::added("Pads"), MidiEvent::noteOn(48, 70, "Pads"),
                            MidiEvent::noteOff(60, "Stage Piano"),
                            MidiEvent::noteOff(67, "Stage Piano"),
                            MidiEvent::removed("Stage Piano")));
    EXPECT_THAT(midi.devices(), ElementsAre("Pads"));

    // Nothing is left to release the next time it goes, after coming back.
    midi.connect("Stage Piano");
    midi.disconnect("Stage Piano");
    midi.poll();
    EXPECT_THAT(midi.events(),
                ElementsAre(MidiEvent::added("Stage Piano"), MidiEvent::removed("Stage Piano")));
}

TEST(MidiTest, PortsThatOnlyPassOnWhatOthersSendAreNoInstrument) {
    NullMidi midi;
    // Both spellings of the through port are connected but must not be listed as devices.
    midi.connect("Midi Through Port-0");
    midi.connect("Midi Through:Midi Through Port-0 14:0");
    midi.connect("USB Keyboard:USB Keyboard MIDI 1 20:0");
    midi.poll();
    EXPECT_THAT(midi.devices(), ElementsAre("USB Keyboard:USB Keyboard MIDI 1 20:0"));
    midi.disconnect("USB Keyboard:USB Keyboard MIDI 1 20:0");
    midi.poll();
    EXPECT_THAT(midi.devices(), IsEmpty());
}

} // namespace
} // namespace ks
