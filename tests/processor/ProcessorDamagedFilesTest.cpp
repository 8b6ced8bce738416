/*
 * Feeds damaged, mislabelled and extreme media files to the processor's loadSample and checks the
 * outcome: a refusal with an exact message while the sample already there plays on, or a load that
 * matches the intact audio. The fixture first loads a good sample and records the processor's
 * state, and the refusal checks run another block and compare with that record. A successful load
 * makes the record stale, so it has to be taken again before the next refusal is checked. The
 * memory test starts this same program as a child process, gives it a file and a limit through
 * environment variables, and reads the refusal from its output.
 */
#include "core/PluginProcessor.h"
#include "core/SampleFileReader.h"
#include "support/Fixtures.h"
#include "support/VideoFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

using vd::test::makeFixture;

// The processor runs at 48 kHz while the tones are made at 44.1 kHz. Expected frame counts are at
// the file's own rate: two seconds of tone are 88200 frames, not 96000.
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

const juce::String unreadable { "Unsupported or unreadable audio file." };
const juce::String empty { "The audio file is empty." };

/** How a tone is made under each listed extension, and what its damaged copies come to. */
struct Format
{
    // Also becomes the name of the parameterised test, so it must be unique in the table and hold
    // only characters GoogleTest accepts in a name.
    const char* extension;
    // Output options for ffmpeg, put after the input and its filters. Where the row gives -f, that
    // sets the container; otherwise ffmpeg chooses it from the file name.
    const char* codec;
    const char* zeroedMessage;   // the refusal of a copy whose first 12 bytes are zeroed; null when it loads all the audio
    const char* emptyMessage;    // the refusal of a file that holds headers but no audio
    const char* halfMessage;     // the refusal of a copy cut in half; null when it loads the audio before the cut
};

// GoogleTest finds this overload by argument type and uses it to print the parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo (const Format& f, std::ostream* os)    { *os << f.extension; }

// The same texts as the strings above, as plain pointers, because Format uses null to mean "loads"
// and a juce::String cannot be null. Change each pair together.
const char* const unreadableText = "Unsupported or unreadable audio file.";
const char* const emptyText = "The audio file is empty.";

// A row with a null message sends the test down the path that compares samples, so changing null
// to a text also drops that comparison for the format.
const Format kFormats[] {
    { "wav",  "-c:a pcm_s16le",            unreadableText, emptyText,      nullptr },
    { "wave", "-f wav -c:a pcm_s24le",     unreadableText, emptyText,      nullptr },
    { "aif",  "-f aiff -c:a pcm_s16be",    unreadableText, emptyText,      nullptr },
    { "aiff", "-c:a pcm_s16be",            unreadableText, emptyText,      nullptr },
    { "aifc", "-f aiff -c:a pcm_s16be",    unreadableText, emptyText,      nullptr },
    { "flac", "-c:a flac",                 nullptr,        emptyText,      nullptr },   // its frames stand on their own
    { "caf",  "-c:a pcm_s16le",            unreadableText, emptyText,      nullptr },
    { "mp3",  "-c:a libmp3lame -b:a 128k", unreadableText, emptyText,      nullptr },
    { "m4a",  "-c:a aac -b:a 128k",        unreadableText, unreadableText, unreadableText },   // its index is written last
    { "ogg",  "-c:a libvorbis",            unreadableText, emptyText,      emptyText },
};

// Two seconds at 44.1 kHz, 88200 frames in each channel. The sine source is mono and -ac 2 makes
// it stereo.
juce::File toneAs (const Format& format)
{
    return makeFixture (juce::String ("damaged-source.") + format.extension,
                        juce::String ("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -ac 2 ") + format.codec);
}

// With -frames:a 0 ffmpeg writes no audio frames, which leaves what the container and codec write
// around them.
juce::File emptyAs (const Format& format)
{
    return makeFixture (juce::String ("no-audio.") + format.extension,
                        juce::String ("-f lavfi -i anullsrc=r=44100:cl=stereo -frames:a 0 ") + format.codec);
}

