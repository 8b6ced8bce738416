#include "editor/GranularHeroRig.h"

// The granular view when no audio block runs: no sound device, or one that stopped. What
// the last block published is no longer what the sound does, so the view shows and grabs
// the parameters' own values and draws no grains.

namespace
{

namespace colours = vd::ui::colours;
using vd::test::capsFont;
using vd::test::GranularHeroRig;

const juce::Colour screenColour { 0xff131417 };

/** The header's readout as the view writes it, in capitals. */
juce::String readout (int positionPercent, int sprayPercent, int sizeMs, int grains)
{
    const auto separator = "   " + juce::String::fromUTF8 ("\xc2\xb7") + "   ";
    return "POSITION " + juce::String (positionPercent) + "%" + separator + "SPRAY " + juce::String (sprayPercent) + "%"
           + separator + "SIZE " + juce::String (sizeMs) + " MS" + separator + juce::String (grains) + " GRAINS";
}

bool readoutShows (GranularHeroRig& rig, const juce::String& text)
{
    const auto header = rig.hero.getLayout().header;
    const auto runs = rig.text();
    return std::any_of (runs.begin(), runs.end(), [&] (const auto& run)
    {
        return header.contains (run.positions.front()) && vd::test::shows (run, capsFont (8.25f), text);
    });
}

class GranularHeroWithoutSound : public testing::Test
{
protected:
    void SetUp() override
    {
        if (VandrelProcessor::isMidiEffectBuild)
            GTEST_SKIP() << "the MIDI effect has no granular view";

        ASSERT_TRUE (rig.load (vd::test::silentSample()));
    }

    GranularHeroRig rig;
};

TEST_F (GranularHeroWithoutSound, PressesPutTheHandleUnderThePointer)
{
    // No block has run since the processor was prepared: the display values still hold
    // their first ones (position 0.3), which the view must not grab by.
    for (const auto u : { 0.8f, 0.8f, 0.2f })
    {
        rig.press (rig.waveAt (u));
        rig.release (rig.waveAt (u));
        EXPECT_NEAR (rig.parameter ("gr_position"), u, 1.0e-4f) << "a press at " << u;
    }

    // The handle stands where the parameter is, and nowhere else.
    constexpr float scale = 2.0f;
    const auto image = rig.render (scale);
    vd::test::saveEditorImage (image, "granular-without-sound");
    const auto layout = rig.hero.getLayout();
    const auto y = (int) ((layout.screen.getY() + 40.0f) * scale);
    const auto columnAt = [&] (float u) { return image.getPixelAt ((int) ((layout.wave.getX() + u * layout.wave.getWidth()) * scale), y); };

    EXPECT_GT (vd::test::colourDistance (columnAt (0.2f), screenColour), 100) << "the handle at the setting";
    EXPECT_TRUE (vd::test::coloursNear (columnAt (0.3f), screenColour, 1)) << "no handle where the last block left it";
    EXPECT_TRUE (vd::test::coloursNear (columnAt (0.8f), screenColour, 1));
    EXPECT_TRUE (readoutShows (rig, readout (20, 10, 120, 0)));
}

//==============================================================================
// Grains sounding, then the blocks stop: with the device released, or simply no longer
// called.
enum class Stop
{
    released,
    noMoreBlocks
};

class GranularHeroGrainsAfterTheSound : public GranularHeroWithoutSound,
                                        public testing::WithParamInterface<Stop>
{
protected:
    /** Pixels of the spray window that show something other than the window itself,
        away from its edges, the handle, the middle line and the size window below: the
        grain dots. */
    int grainPixels()
    {
        const auto image = rig.render();
        const auto layout = rig.hero.getLayout();
        const auto wave = layout.wave;
        const auto window = screenColour.overlaidWith (colours::accent.withAlpha (0.05f));
        const auto handle = wave.getX() + 0.5f * wave.getWidth();
        int found = 0;

        for (auto x = (int) (wave.getX() + 0.22f * wave.getWidth()); x < (int) (wave.getX() + 0.78f * wave.getWidth()); ++x)
        {
            if (std::abs ((float) x - handle) < 4.0f)
                continue;

            for (auto y = (int) wave.getY(); y < (int) layout.screen.getBottom() - 45; ++y)
                if (std::abs ((float) y - wave.getCentreY()) > 2.0f && vd::test::colourDistance (image.getPixelAt (x, y), window) > 30)
                    ++found;
        }

        return found;
    }

    /** Whether grains are drawn while blocks play: a block, then a picture, a few times
        over. On a loaded machine a picture may come too late after its block; that fails
        one attempt, not all of them. */
    bool grainsShowWhilePlaying()
    {
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            rig.play (GranularHeroRig::blockSize);

            if (grainPixels() > 0)
                return true;
        }

        return false;
    }
};

TEST_P (GranularHeroGrainsAfterTheSound, AreNoLongerDrawn)
{
    rig.set ("gr_position", 0.5f);
    rig.set ("gr_spray", 0.6f);
    rig.set ("gr_density", 60.0f);
    rig.set ("mod_position", 0.0f);
    rig.play ((int) GranularHeroRig::rate / 2, {}, { 60, 64, 67 });
    rig.update();

    ASSERT_GT (rig.processor.activeGrainCount.load(), 0);
    vd::test::saveEditorImage (rig.render(), "granular-grains-before-the-sound-stops");
    EXPECT_TRUE (grainsShowWhilePlaying());

    if (GetParam() == Stop::released)
        rig.processor.releaseResources();
    else
        juce::Thread::sleep ((int) VandrelProcessor::kDisplayLifetimeMs + 100);

    rig.update();
    vd::test::saveEditorImage (rig.render(), "granular-grains-after-the-sound-stops");
    EXPECT_EQ (grainPixels(), 0);
    EXPECT_TRUE (readoutShows (rig, readout (50, 60, 120, 0)));

    // Blocks again: the grains are back.
    rig.processor.prepareToPlay (GranularHeroRig::rate, GranularHeroRig::blockSize);
    rig.play ((int) GranularHeroRig::rate / 4, {}, { 60, 64, 67 });
    EXPECT_TRUE (grainsShowWhilePlaying());
}

INSTANTIATE_TEST_SUITE_P (Stops, GranularHeroGrainsAfterTheSound, testing::Values (Stop::released, Stop::noMoreBlocks),
                          [] (const auto& info) { return info.param == Stop::released ? "Released" : "NoMoreBlocks"; });

} // namespace
