// Writes a state folder that an LV2 host loads as a preset (jalv -l <folder>): the state
// of "Vandrel MIDI" as its own processor makes it, with a video loaded and "Video Sync" set,
// in the words the plug-in's LV2 wrapper stores it under.
//
// Usage: vandrel_write_lv2_state <folder> <video> <Video Sync: 0 Host Timeline, 1 Free Run>

#include "core/PluginProcessor.h"
#include "support/SetParameter.h"

#include <iostream>

namespace
{
    int fail (const juce::String& message)
    {
        std::cerr << "vandrel_write_lv2_state: " << message << std::endl;
        return 1;
    }

    /** The preset as lilv writes one: the state's subject is the file itself. The wrapper's
        text (JUCE's own base64) needs no escaping in a Turtle string. */
    juce::String stateTurtle (const juce::String& text)
    {
        const juce::String uri (VANDREL_LV2_URI);

        return "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
               "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
               "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
               "\n"
               "<>\n"
               "\ta pset:Preset ;\n"
               "\tlv2:appliesTo <" + uri + "> ;\n"
               "\tstate:state [\n"
               "\t\t<" + uri + ":StateString> \"" + text + "\"\n"
               "\t] .\n";
    }

    juce::String manifestTurtle()
    {
        return "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
               "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
               "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
               "\n"
               "<state.ttl>\n"
               "\ta pset:Preset ;\n"
               "\tlv2:appliesTo <" VANDREL_LV2_URI "> ;\n"
               "\trdfs:seeAlso <state.ttl> .\n";
    }
}

int main (int argc, char** argv)
{
    if (argc != 4)
        return fail ("usage: vandrel_write_lv2_state <folder> <video> <video sync 0|1>");

    const juce::ScopedJuceInitialiser_GUI juce;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto video = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    const auto videoSync = juce::String (argv[3]).getFloatValue();

    VandrelProcessor processor;
    juce::String error;

    if (! processor.loadVideo (video, error))
        return fail ("the video does not open: " + error);

    vd::test::setParameter (processor.apvts, "video_sync", videoSync);

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    if (! folder.createDirectory()
        || ! folder.getChildFile ("manifest.ttl").replaceWithText (manifestTurtle())
        || ! folder.getChildFile ("state.ttl").replaceWithText (stateTurtle (state.toBase64Encoding())))
        return fail ("cannot write " + folder.getFullPathName());

    return 0;
}
