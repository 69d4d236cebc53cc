// What an LV2 host's controls show. JUCE's LV2 wrapper has no control ports: a host
// learns parameter values only from the patch:Set messages the plug-in writes to its
// output atom port, and JUCE's own LV2 hosting takes those into its parameters, as
// hosts with generic controls do. So the host's parameters here show whether the
// plug-in reported its values after loading and after a state restore.

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
const juce::File artefacts (TESSALINE_ARTEFACTS_DIR);

std::unique_ptr<juce::AudioPluginInstance> loadLv2()
{
    juce::LV2PluginFormat lv2;
    juce::OwnedArray<juce::PluginDescription> types;
    // JUCE's LV2 hosting ignores LV2_PATH and answers with every plug-in on the machine.
    for (const auto& id : lv2.searchPathsForPlugins (juce::FileSearchPath (artefacts.getChildFile ("LV2").getFullPathName()), false, false))
        if (id == TESSALINE_LV2_URI)
            lv2.findAllTypesForFile (types, id);
    if (types.size() != 1)
        return {};
    juce::String error;
    return lv2.createInstanceFromDescription (*types[0], 48000.0, 256, error);
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (256) == name)
            return p;
    return nullptr;
}

/** Runs a few silent blocks: the plug-in takes host values and writes its reports
    in run. Without prepareToPlay, which in JUCE's LV2 hosting makes a new plug-in
    instance and restores the old one's state into it: like a host that loads a
    session, this runs the instance as it was made (and restored). */
void run (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 3; ++block)
    {
        buffer.clear();
        instance.processBlock (buffer, midi);
    }
}

struct Value
{
    const char* name;
    float value; // normalised
};

using Values = std::vector<Value>;

void expectHostShows (juce::AudioPluginInstance& instance, const Values& values)
{
    for (const auto& v : values)
    {
        auto* parameter = parameterNamed (instance, v.name);
        ASSERT_NE (parameter, nullptr) << v.name;
        EXPECT_NEAR (parameter->getValue(), v.value, 1.0e-6) << v.name;
    }
}

/** A start-up preset ("00 - INIT" in a sub-folder of the presets folder) for as long
    as it lives; every new instance applies it in its constructor. */
struct StartupPreset
{
    explicit StartupPreset (const juce::String& attributes)
    {
        // The test process's own data folder (see TestMain).
        const auto* xdgDataHome = std::getenv ("XDG_DATA_HOME");
        EXPECT_NE (xdgDataHome, nullptr);
        folder = juce::File (juce::String::fromUTF8 (xdgDataHome != nullptr ? xdgDataHome : "/nonexistent"))
                     .getChildFile ("Sorvelle/Presets/Tessaline/User");
        EXPECT_TRUE (folder.createDirectory().wasOk());
        EXPECT_TRUE (folder.getChildFile ("00 - INIT.svp")
                         .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tessaline_Preset presetName=\"00 - INIT\" "
                                           "majorVersion=\"1\" minorVersion=\"1\" revisionVersion=\"1\" "
                                           + attributes + "/>\n"));
    }

    ~StartupPreset() { folder.deleteRecursively(); }

    juce::File folder;
};
} // namespace

// Values the processor takes in its constructor (here from a start-up preset) are
// set before the wrapper listens; the host must still be told them.
TEST (Lv2HostControls, ShowTheValuesAnInstanceStartsWith)
{
    const StartupPreset preset ("Power=\"1.0\" FXMode=\"1.0\" ChorusVibrato=\"0.0\" InputImpedance=\"1.0\" LevelControl=\"1.0\" "
                                "ChorusIntensity=\"0.5\" VibDepth=\"0.8\" VibRate=\"0.5\" FullStereo=\"1.0\" Sync=\"0.0\" "
                                "Spread=\"0.0\" VintageMode=\"2\" InputGain=\"0.5\" OutputGain=\"0.5\" Mix=\"0.3\" CircuitType=\"0\"");

    auto instance = loadLv2();
    ASSERT_NE (instance, nullptr);
    run (*instance);

    // The bundle's defaults are 1, 0.5, 0 and 1: only the plug-in's report gives these.
    expectHostShows (*instance, { { "Chorus Vibrato", 0.0f }, { "Vib Depth", 0.8f }, { "Full Stereo", 1.0f }, { "Mix", 0.3f }, { "Power", 1.0f } });
}

// A restored host state sets HQ without notifying (HQ is not a preset value): the
// host must still learn it, with every other restored value.
TEST (Lv2HostControls, ShowARestoredStateHqIncluded)
{
    const Values values { { "HQ", 1.0f }, { "Chorus Vibrato", 0.0f }, { "Vib Depth", 0.8f }, { "Full Stereo", 1.0f }, { "Input Gain", 0.75f }, { "Mix", 0.3f }, { "Power", 1.0f } };

    auto first = loadLv2();
    ASSERT_NE (first, nullptr);
    run (*first);
    for (const auto& v : values)
    {
        auto* parameter = parameterNamed (*first, v.name);
        ASSERT_NE (parameter, nullptr) << v.name;
        parameter->setValueNotifyingHost (v.value);
    }
    run (*first);
    juce::MemoryBlock state;
    first->getStateInformation (state);
    first.reset();

    auto second = loadLv2();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    run (*second);

    expectHostShows (*second, values);
}
