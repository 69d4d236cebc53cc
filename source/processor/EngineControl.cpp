#include "processor/EngineControl.h"
#include "processor/FloatParameter.h"
#include "engine/BlockKernels.h"

namespace tessaline
{
namespace
{
/** Far above any real signal (+120 dBFS) and far below where the model's
    polynomial terms would overflow single precision. */
constexpr float maxInputMagnitude = 1.0e6f;

/** Host tempos outside this range are taken as its nearest end: the synchronised
    rates stay far below the engine rate. */
constexpr double minimumTempo = 1.0, maximumTempo = 999.0;

/** Non-finite samples become 0 and the rest are limited to ±maxInputMagnitude,
    before the dry copy and the engine see them. */
void sanitiseInput (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const int numSamples = buffer.getNumSamples();
    for (int channel = 0; channel < juce::jmin (numChannels, buffer.getNumChannels()); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        // The common case, every value in range, is one vector pass; otherwise the
        // values are fixed one by one.
        if (kernels::allWithin (samples, (size_t) juce::jmax (0, numSamples), maxInputMagnitude))
            continue;

        for (int n = 0; n < numSamples; ++n)
        {
            auto& x = samples[n];
            // NaN fails both comparisons; infinities are beyond the limit.
            if (! (x >= -maxInputMagnitude && x <= maxInputMagnitude))
                x = std::isnan (x) || std::isinf (x) ? 0.0f : (x > 0.0f ? maxInputMagnitude : -maxInputMagnitude);
        }
    }
}
} // namespace

EngineControl::EngineControl (const Parameters& parametersToRead)
    : parameters (parametersToRead)
{
}

void EngineControl::prepare (double sampleRate, int maximumExpectedSamplesPerBlock, bool mono)
{
    monoLayout = mono;
    dryBuffer.setSize (2, maximumExpectedSamplesPerBlock, false, false, false);

    // Sizes every engine buffer for twice this rate, so that the HQ switch inside
    // the audio callback only re-initialises; prepares the oversampler.
    maximumBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);
    engine.allocate (sampleRate, maximumBlockSize);

    if (firstPreparePending.load() || sampleRate != lastSampleRate)
    {
        setUpForSampleRate (sampleRate);
        status.parametersChanged.store (true, std::memory_order_release);
        firstPreparePending.store (false);
    }
}

void EngineControl::setUpForSampleRate (double sampleRate)
{
    lastSampleRate = sampleRate;
    engine.prepare (engine.isHqActive() ? sampleRate * 2.0 : sampleRate, lastSampleRate);
    update (lastTempo);
    reset();
}

void EngineControl::setFallbackTempo (double bpm) noexcept
{
    if (std::isfinite (bpm) && bpm > 0.0)
    {
        fallbackTempo.store ((float) juce::jlimit (minimumTempo, maximumTempo, bpm));
        lastTempo = fallbackTempo.load();
    }
}

float EngineControl::tempoFrom (juce::AudioPlayHead* playHead) const noexcept
{
    if (playHead != nullptr)
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm())
                if (std::isfinite (*bpm) && *bpm > 0.0)
                    return (float) juce::jlimit (minimumTempo, maximumTempo, *bpm);

    return fallbackTempo.load (std::memory_order_relaxed);
}

void EngineControl::update (float tempoBpm) noexcept
{
    const auto normalised = [this] (ParameterIndex index) { return numerics::sanitiseNormalised (parameters[(size_t) index]->getValue()); };
    const auto real = [this] (ParameterIndex index) { return parameters[(size_t) index]->getPlainValue(); };

    // Inside the audio callback: every buffer was sized for the doubled rate in
    // prepare, so the switch re-initialises without allocating.
    if (engine.followHq (normalised (HQ) != 0.0f, lastSampleRate))
        status.hqActive.store (engine.isHqActive(), std::memory_order_relaxed);

    // A change that arrives while this update runs raises the flag again and is
    // picked up by the next block. A new host tempo also needs the rates again.
    const bool changed = status.parametersChanged.exchange (false, std::memory_order_acq_rel);
    if (! changed && tempoBpm == appliedTempo)
        return;

    const auto circuitIndex = (int) std::nearbyint (real (MODS));
    if (circuitIndex != lastCircuitIndex)
    {
        status.circuitName.store ("Default", std::memory_order_release);
        lastCircuitIndex = circuitIndex;
    }

    ControlPositions positions;
    positions.power = normalised (POWER);
    positions.fxMode = normalised (FXMODE);
    positions.chorusVibrato = normalised (CHVIB);
    positions.inputImpedance = normalised (INSW);
    positions.level = normalised (INLEV);
    positions.chorusIntensity = normalised (CHINT);
    positions.vibDepth = normalised (VIBDEP);
    positions.vibRate = normalised (VIBRATE);
    positions.stereo = normalised (STEREO);
    positions.sync = normalised (SYNC);
    positions.spread = normalised (SPREAD);
    positions.mix = normalised (MIX);
    positions.vintage = real (VINT);
    positions.inputGainDb = real (IGAIN);
    positions.outputGainDb = real (OGAIN);
    positions.tempoBpm = tempoBpm;
    positions.signatureNumerator = signatureNumerator;
    positions.signatureDenominator = signatureDenominator;
    positions.monoLayout = monoLayout;

    const auto controls = decideControls (positions);
    engine.applyControls (controls);

    // What the rate parameters' texts name: the divisions the engine runs at.
    status.syncActive.store (controls.syncActive, std::memory_order_relaxed);
    status.chorusDivisionIndex.store (controls.chorusDivision, std::memory_order_relaxed);
    status.vibratoDivisionIndex.store (controls.vibratoDivision, std::memory_order_relaxed);

    appliedTempo = tempoBpm;
    status.syncTempo.store (tempoBpm, std::memory_order_relaxed);
}

void EngineControl::process (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs, float tempoBpm) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const bool stereo = numInputs == 2 && numOutputs == 2;

    if (! buffer.hasBeenCleared())
    {
        for (int channel = juce::jmin (numInputs, 2); channel < numOutputs; ++channel)
            buffer.clear (channel, 0, numSamples);

        sanitiseInput (buffer, juce::jmin (numInputs, 2));
    }

    lastTempo = tempoBpm;
    update (tempoBpm);

    // Keeps the allocation while the block fits what prepare sized.
    dryBuffer.makeCopyOf (buffer, true);

    juce::dsp::AudioBlock<float> fullBlock (buffer);
    const int channelsToMix = stereo ? 2 : 1;
    auto block = fullBlock.getSubsetChannelBlock (0, (size_t) channelsToMix);
    engine.process (block);

    if (! stereo)
        for (int channel = 1; channel < buffer.getNumChannels(); ++channel)
            buffer.copyFrom (channel, 0, buffer, 0, 0, numSamples);

    const int channels = juce::jmin (channelsToMix, buffer.getNumChannels(), dryBuffer.getNumChannels());
    engine.processOutputStage (buffer.getArrayOfWritePointers(), dryBuffer.getArrayOfReadPointers(), channels, numSamples);
}

} // namespace tessaline
