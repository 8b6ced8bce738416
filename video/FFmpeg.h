#pragma once

// FFmpeg's C headers, for the files of the FFmpeg layer only.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace vd::ffmpeg
{

/** FFmpeg prints warnings about damaged files to stderr; this program reports failures
    to the user itself and logs nothing, so FFmpeg is kept quiet. */
inline void keepQuiet()
{
    static const bool quiet = [] { av_log_set_level (AV_LOG_QUIET); return true; }();
    (void) quiet;
}

} // namespace vd::ffmpeg
