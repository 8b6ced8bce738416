#include "support/EditorRig.h"
#include "support/Fixtures.h"
#include "support/VideoFixtures.h"

// The whole editor rendered as the window shows it, with a real video playing and a real
// sample: the header's mark, name and status, the card, and both views. The pictures go
// to editor-images/ for people to compare with what the window should look like.

namespace
{

namespace colours = vd::ui::colours;
using vd::test::Access;
using vd::test::coloursNear;
using vd::test::EditorRig;
using vd::ui::LookAndFeel;

/** A real scene: a moving test picture with sound, a textured sample for the grains. */
class EditorPictures : public testing::Test
{
protected:
    void SetUp() override
    {
        if (VandrelProcessor::isMidiEffectBuild)
            GTEST_SKIP();

        const auto video = vd::test::makeFixture ("editor-scene.mp4",
            "-f lavfi -i testsrc2=size=640x360:rate=30 -f lavfi -i sine=frequency=220:sample_rate=44100 "
            "-t 4 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest");
        const auto sample = vd::test::makeFixture ("editor-texture.wav",
            "-f lavfi -i aevalsrc=0.8*sin(2*PI*196*t)*(0.55+0.45*sin(2*PI*t/7))*exp(-1.5*mod(t\\,1.7)):s=8000:d=6 -c:a pcm_s16le");

        ASSERT_TRUE (rig.loadVideo (video));
        ASSERT_TRUE (rig.loadSample (sample));
        ASSERT_TRUE (rig.waitForFrame());
    }

    /** The status as it stands after the editor's latest tick, with the dot as asked. */
    void showStatus (bool playing, double seconds)
    {
        Access::snapshot (*rig.editor).playing = playing;
        Access::snapshot (*rig.editor).framePts = seconds;
        rig.editor->refreshHeader();
    }