// Takes the whole file into memory, so that tests patch a copy and leave the shared fixture on
// disk as it was.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// The generator is seeded, so the same seed and size give the same bytes on every run and a
// failing file can be made again from its name.
juce::MemoryBlock randomBytes (int seed, size_t size)
{
    juce::MemoryBlock bytes (size);
    juce::Random random (seed);
    random.fillBitsRandomly (bytes.getData(), bytes.getSize());
    return bytes;
}

/** A processor playing a good sample; every refused file must leave it playing. */
class DamagedFiles : public ::testing::Test
{
protected:
    // Uses EXPECT because GoogleTest's ASSERT macros return from the function, which a constructor
    // does not allow. The processor is prepared before the load, as the block that follows needs
    // it to be.
    DamagedFiles()
    {
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
        folder.createDirectory();

        juce::String error;
        EXPECT_TRUE (processor.loadSample (keptSample(), error)) << error;
        rememberWhatPlays();
    }

    /** After a block the processor plays the newest sample (the MIDI effect keeps it waiting). */
    void rememberWhatPlays()
    {
        // The block has to come first: it is what lets a newly loaded sample move on from
        // pendingSample. Recording before it would make the next refusal check see a change that
        // the refused file did not cause.
        runBlock();
        playing = processor.currentSample;
        waiting = processor.pendingSample.load();
        peaks = processor.waveformPeaks;
        playingName = processor.getSampleName();
    }

    // A 330 Hz tone of 0.3 s, different in pitch and length from the 440 Hz tones under test, so
    // that its peaks do not match theirs by chance.
    static juce::File keptSample()
    {
        return makeFixture ("damaged-kept.wav", "-f lavfi -i sine=frequency=330:sample_rate=44100:duration=0.3 -c:a pcm_s16le");
    }

    // Runs on the test's own thread, so the checks that follow read the processor's state with no
    // block running beside them.
    void runBlock()
    {
        processor.processBlock (buffer, midi);
    }

    // Replaces a file of the same name in this test's folder. The extension in the name matters as
    // much as the bytes, since the tests expect different messages for the same data under
    // different extensions.
    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    /** The file is refused with `message`, and the sample that played plays on. */
    void expectRefused (const juce::File& file, const juce::String& message)
    {
        expectRefusedWithOneOf (file, juce::StringArray (message));
    }

    void expectRefusedWithOneOf (const juce::File& file, const juce::StringArray& messages)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        juce::String error;
        EXPECT_FALSE (processor.loadSample (file, error));
        // Compares whole strings, including case, so a message that merely contains the expected
        // text does not pass.
        EXPECT_TRUE (messages.contains (error)) << error;

