#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vd::test
{

juce::File fixturesFolder()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("VANDREL_FIXTURES", {});
    const auto folder = fromEnvironment.isNotEmpty() ? juce::File (fromEnvironment)
                                                     : juce::File (VANDREL_TEST_BINARY_DIR).getChildFile ("fixtures");
    folder.createDirectory();
    return folder;
}

int runCommand (const juce::StringArray& arguments, juce::String* output, int timeoutMs)
{
    juce::ChildProcess process;

    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return -1;

    const auto text = process.readAllProcessOutput();

    if (! process.waitForProcessToFinish (timeoutMs))
    {
        process.kill();
        return -1;
    }

    if (output != nullptr)
        *output = text;

    return (int) process.getExitCode();
}

juce::File makeFixture (const juce::String& fileName, const juce::String& ffmpegArguments)
{
    // Each recipe gets a folder of its own, so a changed recipe never reuses an old file.
    const auto recipe = juce::String::toHexString (ffmpegArguments.hashCode64());
    const auto folder = fixturesFolder().getChildFile (recipe);
    folder.createDirectory();
    const auto target = folder.getChildFile (fileName);

    if (target.existsAsFile())
        return target;

    const auto temporary = target.getSiblingFile (target.getFileNameWithoutExtension()
                                                  + ".partial-" + juce::String (juce::Random::getSystemRandom().nextInt64())
                                                  + target.getFileExtension());
    juce::StringArray arguments { "ffmpeg", "-y", "-nostdin", "-loglevel", "error" };
    arguments.addTokens (ffmpegArguments, " ", "\"");
    arguments.removeEmptyStrings();

    // The tokeniser keeps the quotes around a quoted argument (a path with spaces, say).
    for (auto& argument : arguments)
        if (argument.length() >= 2 && argument.startsWithChar ('"') && argument.endsWithChar ('"'))
            argument = argument.substring (1, argument.length() - 1);

    arguments.add (temporary.getFullPathName());

    juce::String output;
    const auto exitCode = runCommand (arguments, &output);

    if (exitCode != 0 || ! temporary.existsAsFile())
    {
        temporary.deleteFile();
        ADD_FAILURE() << "ffmpeg could not make " << fileName << ": " << output;
        return target;
    }

    // rename() replaces atomically, so a parallel test process that made the same
    // fixture first never sees the file missing or half written.
    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        temporary.deleteFile();

    return target;
}

} // namespace vd::test
