#pragma once

#include "engine/ChorusVoice.h"
#include "engine/EngineControls.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

/** The analog model as a whole: two voices, the HQ oversampler, the latency
    compensation of the untouched input and the Mix and Power smoothers.

    Lifecycle: allocate() (not real-time safe) sizes everything for twice the host
    rate and the host's largest block; prepare() then only re-initialises, so the
    HQ switch inside the audio callback never allocates. applyControls(),
    followHq(), process() and processOutputStage() are real-time safe and run on
    the audio thread. The editor reads the two indicators from any thread. */
class Zem_ChorusEngine
{
public:
    /** The settings of one control update, decided by tessaline::decideControls. */
    using Controls = tessaline::EngineControls;

    /** Lowest engine rate the model runs at; below it the engine passes audio through. */
    static constexpr double minimumSampleRate = 1000.0;

    Zem_ChorusEngine();

    /** Sizes every buffer for an engine rate of up to twice hostSampleRate and the
        oversampler for blocks of up to maxBlockSize host samples. Keeps the
        engine's state. Not real-time safe. */
    void allocate (double hostSampleRate, int maxBlockSize);

    /** Prepares the engine at an engine rate (the host rate, doubled with HQ):
        restarts fades and smoothers and clears the delay memories. Allocates only
        when the rate exceeds what allocate() provided. */
    void prepare (double engineSampleRate, double hostSampleRate);

    /** Follows the HQ switch: on a change, resets the oversampler and re-prepares
        at the new engine rate. Returns true when it switched. */
    bool followHq (bool requested, double hostSampleRate);

    void applyControls (const Controls& controls) noexcept;

    /** Runs the voices over the block in place (one or two channels). */
    void process (juce::dsp::AudioBlock<float>& block) noexcept;

    /** Blends the engine output with the untouched input under the Mix and Power
        smoothers, per host sample, in place on `output`. */
    void processOutputStage (float* const* output, const float* const* dry, int numChannels, int numSamples) noexcept;

    void resetOversampler() noexcept { oversampler->reset(); }

    bool isHqActive() const noexcept { return hqActive; }
    /** The oversampler's latency in host samples (fractional). */
    float getOversamplerLatency() const noexcept { return oversampler->getLatencyInSamples(); }
    /** The latency to report: the HQ latency rounded (ties to even), else 0. */
    int getReportedLatency() const noexcept;

    float getLfoIndicator() const noexcept { return lfoIndicator.load (std::memory_order_relaxed); }
    float getLevelIndicator() const noexcept { return levelIndicator.load (std::memory_order_relaxed); }

    /** Reseeds every random source (dither and LFO) from one seed, for
        reproducible renders. Not needed in normal use (seeded randomly). */
    void setRandomSeed (juce::int64 seed) noexcept;

    Zem_ChorusVoice& getVoice (int index) noexcept { return voices[(size_t) index]; }
    const Zem_ChorusVoice& getVoice (int index) const noexcept { return voices[(size_t) index]; }
    double getEngineSampleRate() const noexcept { return engineSampleRate; }

private:
    void runVoices (juce::dsp::AudioBlock<float>& block) noexcept;

    std::array<Zem_ChorusVoice, 2> voices;
    std::array<Zem_FractionalDelay, 2> dryDelays;
    Zem_Smoother mixSmoother, powerSmoother;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;

    bool hqActive = false;
    bool prepared = false;
    bool oversamplerReady = false;
    int maxBlockSize = 0;
    double engineSampleRate = 44100.0;

    std::atomic<float> lfoIndicator { 0.0f }, levelIndicator { 0.0f };
};
