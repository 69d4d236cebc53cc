#pragma once

namespace tessaline
{

/** A switch reads as on strictly above this normalised value: exactly 0.5, and
    NaN, read as off. The one rule for every reader of a switch (engine, texts,
    editor, stored documents). */
constexpr float switchOnThreshold = 0.5f;

constexpr bool isSwitchOn (float normalisedValue) noexcept { return normalisedValue > switchOnThreshold; }

/** The three positions of the vintage-mode selector. */
enum class VintageMode
{
    clean = 0,
    mild = 1,
    vintage = 2
};

/** The knob and switch positions of one control update, as the host holds them:
    finite normalised values in [0, 1] (the engine control sanitises them), except the vintage position (0 … 2), the gains in
    dB and the tempo in BPM. */
struct ControlPositions
{
    float power = 1.0f, fxMode = 1.0f, chorusVibrato = 1.0f, inputImpedance = 1.0f;
    float level = 1.0f, chorusIntensity = 0.5f, vibDepth = 0.5f, vibRate = 0.5f;
    float stereo = 0.0f, sync = 0.0f, spread = 0.0f, mix = 1.0f;
    float vintage = 2.0f;
    float inputGainDb = 0.0f, outputGainDb = 0.0f;
    float tempoBpm = 120.0f;
    int signatureNumerator = 4, signatureDenominator = 4;
    bool monoLayout = false;
};

/** What the engine runs on, decided from the positions in one place: switches as
    bools, the vintage mode, the sync divisions, gains as factors and the LFO rates
    in Hz (the synchronised ones while synced). */
struct EngineControls
{
    bool powerOn = true;
    bool effectMode = true;
    bool vibratoMode = false;
    bool softClip = false;     // the preamp input (impedance switch off)
    bool mixedOutputs = false; // both outputs carry the mix (mono, or stereo with spread)
    bool syncActive = false;
    VintageMode vintage = VintageMode::vintage;
    int chorusDivision = 0, vibratoDivision = 0;     // indexes into the sync divisions
    float level = 1.0f, vibDepth = 0.5f, mix = 1.0f; // normalised
    float inputGain = 1.0f, outputGain = 1.0f;
    float chorusRateHz = 0.0f, vibratoRateHz = 0.0f;
};

/** Decides the engine's controls from the positions. Real-time safe. */
EngineControls decideControls (const ControlPositions& positions) noexcept;

} // namespace tessaline
