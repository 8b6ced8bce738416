#pragma once

#include <atomic>

namespace vd
{

/** The host's transport as of the last block that reported a time. Written by the
    audio thread, read by the analyser; `valid` is stored last, so a reader that sees
    it set sees a complete publication. */
struct HostTransport
{
    std::atomic<bool> valid { false };
    std::atomic<bool> playing { false };
    std::atomic<double> seconds { 0.0 };
    std::atomic<double> ppq { 0.0 };
    std::atomic<double> bpm { 120.0 };
    std::atomic<double> stampMs { 0.0 };
};

} // namespace vd
