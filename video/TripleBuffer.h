#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vd
{

/** Hands whole records from one writer thread to one reader thread without locks
    and without either side ever waiting for the other.

    Three slots circulate: the writer fills its back slot in place and publishes it;
    the reader takes the newest published slot and reads it in place until its next
    take. A record published while an older one is still unread replaces it, so the
    reader always gets the newest and never a torn one.
*/
template <typename T>
class TripleBuffer
{
public:
    TripleBuffer() = default;

    /** A record handed to the reader: the slot it now holds, and whether that slot was
        published since the reader's previous take. */
    struct Taken
    {
        const T& value;
        bool fresh;
    };

    //==============================================================================
    /** Writer: the slot to fill next. It stays the writer's until `publish`. */
    T& back() noexcept                  { return slots[(std::size_t) writer]; }

    /** Writer: hands the back slot to the reader and takes a new back slot (either the
        one the reader gave back, or an unread one, which is thereby dropped). */
    void publish() noexcept
    {
        writer = shared.exchange (writer | kFreshBit, std::memory_order_acq_rel) & kIndexMask;
    }

    //==============================================================================
    /** Reader: takes the newest published record if there is one; otherwise keeps the
        slot it already holds, reported as not fresh. */
    Taken take() noexcept
    {
        const auto state = shared.load (std::memory_order_acquire);

        if ((state & kFreshBit) == 0)
            return { slots[(std::size_t) reader], false };

        reader = shared.exchange (reader, std::memory_order_acq_rel) & kIndexMask;
        return { slots[(std::size_t) reader], true };
    }

private:
    static constexpr int32_t kIndexMask = 3;
    static constexpr int32_t kFreshBit = 4;

    // writer, reader and the low bits of shared always name three different slots.
    // Each index sits on its own cache line, as each belongs to a different thread.
    std::array<T, 3> slots {};
    alignas (64) int32_t writer = 0;
    alignas (64) int32_t reader = 1;
    alignas (64) std::atomic<int32_t> shared { 2 };

    TripleBuffer (const TripleBuffer&) = delete;
    TripleBuffer& operator= (const TripleBuffer&) = delete;
};

} // namespace vd
