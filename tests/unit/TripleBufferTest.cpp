/*
 * Checks the hand-over of records from one writer to one reader through three slots. The writer
 * fills back() and then calls publish(); the reader calls take(), which gives the newest record
 * and whether it is new since the last take. The first tests step through this on one thread, and
 * the last runs both sides at once to look for torn or outdated records.
 */
#include "video/TripleBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

namespace
{

// The record spans 62 words of eight bytes, 496 in all, too much to write in one step, so a slot
// shared by both sides would show mixed serials.
struct Record
{
    uint64_t serial = 0;
    std::array<uint64_t, 61> payload {};   // every word equals serial when the record is whole
};

// Fills the slot completely before publishing it. back() must be called anew for each record,
// because publishing passes the slot on.
void write (vd::TripleBuffer<Record>& buffer, uint64_t serial)
{
    auto& slot = buffer.back();
    slot.serial = serial;
    slot.payload.fill (serial);
    buffer.publish();
}

} // namespace

//==============================================================================
TEST (TripleBuffer, StartsZeroAndNotFresh)
{
    vd::TripleBuffer<Record> buffer;
    const auto taken = buffer.take();

    EXPECT_FALSE (taken.fresh);
    EXPECT_EQ (taken.value.serial, 0u);
    EXPECT_EQ (taken.value.payload.back(), 0u);
}

TEST (TripleBuffer, TwoPublicationsBeforeOneTakeGiveTheNewerOnce)
{
    vd::TripleBuffer<Record> buffer;
    write (buffer, 1);
    write (buffer, 2);

    const auto first = buffer.take();
    EXPECT_TRUE (first.fresh);
    EXPECT_EQ (first.value.serial, 2u);

    const auto second = buffer.take();
    EXPECT_FALSE (second.fresh);
    // The value is a reference into the buffer: a take without a new publication returns the same
    // slot.
    EXPECT_EQ (&second.value, &first.value);
    EXPECT_EQ (second.value.serial, 2u);
}

TEST (TripleBuffer, EveryPublicationTakenInTurnIsFresh)
{
    vd::TripleBuffer<Record> buffer;

    for (uint64_t serial = 1; serial <= 10; ++serial)
    {
        write (buffer, serial);
        const auto taken = buffer.take();
        EXPECT_TRUE (taken.fresh);
        EXPECT_EQ (taken.value.serial, serial);
    }
}

TEST (TripleBuffer, WriterNeverFillsTheSlotTheReaderHolds)
{
    vd::TripleBuffer<Record> buffer;
    write (buffer, 1);
    const auto held = buffer.take();
    ASSERT_EQ (held.value.serial, 1u);

    // Many publications without a take cycle the other two slots only.
    for (uint64_t serial = 2; serial < 20; ++serial)
    {
        // Tested before each write, since the writer's slot changes with every publication.
        EXPECT_NE (&buffer.back(), &held.value);
        write (buffer, serial);
    }

    EXPECT_EQ (held.value.serial, 1u);
    EXPECT_EQ (buffer.take().value.serial, 19u);
}

//==============================================================================
// The writer publishes numbered records as fast as it can while the reader takes
// them: the reader must never see a torn record, nor one older than before.
TEST (TripleBufferThreads, ReaderSeesWholeRecordsInOrder)
{
    constexpr uint64_t lastSerial = 200000;
    vd::TripleBuffer<Record> buffer;
    // Setting failed ends both loops, so the join below does not wait for the remaining records.
    std::atomic<bool> failed { false }, writerDone { false };

    std::thread writer ([&]
    {
        for (uint64_t serial = 1; serial <= lastSerial && ! failed.load(); ++serial)
            write (buffer, serial);

        writerDone.store (true);
    });

    uint64_t seen = 0;
    uint64_t freshTakes = 0;

    while (! failed.load())
    {
        // A take that starts after the writer finished and finds nothing fresh ends the run.
        const bool finished = writerDone.load();
        const auto taken = buffer.take();
        const auto serial = taken.value.serial;

        bool whole = true;

        for (auto word : taken.value.payload)
            whole = whole && word == serial;

        // A fresh record must be newer than the last one seen, though serials may be skipped; one
        // that is not fresh must be that same record again.
        const bool inOrder = taken.fresh ? serial > seen : serial == seen;

        if (! whole || ! inOrder)
        {
            failed.store (true);
            ADD_FAILURE() << "record " << serial << " after " << seen
                          << (whole ? " out of order" : " torn") << (taken.fresh ? " (fresh)" : "");
        }

        // The flag was read before the take. Read afterwards, it could hide a last record
        // published between the two.
        if (finished && ! taken.fresh)
            break;

        freshTakes += taken.fresh ? 1 : 0;
        seen = serial;
    }

    // The thread uses the locals above by reference, so it must end before they do.
    writer.join();
    // Records in between may be lost, but the last one published must arrive.
    EXPECT_EQ (seen, lastSerial);
    EXPECT_GT (freshTakes, 0u);
}
