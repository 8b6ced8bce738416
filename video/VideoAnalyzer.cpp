/*
 * Runs a thread that about every 10 ms measures the newest decoded frame along the scan bars and
 * publishes the result as a snapshot. A pass first settles the clock and the video time asked of
 * the decoder, then measures each bar where that clock puts it, and averages the valid bars. The
 * snapshot goes out twice: as a copy under a mutex for the GUI and through a buffer of slots.
 * Smoothing, hysteresis, speed and toggle rate live in per-bar state carried from pass to pass, so
 * updateClock must come before analyse and both need the same dt.
 */
#include "video/VideoAnalyzer.h"
#include "video/BarSampler.h"

#include <algorithm>
#include <cmath>

namespace vd
{

namespace
{
    constexpr double kPassIntervalMs = 10.0;
    constexpr double kMaxPassDt = 0.1;             // a stall never jumps clocks or smoothing further
    constexpr double kHostFreshMs = 250.0;         // an older transport report means the host stopped
    constexpr double kMaxExtrapolationMs = 100.0;
    constexpr double kMotionHoldMs = 150.0;        // the previous frame serves motion this long
    constexpr int kStopTimeoutMs = 2000;

    constexpr float kTwoPi = juce::MathConstants<float>::twoPi;

    // These values are the integers the mode and sweep parameters hold, so the order of both enums
    // is fixed by those parameters.
    enum Mode { kModeBrightness, kModeDarkness, kModeMotion, kModeEdges, kModeColour };
    enum Sweep { kStatic, kSweepH, kSweepV, kPingPongH, kPingPongV, kRotate };

    /** A circular mean of hues given as weighted sums of sin and cos, in [0, 1). */
    float hueFromSums (float sinSum, float cosSum) noexcept
    {
        // Summing sines and cosines lets hues 0.9 and 0.1 average to 0 rather than 0.5. The angle
        // comes out as -0.5 to 0.5 of a turn, so -0.25 is lifted to 0.75.
        const auto hue = std::atan2 (sinSum, cosSum) / kTwoPi;
        return hue < 0.0f ? hue + 1.0f : hue;
    }

    struct HueSaturation
    {
        float hue, saturation, max;
    };

    HueSaturation hueSaturation (float r, float g, float b) noexcept
    {
        const auto max = std::max ({ r, g, b });
        const auto min = std::min ({ r, g, b });
        const auto delta = max - min;
        const auto saturation = max > 1.0e-6f ? delta / max : 0.0f;

        // A grey has no hue, and dividing by its delta would blow up.
        if (delta < 1.0e-6f)
            return { 0.0f, saturation, max };

        float hue;

        // Exact comparison works because max is a copy of one of the channels. The hue is counted
        // in sixths of a turn: r 1, g 0, b 0.5 gives -0.5 + 6 = 5.5, which is 0.917 after the
        // division.
        if (juce::exactlyEqual (max, r))
            hue = (g - b) / delta + (g < b ? 6.0f : 0.0f);
        else if (juce::exactlyEqual (max, g))
            hue = (b - r) / delta + 2.0f;
        else
            hue = (r - g) / delta + 4.0f;

        return { hue / 6.0f, saturation, max };
    }
}

//==============================================================================
VideoAnalyzer::VideoAnalyzer (VideoDecoder& decoderToFollow, const ParamRefs& parameterRefs,
                              const HostTransport& hostTransport)
    : juce::Thread ("Vandrel Video Analyzer"),
      decoder (decoderToFollow),
      refs (parameterRefs),
      transport (hostTransport)
{
}

VideoAnalyzer::~VideoAnalyzer()
{
    // The thread must have ended before the frames and the other members it uses are destroyed.
    stopThread (kStopTimeoutMs);
    previousFrame.reset();
    currentFrame.reset();
}

void VideoAnalyzer::start()
{
    startThread (juce::Thread::Priority::normal);
}

void VideoAnalyzer::stop()
{
    stopThread (kStopTimeoutMs);
}

void VideoAnalyzer::copyGuiSnapshot (ScanSnapshot& destination) const
{
    // The lock is shared with the one copy in analyse, so the caller gets a whole snapshot from a
    // single pass and holds up the analysis only while copying.
    const std::lock_guard<std::mutex> lock (guiMutex);
    destination = guiCopy;
}

//==============================================================================
void VideoAnalyzer::run()
{
    auto last = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        // The time step runs from the start of one pass to the start of the next, so the work and
        // the pause both count. It is close to 0 on the first pass, which the steps below must
        // bear.
        const auto dt = std::clamp ((now - last) * 0.001, 0.0, kMaxPassDt);

        updateClock (now, dt);
        analyse (now, dt);

        // Passes start every 10 ms; one that overran is followed by a short pause only.
        const auto waitMs = (int) (now + kPassIntervalMs - juce::Time::getMillisecondCounterHiRes());
        // The lower bound also matters because a negative timeout would make the thread wait until
        // it is notified.
        wait (std::max (waitMs, 1));
        last = now;
    }
}

