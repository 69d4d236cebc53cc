/*
 * Checks the processor against what a host asks of it: fixed names and capabilities, which bus
 * layouts it accepts, and block processing. layoutOf builds the one-input, one-output layouts
 * passed to checkBusesLayoutSupported and setBusesLayout. fillRamp gives each block known,
 * non-zero samples, so a passed-through block can be compared sample by sample. Each test makes
 * its own processor, and every test that processes audio calls prepareToPlay first.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessaline;

namespace
{
// Builds a layout with exactly one input bus and one output bus, matching the processor's single
// "Input" and "Output" buses.
juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

// Sample n is 0.001 × (n + 1), positive on channel 0 and negative on the others; for example n =
// 63 gives 0.064 and -0.064. No sample is zero, so a cleared or swapped channel would fail a
// comparison.
void fillRamp (juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            buffer.setSample (c, n, 0.001f * (float) (n + 1) * (c == 0 ? 1.0f : -1.0f));
}
} // namespace

TEST (Processor, AnswersToTheHost)
{
    QuorvitAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Tessaline");
    // There is a single unnamed program, and renaming it has no effect.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    processor.changeProgramName (0, "x");
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.supportsMPE());
    EXPECT_TRUE (processor.hasEditor());
    // With no bypass parameter, hosts bypass through processBlockBypassed, which is tested below.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
}

TEST (Processor, SupportsMonoAndStereoOnly)
{
    QuorvitAudioProcessor processor;
    using S = juce::AudioChannelSet;
    // Only matching mono or stereo pairs are accepted. Mismatched channel counts, a disabled input
    // and surround layouts are refused.
    struct Case
    {
        S in, out;
        bool supported;
    };
    const Case cases[] = {
        { S::mono(), S::mono(), true },
        { S::stereo(), S::stereo(), true },
        { S::mono(), S::stereo(), false },
        { S::stereo(), S::mono(), false },
        { S::disabled(), S::stereo(), false },
        { S::createLCR(), S::createLCR(), false },
        { S::create5point1(), S::create5point1(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST (Processor, BypassedBlockPassesInputUnchanged)
{
    QuorvitAudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64), input (2, 64);
    fillRamp (input);
    // The untouched copy in input is what the bypassed buffer must still equal, bit for bit.
    buffer.makeCopyOf (input);
    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 64; ++n)
            ASSERT_EQ (buffer.getSample (c, n), input.getSample (c, n));
}

TEST (Processor, MonoLayoutProcessesChannelZero)
{
    QuorvitAudioProcessor processor;
    // The mono layout is set before prepareToPlay, so the processor is prepared for one channel.
    ASSERT_TRUE (processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    processor.prepareToPlay (48000.0, 128);

    juce::AudioBuffer<float> buffer (1, 128);
    juce::MidiBuffer midi;
    // Twenty successive blocks let any state carried between blocks build up; every output sample
    // must stay finite, with no NaN or infinity.
    for (int block = 0; block < 20; ++block)
    {
        fillRamp (buffer);
        processor.processBlock (buffer, midi);
        for (int n = 0; n < 128; ++n)
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, n)));
    }
}

TEST (Processor, ZeroLengthAndClearedBlocks)
{
    QuorvitAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> empty (2, 0);
    // A block of zero samples must be accepted without touching any sample.
    processor.processBlock (empty, midi);

    juce::AudioBuffer<float> silent (2, 256);
    silent.clear();
    // Ten silent blocks must still give finite output.
    for (int block = 0; block < 10; ++block)
        processor.processBlock (silent, midi);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 256; ++n)
            ASSERT_TRUE (std::isfinite (silent.getSample (c, n)));
}