        // Gives a wrongly handed-over sample the chance to take effect. Without this block, a
        // refused file that had still changed the processor could go unnoticed.
        runBlock();
        EXPECT_EQ (processor.currentSample, playing);
        EXPECT_EQ (processor.pendingSample.load(), waiting);
        EXPECT_EQ (processor.getSampleName(), playingName);
        EXPECT_EQ (processor.waveformPeaks, peaks);
    }

    /** The file loads, and what it loads is the audio of `intact` up to where the file
        ends: never silence in place of what is missing. Returns the frames loaded. */
    int expectLoadsTheStartOf (const juce::File& file, const juce::File& intact)
    {
        // Adds the file's name to every failure reported from here to the end of the function,
        // which helps where callers loop over many files.
        SCOPED_TRACE (file.getFileName().toStdString());
        juce::String error;
        vd::SampleData reference;
        // The reference is decoded with the processor's own format manager, so both sides come
        // from the same decoders and can be compared for exact equality.
        EXPECT_TRUE (vd::readSampleFile (processor.formatManager, intact, 180.0, reference, error)) << error;

        if (! processor.loadSample (file, error))
        {
            // ASSERT cannot be used in a function that returns a value. Returning 0 keeps the null
            // or old sample from being read below, and makes the caller's check of the frame count
            // fail too.
            ADD_FAILURE() << "refused: " << error;
            return 0;
        }

        // Read straight after the load, while the new sample is still pending. A block run before
        // this line could move it to currentSample and leave nothing here to look at.
        const auto& loaded = processor.pendingSample.load()->buffer;
        const auto frames = loaded.getNumSamples();
        EXPECT_EQ (processor.getSampleName(), file.getFileName());
        EXPECT_EQ (loaded.getNumChannels(), reference.buffer.getNumChannels());
        EXPECT_GT (frames, 0);
        EXPECT_LE (frames, reference.buffer.getNumSamples());

        // Mismatches are counted and reported once, as a wrong offset would otherwise give a
        // failure for nearly every sample.
        auto differing = 0;

        // Both bounds take the smaller size because the expectations above report a mismatch
        // without stopping, and reading past either buffer must not follow from it.
        for (int c = 0; c < std::min (loaded.getNumChannels(), reference.buffer.getNumChannels()); ++c)
            for (int i = 0; i < std::min (frames, reference.buffer.getNumSamples()); ++i)
                if (! juce::exactlyEqual (loaded.getSample (c, i), reference.buffer.getSample (c, i)))
                    ++differing;

        EXPECT_EQ (differing, 0) << "of " << frames << " frames";
        // Last, because it runs a block and the reference to the pending buffer must not be used
        // after that. From here on, later refusals are measured against this new sample.
        rememberWhatPlays();
        return frames;
    }

    VandrelProcessor processor;
    juce::AudioBuffer<float> buffer { 2, kBlock };
    juce::MidiBuffer midi;
    juce::TemporaryFile scratch;
    // Built from scratch's path, so scratch has to be declared before it: members are initialised
    // in the order of declaration.
    const juce::File folder { scratch.getFile() };
    // These two are compared for identity only; the processor owns the samples. Both are kept
    // because the newest sample may be in either place after a block.
    const vd::SampleData* playing = nullptr;
    const vd::SampleData* waiting = nullptr;
    std::vector<float> peaks;
    juce::String playingName;
};

//==============================================================================
class DamagedFormats : public DamagedFiles, public ::testing::WithParamInterface<Format> {};

// Twelve seeds and six sizes give 72 files per extension, from a single byte, too short for any
// header, up to 256 KiB.
TEST_P (DamagedFormats, RandomBytesNeverLoad)
{
    const juce::String extension (GetParam().extension);

    for (int seed = 1; seed <= 12; ++seed)
        for (const int size : { 1, 13, 1000, 4096, 65536, 262144 })
            expectRefused (write ("random-" + juce::String (seed) + "-" + juce::String (size) + "." + extension,
                                  randomBytes (seed, (size_t) size)),
                           unreadable);
}

TEST_P (DamagedFormats, DamagedCopiesLoadOnlyTheAudioTheyHold)
{
    const auto& format = GetParam();
    const juce::String extension (format.extension);
    const auto intact = toneAs (format);
    const auto bytes = bytesOf (intact);

    auto zeroed = bytes;
    // In a WAV file these 12 bytes are the RIFF tag, the size and the WAVE tag, all that tells a
    // reader what the file is. The copy keeps its length and everything after them.
    std::fill_n (static_cast<char*> (zeroed.getData()), 12, 0);
    const auto zeroedFile = write ("zeroed." + extension, zeroed);

    // Loading means loading everything: the zeroed bytes hold no audio, so all 2 x 44100 = 88200
    // frames must be there.
    if (format.zeroedMessage != nullptr)
        expectRefused (zeroedFile, format.zeroedMessage);
    else
        EXPECT_EQ (expectLoadsTheStartOf (zeroedFile, intact), 88200);

    expectRefused (emptyAs (format), format.emptyMessage);

    // Cuts by bytes, not by time. For 16-bit stereo PCM half the file is about one second, near
    // 44100 frames; for compressed formats the cut falls less evenly.
    const auto half = write ("half." + extension, juce::MemoryBlock (bytes.getData(), bytes.getSize() / 2));

    if (format.halfMessage != nullptr)
    {
        expectRefused (half, format.halfMessage);
        return;
    }

    const auto frames = expectLoadsTheStartOf (half, intact);
    // The bounds are 11025 and 57330 frames. They are wide because bytes are not spread evenly
    // over time in every format, yet narrow enough to catch a file padded to its full 88200
    // frames.
    EXPECT_GT (frames, 44100 / 4) << "a good part of the first second";
    EXPECT_LT (frames, 44100 * 13 / 10) << "and not much more";
}

