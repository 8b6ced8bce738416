#include "support/XErrors.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The tests run on the message thread, as the host's state and file calls do.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    vd::test::ignoreXErrorsLikeAStandaloneProgram();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
