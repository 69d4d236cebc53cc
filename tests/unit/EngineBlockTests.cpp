// The engine's block form against the voice's own per-sample form, bit for bit,
// on every instruction set the kernels' dispatcher can pick on this processor
// (each forced in turn). Built twice: into the unit tests and, with
// TESSALINE_NO_SIMD, into the scalar-engine tests (the portable kernels only).

#include "engine/ChorusEngine.h"
#include "../support/KernelTargets.h"

#include <gtest/gtest.h>

using namespace tessaline;

class BlockProcessing : public test::ForcedKernelTarget<test::KernelTarget>
{};

TEST_P (BlockProcessing, EqualsTheSampleBySampleVoice)
{
    // The engine runs its voices in slices for speed, in the block kernels of the
    // forced instruction set; the reference is the voice's own per-sample form.
    // Every mode whose anti-alias corner moves is covered.
    ASSERT_STREQ (kernels::currentTargetName(), GetParam().name);
    struct Case
    {
        double rate;
        float chorusVibrato;
        float vintage;
        float fx;
    };
    const Case cases[] = { { 44100.0, 1.0f, 2.0f, 1.0f }, { 88200.0, 1.0f, 2.0f, 1.0f }, { 192000.0, 0.0f, 0.0f, 1.0f }, { 96000.0, 1.0f, 1.0f, 0.0f }, { 8000.0, 1.0f, 2.0f, 1.0f } };
    for (const auto& c : cases)
    {
        Zem_ChorusEngine engine;
        engine.setRandomSeed (99);
        engine.allocate (c.rate, 1000);
        engine.prepare (c.rate, c.rate);
        tessaline::ControlPositions controls;
        controls.chorusVibrato = c.chorusVibrato;
        controls.vintage = c.vintage;
        controls.fxMode = c.fx;
        controls.chorusIntensity = 1.0f;
        controls.vibDepth = 1.0f;
        engine.applyControls (tessaline::decideControls (controls));

        Zem_ChorusEngine reference;
        reference.setRandomSeed (99);
        reference.allocate (c.rate, 1000);
        reference.prepare (c.rate, c.rate);
        reference.applyControls (tessaline::decideControls (controls));

        juce::Random random (4);
        juce::AudioBuffer<float> buffer (2, 1000);
        for (int block = 0; block < 40; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 1000; ++i)
                    buffer.setSample (ch, i, (random.nextFloat() - 0.5f) * (ch == 0 ? 0.3f : 3.0f));
            juce::AudioBuffer<float> expected (buffer);

            const int n = 1 + block * 23; // odd and even lengths cross the slice boundaries
            juce::dsp::AudioBlock<float> full (buffer);
            auto part = full.getSubBlock (0, (size_t) n);
            engine.process (part);
            for (int i = 0; i < n; ++i)
                for (int v = 0; v < 2; ++v)
                    expected.setSample (v, i, reference.getVoice (v).processSample (expected.getSample (v, i)));

            for (int v = 0; v < 2; ++v)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (buffer.getSample (v, i), expected.getSample (v, i)) << c.rate << " block " << block << " sample " << i;

            // The LED values follow the same steps, and the oscillators (the swept one's
            // output is set from the block's table lookups) end where the voice's do.
            for (int v = 0; v < 2; ++v)
            {
                auto& e = engine.getVoice (v);
                auto& r = reference.getVoice (v);
                ASSERT_EQ (e.inputStage.envelope, r.inputStage.envelope) << c.rate << " block " << block;
                ASSERT_EQ (e.lfoIndicator, r.lfoIndicator) << c.rate << " block " << block;
                for (auto osc : { &Zem_ChorusVoice::chorusOsc, &Zem_ChorusVoice::vibratoOsc })
                {
                    ASSERT_EQ ((e.*osc).getPhase(), (r.*osc).getPhase()) << c.rate << " block " << block;
                    ASSERT_EQ ((e.*osc).getOutputValue(), (r.*osc).getOutputValue()) << c.rate << " block " << block;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Kernels, BlockProcessing, ::testing::ValuesIn (test::kernelTargets()),
                          [] (const ::testing::TestParamInfo<test::KernelTarget>& target) { return std::string (target.param.name); });
