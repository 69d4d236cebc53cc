// Real-time factor (seconds of audio per second of CPU) of the engine alone and of
// the whole processor: stereo, 44.1 / 48 / 96 kHz, normal and HQ, default chorus
// and vibrato. The counter "x_realtime" is the figure to read.

#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

using namespace tessaline;

namespace
{
// Samples per channel in every process call, and the amount of audio each iteration counts for in
// the realtime figure.
constexpr int blockSize = 512;

void fillNoise (juce::AudioBuffer<float>& buffer)
{
    // A fixed seed gives every benchmark and every run the same input; each sample lies in [-0.25,
    // 0.25).
    juce::Random random (3);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, (random.nextFloat() - 0.5f) * 0.5f);
}

void reportRealtime (benchmark::State& state, double sampleRate)
{
    // Seconds of audio processed, which kIsRate divides by elapsed time. Example: 1000 iterations
    // at 48 kHz are 1000 × 512 / 48000 ≈ 10.7 s of audio; if they took 0.1 s, the counter reads
    // about 107.
    state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                       benchmark::Counter::kIsRate);
}

// Arguments: sample rate, HQ (0/1), vibrato (0/1).
void BM_Engine (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const bool hq = state.range (1) != 0;

    Zem_ChorusEngine engine;
    engine.allocate (rate, blockSize);
    engine.followHq (hq, rate);
    // In HQ the first rate passed is doubled (96 kHz for a 48 kHz run), while the second stays the
    // host rate.
    engine.prepare (hq ? 2.0 * rate : rate, rate);
    tessaline::ControlPositions controls;
    // A vibrato argument of 1 sets the chorus/vibrato control to 0, and 0 sets it to 1.
    controls.chorusVibrato = state.range (2) != 0 ? 0.0f : 1.0f;
    engine.applyControls (tessaline::decideControls (controls));

    juce::AudioBuffer<float> source (2, blockSize), work (2, blockSize);
    fillNoise (source);
    for (auto _ : state)
    {
        // Restoring the noise on each pass keeps the engine from working on its own output; the
        // copy is part of the timed work.
        work.makeCopyOf (source, true);
        juce::dsp::AudioBlock<float> block (work);
        engine.process (block);
        benchmark::DoNotOptimize (work.getReadPointer (0)[blockSize - 1]);
    }
    reportRealtime (state, rate);
}

void BM_Processor (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    QuorvitAudioProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    processor.getParameter (HQ).setValueNotifyingHost (state.range (1) != 0 ? 1.0f : 0.0f);
    processor.getParameter (CHVIB).setValueNotifyingHost (state.range (2) != 0 ? 0.0f : 1.0f);

    juce::AudioBuffer<float> source (2, blockSize), work (2, blockSize);
    fillNoise (source);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        work.makeCopyOf (source, true);
        processor.processBlock (work, midi);
        benchmark::DoNotOptimize (work.getReadPointer (0)[blockSize - 1]);
    }
    reportRealtime (state, rate);
}

void modes (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "rate", "hq", "vibrato" });
    // 3 rates × 2 quality settings × 2 modes give 12 runs of each benchmark.
    for (long rate : { 44100L, 48000L, 96000L })
        for (long hq : { 0L, 1L })
            for (long vibrato : { 0L, 1L })
                b->Args ({ rate, hq, vibrato });
}
} // namespace

BENCHMARK (BM_Engine)->Apply (modes)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Processor)->Apply (modes)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    // Unknown command-line arguments end the run with status 1 before anything is measured.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
