/*
 * Gives tests a real AudioProcessorValueTreeState without a plugin around it. Such a tree needs a
 * processor to own its parameters, so this one supplies that and answers the rest of the
 * AudioProcessor interface with inert values: no sound is processed, no editor is made and no
 * state is saved or restored. Tests work directly on the public tree.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vd::test
{

/** A processor that only holds a parameter tree built from `layout`: for tests of
    parts that work on any tree, with parameters made to show an edge. */
class TreeHost : public juce::AudioProcessor
{
public:
    // The null argument means no undo manager, so parameter changes are not recorded for undo.
    explicit TreeHost (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : state (*this, nullptr, "Vandrel", std::move (layout)) {}

    const juce::String getName() const override                 { return "TreeHost"; }
    void prepareToPlay (double, int) override                    {}
    void releaseResources() override                             {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override                 { return 0; }
    bool acceptsMidi() const override                            { return false; }
    bool producesMidi() const override                           { return false; }
    juce::AudioProcessorEditor* createEditor() override          { return nullptr; }
    bool hasEditor() const override                              { return false; }
    int getNumPrograms() override                                { return 1; }
    int getCurrentProgram() override                             { return 0; }
    void setCurrentProgram (int) override                        {}
    const juce::String getProgramName (int) override             { return {}; }
    void changeProgramName (int, const juce::String&) override   {}
    void getStateInformation (juce::MemoryBlock&) override       {}
    void setStateInformation (const void*, int) override         {}

    // As a member it is destroyed before the AudioProcessor base, which owns the parameters the
    // tree refers to.
    juce::AudioProcessorValueTreeState state;
};

} // namespace vd::test
