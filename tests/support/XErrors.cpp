/*
 * Looks XSetErrorHandler up at run time, so no X11 header is needed; where library or symbol is
 * absent, nothing happens.
 */
#include "support/XErrors.h"

#include <dlfcn.h>

namespace vd::test
{

void ignoreXErrorsLikeAStandaloneProgram()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}

} // namespace vd::test
