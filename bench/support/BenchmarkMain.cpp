// The benchmarks' main: JUCE's message manager exists (timers and threads of the
// processor need it), then Google Benchmark runs as usual.

#include "support/XErrors.h"

#include <juce_events/juce_events.h>
#include <benchmark/benchmark.h>

int main (int argc, char** argv)
{
    vd::test::ignoreXErrorsLikeAStandaloneProgram();   // some benchmarks show a window
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
