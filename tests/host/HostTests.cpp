// Loads the built VST3 and LV2 bundles through JUCE's own plug-in hosting and checks
// what a host sees: parameters, programs, latency, layouts, audio and state.

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace juce
{
// JUCE's message-loop step on Linux; modal loops are off, so the tests pump with it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (2);
    } while (juce::Time::getMillisecondCounter() < end);
}

const juce::File artefacts (TESSALINE_ARTEFACTS_DIR);

struct ExpectedParameter
{
    const char* name;
    float defaultValue;
    const char* text;
};

// clang-format off
const ExpectedParameter expectedParameters[] = {
    { "HQ", 0.0f, "Off" }, { "Power", 1.0f, "On" }, { "FX Mode", 1.0f, "Effect" },
    { "Chorus Vibrato", 1.0f, "Chorus" }, { "Input Impedance", 1.0f, "Normal" },
    { "Level Control", 1.0f, "100.0 %" }, { "Chorus Intensity", 0.5f, "50.0 %" },
    { "Vib Depth", 0.5f, "50.0 %" }, { "Vib Rate", 0.5f, "50.0 %" }, { "Full Stereo", 0.0f, "Off" },
    { "Sync", 0.0f, "Off" }, { "Spread", 0.0f, "0%" }, { "Vintage Mode", 1.0f, "On" },
    { "Input Gain", 0.5f, "0.0 dB" }, { "Output Gain", 0.5f, "0.0 dB" }, { "Mix", 1.0f, "100%" },
    { "Circuit Type", 0.0f, nullptr },
};
// clang-format on

enum class Format
{
    vst3,
    lv2
};

std::unique_ptr<juce::AudioPluginInstance> load (Format format)
{
    juce::String error;
    juce::OwnedArray<juce::PluginDescription> types;

    if (format == Format::vst3)
    {
        juce::VST3PluginFormat vst3;
        vst3.findAllTypesForFile (types, artefacts.getChildFile ("VST3/Tessaline.vst3").getFullPathName());
        if (types.isEmpty())
            return {};
        return vst3.createInstanceFromDescription (*types[0], 44100.0, 512, error);
    }

    juce::LV2PluginFormat lv2;
    // JUCE's LV2 hosting ignores LV2_PATH: search the bundle's folder explicitly. The
    // search answers with every LV2 plug-in on the machine, so ours is picked by URI.
    for (const auto& id : lv2.searchPathsForPlugins (juce::FileSearchPath (artefacts.getChildFile ("LV2").getFullPathName()), false, false))
        if (id == TESSALINE_LV2_URI)
            lv2.findAllTypesForFile (types, id);
    if (types.size() != 1)
        return {};
    return lv2.createInstanceFromDescription (*types[0], 44100.0, 512, error);
}

/** The plug-in's own parameters, in host order, found by name: the VST3 wrapper adds
    the host's bypass parameter, and LV2 hosts list parameters in URI order. */
juce::Array<juce::AudioProcessorParameter*> pluginParameters (juce::AudioPluginInstance& instance)
{
    juce::Array<juce::AudioProcessorParameter*> result;
    for (const auto& expected : expectedParameters)
    {
        juce::AudioProcessorParameter* found = nullptr;
        for (auto* p : instance.getParameters())
            if (p->getName (256) == expected.name)
                found = p;
        result.add (found);
    }
    return result;
}

void processBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int blocks)
{
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
        instance.processBlock (buffer, midi);
}

class HostTest : public ::testing::TestWithParam<Format>
{
};
} // namespace

// What LV2 hosts read from the bundle before loading anything: the maker's e-mail
// as a mailto: address (a bare one reads as a file path), and a named preset.
TEST (Lv2Bundle, MetadataNamesTheMakerAndThePreset)
{
    const auto bundle = artefacts.getChildFile ("LV2/Tessaline.lv2");
    const auto dsp = bundle.getChildFile ("dsp.ttl").loadFileAsString();
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    ASSERT_TRUE (dsp.contains ("foaf:mbox"));
    EXPECT_TRUE (dsp.contains ("foaf:mbox <mailto:support@sorvelle.audio>"));
    ASSERT_TRUE (manifest.contains ("a pset:Preset"));
    EXPECT_FALSE (manifest.contains ("rdfs:label \"\""));
    EXPECT_TRUE (manifest.contains ("rdfs:label \"Default\""));
}

