/*
 * Builds a fresh rig in each test, plants a file, a name, a parameter or a snapshot value, and
 * compares the texts and bounds of the header afterwards. Most tests call refreshHeader()
 * themselves, which carries the planted state to the chips and the status in one step. The tests
 * of a restored state and of a real sample wait for the timers instead, so they also cover the way
 * from the processor to the header. The layout tests at the end move the canvas by hand and use it
 * as a sign that the editor laid itself out.
 */
#include "support/EditorRig.h"
#include "support/Fixtures.h"
#include "support/SetParameter.h"
#include "support/VideoFixtures.h"

#include <cmath>
#include <limits>

// The editor's header: what the chips say for no file, a missing file and real ones,
// the status texts, and when the header is laid out again.

namespace
{

using vd::test::Access;
using vd::test::EditorRig;

/** Texts with characters beyond ASCII, written in this file as UTF-8. */
juce::String utf8 (const char* text)
{
    // The plain String (const char*) constructor is meant for ASCII and asserts on bytes above
    // 127, so expected texts with other characters have to come through here.
    return juce::String::fromUTF8 (text);
}

/** The pixels of the status area that differ from the window's colour. */
juce::Rectangle<int> statusInk (EditorRig& rig)
{
    // The whole editor is rendered and the status area cut out of the picture, so an empty result
    // means that nothing but the window's colour was painted there.
    const auto area = rig.editor->getStatusArea();
    return vd::test::inkBounds (rig.render().getClippedImage (area), vd::ui::colours::window);
}

/** A video that lasts twelve seconds at the NTSC frame rate, 30000 / 1001. */
juce::File ntscVideo()
{
    // Twelve seconds at this rate take 360 frames of 1001/30000 s, which last 12.012 s. The length
    // is therefore no whole number, and the rounding in the caption and in the status text becomes
    // visible.
    return vd::test::makeFixture ("editor-ntsc-12s.mp4",
                                  "-f lavfi -i testsrc2=size=64x48:rate=30000/1001 -t 12 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
}

//==============================================================================
TEST (EditorHeader, WithoutAnyFileInvitesToLoadOne)
{
    // No refreshHeader() follows: the inviting texts must already be in place once the rig is
    // built.
    EditorRig rig;

    EXPECT_EQ (rig.videoChip().getTitle(), "Load video");
    EXPECT_EQ (rig.videoChip().getCaption(), utf8 ("MP4  \xc2\xb7  MOV  \xc2\xb7  M4V"));
    EXPECT_EQ (rig.sampleChip().getTitle(), "Load sample");
    EXPECT_EQ (rig.sampleChip().getCaption(), utf8 ("WAV  \xc2\xb7  AIFF  \xc2\xb7  FLAC"));
    EXPECT_EQ (rig.presetChip().getTitle(), "Presets");
    EXPECT_EQ (rig.presetChip().getCaption(), utf8 ("Save  \xc2\xb7  Load"));
    EXPECT_FALSE (rig.removeChip().isVisible());

    // The sample chip follows the video chip directly, and no status is drawn.
    EXPECT_EQ (rig.sampleChip().getX(), rig.videoChip().getRight() + 10);
    EXPECT_FALSE (Access::hasVideo (*rig.editor));
    EXPECT_TRUE (statusInk (rig).isEmpty());
}

TEST (EditorHeader, AMissingVideoOfARestoredStateIsNamedAsNotFound)
{
    // The path goes in as a host hands back a saved state: XML packed by copyXmlToBinary() and
    // given to setStateInformation(). The test never calls loadVideo(), so the name can reach the
    // chip only through the timers.
    EditorRig rig;
    const auto missing = vd::test::fixturesFolder().getChildFile ("gone/Holiday clip.mp4");

    juce::XmlElement state ("Vandrel");
    state.setAttribute ("videoPath", missing.getFullPathName());
    state.setAttribute ("samplePath", "");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (state, blob);
    rig.processor.setStateInformation (blob.getData(), (int) blob.getSize());

    // The processor's timer tries the file, the editor's shows what came of it.
    ASSERT_TRUE (vd::test::waitUntil ([&] { return rig.videoChip().getTitle() == "Holiday clip"; }));
    EXPECT_EQ (rig.videoChip().getCaption(), "File not found");

    // A missing file still counts as the chosen one, so it can be removed. The remove chip sits
    // flush against the video chip, and the sample chip keeps its gap of 10 from the remove chip
    // instead.
    EXPECT_TRUE (rig.removeChip().isVisible());
    EXPECT_EQ (rig.removeChip().getBounds(), juce::Rectangle<int> (rig.videoChip().getRight(), 13, 30, 30));
    EXPECT_EQ (rig.sampleChip().getX(), rig.removeChip().getRight() + 10);

    EXPECT_FALSE (Access::hasVideo (*rig.editor));
    EXPECT_TRUE (statusInk (rig).isEmpty());

    // Removing it forgets the file: the chip invites again and the remove chip goes.
    rig.removeChip().onClick();
    // The handler is called directly and nothing refreshes the header after it, so the file, the
    // title and the places of the chips must all be right by the time onClick() returns.
    EXPECT_EQ (rig.processor.getVideoFile(), juce::File());
    EXPECT_EQ (rig.videoChip().getTitle(), "Load video");
    EXPECT_FALSE (rig.removeChip().isVisible());
    EXPECT_EQ (rig.sampleChip().getX(), rig.videoChip().getRight() + 10);
}

// A video that failed to open stays the video file; the chip tells a file that is there
// but cannot be read from one that is missing.
class EditorUnreadableVideoHeader : public testing::TestWithParam<juce::File (*)()> {};

// The parameter is a function, called in the test body, so a fixture is made when its case runs
// and not while the tests are registered.
TEST_P (EditorUnreadableVideoHeader, SaysCannotBeReadUntilTheFileIsGone)
{
    EditorRig rig;
    // TemporaryFile only picks an unused name beside the fixture, with the same extension, and
    // deletes that file at the end of the scope. The copy fills it, so the deletion below never
    // touches the fixture that other tests share.
    const juce::TemporaryFile copy (GetParam()());
    ASSERT_TRUE (GetParam()().copyFileTo (copy.getFile()));

    juce::String error;
    // The load has to fail and still leave the file's name behind, because the title below is
    // taken from it.
    ASSERT_FALSE (rig.processor.loadVideo (copy.getFile(), error));
    rig.editor->refreshHeader();
    EXPECT_EQ (rig.videoChip().getTitle(), copy.getFile().getFileNameWithoutExtension());
    EXPECT_EQ (rig.videoChip().getCaption(), "Cannot be read");
    EXPECT_TRUE (rig.removeChip().isVisible());
    EXPECT_FALSE (Access::hasVideo (*rig.editor));

    // Nothing tells the processor that the file has gone. The caption can change only if the
    // refresh looks at the disk again, not if it repeats the earlier error.
    ASSERT_TRUE (copy.getFile().deleteFile());
    rig.editor->refreshHeader();
    EXPECT_EQ (rig.videoChip().getCaption(), "File not found");
}

// Given no naming function, googletest numbers these two cases 0 and 1 in the order of the list.
INSTANTIATE_TEST_SUITE_P (Files, EditorUnreadableVideoHeader,
                          testing::Values (vd::test::textFileNamedAsVideo,    // text named .mp4
                                           vd::test::truncatedVideo));        // pictures without their index

//==============================================================================
struct VideoCase
{
    const char* name;
    // Called by the test itself, so that no fixture is made during static initialisation.
    juce::File (*file)();
    const char* caption;     // UTF-8
    // The status text, as minutes, seconds and hundredths; the caption gives the same length in
    // seconds with one decimal.
    const char* duration;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VideoCase. Without it a failing case would be printed as raw bytes.
void PrintTo (const VideoCase& c, std::ostream* os)    { *os << c.name; }

class EditorVideoHeader : public testing::TestWithParam<VideoCase> {};

TEST_P (EditorVideoHeader, ShowsTheVideosSizeRateAndLength)
{
    const auto& c = GetParam();
    EditorRig rig;
    const auto file = c.file();
    ASSERT_TRUE (rig.loadVideo (file));

    // Brings the loaded file to the chips at once, without waiting for a timer.
    rig.editor->refreshHeader();

    EXPECT_EQ (rig.videoChip().getTitle(), file.getFileNameWithoutExtension());
    EXPECT_EQ (rig.videoChip().getCaption(), utf8 (c.caption));
    EXPECT_TRUE (rig.removeChip().isVisible());
    EXPECT_EQ (rig.removeChip().getX(), rig.videoChip().getRight());

    EXPECT_TRUE (Access::hasVideo (*rig.editor));
    EXPECT_EQ (Access::durationText (*rig.editor), c.duration);
    EXPECT_FALSE (statusInk (rig).isEmpty());
}

// The literals are split after \x97 because a hex escape takes in every hex digit that follows it:
// written in one piece, the digits of the height would become part of the escape. The NTSC case
// shows both roundings of 12.012 s, as 12.0 s in the caption and 00:12.01 in the status.
INSTANTIATE_TEST_SUITE_P (Videos, EditorVideoHeader, testing::Values (
    VideoCase { "FullHd", vd::test::fullHdVideo, "1920\xc3\x97" "1080  \xc2\xb7  30.00 fps  \xc2\xb7  0.5 s", "00:00.50" },
    VideoCase { "Ntsc12s", ntscVideo, "64\xc3\x97" "48  \xc2\xb7  29.97 fps  \xc2\xb7  12.0 s", "00:12.01" },
    VideoCase { "Small", vd::test::smallVideo, "320\xc3\x97" "240  \xc2\xb7  30.00 fps  \xc2\xb7  1.0 s", "00:01.00" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
struct SampleCase
{
    const char* name;
    const char* title;
};

void PrintTo (const SampleCase& c, std::ostream* os)    { *os << c.name; }

class EditorSampleTitles : public testing::TestWithParam<SampleCase> {};

TEST_P (EditorSampleTitles, AreTheNameUpToItsLastDot)
{
    EditorRig rig;
    // No sound file is made for these names; the rig passes the name on by itself. The way through
    // a real file is covered by OfARealSampleLoaded.
    rig.nameSample (GetParam().name);
    rig.editor->refreshHeader();

    EXPECT_EQ (rig.sampleChip().getTitle(), GetParam().title);
    EXPECT_EQ (rig.sampleChip().getCaption(), "Granular source");
}

INSTANTIATE_TEST_SUITE_P (Names, EditorSampleTitles, testing::Values (
    SampleCase { "loop.take2.wav", "loop.take2" },
    SampleCase { "kick", "kick" },
    SampleCase { "pad.flac", "pad" },
    SampleCase { "a.b.c.aiff", "a.b.c" },
    SampleCase { ".wav", ".wav" }),     // nothing before the dot: the whole name, never an empty title
    [] (const auto& testCase)
    {
        // Test names may hold only letters, digits and underscores and must be unique. Dots
        // therefore become underscores and the index is appended: loop.take2.wav at index 0 gives
        // loop_take2_wav_0.
        return juce::String (testCase.param.name).replaceCharacter ('.', '_').toStdString() + "_" + std::to_string (testCase.index);
    });

TEST (EditorSampleTitle, OfARealSampleLoaded)
{
    // Here refreshHeader() is not called, so the name has to travel from the loaded file to the
    // chip by the editor's own timer.
    EditorRig rig;
    const auto file = vd::test::makeFixture ("loop.take2.wav", "-f lavfi -i sine=frequency=220:sample_rate=22050:duration=0.2 -c:a pcm_s16le");
    ASSERT_TRUE (rig.loadSample (file));

    // The timer's next tick brings it to the header.
    ASSERT_TRUE (vd::test::waitUntil ([&] { return rig.sampleChip().getTitle() == "loop.take2"; }));
    EXPECT_EQ (rig.sampleChip().getCaption(), "Granular source");
}

//==============================================================================
struct TimeCase
{
    const char* name;
    // May be negative or not a number; both have to read as zero.
    double seconds;
    const char* text;
};

void PrintTo (const TimeCase& c, std::ostream* os)    { *os << c.name; }

class EditorStatusTime : public testing::TestWithParam<TimeCase> {};

TEST_P (EditorStatusTime, ReadsMinutesSecondsAndHundredths)
{
    EditorRig rig;
    // This is the editor's own snapshot, by reference. No messages are pumped between this line
    // and the refresh, so no timer tick can replace the planted time.
    Access::snapshot (*rig.editor).framePts = GetParam().seconds;
    rig.editor->refreshHeader();

    EXPECT_EQ (Access::timeText (*rig.editor), GetParam().text);
}

// Rounding has to carry into the minutes: 59.999 s is 5999.9 hundredths, nearest to 6000, which is
// one full minute. Minutes do not roll over into hours, so 3600 s reads 60:00.00.
INSTANTIATE_TEST_SUITE_P (Times, EditorStatusTime, testing::Values (
    TimeCase { "Start", 0.0, "00:00.00" },
    TimeCase { "MinuteAndAHalf", 75.5, "01:15.50" },
    TimeCase { "Negative", -3.25, "00:00.00" },
    TimeCase { "AnHour", 3600.0, "60:00.00" },
    TimeCase { "JustBelowAMinute", 59.999, "01:00.00" },        // not 00:60.00
    TimeCase { "Hundredths", 61.234, "01:01.23" },
    TimeCase { "NotANumber", std::numeric_limits<double>::quiet_NaN(), "00:00.00" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

struct SyncCase
{
    const char* name;
    // Planted in the snapshot, while videoSync goes through the parameter; the text depends on
    // both.
    bool hostSynced;
    float videoSync;     // 0 Host Timeline, 1 Free Run
    const char* text;
};

void PrintTo (const SyncCase& c, std::ostream* os)    { *os << c.name; }

class EditorSyncText : public testing::TestWithParam<SyncCase> {};

TEST_P (EditorSyncText, SaysWhatDrivesTheVideo)
{
    const auto& c = GetParam();
    EditorRig rig;
    vd::test::setParameter (rig.processor.apvts, "video_sync", c.videoSync);
    Access::snapshot (*rig.editor).hostSynced = c.hostSynced;
    rig.editor->refreshHeader();

    EXPECT_EQ (Access::syncText (*rig.editor), c.text);
}

// A synced host outweighs the parameter, so the first two cases read the same. Only without one
// does video_sync decide, and Host Timeline then says that the host is missing.
INSTANTIATE_TEST_SUITE_P (Syncs, EditorSyncText, testing::Values (
    SyncCase { "HostSyncedOnHostTimeline", true, 0.0f, "Host sync" },
    SyncCase { "HostSyncedWhileSetToFreeRun", true, 1.0f, "Host sync" },
    SyncCase { "HostTimelineWithoutAHost", false, 0.0f, "Free run  (no host)" },
    SyncCase { "FreeRun", false, 1.0f, "Free run" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (EditorStatus, StoresWhatItShowsOnlyWhenSomethingChanged)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // A reference, so each assignment below is what the next refreshHeader() reads.
    auto& snapshot = Access::snapshot (e);

    snapshot.playing = true;
    snapshot.framePts = 1.5;
    e.refreshHeader();
    EXPECT_TRUE (Access::statusPlaying (e));
    EXPECT_EQ (Access::timeText (e), "00:01.50");

    // Playing state alone changes the dot.
    snapshot.playing = false;
    e.refreshHeader();
    EXPECT_FALSE (Access::statusPlaying (e));
    // The time was not touched, so it must come through the second refresh unchanged.
    EXPECT_EQ (Access::timeText (e), "00:01.50");
}

//==============================================================================
TEST (EditorHeaderLayout, FollowsOnlyAChangeOfAChipsWidthOrOfTheRemoveChip)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& canvas = Access::canvas (e);
    // The place the editor's own layout gave the canvas. Finding the canvas here again means that
    // a layout ran; finding it at displaced means that none did.
    const auto laidOut = canvas.getBounds();

    // Moved aside by hand, the canvas shows whether the editor laid itself out again.
    const auto displaced = juce::Rectangle<int> (1, 2, 3, 4);
    canvas.setBounds (displaced);
    e.refreshHeader();
    EXPECT_EQ (canvas.getBounds(), displaced) << "nothing changed";

    rig.nameSample ("A sample with a long name.wav");
    e.refreshHeader();
    EXPECT_EQ (canvas.getBounds(), laidOut) << "the sample chip grew";

    canvas.setBounds (displaced);
    e.refreshHeader();
    EXPECT_EQ (canvas.getBounds(), displaced) << "the same name again";

    juce::String error;
    // The return value is not checked: a file that cannot be opened still gives the chip its name
    // and brings the remove chip, and that is the change wanted here.
    rig.processor.loadVideo (vd::test::fixturesFolder().getChildFile ("gone.mp4"), error);
    e.refreshHeader();
    EXPECT_EQ (canvas.getBounds(), laidOut) << "the video chip changed and the remove chip appeared";

    // A new status repaints but never lays out.
    canvas.setBounds (displaced);
    Access::snapshot (e).framePts = 12.0;
    e.refreshHeader();
    EXPECT_EQ (canvas.getBounds(), displaced);
}

TEST (EditorHeaderLayout, LongNamesStopAt280And260AndEndInAnEllipsis)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const juce::String longName ("An evening walk along the harbour wall, second take, slow");

    juce::String error;
    // As above, only the name matters, so no such video needs to exist.
    rig.processor.loadVideo (vd::test::fixturesFolder().getChildFile (longName + ".mp4"), error);
    rig.nameSample (longName + ".wav");

    // Wide enough for both at their largest.
    e.setSize (1700, 900);
    // The new names reach the chips only now, after the resize, so the widths checked below come
    // from the layout that this refresh sets off.
    e.refreshHeader();

    // Both chips must want more than their limit, or a width of exactly 280 or 260 would prove
    // nothing about the limit.
    ASSERT_GT (rig.videoChip().getIdealWidth(), 280);
    ASSERT_GT (rig.sampleChip().getIdealWidth(), 260);
    EXPECT_EQ (rig.videoChip().getWidth(), 280);
    EXPECT_EQ (rig.sampleChip().getWidth(), 260);
    EXPECT_EQ (rig.sampleChip().getX(), rig.removeChip().getRight() + 10);

    // Glyph numbers belong to a typeface, so the ellipsis is looked up in the look-and-feel's own
    // font before it is compared with the glyphs the chips draw.
    const auto titleFont = vd::ui::LookAndFeel::font (12.5f);
    const auto ellipsis = vd::test::glyphsOf (titleFont, juce::String::charToString ((juce::juce_wchar) 0x2026));
    // Exactly one glyph is expected for U+2026; three separate dots would not match it.
    ASSERT_EQ (ellipsis.size(), 1u);

    for (auto* chip : { &rig.videoChip(), &rig.sampleChip() })
    {
        // The first run of text is taken as the title, and its last glyph has to be the ellipsis.
        const auto runs = vd::test::textOf (*chip);
        ASSERT_FALSE (runs.empty());
        EXPECT_EQ (runs.front().glyphs.back(), ellipsis.front()) << chip->getTitle();
    }

    // In the usual window the sample chip gets what remains before the presets chip.
    e.setSize (1200, 800);
    // The limit of 260 is a maximum only. Here the remaining room decides, and the chip ends 16
    // pixels before the presets chip.
    EXPECT_LT (rig.sampleChip().getWidth(), 260);
    EXPECT_EQ (rig.sampleChip().getRight(), rig.presetChip().getX() - 16);
}

} // namespace
