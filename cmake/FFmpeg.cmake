# FFmpeg's libraries decode videos and the audio formats JUCE has no reader for here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VANDREL_FFMPEG REQUIRED IMPORTED_TARGET
    libavformat libavcodec libswscale libswresample libavutil)