INSTANTIATE_TEST_SUITE_P (Extensions, DamagedFormats, ::testing::ValuesIn (kFormats),
                          [] (const auto& format) { return std::string (format.param.extension); });

//==============================================================================
TEST_F (DamagedFiles, RandomBytesNamedAsVideosGiveNoSoundtrack)
{
    // Under these names the bytes go to the soundtrack reader, which has its own messages. Two are
    // accepted, as noise may fail at opening or be taken for a container without audio.
    for (const auto* extension : { "mp4", "mov", "m4v" })
        for (int seed = 1; seed <= 6; ++seed)
            for (const int size : { 13, 4096, 262144 })
                expectRefusedWithOneOf (write ("random-" + juce::String (seed) + "-" + juce::String (size) + "." + extension,
                                               randomBytes (seed, (size_t) size)),
                                        { "Could not open the file.", "This video has no audio track." });
}

TEST_F (DamagedFiles, CompressedHeadersFollowedByRandomBytesNeverLoad)
{
    // Real headers make the readers start decoding; what follows is not audio.
    for (const auto& format : kFormats)
    {
        const juce::String extension (format.extension);

        // PCM is left out because any bytes are valid PCM samples, so noise after such a header
        // would prove nothing.
        if (extension != "mp3" && extension != "ogg" && extension != "m4a")
            continue;

        const auto header = bytesOf (emptyAs (format));

        for (int seed = 1; seed <= 8; ++seed)
        {
            // A fresh copy for each seed; appending to the header itself would pile up the noise
            // of earlier rounds.
            auto bytes = header;
            bytes.append (randomBytes (seed, 65536).getData(), 65536);
            // Either message will do: the reader may give up on the file or open it and decode
            // nothing.
            expectRefusedWithOneOf (write ("header-then-random-" + juce::String (seed) + "." + extension, bytes), { unreadable, empty });
        }
    }
}

//==============================================================================
/** A 16-bit mono WAV of 4410 frames at 44.1 kHz with its header patched. */
struct WavCase
{
    const char* name;
    // dataChunk is the offset of the "data" tag: the chunk's size is at +4 and its first sample at
    // +8.
    std::function<void (juce::MemoryBlock&, int dataChunk)> patch;
    const char* message;   // empty when the file loads
    // This and the rate are looked at only when the file loads, so refused cases leave both at 0.
    int frames;            // the frames it loads
    double rate;           // at this rate
};

// Writes the lowest byte first: 1000 (0x3e8) in 4 bytes becomes e8 03 00 00. The size may be at
// most 4, and the bytes must already exist, as the block is not grown.
void putLittleEndian (juce::MemoryBlock& bytes, int offset, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        static_cast<uint8_t*> (bytes.getData())[offset + i] = (uint8_t) (value >> (8 * i));
}

