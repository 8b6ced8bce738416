#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <dlfcn.h>

namespace
{

// JUCE ignores X errors only in standalone programs. A test program is none, and on a
// bare virtual display (no window manager) a desktop window (a menu, an alert) sets
// properties that name atoms only a window manager makes: Xlib's default handler
// would end the whole program over them. Ignore them as JUCE's own programs do.
void ignoreXErrorsLikeAStandaloneProgram()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}

} // namespace

// The tests run on the message thread, as the host's state and file calls do.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ignoreXErrorsLikeAStandaloneProgram();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
