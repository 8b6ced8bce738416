#pragma once

#include "support/ParameterHost.h"
#include "video/VideoAnalyzer.h"
#include "video/VideoDecoder.h"

namespace vd::test
{

/** A real analyser over the real parameter tree, a closed decoder and a transport that
    the test publishes itself. Its thread is not started: tests run the pass's steps. */
struct AnalyzerHarness
{
    void setBar (int bar, const char* suffix, float value)  { params.set (pid::barId (bar, suffix), value); }

    /** Measures one bar as a pass does and returns what the pass would publish. */
    BarData measure (int bar, const VideoFrame* frame, const VideoFrame* previous = nullptr, double dt = 0.01)
    {
        BarData out;
        analyzer.analyseBar (bar, frame, previous, dt, out);
        return out;
    }

    ParameterHost params;
    HostTransport transport;
    VideoDecoder decoder;
    VideoAnalyzer analyzer { decoder, params.refs, transport };
};

} // namespace vd::test