void VideoAnalyzer::updateClock (double nowMs, double dt)
{
    // Reading and clearing in one step keeps a reset that is asked for right after this for the
    // next pass.
    if (resetClock.exchange (false))
        freeRunClock = 0.0;

    // Sync value 1 forces the free-running clock. With 0 the host is followed as long as its
    // transport is valid, and the free-running clock takes over otherwise.
    const auto freeRun = std::clamp (readInt (refs.video_sync), 0, 1) == 1;
    hostSynced = ! freeRun && transport.valid.load();

    if (hostSynced)
    {
        // While the host plays, its last report is extrapolated by the report's age, a little.
        const auto age = nowMs - transport.stampMs.load();
        // The stamp must come from the same millisecond counter as nowMs. A report of 12.0 seconds
        // that is 30 ms old gives 12.03; at an age of 200 ms only 0.1 is added, and from 250 ms on
        // the clock rests at the reported time.
        playing = age < kHostFreshMs && transport.playing.load();
        clock = transport.seconds.load()
              + (playing ? std::clamp (age, 0.0, kMaxExtrapolationMs) / 1000.0 : 0.0);
    }
    else
    {
        playing = readSwitch (refs.video_play);

        // The free-running clock stands still while paused or while the host leads, and later goes
        // on from where it stopped.
        if (playing)
            freeRunClock += dt;

        clock = freeRunClock;
    }

    auto t = (double) readFloat (refs.video_offset) + (double) readFloat (refs.video_speed) * clock;
    const auto duration = decoder.duration.load();

    // Without a known duration the time passes through unbounded.
    if (duration > 0.0)
    {
        if (readSwitch (refs.video_loop))
        {
            // fmod keeps the sign of t, so a negative speed or offset needs the step below: -1 in
            // a video of 10 seconds becomes 9.
            t = std::fmod (t, duration);

            if (t < 0.0)
                t += duration;
        }
        else
        {
            t = std::clamp (t, 0.0, duration);
        }
    }

    videoTime = t;
    decoder.requestedTime.store (t);
}

void VideoAnalyzer::analyse (double nowMs, double dt)
{
    const auto latest = decoder.getLatestFrame();

    if (latest == nullptr)
    {
        // With no frame both are let go and the serial returns to 0, so a frame needs a serial
        // other than 0 to be noticed as new.
        currentFrame.reset();
        previousFrame.reset();
        currentSerial = 0;
    }
    else if (latest->serial != currentSerial)
    {
        const auto sameSize = currentFrame != nullptr
                           && currentFrame->width == latest->width
                           && currentFrame->height == latest->height;

        // Motion compares pixel by pixel, so a frame of another size cannot serve as the previous
        // one. The move must come before currentFrame is overwritten.
        previousFrame = sameSize ? std::move (currentFrame) : nullptr;
        currentFrame = latest;
        currentSerial = latest->serial;
        currentArrivalMs = nowMs;
    }

    // Passes outnumber frames: at 25 frames a second about four passes compare the same pair. When
    // no new frame comes, motion fades out after the hold time instead of sticking at its last
    // value.
    const auto usePrevious = previousFrame != nullptr && nowMs - currentArrivalMs < kMotionHoldMs;

    // The slot is filled in place and may still hold an older pass, so every field a reader relies
    // on must be set again.
    auto& snapshot = buffer.back();
    // Counting before use makes the first serial 1, as 0 means that no pass has run.
    snapshot.serial = ++passSerial;
    snapshot.hasFrame = currentFrame != nullptr;
    snapshot.playing = playing;
    snapshot.hostSynced = hostSynced;
    snapshot.clock = clock;
    snapshot.videoTime = videoTime;
    snapshot.framePts = currentFrame != nullptr ? currentFrame->pts : 0.0;

    for (int bar = 0; bar < kNumBars; ++bar)
        analyseBar (bar, currentFrame.get(), usePrevious ? previousFrame.get() : nullptr,
                    dt, snapshot.bars[(size_t) bar]);

    computeOverall (snapshot);

    {
        // The copy is made before publishing, since the slot belongs to the reader afterwards.
        const std::lock_guard<std::mutex> lock (guiMutex);
        guiCopy = snapshot;
    }

    buffer.publish();
}