TEST_F (DamagedFiles, WavHeadersThatLieOrAskTooMuch)
{
    const auto source = makeFixture ("damaged-mono.wav", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=0.1 "
                                                          "-c:a pcm_s16le -bitexact");
    // Rate and byte rate are changed together so the header stays consistent: mono 16-bit audio
    // has 2 bytes per frame, so 768000 Hz gives 1536000. The fixed offsets rely on the fmt chunk
    // following the 12-byte RIFF header.
    const auto setRate = [] (uint32_t rate)
    {
        return [rate] (juce::MemoryBlock& bytes, int)
        {
            putLittleEndian (bytes, 24, rate, 4);
            putLittleEndian (bytes, 28, rate * 2, 4);
        };
    };

    // The intact data is 4410 frames or 8820 bytes, so "announces-double" promises 17640 and must
    // still give 4410 frames. The rates on either side of each limit show that 1000 and 768000
    // themselves are accepted.
    const WavCase cases[] {
        { "intact.wav", [] (juce::MemoryBlock&, int) {}, "", 4410, 44100 },
        // ffmpeg writing to a pipe, a recorder that crashed: sizes left at their largest.
        { "streamed.wav", [] (juce::MemoryBlock& bytes, int data)
            {
                putLittleEndian (bytes, 4, 0xffffffffu, 4);
                putLittleEndian (bytes, data + 4, 0xffffffffu, 4);
            }, "", 4410, 44100 },
        { "streamed-cut.wav", [] (juce::MemoryBlock& bytes, int data)
            {
                putLittleEndian (bytes, 4, 0xffffffffu, 4);
                putLittleEndian (bytes, data + 4, 0xffffffffu, 4);
                bytes.setSize ((size_t) data + 8 + 2001);   // 1000 frames and half of one
            }, "", 1000, 44100 },
        { "announces-double.wav", [] (juce::MemoryBlock& bytes, int data) { putLittleEndian (bytes, data + 4, 4410 * 4, 4); }, "", 4410, 44100 },
        { "header-only.wav", [] (juce::MemoryBlock& bytes, int data) { bytes.setSize ((size_t) data + 8); }, "The audio file is empty.", 0, 0 },
        { "no-channels.wav", [] (juce::MemoryBlock& bytes, int) { putLittleEndian (bytes, 22, 0, 2); }, "Unsupported or unreadable audio file.", 0, 0 },
        { "rate-2-GHz.wav", setRate (2000000000u), "The audio file's sample rate (2000000000 Hz) is not supported.", 0, 0 },
        { "rate-999.wav", setRate (999), "The audio file's sample rate (999 Hz) is not supported.", 0, 0 },
        { "rate-1000.wav", setRate (1000), "", 4410, 1000 },
        { "rate-768000.wav", setRate (768000), "", 4410, 768000 },
        { "rate-768001.wav", setRate (768001), "The audio file's sample rate (768001 Hz) is not supported.", 0, 0 },
    };

    const auto original = bytesOf (source);
    const auto dataChunk = vd::test::findBox (original, "data", 12);
    // The patches write at offsets from this chunk, so without a valid position the test has to
    // stop here.
    ASSERT_GT (dataChunk, 0);

    for (const auto& c : cases)
    {
        auto bytes = original;
        c.patch (bytes, dataChunk);
        const auto file = write (c.name, bytes);

        if (juce::String (c.message).isNotEmpty())
        {
            expectRefused (file, c.message);
            continue;
        }

        // Patching the rate leaves the samples alone, so even a file that claims 1000 Hz must
        // match the source frame for frame.
        EXPECT_EQ (expectLoadsTheStartOf (file, source), c.frames) << c.name;
        // The call above has already run a block, so the sample may have moved to currentSample; a
        // pending one is the newest and is looked at first.
        EXPECT_EQ (processor.pendingSample.load() != nullptr ? processor.pendingSample.load()->sampleRate
                                                             : processor.currentSample->sampleRate, c.rate) << c.name;
    }
}

TEST_F (DamagedFiles, SoundtracksWithImpossibleRatesOrNoChannelsAreRefused)
{
    // The same WAV data under a video's name reaches FFmpeg's soundtrack reader.
    const auto source = bytesOf (makeFixture ("damaged-mono.wav", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=0.1 "
                                                                   "-c:a pcm_s16le -bitexact"));
    // Offset 22 is the channel count and 24 the sample rate. Messages that speak of an "audio
    // track" instead of an "audio file" show that the soundtrack reader made the refusal.
    const struct
    {
        const char* name;
        int offset, size;
        uint32_t value;
        const char* message;
    } cases[] {
        { "rate-2-GHz.mov", 24, 4, 2000000000u, "The audio track's sample rate (2000000000 Hz) is not supported." },
        { "rate-999.mp4",   24, 4, 999u,        "The audio track's sample rate (999 Hz) is not supported." },
        { "no-channels.m4v", 22, 2, 0u,         "The audio track has no channels." },
    };

    for (const auto& c : cases)
    {
        auto bytes = source;
        putLittleEndian (bytes, c.offset, c.value, c.size);
        expectRefused (write (c.name, bytes), c.message);
    }
}

