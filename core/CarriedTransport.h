#pragma once

#include <cstdint>
#include <optional>

namespace vd
{

/** A block's transport as the processor read it from the play head. */
struct TransportReport
{
    double seconds = 0.0;     // at the start of the block
    bool playing = false;
    double bpm = 120.0;
    double ppq = 0.0;         // at the start of the block, when `hasPpq`
    bool hasPpq = false;
};

/** The host's last transport report, carried forward through the blocks that bring none.
    LV2 hosts report the transport only when it changes (a start, a stop, a jump, a new
    tempo) and expect a plug-in to move it on by itself in between. Audio thread. */
class CarriedTransport
{
public:
    /** A block brought a report: it replaces whatever was carried. */
    void take (const TransportReport& report) noexcept;

    /** A block brought a report that cannot be carried (it has no time). */
    void forget() noexcept                  { hasReport = false; }

    /** The transport at the start of the current block: the last report, moved on by the
        samples since while it said playing; nothing before the first report. */
    std::optional<TransportReport> current (double sampleRate) const noexcept;

    /** The current block, of `numSamples`, has run. */
    void advance (int numSamples) noexcept  { if (hasReport) samplesSinceReport += numSamples; }

private:
    TransportReport last;
    int64_t samplesSinceReport = 0;
    bool hasReport = false;
};

} // namespace vd
