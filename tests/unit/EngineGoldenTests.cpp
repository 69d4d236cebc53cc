// Golden renders: short signals through the real processor in each mode, at the
// three host rates, compared sample by sample with small stored fixtures.
// TESSALINE_REGENERATE_GOLDENS=1 rewrites the fixtures (review the diff!).

#include "support/GoldenRender.h"
#include "support/KernelTargets.h"
#include "support/RenderSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tessaline;
using namespace tessaline::test;

namespace
{
// A named golden case: the host rate, the mono layout flag, and parameter settings applied over
// the defaults.
struct GoldenCase
{
    const char* name;
    double sampleRate;
    bool mono;
    Settings settings;
};

const std::vector<GoldenCase>& goldenCases()
{
    // The instantiation below uses Range(0, 8), so adding or removing a case here also means
    // changing that bound.
    static const std::vector<GoldenCase> cases {
        { "chorus_default_44k", 44100.0, false, {} },
        { "vibrato_48k", 48000.0, false, { { CHVIB, 0.0f }, { VIBDEP, 80.0f }, { VIBRATE, 70.0f } } },
        { "hq_chorus_44k", 44100.0, false, { { HQ, 1.0f }, { CHINT, 90.0f } } },
        { "hq_stereo_spread_96k", 96000.0, false, { { HQ, 1.0f }, { STEREO, 1.0f }, { SPREAD, 80.0f }, { MIX, 70.0f } } },
        { "clean_preamp_clip_48k", 48000.0, false, { { VINT, 0.0f }, { INSW, 0.0f }, { IGAIN, 6.0f }, { INLEV, 60.0f } } },
        { "mono_normal_sync_44k", 44100.0, true, { { VINT, 1.0f }, { SYNC, 1.0f }, { CHINT, 100.0f }, { OGAIN, -3.0f } } },
        { "preamp_only_96k", 96000.0, false, { { FXMODE, 0.0f }, { INSW, 0.0f } } },
        { "hq_vibrato_vintage0_48k", 48000.0, false, { { HQ, 1.0f }, { CHVIB, 0.0f }, { VINT, 0.0f }, { VIBDEP, 100.0f } } },
    };
    return cases;
}

// Each render is 2048 samples per channel.
constexpr int goldenLength = 2048;

// Fixtures live at TESSALINE_TEST_DATA_DIR/golden/<name>.f32, one file per case and shared by
// every kernel target.
juce::File fixtureFor (const GoldenCase& c)
{
    return juce::File (TESSALINE_TEST_DATA_DIR).getChildFile ("golden").getChildFile (juce::String (c.name) + ".f32");
}

// Left and right are interleaved sample by sample, the order in which the output is compared with
// the fixture.
std::vector<float> interleave (const Signal& s)
{
    std::vector<float> data;
    for (size_t i = 0; i < s.size(); ++i)
    {
        data.push_back (s.left[i]);
        data.push_back (s.right[i]);
    }
    return data;
}
} // namespace

// Every case on every instruction set the kernels' dispatcher can pick here.
class EngineGolden : public ForcedKernelTarget<std::tuple<size_t, KernelTarget>>
{};

// The render uses 128-sample blocks and a 0.6-amplitude test signal. The final flag is true only
// for the first entry of kernelTargets(), which sets one target per case apart from the rest.
TEST_P (EngineGolden, MatchesTheStoredRender)
{
    const auto& c = goldenCases()[std::get<0> (GetParam())];
    RenderOptions options;
    options.sampleRate = c.sampleRate;
    options.mono = c.mono;
    options.blockSize = 128;
    const auto out = interleave (render (makeTestSignal (goldenLength, c.sampleRate, 0.6f), c.settings, options));

    const auto file = fixtureFor (c);
    test::expectMatchesGolden (out, file, c.name, std::get<1> (GetParam()).target == kernelTargets().front().target);
}

INSTANTIATE_TEST_SUITE_P (Modes, EngineGolden, ::testing::Combine (::testing::Range<size_t> (0, 8), ::testing::ValuesIn (kernelTargets())),
                          [] (const testing::TestParamInfo<std::tuple<size_t, KernelTarget>>& param) {
                              // Test names join the case name and the kernel target name, so a
                              // failure identifies both.
                              return std::string (goldenCases()[std::get<0> (param.param)].name) + "_" + std::get<1> (param.param).name;
                          });
