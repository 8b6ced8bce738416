#pragma once

namespace vd::test
{

/** JUCE ignores X errors only in standalone programs. A test or benchmark program is none,
    and on a bare virtual display (no window manager) a desktop window (a menu, an alert)
    sets properties that name atoms only a window manager makes: Xlib's default handler
    would end the whole program over them. Ignore them as JUCE's own programs do. */
void ignoreXErrorsLikeAStandaloneProgram();

} // namespace vd::test
