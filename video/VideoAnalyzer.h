#pragma once

#include "core/HostTransport.h"
#include "core/Parameters.h"
#include "video/BarState.h"
#include "video/ScanSnapshot.h"
#include "video/TripleBuffer.h"
#include "video/VideoDecoder.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace vd
{

/** The analysis thread, "Vandrel Video Analyzer". About every 10 ms it advances the video
    clock (with the host's transport or running free), asks the decoder for the matching
    video time, measures the four scan bars on the newest frame and publishes the result
    as a `ScanSnapshot`: to the audio thread through `buffer`, to the editor through
    `copyGuiSnapshot`. It runs for the processor's whole life, with or without a video.
*/
class VideoAnalyzer : private juce::Thread
{
public:
    VideoAnalyzer (VideoDecoder& decoder, const ParamRefs& refs, const HostTransport& transport);
    ~VideoAnalyzer() override;

    /** Starts the thread. Message thread. */
    void start();

    /** Stops the thread, waiting at most 2 s. Message thread. */
    void stop();

    /** Copies the last published snapshot whole. Message thread; briefly takes a lock
        that the analyser holds only while it copies a snapshot. */
    void copyGuiSnapshot (ScanSnapshot& destination) const;

    /** Set by the processor after a video opened: the next pass restarts the free-run clock. */
    std::atomic<bool> resetClock { false };

    /** The audio thread's side: take() once per block, read the snapshot in place. */
    TripleBuffer<ScanSnapshot> buffer;

    //==============================================================================
    /** The two steps of a pass, run by the thread every 10 ms (now in ms, dt in s). Only one
        thread may run passes: call them directly only while the thread is not running. */
    void updateClock (double nowMs, double dt);
    void analyse (double nowMs, double dt);

    /** Measures one bar on the current frame (null when none) into `out` and updates the
        bar's memory. `previousFrame`, when not null, serves motion. Analyser thread. */
    void analyseBar (int bar, const VideoFrame* currentFrame, const VideoFrame* previousFrame,
                     double dt, BarData& out);

    /** A bar's end points, in normalised frame coordinates, at the given clock time. */
    static void computeGeometry (const ParamRefs::Bar& bar, double time,
                                 float& x0, float& y0, float& x1, float& y1);

    /** Averages the valid bars' features into `overall`: Hue as a circular mean weighted by
        each bar's saturation, all zero when no bar is valid. */
    static void computeOverall (ScanSnapshot& snapshot);

    /** The memory of one bar, for inspection while the thread is not running. */
    const BarState& getBarState (int bar) const     { return barStates[(size_t) bar]; }

private:
    void run() override;

    VideoDecoder& decoder;
    const ParamRefs& refs;
    const HostTransport& transport;

    mutable std::mutex guiMutex;
    ScanSnapshot guiCopy;

    uint64_t passSerial = 0;
    double freeRunClock = 0.0;
    double clock = 0.0;
    double videoTime = 0.0;
    bool playing = false;
    bool hostSynced = false;

    std::shared_ptr<const VideoFrame> currentFrame, previousFrame;
    uint64_t currentSerial = 0;
    double currentArrivalMs = 0.0;

    std::array<BarState, kNumBars> barStates {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoAnalyzer)
};

} // namespace vd