void VideoAnalyzer::computeOverall (ScanSnapshot& snapshot)
{
    Features sums {};
    float hueSin = 0, hueCos = 0;
    int validBars = 0;

    for (const auto& bar : snapshot.bars)
    {
        if (! bar.valid)
            continue;

        ++validBars;

        for (size_t i = 0; i < sums.size(); ++i)
            sums[i] += bar.features[i];

        // Hue is circular, and a bar with more colour says more about it.
        const auto weight = bar.features[kSaturation] + 0.001f;
        // The small constant in the weight gives bars without colour a say when no bar has any.
        hueSin += weight * std::sin (kTwoPi * bar.features[kHue]);
        hueCos += weight * std::cos (kTwoPi * bar.features[kHue]);
    }

    snapshot.overall = {};

    if (validBars == 0)
        return;

    for (size_t i = 0; i < sums.size(); ++i)
        snapshot.overall[i] = sums[i] / (float) validBars;

    // This replaces the plain average the loop stored for hue, which is wrong across the wrap from
    // 1 to 0.
    snapshot.overall[kHue] = hueFromSums (hueSin, hueCos);
}

//==============================================================================
void VideoAnalyzer::computeGeometry (const ParamRefs::Bar& bar, double time,
                                     float& x0, float& y0, float& x1, float& y1)
{
    auto centreX = readFloat (bar.x);
    auto centreY = readFloat (bar.y);
    auto angle = readFloat (bar.angle);
    const auto length = readFloat (bar.length);

    // The whole cycles are removed in double precision, so a long running time does not make the
    // sweep coarse. floor also lets a negative rate run backwards: -0.25 cycles give phase 0.75.
    const auto cycles = (double) readFloat (bar.rate) * time;
    const auto phase = (float) (cycles - std::floor (cycles));
    // Rises from 0 to 1 in the first half of a cycle and falls back in the second: phases 0.25 and
    // 0.75 both give 0.5.
    const auto triangle = phase < 0.5f ? 2.0f * phase : 2.0f - 2.0f * phase;

    switch (readInt (bar.sweep))
    {
        case kSweepH:       centreX = phase; break;
        case kSweepV:       centreY = phase; break;
        case kPingPongH:    centreX = triangle; break;
        case kPingPongV:    centreY = triangle; break;
        case kRotate:       angle += 360.0f * phase; break;
        default:            break;
    }

    const auto radians = angle * juce::MathConstants<float>::pi / 180.0f;
    // Half the length goes to either side of the centre: angle 0, length 1 and centre 0.5, 0.5
    // give a line from 0, 0.5 to 1, 0.5.
    const auto halfX = std::cos (radians) * length * 0.5f;
    const auto halfY = std::sin (radians) * length * 0.5f;

    x0 = centreX - halfX;
    y0 = centreY - halfY;
    x1 = centreX + halfX;
    y1 = centreY + halfY;
}

