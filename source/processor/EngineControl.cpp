// The engine control: once per block on the audio thread (and once inside the
// host's prepare call) the parameters are read as atomics and handed to the
// engine as plain values.

#include "processor/PluginProcessor.h"
#include "engine/BlockKernels.h"
#include "engine/SyncDivisions.h"

using namespace tessaline;

namespace
{
/** Far above any real signal (+120 dBFS) and far below where the model's
    polynomial terms would overflow single precision. */
constexpr float maxInputMagnitude = 1.0e6f;

/** Host tempos outside this range are taken as its nearest end: the synchronised
    rates stay far below the engine rate. */
constexpr double minimumTempo = 1.0, maximumTempo = 999.0;
} // namespace

void QuorvitAudioProcessor::sanitiseInput (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const int numSamples = buffer.getNumSamples();
    for (int channel = 0; channel < juce::jmin (numChannels, buffer.getNumChannels()); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        const auto fix = [] (float& x) noexcept
        {
            // NaN fails both comparisons; infinities are beyond the limit.
            if (! (x >= -maxInputMagnitude && x <= maxInputMagnitude))
                x = std::isnan (x) || std::isinf (x) ? 0.0f : (x > 0.0f ? maxInputMagnitude : -maxInputMagnitude);
        };

        // The common case, every value in range, is one vector pass; otherwise the
        // values are fixed one by one.
        if (tessaline::kernels::allWithin (samples, (size_t) juce::jmax (0, numSamples), maxInputMagnitude))
            continue;
        for (int n = 0; n < numSamples; ++n)
            fix (samples[n]);
    }
}

void QuorvitAudioProcessor::setFallbackTempo (double bpm) noexcept
{
    if (std::isfinite (bpm) && bpm > 0.0)
    {
        fallbackTempo.store ((float) juce::jlimit (minimumTempo, maximumTempo, bpm));
        hostTempo = fallbackTempo.load();
    }
}

float QuorvitAudioProcessor::readHostTempo() noexcept
{
    if (auto* currentPlayHead = getPlayHead())
        if (const auto position = currentPlayHead->getPosition())
            if (const auto bpm = position->getBpm())
                if (std::isfinite (*bpm) && *bpm > 0.0)
                    return (float) juce::jlimit (minimumTempo, maximumTempo, *bpm);

    return fallbackTempo.load (std::memory_order_relaxed);
}

void QuorvitAudioProcessor::prepareEngine (double engineSampleRate)
{
    engine.prepare (engineSampleRate, lastSampleRate);
}

void QuorvitAudioProcessor::updateEngine() noexcept
{
    const auto normalised = [this] (ParameterIndex index) { return numerics::sanitiseNormalised (parameters[(size_t) index]->getValue()); };
    const auto real = [this] (ParameterIndex index) { return parameters[(size_t) index]->getPlainValue(); };

    // Inside the audio callback: every buffer was sized for the doubled rate in
    // prepareToPlay, so the switch re-initialises without allocating.
    if (engine.followHq (normalised (HQ) != 0.0f, lastSampleRate))
        hqActiveFlag.store (engine.isHqActive(), std::memory_order_relaxed);

    // A change that arrives while this update runs raises the flag again and is
    // picked up by the next block. A new host tempo also needs the rates again.
    const bool changed = parametersChanged.exchange (false, std::memory_order_acq_rel);
    if (! changed && hostTempo == appliedTempo)
        return;

    const auto circuitIndex = (int) std::nearbyint (real (MODS));
    if (circuitIndex != lastCircuitIndex)
    {
        circuitName.store ("Default", std::memory_order_release);
        lastCircuitIndex = circuitIndex;
    }

    syncActive.store (parameters[SYNC]->getValue() > 0.5f, std::memory_order_relaxed);
    chorusDivisionIndex.store (syncDivisionIndexFor (parameters[CHINT]->getValue()), std::memory_order_relaxed);
    vibratoDivisionIndex.store (syncDivisionIndexFor (parameters[VIBRATE]->getValue()), std::memory_order_relaxed);

    Zem_ChorusEngine::Controls controls;
    controls.power = normalised (POWER);
    controls.fxMode = normalised (FXMODE);
    controls.chorusVibrato = normalised (CHVIB);
    controls.inputImpedance = normalised (INSW);
    controls.level = normalised (INLEV);
    controls.chorusIntensity = normalised (CHINT);
    controls.vibDepth = normalised (VIBDEP);
    controls.vibRate = normalised (VIBRATE);
    controls.stereo = normalised (STEREO);
    controls.sync = normalised (SYNC);
    controls.spread = normalised (SPREAD);
    controls.mix = normalised (MIX);
    controls.vintage = real (VINT);
    controls.inputGainDb = real (IGAIN);
    controls.outputGainDb = real (OGAIN);
    controls.tempoBpm = hostTempo;
    controls.signatureNumerator = signatureNumerator;
    controls.signatureDenominator = signatureDenominator;
    controls.monoLayout = monoLayout;
    engine.applyControls (controls);

    appliedTempo = hostTempo;
    syncTempoInUse.store (hostTempo, std::memory_order_relaxed);
}

void QuorvitAudioProcessor::processEngine (juce::dsp::AudioBlock<float>& block) noexcept
{
    const int latency = engine.getReportedLatency();
    if (latency != getLatencySamples())
        setLatencySamples (latency);

    engine.process (block);
}

void QuorvitAudioProcessor::processOutputStage (juce::AudioBuffer<float>& buffer, int numChannelsToMix) noexcept
{
    const int channels = juce::jmin (numChannelsToMix, buffer.getNumChannels(), dryBuffer.getNumChannels());
    engine.processOutputStage (buffer.getArrayOfWritePointers(), dryBuffer.getArrayOfReadPointers(),
                               channels, buffer.getNumSamples());
}