TEST_P (HostTest, SeesTheParameterSet)
{
    auto instance = load (GetParam());
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), "Tessaline");
    const auto params = pluginParameters (*instance);
    const auto bypassCount = instance->getBypassParameter() != nullptr ? 1 : 0;
    EXPECT_EQ (instance->getParameters().size(), 17 + bypassCount);

    for (int i = 0; i < 17; ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.name);
        ASSERT_NE (params[i], nullptr);
        if (GetParam() == Format::vst3)
        {
            EXPECT_EQ (params[i]->getParameterIndex(), i);
        }
        EXPECT_NEAR (params[i]->getValue(), expected.defaultValue, 1.0e-6);
        EXPECT_NEAR (params[i]->getDefaultValue(), expected.defaultValue, 1.0e-6);
        // LV2 has no text callback: hosts show the numbers, and the switches' labels.
        if (expected.text != nullptr && (GetParam() == Format::vst3 || params[i]->isDiscrete()))
        {
            EXPECT_EQ (params[i]->getCurrentValueAsText(), expected.text);
        }
    }

    // One program: the VST3 wrapper exposes a program list only for more than one.
    EXPECT_EQ (instance->getNumPrograms(), GetParam() == Format::vst3 ? 0 : 1);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (instance->acceptsMidi());
}

TEST_P (HostTest, AcceptsMonoAndStereoOnly)
{
    auto instance = load (GetParam());
    ASSERT_NE (instance, nullptr);

    const auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    using S = juce::AudioChannelSet;
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (S::stereo(), S::stereo())));
    if (GetParam() == Format::vst3)
    {
        // LV2 bundles describe one fixed port layout; VST3 lets the host choose.
        EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (S::mono(), S::mono())));
    }
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (S::mono(), S::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (S::create5point1(), S::create5point1())));
}

TEST_P (HostTest, PassesAudioAndFollowsPower)
{
    auto instance = load (GetParam());
    ASSERT_NE (instance, nullptr);

    constexpr int blockSize = 512;
    instance->prepareToPlay (44100.0, blockSize);

    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    for (int n = 0; n < blockSize; ++n)
        for (int c = 0; c < 2; ++c)
            input.setSample (c, n, 0.25f * std::sin (0.05f * (float) n + (float) c));

    // Let the host take in the values the plug-in announces when it is prepared;
    // otherwise their echo would arrive after the change below and undo it.
    buffer.clear();
    processBlocks (*instance, buffer, 2);

    // Power off: once the crossfade settles, the untouched input comes out.
    pluginParameters (*instance)[1]->setValueNotifyingHost (0.0f);
    for (int b = 0; b < 40; ++b)
    {
        buffer.makeCopyOf (input);
        processBlocks (*instance, buffer, 1);
    }

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < blockSize; ++n)
            ASSERT_NEAR (buffer.getSample (c, n), input.getSample (c, n), 1.0e-4) << c << "/" << n;

    // Power on: still finite and audible.
    pluginParameters (*instance)[1]->setValueNotifyingHost (1.0f);
    for (int b = 0; b < 20; ++b)
    {
        buffer.makeCopyOf (input);
        processBlocks (*instance, buffer, 1);
    }
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_GT (buffer.getRMSLevel (c, 0, blockSize), 0.001f);
        for (int n = 0; n < blockSize; ++n)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, n)));
    }
    instance->releaseResources();
}

TEST_P (HostTest, StateRoundTripsAcrossInstances)
{
    auto first = load (GetParam());
    ASSERT_NE (first, nullptr);
    first->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    // Let the host take in the values the plug-in announces when it is prepared.
    processBlocks (*first, buffer, 2);

    const float values[] = { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.75f, 0.125f, 0.875f, 1.0f, 0.0f, 0.625f, 0.0f, 0.375f, 0.5625f, 0.5f, 0.0f };
    auto params = pluginParameters (*first);
    for (int i = 0; i < 17; ++i)
        params[i]->setValueNotifyingHost (values[i]);

    processBlocks (*first, buffer, 2);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 9u);

    auto second = load (GetParam());
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    second->prepareToPlay (48000.0, 256);
    buffer.clear();
    processBlocks (*second, buffer, 2);

    auto restored = pluginParameters (*second);
    for (int i = 0; i < 17; ++i)
        EXPECT_NEAR (restored[i]->getValue(), values[i], 1.0e-6) << expectedParameters[i].name;
}

TEST_P (HostTest, EditorOpensInAHostWindowWhileAudioRuns)
{
    auto instance = load (GetParam());
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    constexpr int blockSize = 256;
    instance->prepareToPlay (48000.0, blockSize);

    // An audio thread runs the plug-in for the whole test, as a host's would.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        float phase = 0.0f;
        while (running.load())
        {
            for (int n = 0; n < blockSize; ++n, phase += 0.03f)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, n, 0.3f * std::sin (phase));
            instance->processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    // Opened and closed repeatedly, each time in a window of its own on the display.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);
        if (GetParam() == Format::vst3)
        {
            EXPECT_EQ (editor->getWidth(), 700);
            EXPECT_EQ (editor->getHeight(), 600);
        }

        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
        editor->setVisible (true);
        pumpMessages (300);
        EXPECT_TRUE (editor->isShowing());

        // Host automation while the editor is open.
        pluginParameters (*instance)[5]->setValueNotifyingHost (0.25f * (float) round);
        pumpMessages (150);

        editor->setVisible (false);
        editor.reset();
        pumpMessages (50);
    }

    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 10);
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostTest, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return info.param == Format::vst3 ? std::string ("VST3") : std::string ("LV2"); });
