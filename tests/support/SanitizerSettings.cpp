// Settings the sanitizers read at start-up, compiled into every test program.

#if defined (__SANITIZE_THREAD__)

// FFmpeg's libraries are not built with ThreadSanitizer: their decoding threads hand
// buffers to each other through C11 atomics that TSan cannot see, so the memory calls
// those libraries make (malloc, free, memcpy) would be reported as races between their
// own threads. Our code's accesses are still checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libavcodec.so\n"
           "called_from_lib:libavformat.so\n"
           "called_from_lib:libavutil.so\n"
           "called_from_lib:libswscale.so\n"
           "called_from_lib:libswresample.so\n";
}

#endif
