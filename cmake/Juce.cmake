# JUCE 8 from Debian's source package, fetched by scripts/setup.sh into a cache
# outside the clone. -DJUCE_DIR=... points at any other JUCE 8 checkout.
if(DEFINED ENV{VANDREL_CACHE})
    set(_vandrel_cache "$ENV{VANDREL_CACHE}")
else()
    set(_vandrel_cache "$ENV{HOME}/.cache/vandrel")
endif()
set(VANDREL_CACHE_DIR "${_vandrel_cache}" CACHE PATH "Where scripts/setup.sh keeps JUCE")

if(NOT JUCE_DIR AND EXISTS "${VANDREL_CACHE_DIR}/juce-dir")
    file(READ "${VANDREL_CACHE_DIR}/juce-dir" _juce_dir)
    string(STRIP "${_juce_dir}" _juce_dir)
    set(JUCE_DIR "${_juce_dir}" CACHE PATH "JUCE 8 source folder")
endif()

if(NOT JUCE_DIR OR NOT EXISTS "${JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "JUCE not found: run scripts/setup.sh, or pass -DJUCE_DIR=<JUCE 8 folder>")
endif()

add_subdirectory("${JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

# Debian strips JUCE's bundled FLAC and Ogg Vorbis; JUCE's audio formats then
# expect the system libraries (zlib, PNG and JPEG are linked by Debian's JUCE itself).
find_package(PkgConfig REQUIRED)
pkg_check_modules(VANDREL_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisfile vorbisenc ogg)

# Module settings shared by every target that compiles JUCE.
set(VANDREL_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Under AddressSanitizer, JUCE's own module sources are compiled without instrumentation:
# our code is what the build checks (it still catches our misuse of JUCE's memory through
# the sanitizer's allocator), and instrumented JUCE takes four times as long to compile.
# ThreadSanitizer needs every module instrumented to see JUCE's synchronisation.
if(VANDREL_SANITIZER STREQUAL "address")
    file(GLOB _juce_module_sources "${JUCE_DIR}/modules/*/*.cpp" "${JUCE_DIR}/modules/*/*.c")
    set_source_files_properties(${_juce_module_sources} PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all")
endif()
