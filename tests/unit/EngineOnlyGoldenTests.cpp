// Golden renders of the engine alone (no processor, no JUCE GUI), so that builds
// for other processors (the aarch64 cross build under qemu) can check the same
// fixtures bit for bit. Made on x86-64; TESSALINE_REGENERATE_GOLDENS=1 rewrites
// them. Each case runs on every instruction set the kernels can use here.

#include "engine/ChorusEngine.h"
#include "../support/GoldenRender.h"
#include "../support/KernelTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace tessaline;

namespace
{
// One engine-only case: the host rate, whether HQ runs the engine at double rate, the channel
// layout, and the control positions.
struct EngineCase
{
    const char* name;
    double rate;
    bool hq, mono;
    tessaline::ControlPositions controls;
};

// Starts from default ControlPositions and applies one change. The captureless lambdas in the
// table convert to this function pointer.
tessaline::ControlPositions controlsWith (void (*change) (tessaline::ControlPositions&))
{
    tessaline::ControlPositions c;
    change (c);
    return c;
}

const std::vector<EngineCase>& engineCases()
{
    // The instantiation takes its bound from engineCases().size(), so cases can be added here
    // without further changes.
    static const std::vector<EngineCase> cases {
        { "engine_chorus_44k", 44100.0, false, false, controlsWith ([] (auto& c) { c.chorusIntensity = 0.9f; }) },
        { "engine_vibrato_48k", 48000.0, false, false,
          controlsWith ([] (auto& c) { c.chorusVibrato = 0.0f; c.vibDepth = 0.8f; c.vibRate = 0.7f; }) },
        { "engine_hq_spread_96k", 96000.0, true, false,
          controlsWith ([] (auto& c) { c.stereo = 1.0f; c.spread = 1.0f; c.mix = 0.7f; }) },
        { "engine_clean_clip_48k", 48000.0, false, false,
          controlsWith ([] (auto& c) { c.vintage = 0.0f; c.inputImpedance = 0.0f; c.inputGainDb = 6.0f; c.level = 0.6f; }) },
        { "engine_mono_vintage1_44k", 44100.0, false, true, controlsWith ([] (auto& c) { c.vintage = 1.0f; c.monoLayout = true; }) },
    };
    return cases;
}

constexpr int renderLength = 4096;
constexpr int blockSize = 128;

/** A sweep of tones and noise, loud enough to reach the clipper and rails. */
std::vector<float> renderCase (const EngineCase& c)
{
    const int channels = c.mono ? 1 : 2;
    Zem_ChorusEngine engine;
    // The engine seed is fixed at 7 so that the random parts of the model are the same on every
    // run.
    engine.setRandomSeed (7);
    engine.allocate (c.rate, blockSize);
    // The order is allocate at the host rate, then followHq, then prepare at the engine rate
    // (twice the host rate under HQ) with the host rate second, and only then applyControls.
    engine.followHq (c.hq, c.rate);
    engine.prepare (c.hq ? 2.0 * c.rate : c.rate, c.rate);
    engine.applyControls (tessaline::decideControls (c.controls));

    juce::Random noise (11);
    juce::AudioBuffer<float> input (channels, renderLength);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < renderLength; ++i)
            input.setSample (ch, i, 0.6f * (float) std::sin (0.01 * i * (1.0 + 0.3 * ch) + 0.00002 * i * i) + 0.2f * (noise.nextFloat() - 0.5f));

    std::vector<float> out;
    juce::AudioBuffer<float> block (channels, blockSize), dry (channels, blockSize);
    for (int start = 0; start < renderLength; start += blockSize)
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            block.copyFrom (ch, 0, input, ch, start, blockSize);
            // A separate dry copy is needed because process overwrites block in place and
            // processOutputStage mixes against the untouched input.
            dry.copyFrom (ch, 0, input, ch, start, blockSize);
        }
        juce::dsp::AudioBlock<float> audio (block);
        engine.process (audio);
        engine.processOutputStage (block.getArrayOfWritePointers(), dry.getArrayOfReadPointers(), channels, blockSize);
        // The output is stored interleaved in sample order, in the same layout as the fixture
        // file.
        for (int i = 0; i < blockSize; ++i)
            for (int ch = 0; ch < channels; ++ch)
                out.push_back (block.getSample (ch, i));
    }
    return out;
}

juce::File fixtureFor (const EngineCase& c)
{
    return juce::File (TESSALINE_TEST_DATA_DIR).getChildFile ("golden").getChildFile (juce::String (c.name) + ".f32");
}
} // namespace

class EngineOnlyGolden : public test::ForcedKernelTarget<std::tuple<size_t, test::KernelTarget>>
{};

TEST_P (EngineOnlyGolden, MatchesTheStoredRender)
{
    const auto& c = engineCases()[std::get<0> (GetParam())];
    const auto out = renderCase (c);
    const auto file = fixtureFor (c);

    // As in the processor goldens, the flag is true only for the first kernel target.
    test::expectMatchesGolden (out, file, c.name, std::get<1> (GetParam()).target == test::kernelTargets().front().target);
}

INSTANTIATE_TEST_SUITE_P (Modes, EngineOnlyGolden,
                          ::testing::Combine (::testing::Range<size_t> (0, engineCases().size()), ::testing::ValuesIn (test::kernelTargets())),
                          [] (const testing::TestParamInfo<std::tuple<size_t, test::KernelTarget>>& param) {
                              return std::string (engineCases()[std::get<0> (param.param)].name) + "_" + std::get<1> (param.param).name;
                          });
