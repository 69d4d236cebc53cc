/*
 * Checks the processor's host-visible parameters against a table of expected ids, names, defaults,
 * step counts and default texts. It then probes how values become text and text becomes values,
 * and how setValue stores unclamped values and raises the engine's change flag. It also covers how
 * plain values map to normalised ones, and how the sync and circuit-type texts change once
 * prepareToPlay or processBlock has run. Each test builds its own processor, so no state carries
 * from one test to the next.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessaline;

namespace
{
// One row per parameter, in host order: the first test reads row i and params[i] with the same i,
// so the table order must match the processor's.
struct ParameterRow
{
    const char* id;
    const char* name;
    float defaultNormalised;
    int steps; // 0: the framework's default step count
    bool meta;
    // Expected getText at the default value. The MODS row holds an empty string and is not
    // compared.
    const char* textAtDefault;
};

// clang-format off
const ParameterRow parameterRows[] = {
    { "HQ",      "HQ",               0.0f,  2, false, "Off" },
    { "POWER",   "Power",            1.0f,  2, false, "On" },
    { "FXMODE",  "FX Mode",          1.0f,  2, false, "Effect" },
    { "CHVIB",   "Chorus Vibrato",   1.0f,  2, false, "Chorus" },
    { "INSW",    "Input Impedance",  1.0f,  2, false, "Normal" },
    { "INLEV",   "Level Control",    1.0f,  0, false, "100.0 %" },
    { "CHINT",   "Chorus Intensity", 0.5f,  0, false, "50.0 %" },
    { "VIBDEP",  "Vib Depth",        0.5f,  0, false, "50.0 %" },
    { "VIBRATE", "Vib Rate",         0.5f,  0, false, "50.0 %" },
    { "STEREO",  "Full Stereo",      0.0f,  2, false, "Off" },
    { "SYNC",    "Sync",             0.0f,  2, true,  "Off" },
    { "SPREAD",  "Spread",           0.0f,  0, false, "0%" },
    { "VINT",    "Vintage Mode",     1.0f,  2, false, "On" },
    { "IGAIN",   "Input Gain",       0.5f,  0, false, "0.0 dB" },
    { "OGAIN",   "Output Gain",      0.5f,  0, false, "0.0 dB" },
    { "MIX",     "Mix",              1.0f,  0, false, "100%" },
    { "MODS",    "Circuit Type",     0.0f,  0, false, "" },
};
// clang-format on
} // namespace

TEST (Parameters, HostSeesTheTableInHostOrder)
{
    QuorvitAudioProcessor processor;
    const auto& params = processor.getParameters();
    // The row count and this loop bound are both 17, so adding a parameter needs a new row and
    // both counts raised.
    ASSERT_EQ (params.size(), 17);

    for (int i = 0; i < 17; ++i)
    {
        const auto& row = parameterRows[i];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (4), row.name); // the length limit is not applied
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_FLOAT_EQ (p->getDefaultValue(), row.defaultNormalised);
        EXPECT_FLOAT_EQ (p->getValue(), row.defaultNormalised);
        // A row with 0 steps is compared with the framework's default step count. Only two-step
        // rows are expected to be discrete.
        EXPECT_EQ (p->getNumSteps(), row.steps == 0 ? juce::AudioProcessor::getDefaultNumParameterSteps() : row.steps);
        EXPECT_EQ (p->isDiscrete(), row.steps == 2);
        EXPECT_EQ (p->isMetaParameter(), row.meta);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isOrientationInverted());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        // The circuit-type text is left to the last test in this file, which shows it changing
        // from empty to a name after prepareToPlay.
        if (i != MODS)
        {
            EXPECT_EQ (p->getText (p->getDefaultValue(), 1024), row.textAtDefault);
        }
    }
}

TEST (Parameters, TextForms)
{
    QuorvitAudioProcessor processor;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Worked thresholds in the cases below: HQ reads "On" only strictly above 0.5 (0.5000001), and
    // NaN reads "Off". Gain texts fit a span of -24 to +24 dB, for example (0.4270833 - 0.5) * 48
    // = -3.5 dB. INLEV texts clamp, so 1.5 gives "100.0 %" and -1 gives "0.0 %". MIX 0.125 gives
    // "12%" while 0.375 gives "38%".
    struct Case
    {
        ParameterIndex index;
        float v;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        { HQ, 0.5f, "Off" }, { HQ, 0.5000001f, "On" }, { HQ, nan, "Off" },
        { POWER, 0.0f, "Off" }, { VINT, 0.5f, "Off" }, { STEREO, 1.0f, "On" },
        { INSW, 0.5f, "Preamp" }, { INSW, 0.51f, "Normal" },
        { FXMODE, 0.5f, "Normal" }, { FXMODE, 0.9f, "Effect" },
        { CHVIB, 0.2f, "Vibrato" }, { CHVIB, 0.7f, "Chorus" },
        { MIX, 0.125f, "12%" }, { MIX, 0.375f, "38%" }, { MIX, 0.0f, "0%" },
        { SPREAD, 0.505f, "50%" }, { SPREAD, 0.995f, "100%" },
        { IGAIN, 0.5f, "0.0 dB" }, { OGAIN, 0.4270833f, "-3.5 dB" }, { IGAIN, 0.0f, "-24.0 dB" },
        { INLEV, 1.5f, "100.0 %" }, { INLEV, -1.0f, "0.0 %" }, { VIBDEP, 0.333f, "33.3 %" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // The value is traced with seven digits so that near-threshold inputs such as 0.5000001
        // stay distinguishable from 0.5 in failure output.
        SCOPED_TRACE (parameterTable[(size_t) c.index].id + juce::String (" at ") + juce::String (c.v, 7));
        EXPECT_EQ (processor.getParameter (c.index).getText (c.v, 1024), c.text);
    }
}

TEST (Parameters, ValueFromText)
{
    QuorvitAudioProcessor processor;
    // With the same ±24 dB span, "12 dB" maps to (12 + 24) / 48 = 0.75. "-30" lies below the span
    // and clamps to 0, and "250%" clamps to 1.
    EXPECT_FLOAT_EQ (processor.getParameter (OGAIN).getValueForText ("12 dB"), 0.75f);
    EXPECT_FLOAT_EQ (processor.getParameter (IGAIN).getValueForText ("-30"), 0.0f);
    EXPECT_FLOAT_EQ (processor.getParameter (MIX).getValueForText ("250%"), 1.0f);
    EXPECT_FLOAT_EQ (processor.getParameter (CHINT).getValueForText ("25.5 %"), 0.255f);
    // These three expectations pin what the parser returns for switch and circuit texts: 0 for
    // "On", 0.5 for "1" on VINT and 0 for "17" on MODS.
    EXPECT_FLOAT_EQ (processor.getParameter (POWER).getValueForText ("On"), 0.0f);
    EXPECT_FLOAT_EQ (processor.getParameter (VINT).getValueForText ("1"), 0.5f);
    EXPECT_FLOAT_EQ (processor.getParameter (MODS).getValueForText ("17"), 0.0f);
}

TEST (Parameters, SetValueStoresUnclampedAndRaisesTheChangeFlag)
{
    QuorvitAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 16);
    juce::MidiBuffer midi;
    processor.prepareToPlay (44100.0, 16);
    // A first processBlock leaves the change flag cleared, which the next assertion requires
    // before the set below can be seen to raise it.
    processor.processBlock (buffer, midi);
    ASSERT_FALSE (processor.getEngineControl().getStatus().parametersChanged.load());

    auto& level = processor.getParameter (INLEV);
    // 1.5 lies outside 0..1. The stored value stays 1.5, yet its text is clamped to "100.0 %".
    level.setValue (1.5f);
    EXPECT_TRUE (processor.getEngineControl().getStatus().parametersChanged.load());
    EXPECT_FLOAT_EQ (level.getValue(), 1.5f);
    EXPECT_EQ (level.getText (1.5f, 8), "100.0 %");
}

TEST (Parameters, PlainValuesAndVintageMiddlePosition)
{
    QuorvitAudioProcessor processor;
    auto& vintage = processor.getParameter (VINT);
    // A plain value of 1 on VINT lands at normalised 0.5, the middle position, which reads "Off"
    // like any value up to 0.5.
    vintage.setPlainValueNotifyingHost (1.0f);
    EXPECT_FLOAT_EQ (vintage.getValue(), 0.5f);
    EXPECT_EQ (vintage.getText (vintage.getValue(), 8), "Off");

    auto& circuit = processor.getParameter (MODS);
    // A plain value of 50 is beyond the circuit range and ends at the top, normalised 1.
    circuit.setPlainValueNotifyingHost (50.0f);
    EXPECT_FLOAT_EQ (circuit.getValue(), 1.0f);
}

TEST (Parameters, SyncTextsNameTheDivisionInUse)
{
    QuorvitAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer midi;
    processor.prepareToPlay (48000.0, 32);

    auto& rate = processor.getParameter (CHINT);
    auto& vibRate = processor.getParameter (VIBRATE);
    // Before SYNC is on, CHINT still reads as a percentage.
    EXPECT_EQ (rate.getText (0.5f, 16), "50.0 %");

    processor.getParameter (SYNC).setValueNotifyingHost (1.0f);

    struct Case
    {
        float chorus, vibrato;
        const char* chorusText;
        const char* vibratoText;
    };
    // The values sit around multiples of 1/26: 0.5 * 26 = 13 and 0.0384 * 26 = 0.998, which
    // truncates to 0. Likewise (16/26 + 0.001) * 26 = 16.03 gives 16, and 0.999 * 26 = 25.97 gives
    // 25.
    const Case cases[] = {
        { 0.0f, 1.0f, "32x", "1/32t" },
        { 0.5f, 0.0384f, "1/1t", "32x" }, // trunc(13.0) = 13; just below 1/26 gives 0
        { 16.0f / 26.0f + 0.001f, 0.999f, "1/4", "1/32" },
    };

    for (const auto& c : cases)
    {
        rate.setValueNotifyingHost (c.chorus);
        vibRate.setValueNotifyingHost (c.vibrato);
        // The division texts follow the values only after a block has been processed, so each case
        // processes one block before reading them.
        processor.processBlock (buffer, midi);
        // The texts name the division in use, whatever value is asked about.
        EXPECT_EQ (rate.getText (0.0f, 16), c.chorusText);
        EXPECT_EQ (vibRate.getText (0.9f, 16), c.vibratoText);
    }

    // Turning SYNC off takes effect after the next block, after which CHINT reads a percentage of
    // the asked value again.
    processor.getParameter (SYNC).setValueNotifyingHost (0.0f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (rate.getText (0.25f, 16), "25.0 %");
}

// Before prepareToPlay the circuit-type text is empty. Afterwards it names the circuit, whatever
// value is asked about.
TEST (Parameters, CircuitTypeShowsTheCircuitNameAfterTheFirstUpdate)
{
    QuorvitAudioProcessor processor;
    EXPECT_EQ (processor.getParameter (MODS).getText (0.0f, 16), "");
    processor.prepareToPlay (44100.0, 64);
    EXPECT_EQ (processor.getParameter (MODS).getText (0.3f, 16), "Default");
}