//==============================================================================
TEST_F (DamagedFiles, PeaksAndValuesAFormatCannotHonestlyHoldAreRefused)
{
    // The amplitude is the peak of the sine, with 1.0 as full scale: 1.4 is about +3 dB and 4.0
    // about +12 dB.
    const auto tone = [] (const char* name, double amplitude, const char* codec)
    {
        return makeFixture (name, "-f lavfi -i aevalsrc=" + juce::String (amplitude) + "*sin(2*PI*440*t):s=44100:d=0.5 " + codec);
    };

    const juce::String tooLoud { "The audio file is damaged: it decodes to values far beyond full scale." };

    // The order matters: each file that loads becomes the sample that the next refused one must
    // leave playing, so "loud.ogg" is checked against "hot.ogg".
    const struct
    {
        juce::File file;
        juce::String message;   // empty when the file loads
    } cases[] {
        // Floating-point files may hold anything finite.
        { tone ("loud-float.wav", 4.0, "-c:a pcm_f32le"), {} },
        { tone ("loud-float.caf", 4.0, "-c:a pcm_f32le"), {} },
        // Lossy codecs stay within a few dB of full scale; +12 dB is noise decoded from a damaged file.
        { tone ("hot.ogg", 1.4, "-c:a libvorbis"), {} },
        { tone ("loud.ogg", 4.0, "-c:a libvorbis"), tooLoud },
        { tone ("hot.m4a", 1.4, "-c:a aac"), {} },
        { tone ("loud.m4a", 4.0, "-c:a aac"), tooLoud },
    };

    for (const auto& c : cases)
    {
        if (c.message.isNotEmpty())
        {
            expectRefused (c.file, c.message);
            continue;
        }

        juce::String error;
        ASSERT_TRUE (processor.loadSample (c.file, error)) << c.file.getFileName() << ": " << error;
        // A peak above 1.0 shows that the values were kept and not clipped to full scale on the
        // way in.
        EXPECT_GT (processor.pendingSample.load()->buffer.getMagnitude (0, processor.pendingSample.load()->buffer.getNumSamples()), 1.0f);
        rememberWhatPlays();
    }

    // A NaN or an infinity in a floating-point file.
    const auto source = bytesOf (tone ("quiet-float.wav", 0.5, "-c:a pcm_f32le -bitexact"));
    const auto data = vd::test::findBox (source, "data", 12) + 8;

    for (const uint32_t bits : { 0x7fc00000u, 0x7f800000u, 0xff800000u })
    {
        auto bytes = source;
        // Overwrites sample 1000 of 22050, at 4 bytes each. One bad value well inside the file
        // must be enough for a refusal, so looking at the first samples alone would not pass.
        putLittleEndian (bytes, data + 4 * 1000, bits, 4);
        expectRefused (write ("not-finite-" + juce::String::toHexString ((juce::int64) bits) + ".wav", bytes),
                       "The audio file holds invalid sample values.");
    }
}

//==============================================================================
// A load that needs more memory than is left must fail with a message, never end the
// program. The child test below runs in a process of its own, under an address-space
// limit, so that a failing allocation cannot take the whole test program down.
const char* const kChildFileVariable = "VANDREL_LIMITED_LOAD_FILE";
// Counted in megabytes on top of the address space the child already uses, not as a total.
const char* const kChildLimitVariable = "VANDREL_LIMITED_LOAD_HEADROOM_MB";

