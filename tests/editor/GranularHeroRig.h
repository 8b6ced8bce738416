#pragma once

#include "core/PluginProcessor.h"
#include "editor/GranularHero.h"
#include "editor/LookAndFeel.h"
#include "support/EditorImages.h"
#include "support/Fixtures.h"
#include "support/SetParameter.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace vd::test
{

//==============================================================================
// Samples for the granular view, made once per build folder.

/** A tone under a slowly breathing swell and a decay every 1.7 s, so its waveform has a
    shape; mono at 8 kHz, which keeps even three minutes small. */
inline juce::File texturedSample (int seconds)
{
    return makeFixture ("granular-texture-" + juce::String (seconds) + "s.wav",
                        "-f lavfi -i aevalsrc=0.8*sin(2*PI*196*t)*(0.55+0.45*sin(2*PI*t/7))*exp(-1.5*mod(t\\,1.7)):s=8000:d="
                            + juce::String (seconds) + " -c:a pcm_s16le");
}

/** A plain tone of 0.4 s. */
inline juce::File shortSample()
{
    return makeFixture ("granular-short.wav", "-f lavfi -i sine=frequency=330:sample_rate=8000:duration=0.4 -c:a pcm_s16le");
}

/** One second of digital silence. */
inline juce::File silentSample()
{
    return makeFixture ("granular-silence.wav", "-f lavfi -i anullsrc=r=8000:cl=mono -t 1 -c:a pcm_s16le");
}

//==============================================================================
/** Counts the change gestures and writes of the two parameters the view may touch, and
    notes any gesture opened while another one was still open. */
struct GestureLog : public juce::AudioProcessorParameter::Listener
{
    explicit GestureLog (juce::AudioProcessorValueTreeState& state)
    {
        for (const auto* id : { "gr_position", "gr_spray" })
        {
            auto* parameter = state.getParameter (id);
            parameter->addListener (this);
            parameters[parameter->getParameterIndex()] = parameter;
            names[parameter->getParameterIndex()] = id;
        }
    }

    ~GestureLog() override
    {
        for (auto& [index, parameter] : parameters)
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override
    {
        ++writes[names[index]];

        if (open != names[index])
            writesOutsideGesture.push_back (names[index]);
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        if (starting)
        {
            if (open.isNotEmpty())
                overlapping = true;

            open = names[index];
            ++begins[names[index]];
        }
        else
        {
            if (open != names[index])
                overlapping = true;

            open = {};
            ++ends[names[index]];
        }
    }

    std::map<int, juce::AudioProcessorParameter*> parameters;
    std::map<int, juce::String> names;
    std::map<juce::String, int> begins, ends, writes;
    std::vector<juce::String> writesOutsideGesture;
    juce::String open;          // the parameter whose gesture is open now
    bool overlapping = false;   // a gesture began inside another, or ended one that was not open
};

//==============================================================================
/** A real processor, prepared and driven block by block, and the granular view on it. */
class GranularHeroRig
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    explicit GranularHeroRig (int width = 1000, int height = 400)
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        processor.granular.setRandomSeed (77);
        hero.setSize (width, height);
        hero.setLookAndFeel (&lookAndFeel);
    }

    ~GranularHeroRig()
    {
        hero.setLookAndFeel (nullptr);
        processor.releaseResources();
    }

    void set (const juce::String& id, float value)      { setParameter (processor.apvts, id, value); }

    bool load (const juce::File& file)
    {
        juce::String error;
        const auto loaded = processor.loadSample (file, error);
        EXPECT_TRUE (loaded) << error;
        return loaded;
    }

    /** What the last audio block would have published for the view, as if the device
        went on running: stamped beyond any time the test reaches, so the values stay
        fresh however slowly a loaded machine runs the test. Real blocks stamp anew. */
    void show (float position, float spray, float sizeMs = 120.0f)
    {
        processor.displayPosition.store (position);
        processor.displaySpray.store (spray);
        processor.displaySizeMs.store (sizeMs);
        processor.displayStampMs.store (std::numeric_limits<double>::infinity());
    }

    /** Audio blocks with `input` (a function of the running sample index) on both
        side-chain channels; `notes` start in the first of them and stay held. */
    void play (int numSamples, const std::function<float (int64_t)>& input = {}, std::initializer_list<int> notes = {})
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (auto done = 0; done < numSamples;)
        {
            const auto n = std::min (blockSize, numSamples - done);
            buffer.setSize (2, n, false, false, true);
            buffer.clear();

            if (input)
            {
                for (int i = 0; i < n; ++i)
                {
                    buffer.setSample (0, i, input (samplesPlayed + i));
                    buffer.setSample (1, i, input (samplesPlayed + i));
                }
            }

            midi.clear();

            if (done == 0)
                for (const auto note : notes)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 0);

            processor.processBlock (buffer, midi);
            done += n;
            samplesPlayed += n;
        }
    }

    /** The newest analysis, as the editor's timer hands it over. */
    ScanSnapshot latestSnapshot() const
    {
        ScanSnapshot snapshot;
        processor.analyzer.copyGuiSnapshot (snapshot);
        return snapshot;
    }

    /** The view takes what it shows now, as the editor's timer makes it do. */
    void update()                                       { hero.update (latestSnapshot()); }

    //==============================================================================
    /** A mouse event at a point of the view. */
    juce::MouseEvent mouseAt (juce::Point<float> position, juce::ModifierKeys modifiers = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &hero, &hero, now, position, now, 1, false };
    }

    /** The point of the wave area at source position u, at a height inside the screen. */
    juce::Point<float> waveAt (float u) const
    {
        const auto wave = hero.getLayout().wave;
        return { wave.getX() + u * wave.getWidth(), wave.getCentreY() };
    }

    void press (juce::Point<float> p, juce::ModifierKeys modifiers = {})   { hero.mouseDown (mouseAt (p, modifiers)); }
    void drag (juce::Point<float> p)                                        { hero.mouseDrag (mouseAt (p)); }
    void release (juce::Point<float> p)                                     { hero.mouseUp (mouseAt (p)); }
    void move (juce::Point<float> p)                                        { hero.mouseMove (mouseAt (p)); }

    void wheel (juce::Point<float> p, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        hero.mouseWheelMove (mouseAt (p), details);
    }

    float parameter (const juce::String& id) const      { return processor.apvts.getRawParameterValue (id)->load(); }

    //==============================================================================
    juce::Image render (float scale = 1.0f)             { return renderComponent (hero, ui::colours::window, scale); }

    /** Every run of text the view draws, in drawing order. */
    std::vector<TextRun> text()                         { return textOf (hero); }

    VandrelProcessor processor;
    ui::LookAndFeel lookAndFeel;
    ui::GranularHero hero { processor };
    int64_t samplesPlayed = 0;
};

/** Caption font of a size, as drawCaps uses it. */
inline juce::Font capsFont (float size)
{
    return ui::LookAndFeel::font (size, ui::Weight::regular, ui::LookAndFeel::capsTracking);
}

/** Whether a run of text shows `text` in `font`. */
inline bool shows (const TextRun& run, const juce::Font& font, const juce::String& text)
{
    return std::abs (run.font.getHeight() - font.getHeight()) < 0.01f && run.glyphs == glyphsOf (font, text);
}

} // namespace vd::test