void VideoAnalyzer::analyseBar (int barIndex, const VideoFrame* frame, const VideoFrame* previous,
                                double dt, BarData& out)
{
    const auto& params = refs.bars[(size_t) barIndex];
    auto& state = barStates[(size_t) barIndex];

    // The upper bound keeps every index within the fixed segment arrays.
    const auto numSegments = std::clamp (readInt (params.segments), 4, kMaxSegments);
    out.segmentCount = numSegments;
    out.enabled = readSwitch (params.on);
    // Bars move by the clock and not by the video time, so looping, offset and video speed leave
    // the sweep alone. Position is worked out for bars that are off as well.
    computeGeometry (params, clock, out.x0, out.y0, out.x1, out.y1);

    // With another count a segment covers another part of the bar, so its smoothed values and on
    // state no longer apply and start again from zero.
    if (state.segmentCount != numSegments)
    {
        state.segments.fill ({});
        state.segmentCount = numSegments;
    }

    // Bar speed is tracked every pass, so it is settled when the bar is switched on.
    {
        const auto midX = (out.x0 + out.x1) * 0.5f;
        const auto midY = (out.y0 + out.y1) * 0.5f;
        const auto dirX = out.x1 - out.x0;
        const auto dirY = out.y1 - out.y0;
        const auto angle = std::atan2 (dirY, dirX);

        if (dt > 0.0 && state.hasPrev)
        {
            const auto length = std::sqrt (dirX * dirX + dirY * dirY);
            const auto shift = std::hypot (midX - state.prevCentreX, midY - state.prevCentreY);
            // The two loops below take the short way round: from 3.1 to -3.1 radians is a
            // difference of -6.2, which becomes a turn of about 0.08.
            auto turn = angle - state.prevAngle;

            while (turn > juce::MathConstants<float>::pi)     turn -= kTwoPi;
            while (turn < -juce::MathConstants<float>::pi)    turn += kTwoPi;

            // A jump of half the frame or more (a sweep wrapping, a drag) is no movement.
            const auto move = std::abs (turn) * length * 0.5f + shift;
            // The move adds the path of the bar's ends to that of its centre: turning a bar of
            // length 1 by 0.1 radians counts as 0.05. A jump takes the present speed as its
            // target, which leaves the speed unchanged.
            const auto target = move < 0.5f ? move / (float) dt : state.speed;
            // The exponential makes the approach independent of pass length, with a time constant
            // of a quarter second: a 10 ms pass goes about 4 % of the way.
            state.speed += (float) (1.0 - std::exp (-4.0 * dt)) * (target - state.speed);
        }

        state.prevCentreX = midX;
        state.prevCentreY = midY;
        state.prevAngle = angle;
        state.hasPrev = true;
    }

    // The pixel count is checked against the size because sampling addresses pixels by width and
    // height.
    const auto frameUsable = frame != nullptr && frame->width > 0 && frame->height > 0
                          && frame->pixels.size() == (size_t) frame->width * (size_t) frame->height;

    if (! out.enabled || ! frameUsable)
    {
        out.valid = false;
        out.features = neutralFeatures();

        for (int j = 0; j < numSegments; ++j)
        {
            out.segments[(size_t) j] = {};
            // Clearing the on state and the toggle rate lets the bar start quietly when it is
            // measured again. Smoothed colours, hue and speed are kept.
            state.segments[(size_t) j].on = false;
        }

        state.toggleRate = 0.0f;
        return;
    }

    out.valid = true;

    // Motion is read only from a previous frame of the same, well-formed size.
    const auto previousUsable = previous != nullptr
                             && previous->width == frame->width && previous->height == frame->height
                             && previous->pixels.size() == frame->pixels.size();

    const auto mode = std::clamp (readInt (params.mode), 0, (int) kModeColour);
    const auto threshold = readFloat (params.threshold);
    const auto hysteresis = readFloat (refs.scan_hysteresis);
    // A threshold of 0.5 with a hysteresis of 0.1 switches on above 0.55 and off below 0.45.
    const auto low = threshold - hysteresis * 0.5f;
    const auto high = threshold + hysteresis * 0.5f;
    // scan_smooth is the share of the old value kept per sixtieth of a second, scaled here to the
    // real pass length: 0.9 over 10 ms keeps 0.9 to the power 0.6, about 0.94. With dt 0
    // everything is kept.
    const auto keep = (float) std::pow ((double) readFloat (refs.scan_smooth), 60.0 * dt);
    const auto take = 1.0f - keep;
    const auto scanWidth = std::clamp (readInt (refs.scan_width), 1, 15);

    const BarSampler sampler (*frame, previousUsable ? previous : nullptr,
                              out.x0, out.y0, out.x1, out.y1, numSegments, scanWidth);

    int toggles = 0, measured = 0;
    float sumBrightness = 0, sumR = 0, sumG = 0, sumB = 0, sumSaturation = 0, sumMotion = 0,
          sumEdges = 0, sumBrightnessSq = 0, sumChromaSin = 0, sumChromaCos = 0, sumChroma = 0,
          sumExcess = 0, sumPosExcess = 0, sumLevel = 0, sumPosLevel = 0;

    for (int j = 0; j < numSegments; ++j)
    {
        const auto raw = sampler.measure (j);
        auto& memory = state.segments[(size_t) j];
        auto& segment = out.segments[(size_t) j];

        const auto smooth = [keep, take] (float& value, float rawValue)
        {
            // The smoothed value is stored in the bar's memory, where the next pass continues from
            // it.
            value = value * keep + rawValue * take;
            return value;
        };

        segment.r = smooth (memory.r, raw.r);
        segment.g = smooth (memory.g, raw.g);
        segment.b = smooth (memory.b, raw.b);
        segment.brightness = smooth (memory.brightness, raw.luma);
        segment.contrast = smooth (memory.contrast, raw.contrast);
        segment.motion = smooth (memory.motion, raw.motion);
        segment.edges = smooth (memory.edges, raw.edges);

        // Hue and saturation are derived from the smoothed channels, since smoothing a hue
        // directly would go wrong where it wraps.
        const auto colour = hueSaturation (memory.r, memory.g, memory.b);
        // This equals the largest minus the smallest channel, so a dark red of 0.2, 0, 0 counts
        // 0.2 although its saturation is 1.
        const auto chroma = colour.max * colour.saturation;
        segment.hue = colour.hue;
        segment.saturation = colour.saturation;

        auto level = 0.0f;

        // A segment without sampled points keeps level 0; otherwise darkness mode could take the
        // lack of picture for black.
        if (raw.points > 0)
        {
            switch (mode)
            {
                case kModeBrightness:   level = memory.brightness; break;
                case kModeDarkness:     level = 1.0f - memory.brightness; break;
                case kModeMotion:       level = memory.motion; break;
                case kModeEdges:        level = memory.edges; break;
                default:                level = chroma; break;
            }
        }

        segment.level = level;

        // Hysteresis: an on segment stays on down to `low`, an off one waits for above `high`.
        const auto wasOn = memory.on;
        memory.on = wasOn ? ! (level < low) : level > high;
        segment.on = memory.on;
        toggles += memory.on != wasOn ? 1 : 0;

        // Segments without points still pass through smoothing and switching above, but must not
        // pull the bar's averages down.
        if (raw.points == 0)
            continue;

        ++measured;
        // The middle of the segment along the bar: with 4 segments these are 0.125, 0.375, 0.625
        // and 0.875.
        const auto position = ((float) j + 0.5f) / (float) numSegments;
        const auto excess = std::max (level - threshold, 0.0f);

        sumBrightness += memory.brightness;
        sumR += memory.r;
        sumG += memory.g;
        sumB += memory.b;
        sumSaturation += colour.saturation;
        sumMotion += memory.motion;
        sumEdges += memory.edges;
        sumBrightnessSq += memory.brightness * memory.brightness;
        // Weighting by chroma keeps nearly grey segments, whose hue is mostly noise, from steering
        // the bar's hue.
        sumChromaSin += chroma * std::sin (kTwoPi * colour.hue);
        sumChromaCos += chroma * std::cos (kTwoPi * colour.hue);
        sumChroma += chroma;
        sumExcess += excess;
        sumPosExcess += position * excess;
        sumLevel += level;
        sumPosLevel += position * level;
    }

    auto& features = out.features;
    features = {};

    if (measured > 0)
    {
        const auto n = (float) measured;
        const auto meanBrightness = sumBrightness / n;

        features[kBrightness] = meanBrightness;
        features[kRed] = sumR / n;
        features[kGreen] = sumG / n;
        features[kBlue] = sumB / n;
        features[kSaturation] = sumSaturation / n;
        features[kMotion] = sumMotion / n;
        features[kEdges] = sumEdges / n;

        // The mean of the squares less the square of the mean; rounding can take it slightly below
        // 0, which the square root must not see. A standard deviation of 0.4 already reads as full
        // contrast.
        const auto variance = std::max (sumBrightnessSq / n - meanBrightness * meanBrightness, 0.0f);
        features[kContrast] = std::min (2.5f * std::sqrt (variance), 1.0f);

        // With too little colour the last hue is held, so a scene turning grey does not make the
        // hue jump.
        if (sumChroma > 0.01f)
            state.hue = hueFromSums (sumChromaSin, sumChromaCos);
    }

    features[kHue] = state.hue;

    // Where the detection lies: the excess over the threshold, else the level, else the middle.
    if (sumExcess > 1.0e-4f)
        features[kCentroid] = sumPosExcess / sumExcess;
    else if (sumLevel > 1.0e-4f)
        features[kCentroid] = sumPosLevel / sumLevel;
    else
        features[kCentroid] = 0.5f;

    // Toggles per second, smoothed over about 0.4 seconds: one toggle in a 10 ms pass counts as
    // 100 a second and lifts a rate of 0 to about 2.5.
    if (dt > 0.0)
        state.toggleRate += (float) (1.0 - std::exp (-dt / 0.4)) * ((float) toggles / (float) dt - state.toggleRate);

    // Squeezes both kinds of activity into 0 to 1 without a hard limit: 6 toggles a second on a
    // still bar give 0.63, as does a speed of 0.5 without toggles.
    features[kActivity] = 1.0f - std::exp (-(state.toggleRate / 6.0f + 2.0f * state.speed));
}

} // namespace vd
