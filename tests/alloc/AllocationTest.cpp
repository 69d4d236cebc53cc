// Proves the audio path allocates nothing: a global allocation hook counts every
// heap allocation made on the audio thread while blocks run with automation, HQ
// toggles, vintage-mode changes and tempo changes. Its own executable so the
// replaced operator new stays out of every other test.

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
// Replaces every global operator new and delete with wrappers over malloc, aligned_alloc and free
// that bump a counter, but only while counting is on and only on the thread whose id is in
// audioThread. countAudioThreadAllocations builds and prepares a processor on the calling thread,
// then runs 600 varied blocks on a fresh thread that registers itself and switches counting on for
// just that stretch. Construction, prepareToPlay and the test framework's own allocations
// therefore stay out of the total. The three atomics are shared by the hook and the test, and
// reading the count with exchange also resets it.
std::atomic<bool> counting { false };
std::atomic<std::thread::id> audioThread {};
std::atomic<long> allocations { 0 };

// Runs inside every replaced operator new; the relaxed flag test comes first, so the thread id is
// compared only while a run is counting.
void noteAllocation() noexcept
{
    if (counting.load (std::memory_order_relaxed) && std::this_thread::get_id() == audioThread.load())
        allocations.fetch_add (1, std::memory_order_relaxed);
}

// Backs the plain and nothrow forms: a zero-size request asks malloc for one byte, so each new
// still returns a distinct non-null pointer, and failure throws as the standard operator new must.
void* allocate (std::size_t size)
{
    noteAllocation();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    // aligned_alloc wants a size that is a whole multiple of the alignment, so the size is rounded
    // up: 100 bytes at alignment 64 become 128.
    const auto a = (std::size_t) alignment;
    if (void* p = std::aligned_alloc (a, ((size + a - 1) / a) * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

// Plain and array forms share allocate, so each call counts once whatever its form.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms reuse allocate and turn its bad_alloc into nullptr.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Every block came from malloc or aligned_alloc, so plain free releases all of them, aligned or
// not.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
// The sized forms are replaced too: libraries built with sized deallocation call
// them even where this file's compiler does not declare them by itself.
#if ! defined(__cpp_sized_deallocation)
void operator delete (void*, std::size_t) noexcept;
void operator delete[] (void*, std::size_t) noexcept;
void operator delete (void*, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void*, std::size_t, std::align_val_t) noexcept;
#endif
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace
{
using namespace tessaline;

// A play head that reports only a tempo; the audio thread rewrites bpm before each block, so
// processBlock sees the tempo move between 80 and 140.
class ChangingTempo final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }
    double bpm = 120.0;
};

long countAudioThreadAllocations (double sampleRate, bool mono, int blockSize)
{
    QuorvitAudioProcessor processor;
    if (mono)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        processor.setBusesLayout (layout);
    }
    ChangingTempo playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (sampleRate, blockSize);

    const int channels = mono ? 1 : 2;
    // Sized at the full block once; the setSize call below passes avoidReallocating, so shrinking
    // to a third and growing back reuses this storage instead of allocating on the audio thread.
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    // A fixed seed makes every run feed the same values.
    juce::Random random (7);

    long total = 0;
    std::thread audio ([&] {
        // The id is stored before counting is switched on; in the other order an allocation on the
        // thread stored earlier, the test body's own after the sanity check, could be counted.
        audioThread.store (std::this_thread::get_id());
        counting.store (true);
        for (int block = 0; block < 600; ++block)
        {
            // Host automation arrives on the audio thread between blocks.
            processor.getParameter (CHINT).setValue ((float) (block % 37) / 36.0f);
            processor.getParameter (MIX).setValue (random.nextFloat());
            processor.getParameter (IGAIN).setValue (random.nextFloat());
            if (block % 50 == 0)
                processor.getParameter (HQ).setValue (processor.getParameter (HQ).getValue() > 0.5f ? 0.0f : 1.0f);
            // Cycles the vintage parameter through 0, 0.5 and 1: block 10 gives 0, block 50 gives
            // 0.5, block 90 gives 1, block 130 gives 0 again.
            if (block % 40 == 10)
                processor.getParameter (VINT).setValue ((float) ((block / 40) % 3) * 0.5f);
            if (block % 60 == 20)
                processor.getParameter (CHVIB).setValue (processor.getParameter (CHVIB).getValue() > 0.5f ? 0.0f : 1.0f);
            if (block % 70 == 30)
                processor.getParameter (SYNC).setValue (processor.getParameter (SYNC).getValue() > 0.5f ? 0.0f : 1.0f);
            if (block % 90 == 45)
                processor.getParameter (POWER).setValue (processor.getParameter (POWER).getValue() > 0.5f ? 0.0f : 1.0f);
            playHead.bpm = 80.0 + (block % 7) * 10.0;

            // Every fifth block is a third as long: 512 samples become 170, 256 become 85.
            const int n = block % 5 == 4 ? blockSize / 3 : blockSize; // shorter blocks too
            buffer.setSize (channels, n, false, false, true);
            // Blocks 3, 14, 25 and on carry a NaN at sample 5 of each channel, so non-finite input
            // runs through the same path.
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, (block % 11 == 3 && i == 5) ? std::numeric_limits<float>::quiet_NaN() : random.nextFloat() - 0.5f);
            processor.processBlock (buffer, midi);
        }
        counting.store (false);
    });
    // The count is read only after join, once the audio thread can add nothing more; exchange also
    // zeroes it for the next run.
    audio.join();
    total = allocations.exchange (0);
    // The play head is declared after the processor and is destroyed first, so the processor is
    // detached from it before returning.
    processor.setPlayHead (nullptr);
    return total;
}
} // namespace

TEST (AudioThreadAllocations, NoneInAnyPath)
{
    // The hook sees the allocations it should: a sanity check of the counter.
    {
        // Counting on the test's own thread: one new int must add exactly one, and the delete
        // after counting stops adds nothing.
        audioThread.store (std::this_thread::get_id());
        counting.store (true);
        auto* probe = new int (3);
        counting.store (false);
        delete probe;
        EXPECT_EQ (allocations.exchange (0), 1);
    }

    // Three rates, each stereo at 512 samples and mono at 256: six separate processors.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        EXPECT_EQ (countAudioThreadAllocations (rate, false, 512), 0) << rate << " stereo";
        EXPECT_EQ (countAudioThreadAllocations (rate, true, 256), 0) << rate << " mono";
    }
}
