#include "core/CarriedTransport.h"

#include <cmath>

namespace vd
{

void CarriedTransport::take (const TransportReport& report) noexcept
{
    last = report;
    samplesSinceReport = 0;
    hasReport = true;
}

std::optional<TransportReport> CarriedTransport::current (double sampleRate) const noexcept
{
    if (! hasReport)
        return std::nullopt;

    auto now = last;

    if (now.playing && sampleRate > 0.0)
    {
        const auto elapsed = (double) samplesSinceReport / sampleRate;
        now.seconds += elapsed;

        // The musical position moves at the reported tempo; a tempo no host plays at
        // leaves it where it was rather than sending it anywhere.
        if (now.hasPpq && std::isfinite (now.bpm) && now.bpm > 0.0)
            now.ppq += elapsed * now.bpm / 60.0;
    }

    return now;
}

} // namespace vd
