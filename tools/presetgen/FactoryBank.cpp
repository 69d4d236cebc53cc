/*
 * Defines the factory bank and writes it to disk by driving the processor itself. Each entry lists
 * only the plain values that differ from the parameter defaults. writeFactoryBank first resets
 * every parameter to its default, then applies the preset's values, sets the session's preset
 * name, and serialises the state through the processor's state document with the preset-file flag
 * raised. The bank is a function-local static: it is built on the first call and returned by
 * reference afterwards.
 */
#include "presetgen/FactoryBank.h"
#include "processor/PluginProcessor.h"

namespace tessaline
{
namespace
{
/** Normalised rate values that select a sync division: the middle of the
    division's slot, so the value read back never falls into a neighbour. */
float plainForDivision (int divisionIndex)
{
    // Splits the 0 to 100 plain range into 26 equal slots and returns the middle of one. For
    // example, quarterNote (16) gives 100 * 16.5 / 26 ≈ 63.46, half a slot away from either
    // neighbour.
    return 100.0f * ((float) divisionIndex + 0.5f) / 26.0f;
}

constexpr float on = 1.0f;
constexpr float vibrato = 0.0f;    // CHVIB: 1 chorus, 0 vibrato
constexpr float preamp = 0.0f;     // INSW: 1 normal, 0 preamp (soft clipper)
constexpr float preampOnly = 0.0f; // FXMODE: 1 effect, 0 the input stage alone
constexpr float clean = 0.0f, mild = 1.0f, vintage = 2.0f;
constexpr int halfNote = 12, quarterNote = 16, eighthNote = 19, twoBars = 8;
} // namespace

const std::vector<FactoryPreset>& getFactoryBank()
{
    // clang-format off
    static const std::vector<FactoryPreset> bank {
        { "00 - INIT", {} },
        { "01 - Classic Chorus",        { { CHINT, 35.0f } } },
        { "02 - Slow Lush Chorus",      { { CHINT, 12.0f }, { MIX, 85.0f } } },
        { "03 - Fast Chorus",           { { CHINT, 85.0f } } },
        { "04 - Subtle Doubler",        { { CHINT, 8.0f }, { VINT, mild }, { MIX, 50.0f } } },
        { "05 - Slow Vibrato",          { { CHVIB, vibrato }, { VIBRATE, 15.0f }, { VIBDEP, 40.0f } } },
        { "06 - Deep Vibrato",          { { CHVIB, vibrato }, { VIBRATE, 40.0f }, { VIBDEP, 90.0f } } },
        { "07 - Fast Warble",           { { CHVIB, vibrato }, { VIBRATE, 85.0f }, { VIBDEP, 30.0f } } },
        { "08 - Clean Chorus",          { { CHINT, 40.0f }, { VINT, clean } } },
        { "09 - Mild Chorus",           { { CHINT, 40.0f }, { VINT, mild } } },
        { "10 - Vintage Chorus",        { { CHINT, 40.0f }, { VINT, vintage } } },
        { "11 - Preamp Drive Chorus",   { { INSW, preamp }, { CHINT, 40.0f }, { IGAIN, 6.0f }, { OGAIN, -4.0f } } },
        { "12 - Preamp Boost",          { { FXMODE, preampOnly }, { INSW, preamp }, { INLEV, 80.0f }, { IGAIN, 4.0f } } },
        { "13 - Wide Stereo Chorus",    { { CHINT, 30.0f }, { STEREO, on }, { SPREAD, 25.0f } } },
        { "14 - Stereo Spread Chorus",  { { CHINT, 30.0f }, { STEREO, on }, { SPREAD, 80.0f } } },
        { "15 - Stereo Vibrato",        { { CHVIB, vibrato }, { VIBRATE, 35.0f }, { VIBDEP, 60.0f }, { STEREO, on }, { SPREAD, 30.0f } } },
        { "16 - Synced Chorus Half Notes",   { { SYNC, on }, { CHINT, plainForDivision (halfNote) } } },
        { "17 - Synced Chorus Quarters",     { { SYNC, on }, { CHINT, plainForDivision (quarterNote) }, { STEREO, on }, { SPREAD, 80.0f } } },
        { "18 - Synced Vibrato Eighths",     { { SYNC, on }, { CHVIB, vibrato }, { VIBRATE, plainForDivision (eighthNote) }, { VIBDEP, 50.0f } } },
        { "19 - Synced Slow Swirl Two Bars", { { SYNC, on }, { CHINT, plainForDivision (twoBars) }, { STEREO, on }, { SPREAD, 20.0f } } },
        { "20 - Vintage Preamp Vibrato", { { CHVIB, vibrato }, { VIBRATE, 25.0f }, { VIBDEP, 70.0f }, { INSW, preamp }, { VINT, vintage } } },
    };
    // clang-format on
    return bank;
}

bool writeFactoryBank (QuorvitAudioProcessor& processor, const juce::File& folder)
{
    // createDirectory also succeeds when the folder already exists, so this only bails out when
    // the folder cannot be made.
    if (! folder.createDirectory())
        return false;

    // Only the top level of folder is searched (non-recursive), and only files matching *.svp are
    // removed.
    for (const auto& stale : folder.findChildFiles (juce::File::findFiles, false, "*.svp"))
        stale.deleteFile();

    bool allWritten = true;
    for (const auto& preset : getFactoryBank())
    {
        // Because presets list only differences, every parameter goes back to its default first.
        // Otherwise values from the previous preset would leak into this one.
        for (int i = 0; i < numParameters; ++i)
        {
            auto& parameter = processor.getParameter ((ParameterIndex) i);
            parameter.setValueNotifyingHost (parameter.getDefaultValue());
        }
        for (const auto& [index, plain] : preset.plainValues)
            processor.getParameter (index).setPlainValueNotifyingHost (plain);

        // The name is set before the document is written so that the saved file carries it.
        processor.getSession().setCurrentPresetName (preset.name);

        juce::XmlElement document (tessaline::StateDocument::tag);
        // The preset-file flag is raised only around this one write and lowered straight after, so
        // later state saves are unaffected.
        processor.getStateDocument().setSavingPresetFile (true);
        processor.getStateDocument().writeStateDocument (document);
        processor.getStateDocument().setSavingPresetFile (false);

        // writeTo comes before && so it still runs after an earlier failure. Every preset is
        // attempted, and one failure turns the result false.
        allWritten = document.writeTo (folder.getChildFile (juce::String (preset.name) + ".svp")) && allWritten;
    }
    return allWritten;
}

} // namespace tessaline
