/*
 * Turns one update's host positions into the engine's controls in a single pass. Switches become
 * bools through isSwitchOn, and the vintage position is rounded to a mode. Decibel gains become
 * factors. The two LFO rates come either from the tempo and the clamped sync divisions or from the
 * free-running rate curves.
 */
#include "engine/EngineControls.h"
#include "engine/Numerics.h"
#include "engine/QuadratureOsc.h"
#include "engine/SyncDivisions.h"

#include <juce_core/juce_core.h>

namespace tessaline
{

EngineControls decideControls (const ControlPositions& p) noexcept
{
    EngineControls c;
    c.powerOn = isSwitchOn (p.power);
    c.effectMode = isSwitchOn (p.fxMode);
    c.vibratoMode = ! isSwitchOn (p.chorusVibrato);
    c.softClip = ! isSwitchOn (p.inputImpedance);
    // A mono layout gives mixed outputs whatever the stereo and spread switches say.
    c.mixedOutputs = p.monoLayout || (isSwitchOn (p.stereo) && isSwitchOn (p.spread));
    c.syncActive = isSwitchOn (p.sync);

    const auto vintageRounded = numerics::roundTiesToEven ((double) p.vintage);
    // Ties round to even, so 0.5 gives clean and 1.5 gives vintage. Any other rounded value, NaN
    // included, falls to mild.
    c.vintage = vintageRounded == 0.0 ? VintageMode::clean : (vintageRounded == 2.0 ? VintageMode::vintage : VintageMode::mild);

    // The clamp keeps both indexes inside syncDivisionBeats, which the synced branch below indexes
    // unchecked.
    c.chorusDivision = juce::jlimit (0, numSyncDivisions - 1, syncDivisionIndexFor (p.chorusIntensity));
    c.vibratoDivision = juce::jlimit (0, numSyncDivisions - 1, syncDivisionIndexFor (p.vibRate));

    c.level = p.level;
    c.vibDepth = p.vibDepth;
    c.mix = p.mix;
    c.inputGain = numerics::decibelsToGain (p.inputGainDb);
    c.outputGain = numerics::decibelsToGain (p.outputGainDb);

    if (c.syncActive)
    {
        const float bps = beatsPerSecond (p.tempoBpm, p.signatureNumerator, p.signatureDenominator);
        c.chorusRateHz = bps / syncDivisionBeats[(size_t) c.chorusDivision];
        c.vibratoRateHz = bps / syncDivisionBeats[(size_t) c.vibratoDivision];
    }
    else
    {
        c.chorusRateHz = (float) chorusRateHz (p.chorusIntensity);
        c.vibratoRateHz = (float) vibratoRateHz (p.vibRate);
    }
    return c;
}

} // namespace tessaline
