#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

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

// posix_spawn rather than juce::ChildProcess: the test programs run threads, and a fork
// whose child allocates before exec can deadlock on a lock another thread held at the
// fork (seen with the sanitizers' allocators). The child's output goes to a file.
int runCommand (const juce::StringArray& arguments, juce::String* output, int timeoutMs)
{
    juce::TemporaryFile log;
    std::vector<std::string> words;
    std::vector<char*> argv;

    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());

    for (auto& word : words)
        argv.push_back (word.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, log.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    pid_t child = 0;
    const auto spawned = posix_spawnp (&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (spawned != 0)
        return -1;

    int status = 0;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (waitpid (child, &status, WNOHANG) == 0)
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            kill (child, SIGKILL);
            waitpid (child, &status, 0);
            return -1;
        }

        juce::Thread::sleep (5);
    }

    if (output != nullptr)
        *output = log.getFile().loadFileAsString();

    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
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
