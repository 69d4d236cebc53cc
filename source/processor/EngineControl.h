#pragma once

#include "engine/ChorusEngine.h"
#include "processor/ParameterTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

class Zem_NewFloatParameter;

namespace tessaline
{

/** What the engine control publishes for the parameters' texts and the editor,
    and the flag through which every parameter change reaches it. Any thread. */
struct ControlStatus
{
    /** Raised by every parameter change; consumed once per block by the audio thread. */
    std::atomic<bool> parametersChanged { true };

    std::atomic<bool> syncActive { false };
    std::atomic<int> chorusDivisionIndex { 0 }, vibratoDivisionIndex { 0 };
    std::atomic<const char*> circuitName { "" };
    /** The HQ state in force in the audio path. */
    std::atomic<bool> hqActive { false };
    /** Tempo used by synchronised rates in the last control update, in BPM. */
    std::atomic<float> syncTempo { 120.0f };
};

/** The audio path behind the processor: input clean-up, the once-per-block
    control update (parameters read as atomics and handed to the engine as plain
    values), the engine, and the dry/wet output stage.

    Threads: prepare() runs inside the host's prepare call and may allocate;
    process() runs on the audio thread and neither allocates nor locks, the HQ
    switch included; the status and indicators may be read from any thread. */
class EngineControl
{
public:
    using Parameters = std::array<Zem_NewFloatParameter*, numParameters>;

    /** parameters must be filled before the first prepare() and outlive this. */
    explicit EngineControl (const Parameters& parameters);

    ControlStatus& getStatus() noexcept { return status; }
    const ControlStatus& getStatus() const noexcept { return status; }

    /** Sizes everything for blocks of up to maximumBlockSize samples at twice
        sampleRate. The engine is set up afresh on the first call and whenever the
        rate changes; parameter values are left as they are. */
    void prepare (double sampleRate, int maximumBlockSize, bool monoLayout);
    /** False until the first prepare(). */
    bool hasBeenPrepared() const noexcept { return ! firstPreparePending.load(); }
    void reset() noexcept { engine.resetOversampler(); }

    /** Processes a block in place: numInputs channels in, numOutputs out (mono and
        stereo; extra outputs are cleared). tempoBpm: the host's tempo, or the
        fallback when it reports none (see tempoFrom). Audio thread. */
    void process (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs, float tempoBpm) noexcept;

    /** The play head's tempo, limited to a usable range, or the fallback tempo when
        there is no play head or it reports none. Audio thread. */
    float tempoFrom (juce::AudioPlayHead* playHead) const noexcept;
    /** Tempo used when the host reports none (offline renders pass theirs here).
        Call before processing, not concurrently with it. */
    void setFallbackTempo (double bpm) noexcept;

    /** The latency to report to the host, in host samples. */
    int getLatencySamples() const noexcept { return engine.getReportedLatency(); }

    bool isHqActive() const noexcept { return status.hqActive.load (std::memory_order_relaxed); }
    float getSyncTempo() const noexcept { return status.syncTempo.load (std::memory_order_relaxed); }
    // Indicator values voice 0 publishes for the editor's LEDs, in [0, 1]. Any thread.
    float getLfoIndicator() const noexcept { return engine.getLfoIndicator(); }
    float getLevelIndicator() const noexcept { return engine.getLevelIndicator(); }

    /** Reseeds the engine's dither and LFO random sources for a reproducible run.
        Call before processing, not concurrently with it. */
    void setRandomSeed (juce::int64 seed) noexcept { engine.setRandomSeed (seed); }
    /** The engine, for tests. Audio thread only once processing has started. */
    Zem_ChorusEngine& getEngineForTesting() noexcept { return engine; }

private:
    void setUpForSampleRate (double sampleRate);
    /** Turns changed parameters into engine settings, once per block; follows HQ. */
    void update (float tempoBpm) noexcept;

    const Parameters& parameters;
    ControlStatus status;

    // The analog model (voices, oversampler, dry-path compensation, Mix and Power).
    Zem_ChorusEngine engine;
    juce::AudioBuffer<float> dryBuffer;
    double lastSampleRate = 44100.0;
    int maximumBlockSize = 0;
    bool monoLayout = false;
    std::atomic<bool> firstPreparePending { true };
    int lastCircuitIndex = -1;

    // Synchronised rates: 4/4, quarter-note beats, at the host's tempo when it
    // reports one. The fallback tempo applies otherwise.
    static constexpr int signatureNumerator = 4, signatureDenominator = 4;
    std::atomic<float> fallbackTempo { 120.0f };
    float appliedTempo = 120.0f; // audio thread: tempo of the last full control update
    float lastTempo = 120.0f;    // audio thread: the tempo the last block ran at

    JUCE_DECLARE_NON_COPYABLE (EngineControl)
};

} // namespace tessaline