    EditorRig rig;
};

TEST_F (EditorPictures, VideoViewWithItsHeaderStatusAndCard)
{
    auto& e = *rig.editor;
    showStatus (true, 75.5);
    const auto image = rig.render();
    vd::test::saveEditorImage (image, "editor-video-view");

    // The mark, in its 40 px square at the left of the header.
    ASSERT_TRUE (Access::iconImage (e).isValid());
    EXPECT_EQ (Access::iconImage (e).getWidth(), 128);
    const auto mark = vd::test::inkBounds (image.getClippedImage ({ 0, 0, 62, 56 }), colours::window);
    EXPECT_FALSE (mark.isEmpty());
    EXPECT_TRUE (juce::Rectangle<int> (14, 8, 40, 40).contains (mark)) << mark.toString();

    // The card: its colour below the tab set, the window's beyond its rounded corner.
    const auto card = e.getBottomCard();
    EXPECT_TRUE (coloursNear (image.getPixelAt (card.getX() + 20, card.getBottom() - 4), colours::card));
    EXPECT_TRUE (coloursNear (image.getPixelAt (card.getX(), card.getY()), colours::window, 12));
    EXPECT_TRUE (coloursNear (image.getPixelAt (card.getX() + 20, card.getBottom() + 4), colours::window));

    // Name, subtitle and status texts, each in its font and colour.
    const auto runs = rig.text();
    const auto* name = vd::test::findRun (runs, LookAndFeel::font (19.0f, vd::ui::Weight::regular, 0.01f), "Vandrel");
    const auto* subtitle = vd::test::findRun (runs, vd::test::captionFont (8.0f), "VIDEO SCANNER  /  GRANULAR");
    const auto* time = vd::test::findRun (runs, LookAndFeel::font (16.0f, vd::ui::Weight::regular, 0.02f), "01:15.50");
    const auto* duration = vd::test::findRun (runs, LookAndFeel::font (12.5f), "  /  00:04.00");
    const auto* sync = vd::test::findRun (runs, vd::test::captionFont (8.0f), "FREE RUN  (NO HOST)");

    ASSERT_NE (name, nullptr);
    ASSERT_NE (subtitle, nullptr);
    ASSERT_NE (time, nullptr);
    ASSERT_NE (duration, nullptr) << Access::durationText (e);
    ASSERT_NE (sync, nullptr);

    EXPECT_EQ (name->colour, colours::textPrimary);
    EXPECT_NEAR (name->positions.front().x, 62.0f, 2.0f) << "the name follows the mark";
    EXPECT_EQ (subtitle->colour, colours::textTertiary);
    EXPECT_EQ (time->colour, colours::textPrimary);
    EXPECT_EQ (duration->colour, colours::textTertiary);
    EXPECT_EQ (sync->colour, colours::textTertiary);

    // Time, then duration to its right, on the upper row; the sync text below them.
    EXPECT_LT (time->positions.back().x, duration->positions.front().x);
    EXPECT_GT (time->positions.front().x, (float) e.getStatusArea().getX());
    EXPECT_LT (time->positions.front().y, sync->positions.front().y);

    // The status ends 4 px inside its area.
    const auto status = vd::test::inkBounds (image.getClippedImage (e.getStatusArea()), colours::window);
    EXPECT_NEAR (e.getStatusArea().getX() + status.getRight(), e.getStatusArea().getRight() - 4, 2);
}

TEST_F (EditorPictures, StatusDotFilledWhilePlayingARingOtherwise)
{
    auto& e = *rig.editor;
    const auto syncWidth = juce::GlyphArrangement::getStringBounds (vd::test::captionFont (8.0f), "FREE RUN  (NO HOST)").getWidth();
    const auto centre = juce::Point<float> ((float) e.getStatusArea().getRight() - 4.0f - syncWidth - 10.0f, 28.0f + 4.0f + 6.0f);
    const auto at = centre.roundToInt();

    showStatus (true, 1.0);
    const auto playing = rig.render();
    vd::test::saveEditorImage (playing.getClippedImage (e.getStatusArea()), "editor-status-playing");
    EXPECT_TRUE (coloursNear (playing.getPixelAt (at.x, at.y), colours::value, 40));

    showStatus (false, 1.0);
    const auto resting = rig.render();
    vd::test::saveEditorImage (resting.getClippedImage (e.getStatusArea()), "editor-status-resting");

    // A hollow ring: the window's colour in its middle, a tertiary line 2 px out.
    EXPECT_TRUE (coloursNear (resting.getPixelAt (at.x, at.y), colours::window, 24));
    const auto ring = vd::test::inkBounds (resting.getClippedImage (juce::Rectangle<int> (5, 5).withCentre (at)), colours::window, 12);
    EXPECT_FALSE (ring.isEmpty());
    EXPECT_GE (ring.getWidth(), 3);
}

TEST_F (EditorPictures, GranularViewWithItsTabs)
{
    auto& e = *rig.editor;
    e.setView (1);
    vd::test::waitUntil ([&] { return Access::hero (e)->isVisible(); });
    Access::tick (e);

    const auto image = rig.render();
    vd::test::saveEditorImage (image, "editor-granular-view");

    // The granular picture fills the upper area; the card holds the grain pages.
    EXPECT_FALSE (vd::test::inkBounds (image.getClippedImage ({ 14, 56, 1172, 426 }), colours::window).isEmpty());

    const auto runs = rig.text();
    const auto tabs = std::count_if (runs.begin(), runs.end(), [] (const auto& run)
    {
        for (const auto* tab : { "GRAINS", "MODULATION", "EFFECTS" })
            if (run.glyphs == vd::test::glyphsOf (run.font, tab))
                return true;

        return false;
    });
    EXPECT_GE (tabs, 3) << "the three tab names";

    // The video view's panels are not drawn.
    const auto scanTab = std::count_if (runs.begin(), runs.end(), [] (const auto& run)
    {
        return run.glyphs == vd::test::glyphsOf (run.font, "SCAN & MIDI");
    });
    EXPECT_EQ (scanTab, 0);
}

TEST_F (EditorPictures, SmallestWindow)
{
    rig.editor->setSize (1100, 800);
    vd::test::saveEditorImage (rig.render(), "editor-video-view-1100x800");

    rig.editor->setView (1);
    vd::test::saveEditorImage (rig.render(), "editor-granular-view-1100x800");
}

} // namespace
