#include "video/VideoDecoder.h"

#include "support/VideoFixtures.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

using vd::VideoDecoder;
using vd::VideoFrame;

/** Reads frames as the analyser and the editor do, checking that every frame it holds
    stays whole and shows the picture of its own time while it holds it. */
class FrameReader
{
public:
    explicit FrameReader (const VideoDecoder& d) : decoder (d), thread ([this] { run(); }) {}

    ~FrameReader()
    {
        stop = true;
        thread.join();
    }

    std::atomic<int> framesChecked { 0 };
    std::atomic<int> faults { 0 };

private:
    void run()
    {
        uint64_t lastSerial = 0;

        while (! stop)
        {
            const auto frame = decoder.getLatestFrame();
            const auto info = decoder.getInfo();

            if (frame == nullptr)
            {
                std::this_thread::yield();
                continue;
            }

            if (frame->serial < lastSerial)
                ++faults;

            lastSerial = frame->serial;

            // Read the pixels twice, as a reader that works on a frame for a while would.
            for (int pass = 0; pass < 2; ++pass)
            {
                if (frame->width != 64 || frame->height != 48 || frame->pixels.size() != (size_t) (64 * 48))
                {
                    ++faults;
                    break;
                }

                const auto expected = (int) std::lround (frame->pts * 30.0);

                for (size_t i = 0; i < frame->pixels.size(); i += 97)
                    if (vd::test::numberedFrameOf (frame->pixels[i]) != expected)
                    {
                        ++faults;
                        break;
                    }
            }

            juce::ignoreUnused (info);
            ++framesChecked;
            std::this_thread::yield();
        }
    }

    const VideoDecoder& decoder;
    std::atomic<bool> stop { false };
    std::thread thread;
};

TEST (VideoDecoderThreads, ReadersNeverSeeAFrameChangeWhileTheyHoldIt)
{
    VideoDecoder decoder;
    juce::String error;
    ASSERT_TRUE (decoder.open (vd::test::numberedFramesVideo(), error)) << error;

    FrameReader analyser (decoder), editor (decoder);

    // Time moves forward in small steps, jumps back and ahead, as the analyser's clock can.
    juce::Random random (7);
    uint64_t published = 0;

    // Each step gives the decoder a moment to follow, so a slow (sanitized, loaded) machine
    // still sees many publications; a fast one moves on as soon as a new frame is out.
    for (int step = 0; step < 300 || published <= 20; ++step)
    {
        ASSERT_LT (step, 3000) << "the decoder stopped publishing";
        decoder.requestedTime = step % 50 == 49 ? random.nextDouble() * 4.0 : (step % 120) * 0.033;
        vd::test::waitUntil ([&]
        {
            const auto frame = decoder.getLatestFrame();
            return frame != nullptr && frame->serial > published;
        }, 50);

        if (const auto frame = decoder.getLatestFrame())
            published = std::max (published, frame->serial);
    }

    ASSERT_TRUE (vd::test::waitUntil ([&] { return analyser.framesChecked > 10 && editor.framesChecked > 10; }));
    EXPECT_GT (published, 20u);
    EXPECT_EQ (analyser.faults, 0);
    EXPECT_EQ (editor.faults, 0);
}

TEST (VideoDecoderThreads, OpeningAndClosingWhileOthersRead)
{
    VideoDecoder decoder;
    FrameReader analyser (decoder);

    for (int round = 0; round < 6; ++round)
    {
        juce::String error;
        ASSERT_TRUE (decoder.open (vd::test::numberedFramesVideo(), error)) << error;
        decoder.requestedTime = round * 0.5;
        EXPECT_TRUE (vd::test::waitUntil ([&] { return decoder.getLatestFrame() != nullptr; }));

        if (round % 2 == 0)
            decoder.close();
    }

    decoder.close();
    EXPECT_EQ (analyser.faults, 0);
}

} // namespace