TEST_F (DamagedFiles, LoadsUnderAnAddressSpaceLimitFailCleanly)
{
   #if defined (__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space at start-up, so no limit can be set";
   #endif

    // Channels, rate and byte rate are patched together: 768000 Hz in stereo gives 768000 x 2 x 2
    // = 3072000 bytes per second. The audio data itself stays as it was.
    const auto wavAt = [this] (const juce::String& name, uint32_t rate, int channels)
    {
        auto bytes = bytesOf (makeFixture ("damaged-stereo.wav", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=0.05 "
                                                                  "-ac 2 -c:a pcm_s16le -bitexact"));
        putLittleEndian (bytes, 22, (uint32_t) channels, 2);
        putLittleEndian (bytes, 24, rate, 4);
        putLittleEndian (bytes, 28, rate * 2 * (uint32_t) channels, 4);
        return write (name, bytes);
    };

    // Each headroom is smaller than the reservation its comment describes. In the first case the
    // 12 GB make the order of checks visible: reserving before looking at the rate would run out
    // of memory and not give the message about the rate.
    const struct
    {
        juce::File file;
        int headroomMegabytes;
        juce::String message;
    } cases[] {
        // Sized from its rate, the soundtrack's first reservation would be some 17 GB.
        { wavAt ("rate-2-GHz.mov", 2000000000u, 2), 12 * 1024, "The audio track's sample rate (2000000000 Hz) is not supported." },
        // A legal rate: the first reservation (30 s at 768 kHz, 184 MB) fails for want of room.
        { wavAt ("rate-768k.mov", 768000u, 2), 96, "There is not enough memory to load this file." },
    };

    // The child is this same executable, so it needs no second program to be built or found.
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    for (const auto& c : cases)
    {
        // The child runs its one test whatever shard this process is, and writes no
        // report over this one's.
        juce::String output;
        const auto exitCode = vd::test::runCommand ({ "env",
                                                      "-u", "GTEST_TOTAL_SHARDS", "-u", "GTEST_SHARD_INDEX",
                                                      "-u", "GTEST_SHARD_STATUS_FILE", "-u", "GTEST_OUTPUT", "-u", "XML_OUTPUT_FILE",
                                                      juce::String (kChildFileVariable) + "=" + c.file.getFullPathName(),
                                                      juce::String (kChildLimitVariable) + "=" + juce::String (c.headroomMegabytes),
                                                      program,
                                                      "--gtest_filter=DamagedFilesChild.LoadsTheGivenFileUnderTheGivenLimit" },
                                                    &output);
        EXPECT_EQ (exitCode, 0) << output;
        // A skipped test also exits with 0, so this line is the proof that the child tried the
        // load. The closing line break keeps a longer message from matching.
        EXPECT_TRUE (output.contains ("refused: " + c.message + "\n")) << output;
    }
}

// A suite name of its own lets the filter pick out this test exactly. In an ordinary run the test
// is started as well, and skips because the variable is not set.
class DamagedFilesChild : public DamagedFiles {};

TEST_F (DamagedFilesChild, LoadsTheGivenFileUnderTheGivenLimit)
{
    const auto path = juce::SystemStats::getEnvironmentVariable (kChildFileVariable, {});

    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the child process of LoadsUnderAnAddressSpaceLimitFailCleanly";

    // The limit counts from what the process already uses.
    long pages = 0;
    // The first number in statm is the whole virtual size in pages, the same quantity RLIMIT_AS
    // limits. It is read after the fixture has loaded its good sample, so that memory is already
    // counted.
    std::ifstream ("/proc/self/statm") >> pages;
    ASSERT_GT (pages, 0);
    const auto used = (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE);
    // Shifting by 20 turns megabytes into bytes: 96 becomes 100663296. The cast comes before the
    // shift so that it is done in rlim_t.
    const auto headroom = (rlim_t) juce::SystemStats::getEnvironmentVariable (kChildLimitVariable, "0").getLargeIntValue() << 20;
    // Sets the soft and the hard limit for the rest of this process, which is why the test needs a
    // process to itself.
    const rlimit limit { used + headroom, used + headroom };
    ASSERT_EQ (setrlimit (RLIMIT_AS, &limit), 0);

    juce::String error;
    EXPECT_FALSE (processor.loadSample (juce::File (path), error));
    // The parent searches for exactly this line, prefix and line break included, so both sides
    // must change together.
    std::printf ("refused: %s\n", error.toRawUTF8());
    // Flushed at once, so that the parent gets the message even if something later ends the
    // process abruptly.
    std::fflush (stdout);

    // The limit is still in force, so this also checks that the processor can go on playing when
    // memory is short.
    runBlock();
    EXPECT_EQ (processor.currentSample, playing);
    EXPECT_EQ (processor.getSampleName(), playingName);
}

} // namespace
