#pragma once

// Helpers that drive the real processor the way a host does: layout, prepare,
// plain parameter values, blocks of audio.

#include "processor/PluginProcessor.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace tessaline::test
{

using Settings = std::map<ParameterIndex, float>; // plain values

struct Signal
{
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
};

/** A deterministic test signal: two sines at different levels plus a short burst. */
inline Signal makeTestSignal (int numSamples, double sampleRate, float level = 0.5f)
{
    Signal s;
    s.left.resize ((size_t) numSamples);
    s.right.resize ((size_t) numSamples);
    for (int n = 0; n < numSamples; ++n)
    {
        const double t = n / sampleRate;
        s.left[(size_t) n] = level * (float) std::sin (2.0 * 3.141592653589793 * 220.0 * t);
        s.right[(size_t) n] = level * 0.7f * (float) std::sin (2.0 * 3.141592653589793 * 331.0 * t + 0.5);
    }
    return s;
}

inline void applySettings (QuorvitAudioProcessor& p, const Settings& settings)
{
    for (const auto& [index, plain] : settings)
        p.getParameter (index).setPlainValueNotifyingHost (plain);
}

struct RenderOptions
{
    double sampleRate = 44100.0;
    int blockSize = 256;
    bool mono = false;
    juce::int64 seed = 12345;
};

/** Prepares a fresh layout on `p` and renders the signal through it in blocks. */
inline Signal render (QuorvitAudioProcessor& p, const Signal& input, const Settings& settings, const RenderOptions& options = {})
{
    const auto set = options.mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p.setBusesLayout (layout);

    // The first prepare sets every parameter to its default: settings come after it
    // and reach the engine with the first block, like host automation.
    p.getEngineControl().setRandomSeed (options.seed);
    p.prepareToPlay (options.sampleRate, options.blockSize);
    applySettings (p, settings);

    const int channels = options.mono ? 1 : 2;
    Signal out;
    out.left.resize (input.size());
    out.right.resize (input.size());

    juce::AudioBuffer<float> buffer (channels, options.blockSize);
    juce::MidiBuffer midi;
    for (size_t start = 0; start < input.size(); start += (size_t) options.blockSize)
    {
        const int n = (int) std::min ((size_t) options.blockSize, input.size() - start);
        buffer.setSize (channels, n, false, false, true);
        for (int i = 0; i < n; ++i)
        {
            buffer.setSample (0, i, input.left[start + (size_t) i]);
            if (channels > 1)
                buffer.setSample (1, i, input.right[start + (size_t) i]);
        }
        p.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            out.left[start + (size_t) i] = buffer.getSample (0, i);
            out.right[start + (size_t) i] = buffer.getSample (channels > 1 ? 1 : 0, i);
        }
    }
    return out;
}

inline Signal render (const Signal& input, const Settings& settings, const RenderOptions& options = {})
{
    QuorvitAudioProcessor p;
    return render (p, input, settings, options);
}

} // namespace tessaline::test
