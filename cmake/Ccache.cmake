# Compiler cache: repeated builds (and CI on a warm machine) reuse earlier objects.
# scripts/env.sh sets CCACHE_BASEDIR and CCACHE_NOHASHDIR, so build folders share hits.
find_program(VANDREL_CCACHE ccache)
if(VANDREL_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${VANDREL_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${VANDREL_CCACHE})
endif()
