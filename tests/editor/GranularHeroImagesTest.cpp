#include "editor/GranularHeroRig.h"
#include "support/VideoFixtures.h"

// The granular view as people see it: a real processor plays a real sample or side-chain
// input with held notes, a real video is scanned, and the view draws what the audio blocks
// and the analyser published. The pictures land in editor-images/ to be compared with the
// design; the checks here only make sure each scene shows what it is meant to show.

namespace
{

using vd::test::GranularHeroRig;

constexpr int width = 1172;
constexpr int height = 426;

/** The textured tone of the sample fixtures, at 48 kHz, as side-chain input. */
float texture (int64_t i)
{
    const auto t = (double) i / GranularHeroRig::rate;
    return (float) (0.8 * std::sin (juce::MathConstants<double>::twoPi * 196.0 * t)
                    * (0.55 + 0.45 * std::sin (juce::MathConstants<double>::twoPi * t / 7.0))
                    * std::exp (-1.5 * std::fmod (t, 1.7)));
}

void save (GranularHeroRig& rig, const juce::String& name)
{
    vd::test::saveEditorImage (rig.render(), name);
    vd::test::saveEditorImage (rig.render (2.0f), name + "@2x");
}

/** Opens a video and waits until the analyser measures bars on its frames. */
void openVideo (GranularHeroRig& rig, const juce::File& video)
{
    juce::String error;
    ASSERT_TRUE (rig.processor.loadVideo (video, error)) << error;
    ASSERT_TRUE (vd::test::waitUntil ([&]
    {
        const auto snapshot = rig.latestSnapshot();
        return snapshot.hasFrame && snapshot.bars[0].valid && rig.processor.decoder.getLatestFrame() != nullptr;
    }));
}

/** A dense cloud: more grains than the picture holds once a few notes play. */
void denseGrains (GranularHeroRig& rig)
{
    rig.set ("gr_density", 90.0f);
    rig.set ("gr_size", 260.0f);
    rig.set ("gr_spray", 0.22f);
    rig.set ("gr_position", 0.42f);
}

class GranularHeroImages : public testing::Test
{
protected:
    void SetUp() override
    {
        if (VandrelProcessor::isMidiEffectBuild)
            GTEST_SKIP() << "the MIDI effect has no granular view";
    }

    GranularHeroRig rig { width, height };
};

TEST_F (GranularHeroImages, SamplePlayingUnderAScannedVideo)
{
    ASSERT_TRUE (rig.load (vd::test::texturedSample (30)));
    rig.set (vd::pid::barId (1, "on"), 1.0f);
    openVideo (rig, vd::test::smallVideo());
    denseGrains (rig);

    rig.play ((int) GranularHeroRig::rate, {}, { 48, 55, 60, 67 });
    rig.update();
    save (rig, "granular-sample-playing");

    EXPECT_GT (rig.processor.activeGrainCount.load(), 96) << "more grains sound than the picture shows";

    const auto text = rig.text();
    const auto box = rig.hero.getLayout().thumbnail;
    EXPECT_TRUE (std::none_of (text.begin(), text.end(), [&] (const auto& run)
    {
        return box.contains (run.positions.front());
    })) << "a picture, not \"No video\"";
}

TEST_F (GranularHeroImages, ThreeMinuteSampleWhileTheSprayIsDragged)
{
    ASSERT_TRUE (rig.load (vd::test::texturedSample (180)));
    rig.set ("gr_size", 900.0f);
    rig.set ("gr_spray", 0.3f);
    rig.play ((int) GranularHeroRig::rate / 2, {}, { 60 });
    rig.update();

    // Take the upper spray edge and pull it outwards, as a hand would.
    const auto position = rig.processor.displayPosition.load();
    const auto edge = rig.waveAt (juce::jmin (1.0f, position + rig.processor.displaySpray.load() / 2.0f));
    rig.move (edge);
    rig.press (edge);
    rig.drag (edge.translated (40.0f, 0.0f));
    rig.play (GranularHeroRig::blockSize);
    rig.update();
    save (rig, "granular-spray-drag");
    rig.release (edge.translated (40.0f, 0.0f));

    EXPECT_GT (rig.parameter ("gr_spray"), 0.3f);
}

TEST_F (GranularHeroImages, LiveInputWithTheFileOutline)
{
    rig.set ("gr_source", 1.0f);
    denseGrains (rig);
    rig.set ("gr_position", 0.7f);
    rig.set ("mod_position", 0.0f);
    rig.play ((int) (6.2 * GranularHeroRig::rate), texture, { 50, 57 });
    rig.update();
    save (rig, "granular-live-input");

    rig.hero.fileDragEnter ({ "/tmp/loop.wav" }, 100, 100);
    save (rig, "granular-file-hover");
    rig.hero.fileDragExit ({ "/tmp/loop.wav" });

    EXPECT_EQ (rig.processor.granular.overviewCount.load(), (int) (6.2 * 60));
}

TEST_F (GranularHeroImages, PointerOverTheVideoPicture)
{
    ASSERT_TRUE (rig.load (vd::test::texturedSample (30)));
    openVideo (rig, vd::test::fullHdVideo());
    rig.play ((int) GranularHeroRig::rate / 2, {}, { 62 });
    rig.update();

    rig.move (rig.hero.getLayout().thumbnail.getCentre());
    save (rig, "granular-picture-hover");

    rig.move (rig.waveAt (0.75f));
    save (rig, "granular-screen-hover");
}

} // namespace
