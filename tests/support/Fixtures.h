#pragma once

#include <juce_core/juce_core.h>

namespace vd::test
{

/** The folder where generated test media live (the build's fixtures folder). */
juce::File fixturesFolder();

/** A media file made once by the ffmpeg command and reused by later tests.
    `ffmpegArguments` is everything between "ffmpeg -y" and the output path, e.g.
    "-f lavfi -i testsrc2=size=320x240:rate=30 -t 2 -c:v libx264 -pix_fmt yuv420p".
    Generation is atomic (temporary file, then rename), so parallel test processes
    may ask for the same fixture. Fails the calling test when ffmpeg fails. */
juce::File makeFixture (const juce::String& fileName, const juce::String& ffmpegArguments);

/** Runs a command line and returns its exit code; output goes to `output` when given. */
int runCommand (const juce::StringArray& arguments, juce::String* output = nullptr, int timeoutMs = 120000);

} // namespace vd::test
