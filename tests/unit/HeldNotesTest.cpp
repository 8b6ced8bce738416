#include "core/HeldNotes.h"
#include "core/MidiHandOver.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace
{

using vd::HeldNotes;

constexpr int kBlock = 512;
constexpr int kRoom = 4096;

void add (juce::MidiBuffer& buffer, std::initializer_list<juce::uint8> bytes, int position = 0)
{
    const std::vector<juce::uint8> data (bytes);
    buffer.addEvent (data.data(), (int) data.size(), position);
}

/** The notes `held` lets go of, in order; it holds none afterwards. */
std::vector<int> released (HeldNotes& held)
{
    juce::MidiBuffer offs;
    held.releaseInto (offs, kRoom, 0);

    std::vector<int> notes;

    for (const auto e : offs)
    {
        EXPECT_TRUE (e.getMessage().isNoteOff());
        notes.push_back (e.getMessage().getNoteNumber());
    }

    return notes;
}

/** Passes `source` on into a target with room to spare, following it. */
void follow (HeldNotes& held, const juce::MidiBuffer& source)
{
    juce::MidiBuffer target;
    held.addAndFollow (target, kRoom, source, kBlock);
}

TEST (HeldNotes, NotesStartAndEndAsTheListenerHearsThem)
{
    HeldNotes held;
    juce::MidiBuffer events;
    add (events, { 0x90, 60, 100 }, 0);
    add (events, { 0x91, 64, 90 }, 10);
    add (events, { 0x80, 60, 0 }, 20);
    add (events, { 0x92, 67, 80 }, 30);
    add (events, { 0x92, 67, 0 }, 40);     // a note-on without velocity ends its note
    add (events, { 0x90, 72, 100 }, 50);
    follow (held, events);

    EXPECT_EQ (released (held), (std::vector<int> { 64, 72 }));
    EXPECT_TRUE (released (held).empty()) << "released notes are forgotten";

    for (const juce::uint8 allOff : { 123, 120 })   // all notes off, all sound off
    {
        juce::MidiBuffer more;
        add (more, { 0x90, 60, 100 }, 0);
        add (more, { 0xb3, allOff, 0 }, 5);
        follow (held, more);
        EXPECT_TRUE (released (held).empty()) << "controller " << (int) allOff;
    }
}

// A malformed event, from a host or a file, is passed on and holds or ends nothing;
// a note number of 128 or more used to stop the whole process.
TEST (HeldNotes, AnyBytesAreSafe)
{
    const std::vector<std::vector<juce::uint8>> malformed {
        { 0x90, 200, 100 },     // note number out of range
        { 0x90, 128, 1 },
        { 0x80, 255, 0 },
        { 0x90, 61, 200 },      // velocity out of range
        { 0x90, 62 },           // note-on cut short
        { 0x90 },
        { 0x80, 61 },
        { 0xb0, 123 },          // all notes off cut short
        { 0xf0, 0x7e, 0x90, 0x3c, 0x40, 0xf7 },   // system exclusive with note-like bytes inside
    };

    HeldNotes held;
    juce::MidiBuffer events;
    add (events, { 0x90, 61, 100 }, 0);

    for (const auto& bytes : malformed)
        events.addEvent (bytes.data(), (int) bytes.size(), 1);

    juce::MidiBuffer target;
    held.addAndFollow (target, kRoom, events, kBlock);

    EXPECT_EQ (target.getNumEvents(), 1 + (int) malformed.size()) << "every event is passed on";
    EXPECT_EQ (released (held), std::vector<int> { 61 });
}

// Only what reached the listener is followed: what found no room in its buffer, or lies
// beyond the block, never started a note there.
TEST (HeldNotes, FollowsOnlyWhatWentIn)
{
    juce::MidiBuffer video;
    add (video, { 0x90, 60, 100 }, 0);
    add (video, { 0x90, 62, 100 }, 10);
    add (video, { 0x90, 64, 100 }, 20);
    add (video, { 0x90, 65, 100 }, kBlock);    // the next block's

    struct Case
    {
        int hostEvents;       // already in the listener's buffer
        int roomForEvents;
        std::vector<int> followed;
    };

    for (const auto& c : { Case { 0, 8, { 60, 62, 64 } },
                           Case { 0, 2, { 60, 62 } },
                           Case { 1, 2, { 60 } },
                           Case { 2, 2, {} } })
    {
        juce::MidiBuffer target;

        for (int i = 0; i < c.hostEvents; ++i)
            add (target, { 0x9f, 40, 100 }, 0);

        HeldNotes held;
        held.addAndFollow (target, c.roomForEvents * vd::storedEventSize (3), video, kBlock);

        EXPECT_EQ (target.getNumEvents(), c.hostEvents + (int) c.followed.size());
        EXPECT_EQ (released (held), c.followed) << c.hostEvents << " host events, room for " << c.roomForEvents;
    }
}

} // namespace
