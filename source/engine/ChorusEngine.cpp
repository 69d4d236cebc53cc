#include "engine/ChorusEngine.h"
#include "engine/SyncDivisions.h"

using namespace tessaline;

Zem_ChorusEngine::Zem_ChorusEngine()
    : oversampler (std::make_unique<juce::dsp::Oversampling<float>> (
          2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false, false))
{
}

void Zem_ChorusEngine::allocate (double hostSampleRate, int newMaxBlockSize)
{
    const double maxEngineRate = 2.0 * hostSampleRate;
    for (auto& voice : voices)
        voice.reserve (maxEngineRate);
    for (auto& delay : dryDelays)
        delay.reserve (maxEngineRate);

    maxBlockSize = juce::jmax (1, newMaxBlockSize);
    oversampler->initProcessing ((size_t) maxBlockSize);
    oversamplerReady = true;
}

void Zem_ChorusEngine::prepare (double newEngineRate, double hostSampleRate)
{
    engineSampleRate = newEngineRate;
    prepared = newEngineRate >= minimumSampleRate && std::isfinite (newEngineRate);
    if (! prepared)
        return;

    for (auto& delay : dryDelays)
        delay.prepare (newEngineRate);

    for (auto& voice : voices)
    {
        voice.prepare (newEngineRate);

        // Preparation resets both targets to 1; the clean mode keeps its own.
        const bool clean = voice.inputStage.cleanMode;
        voice.inputStage.driveSmoother.target = clean ? 0.06f : 1.0f;
        voice.makeupSmoother.target = clean ? 13.3f : 1.0f;
    }

    // The Mix and Power smoothers run at the host rate.
    const double smootherRate = hqActive ? hostSampleRate : newEngineRate;
    for (auto* smoother : { &mixSmoother, &powerSmoother })
    {
        smoother->setSamplesPerCycle (0.01 * smootherRate);
        smoother->current = 0.0f;
    }
}

bool Zem_ChorusEngine::followHq (bool requested, double hostSampleRate)
{
    if (requested == hqActive)
        return false;

    hqActive = requested;
    oversampler->reset();
    prepare (hqActive ? 2.0 * hostSampleRate : hostSampleRate, hostSampleRate);
    return true;
}

int Zem_ChorusEngine::getReportedLatency() const noexcept
{
    if (! hqActive)
        return 0;
    const auto latency = numerics::roundTiesToEven ((double) getOversamplerLatency());
    return std::isfinite (latency) && latency >= 0.0 && latency < 1.0e6 ? (int) latency : 0;
}

void Zem_ChorusEngine::setRandomSeed (juce::int64 seed) noexcept
{
    juce::Random seeds (seed);
    for (auto& voice : voices)
    {
        voice.line.getRandom().setSeed (seeds.nextInt64());
        voice.chorusOsc.getRandom().setSeed (seeds.nextInt64());
        voice.vibratoOsc.getRandom().setSeed (seeds.nextInt64());
    }
}

void Zem_ChorusEngine::applyControls (const Controls& c) noexcept
{
    const bool vibratoMode = c.chorusVibrato <= 0.5f;
    const bool syncActive = c.sync > 0.5f;
    const int chorusIndex = juce::jlimit (0, numSyncDivisions - 1, syncDivisionIndexFor (c.chorusIntensity));
    const int vibratoIndex = juce::jlimit (0, numSyncDivisions - 1, syncDivisionIndexFor (c.vibRate));

    const float inputGain = numerics::decibelsToGain (c.inputGainDb);
    const float outputGain = numerics::decibelsToGain (c.outputGainDb);

    powerSmoother.target = c.power > 0.5f ? 1.0f : 0.0f;

    const float vintageRounded = (float) numerics::roundTiesToEven ((double) c.vintage);
    const bool clean = vintageRounded == 0.0f;

    // Output weights (mix, dry, wet) per voice.
    struct Weights { float mix, dry, wet; };
    Weights weights[2] { { 0.0f, 1.0f, 0.0f }, { 0.0f, 1.0f, 0.0f } };
    if (c.fxMode > 0.5f)
    {
        if (c.monoLayout || (c.stereo > 0.5f && c.spread > 0.5f))
            weights[0] = weights[1] = { 1.26f, 0.0f, 0.0f };
        else
            weights[1] = { 0.0f, 0.0f, 1.0f };
    }

    const float freeChorusRate = (float) chorusRateHz (c.chorusIntensity);
    const float freeVibratoRate = (float) vibratoRateHz (c.vibRate);
    const float bps = beatsPerSecond (c.tempoBpm, c.signatureNumerator, c.signatureDenominator);

    for (size_t i = 0; i < voices.size(); ++i)
    {
        auto& voice = voices[i];
        voice.inputGain = inputGain;
        voice.outputGain = outputGain;
        voice.weightMix = weights[i].mix;
        voice.weightDry = weights[i].dry;
        voice.weightWet = weights[i].wet;

        voice.line.setVintageCurve (vintageRounded == 2.0f);

        if (voice.inputStage.cleanMode != clean)
        {
            voice.restartFade();
            voice.inputStage.driveSmoother.target = clean ? 0.06f : 1.0f;
            voice.makeupSmoother.target = clean ? 13.3f : 1.0f;
            voice.inputStage.cleanMode = clean;
        }

        voice.vibratoMode = vibratoMode;
        voice.inputStage.softClip = c.inputImpedance <= 0.5f;
        voice.inputStage.levelSmoother.target = c.level;

        if (! vibratoMode)
            voice.chorusOsc.setRate (freeChorusRate);
        else
            voice.vibratoOsc.setRate (freeVibratoRate);

        voice.depthSmoother.target = vibratoMode ? c.vibDepth : 1.0f;

        if (syncActive)
        {
            voice.chorusOsc.setRate (bps / syncDivisionBeats[(size_t) chorusIndex]);
            voice.vibratoOsc.setRate (bps / syncDivisionBeats[(size_t) vibratoIndex]);
        }
    }

    mixSmoother.target = c.mix;
}

namespace
{
/** Zem_ChorusVoice::mixOutput for both voices over n samples (interleaved inputs). */
void mixOutputsPair (const std::array<Zem_ChorusVoice, 2>& voices, const float (*drys)[2], const float (*wets)[2],
                     const float (*makeups)[2], const float (*fades)[2], float* out0, float* out1, size_t n) noexcept
{
#if defined(TESSALINE_SIMD_PAIR)
    using namespace tessaline::simd;
    const __m128 weightMix = pairOf (voices[0].weightMix, voices[1].weightMix);
    const __m128 weightDry = pairOf (voices[0].weightDry, voices[1].weightDry);
    const __m128 weightWet = pairOf (voices[0].weightWet, voices[1].weightWet);
    const __m128 outputGain = pairOf (voices[0].outputGain, voices[1].outputGain);
    for (size_t i = 0; i < n; ++i)
    {
        const __m128 dry = loadPair (drys[i]), wet = loadPair (wets[i]);
        const __m128 mixed = _mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.68f), _mm_add_ps (dry, wet)), weightMix),
                                                     _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.931507f), dry), weightDry)),
                                          _mm_mul_ps (wet, weightWet));
        const __m128 out = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_mul_ps (mixed, _mm_set1_ps (0.2f)), loadPair (makeups[i])),
                                                   loadPair (fades[i])),
                                       outputGain);
        out0[i] = lane0 (out);
        out1[i] = lane1 (out);
    }
#else
    for (size_t i = 0; i < n; ++i)
    {
        out0[i] = voices[0].mixOutput (drys[i][0], wets[i][0], makeups[i][0], fades[i][0]);
        out1[i] = voices[1].mixOutput (drys[i][1], wets[i][1], makeups[i][1], fades[i][1]);
    }
#endif
}

constexpr size_t sliceLength = 64;
static_assert (sliceLength % 2 == 0, "the vector passes finish an odd count inside the slice arrays");

/** The control step of both voices over n samples: input gain, LFOs, delay
    request, make-up, input stage and fade (Zem_ChorusVoice::controlStep without
    the line's part, which updateDelaysPair does, and without the level envelope,
    which writeValuesPair follows from envelopeInputs). Interleaved outputs. */
void controlStepsPair (std::array<Zem_ChorusVoice, 2>& voices, const float* in0, const float* in1, float (*delayMs)[2],
                       float (*feeds)[2], float (*drys)[2], float (*envelopeInputs)[2], float (*makeups)[2],
                       float (*fades)[2], size_t n) noexcept
{
#if defined(TESSALINE_SIMD_PAIR)
    using namespace tessaline::simd;
    auto& v0 = voices[0];
    auto& v1 = voices[1];
    auto& st0 = v0.inputStage;
    auto& st1 = v1.inputStage;

    // Passes over the slice, each bit-identical to its part of the per-sample step:
    // the LFOs and fades (scalar state), the four smoothers (four lanes of two
    // vectors), the stateless shaping two samples of both voices per vector, then
    // the filters, which carry state from sample to sample.
    alignas (16) double lfos[sliceLength][2];
    alignas (16) float inputs[sliceLength][2], depths[sliceLength][2], levels[sliceLength][2],
        drives[sliceLength][2], shaped[sliceLength][2];

    // Both voices share the mode: one oscillator of each renders, the other advances.
    if (v0.vibratoMode == v1.vibratoMode)
    {
        const bool vibrato = v0.vibratoMode;
        Zem_QuadratureOsc::renderTablePair (vibrato ? v0.vibratoOsc : v0.chorusOsc, vibrato ? v1.vibratoOsc : v1.chorusOsc,
                                            vibrato ? v0.chorusOsc : v0.vibratoOsc, vibrato ? v1.chorusOsc : v1.vibratoOsc,
                                            vibrato ? Zem_QuadratureOsc::sine : Zem_QuadratureOsc::triangle, lfos, n);
    }
    else
    {
        for (size_t i = 0; i < n; ++i)
        {
            const auto lfoStep = [] (Zem_ChorusVoice& v) noexcept
            {
                if (v.vibratoMode)
                {
                    v.chorusOsc.advanceOnly (Zem_QuadratureOsc::triangle);
                    v.vibratoOsc.renderShape (Zem_QuadratureOsc::sine);
                    return v.vibratoOsc.getOutputValue();
                }
                v.chorusOsc.renderShape (Zem_QuadratureOsc::triangle);
                v.vibratoOsc.advanceOnly (Zem_QuadratureOsc::sine);
                return v.chorusOsc.getOutputValue();
            };
            lfos[i][0] = lfoStep (v0);
            lfos[i][1] = lfoStep (v1);
        }
    }

    for (size_t i = 0; i < n; ++i)
    {
        inputs[i][0] = in0[i];
        inputs[i][1] = in1[i];

        const auto fadeStep = [] (Zem_ChorusVoice& voice) noexcept
        {
            if (! voice.fadeActive)
                return 1.0f;
            voice.fadeCount = voice.fadeCount + 1;
            if (voice.fadeCount >= voice.fadeLength)
                voice.fadeActive = false;
            return (float) voice.fadeCount * voice.fadeStep;
        };
        fades[i][0] = fadeStep (v0);
        fades[i][1] = fadeStep (v1);
    }

    // The LED shows the last sample's sweep position.
    const auto sweepOf = [] (double lfo) noexcept { return (float) ((lfo + 1.0) * 0.5); };
    const float w0 = n > 0 ? sweepOf (lfos[n - 1][0]) : v0.lfoIndicator;
    const float w1 = n > 0 ? sweepOf (lfos[n - 1][1]) : v1.lfoIndicator;

    if ((n & 1) != 0)
    {
        _mm_store_pd (lfos[n], _mm_setzero_pd());
        storePair (inputs[n], _mm_setzero_ps());
    }

    {
        // Lanes: depth a, depth b, make-up a, make-up b; level a, level b, drive a, drive b.
        const auto quad = [] (const Zem_Smoother& a, const Zem_Smoother& b, const Zem_Smoother& c, const Zem_Smoother& d,
                              float Zem_Smoother::*member) noexcept
        {
            return _mm_setr_ps (a.*member, b.*member, c.*member, d.*member);
        };
        auto& d0 = v0.depthSmoother; auto& d1 = v1.depthSmoother;
        auto& m0 = v0.makeupSmoother; auto& m1 = v1.makeupSmoother;
        auto& l0 = st0.levelSmoother; auto& l1 = st1.levelSmoother;
        auto& r0 = st0.driveSmoother; auto& r1 = st1.driveSmoother;
        const __m128 c1 = quad (d0, d1, m0, m1, &Zem_Smoother::c), c2 = quad (l0, l1, r0, r1, &Zem_Smoother::c);
        const __m128 o1 = quad (d0, d1, m0, m1, &Zem_Smoother::oneMinusC), o2 = quad (l0, l1, r0, r1, &Zem_Smoother::oneMinusC);
        const __m128 t1 = quad (d0, d1, m0, m1, &Zem_Smoother::target), t2 = quad (l0, l1, r0, r1, &Zem_Smoother::target);
        __m128 cur1 = quad (d0, d1, m0, m1, &Zem_Smoother::current), cur2 = quad (l0, l1, r0, r1, &Zem_Smoother::current);

        // Once a step leaves all eight values unchanged bit for bit, they are fixed
        // points (Zem_Smoother::fill) and the rest of the slice repeats them.
        const auto unchanged = [] (__m128 a, __m128 b) noexcept
        {
            return _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_castps_si128 (a), _mm_castps_si128 (b)))) == 0xF;
        };
        bool settled = false;
        for (size_t i = 0; i < n; ++i)
        {
            if (! settled)
            {
                const __m128 before1 = cur1, before2 = cur2;
                cur1 = _mm_add_ps (_mm_mul_ps (t1, o1), _mm_mul_ps (cur1, c1));
                cur2 = _mm_add_ps (_mm_mul_ps (t2, o2), _mm_mul_ps (cur2, c2));
                settled = unchanged (before1, cur1) && unchanged (before2, cur2);
            }
            _mm_storel_pi (reinterpret_cast<__m64*> (depths[i]), cur1);
            _mm_storeh_pi (reinterpret_cast<__m64*> (makeups[i]), cur1);
            _mm_storel_pi (reinterpret_cast<__m64*> (levels[i]), cur2);
            _mm_storeh_pi (reinterpret_cast<__m64*> (drives[i]), cur2);
        }

        if (n > 0)
        {
            alignas (16) float last1[4], last2[4];
            _mm_store_ps (last1, cur1);
            _mm_store_ps (last2, cur2);
            d0.current = last1[0]; d1.current = last1[1]; m0.current = last1[2]; m1.current = last1[3];
            l0.current = last2[0]; l1.current = last2[1]; r0.current = last2[2]; r1.current = last2[3];
        }

        if ((n & 1) != 0)
        {
            storePair (depths[n], _mm_setzero_ps());
            storePair (levels[n], _mm_setzero_ps());
            storePair (drives[n], _mm_setzero_ps());
        }
    }

    {
        // Lanes: voice a, voice b of sample i, then of sample i + 1.
        const auto rangeOf = [] (const Zem_ChorusVoice& v) noexcept
        {
            return v.vibratoMode ? Zem_ChorusVoice::vibratoRangeMs : Zem_ChorusVoice::chorusRangeMs;
        };
        const auto ra = rangeOf (v0), rb = rangeOf (v1);
        const __m128 rangeStart = twice (ra.start, rb.start);
        const __m128 rangeSpan = twice (ra.end - ra.start, rb.end - rb.start);
        const __m128 inputGain = twice (v0.inputGain, v1.inputGain);
        const __m128 one = _mm_set1_ps (1.0f), zero = _mm_setzero_ps();

        const bool anySoftClip = st0.softClip || st1.softClip;
        const __m128 softClipLanes = twiceMask (st0.softClip, st1.softClip);
        const __m128 upperKnee = twice (st0.upperKnee, st1.upperKnee), upperLimit = twice (st0.upperLimit, st1.upperLimit);
        const __m128 upperCurve = twice (st0.upperCurve, st1.upperCurve);
        const __m128 lowerKnee = twice (st0.lowerKnee, st1.lowerKnee), lowerLimit = twice (st0.lowerLimit, st1.lowerLimit);
        const __m128 lowerCurve = twice (st0.lowerCurve, st1.lowerCurve);

        for (size_t i = 0; i < n; i += 2)
        {
            // (float) ((lfo + 1) × 0.5) for both samples.
            const auto sweep = [] (const double* lfo) noexcept
            {
                return _mm_cvtpd_ps (_mm_mul_pd (_mm_add_pd (_mm_load_pd (lfo), _mm_set1_pd (1.0)), _mm_set1_pd (0.5)));
            };
            __m128 w = _mm_movelh_ps (sweep (lfos[i]), sweep (lfos[i + 1]));
            w = select (_mm_cmplt_ps (w, zero), zero, select (_mm_cmpgt_ps (w, one), one, w));
            _mm_store_ps (delayMs[i], _mm_mul_ps (_mm_load_ps (depths[i]), _mm_add_ps (rangeStart, _mm_mul_ps (rangeSpan, w))));

            const __m128 x = _mm_mul_ps (_mm_load_ps (inputs[i]), inputGain);
            __m128 e = _mm_mul_ps (_mm_load_ps (drives[i]), x);
            if (anySoftClip)
            {
                const __m128 h = _mm_mul_ps (e, _mm_set1_ps (1.1307693f));
                const __m128 lo = _mm_sub_ps (h, lowerLimit), up = _mm_sub_ps (upperLimit, h);
                __m128 c = h;
                c = select (_mm_cmpgt_ps (h, upperKnee), _mm_sub_ps (one, _mm_mul_ps (_mm_mul_ps (up, up), upperCurve)), c);
                c = select (_mm_cmplt_ps (h, lowerKnee), _mm_sub_ps (_mm_mul_ps (_mm_mul_ps (lo, lo), lowerCurve), one), c);
                c = select (_mm_cmplt_ps (h, lowerLimit), _mm_set1_ps (-1.0f), c);
                c = select (_mm_cmpgt_ps (h, upperLimit), one, c);
                e = select (softClipLanes, _mm_mul_ps (c, _mm_set1_ps (13.0f)), e);
            }
            _mm_store_ps (shaped[i], _mm_mul_ps (_mm_load_ps (levels[i]), e));
        }
    }

    const __m128 railLanes = _mm_castsi128_ps (_mm_setr_epi32 (st0.cleanMode ? 0 : -1, st1.cleanMode ? 0 : -1, 0, 0));
    const __m128d gain = pairOf (st0.gain, st1.gain);
    const __m128 railHigh = pairOf ((float) st0.railHigh, (float) st1.railHigh);
    const __m128 railLow = pairOf ((float) st0.railLow, (float) st1.railLow);
    OnePolePair dcBlock (st0.dcBlock, st1.dcBlock), bandLimit (st0.bandLimit, st1.bandLimit);
    OnePolePair dryHigh1 (st0.dryHigh1, st1.dryHigh1), dryHigh2 (st0.dryHigh2, st1.dryHigh2);

    // The filters are a chain of recurrences. Each runs one sample behind the one
    // before it, so the steps of one iteration are independent and the chain's
    // latency is paid once per sample rather than summed.
    alignas (16) float railedValues[sliceLength][2], highpassed[sliceLength][2];
    const auto count = (std::ptrdiff_t) n;
    for (std::ptrdiff_t i = 0; i < count + 3; ++i)
    {
        if (i < count)
        {
            __m128 sv = loadPair (shaped[i]);
            sv = _mm_sub_ps (sv, dcBlock.lowpass (sv));

            __m128 y = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (sv), gain));
            __m128 railed = select (_mm_cmplt_ps (y, railHigh), y, railHigh);
            railed = select (_mm_cmplt_ps (railed, railLow), railLow, railed);
            storePair (railedValues[i], select (railLanes, railed, y));
        }

        if (const auto j = i - 1; j >= 0 && j < count)
            storePair (feeds[j], bandLimit.lowpass (loadPair (railedValues[j])));

        if (const auto j = i - 2; j >= 0 && j < count)
            storePair (highpassed[j], dryHigh1.highpass (loadPair (feeds[j])));

        if (const auto j = i - 3; j >= 0 && j < count)
        {
            const __m128 dry = _mm_mul_ps (dryHigh2.highpass (loadPair (highpassed[j])), _mm_set1_ps (0.39726f));
            storePair (drys[j], dry);
            storePair (envelopeInputs[j], _mm_mul_ps (dry, _mm_set1_ps (0.287671f)));
        }
    }

    if (n > 0)
    {
        v0.lfoIndicator = w0;
        v1.lfoIndicator = w1;
        dcBlock.store (st0.dcBlock, st1.dcBlock);
        bandLimit.store (st0.bandLimit, st1.bandLimit);
        dryHigh1.store (st0.dryHigh1, st1.dryHigh1);
        dryHigh2.store (st0.dryHigh2, st1.dryHigh2);
    }
#else
    for (size_t i = 0; i < n; ++i)
    {
        const float* in[] = { in0, in1 };
        for (size_t v = 0; v < 2; ++v)
        {
            Zem_ChorusVoice::SampleState st;
            delayMs[i][v] = voices[v].voiceControlStep (in[v][i], st, false);
            feeds[i][v] = st.feed;
            drys[i][v] = st.dry;
            envelopeInputs[i][v] = st.dry * 0.287671f;
            makeups[i][v] = st.makeup;
            fades[i][v] = st.fade;
        }
    }
#endif
}

/** Runs the voices over the channels in short slices, each step of the voice over
    the whole slice before the next: the steps exchange no data backwards, so the
    result is the per-sample result, with far more overlap. The two voices' lines
    run side by side (lanes 0 and 1 of one vector where available). */
void runPairInSlices (std::array<Zem_ChorusVoice, 2>& voices, float* const* channels, size_t numSamples) noexcept
{
    alignas (16) float delayMs[sliceLength][2], cutoffs[sliceLength][2], feeds[sliceLength][2], written[sliceLength][2],
        delayTargets[sliceLength][2], drys[sliceLength][2], envelopeInputs[sliceLength][2], makeups[sliceLength][2],
        fades[sliceLength][2], wets[sliceLength][2];

    auto& stage0 = voices[0].inputStage;
    auto& stage1 = voices[1].inputStage;
    tessaline::wide::EnvelopeLanes envelopes { { stage0.envelope, stage1.envelope },
                                               { stage0.attackCoeff, stage1.attackCoeff },
                                               { stage0.releaseCoeff, stage1.releaseCoeff } };

    for (size_t start = 0; start < numSamples; start += sliceLength)
    {
        const size_t n = std::min (sliceLength, numSamples - start);

        controlStepsPair (voices, channels[0] + start, channels[1] + start, delayMs, feeds, drys, envelopeInputs, makeups,
                          fades, n);
        Zem_BbdLine::updateDelaysPair (voices[0].line, voices[1].line, delayMs, cutoffs, delayTargets, n);
        Zem_BbdLine::writeValuesPair (voices[0].line, voices[1].line, cutoffs, feeds, written, envelopes, envelopeInputs, n);
        Zem_BbdLine::readStepsPair (voices[0].line, voices[1].line, written, delayTargets, wets, n);
        mixOutputsPair (voices, drys, wets, makeups, fades, channels[0] + start, channels[1] + start, n);
    }

    if (numSamples > 0)
    {
        // As Zem_InputStage::followEnvelope leaves them after the last sample.
        stage0.envelope = envelopes.envelope[0];
        stage1.envelope = envelopes.envelope[1];
        stage0.levelIndicator = stage0.envelope >= 0.3f ? stage0.envelope : 0.0f;
        stage1.levelIndicator = stage1.envelope >= 0.3f ? stage1.envelope : 0.0f;
    }
}

/** Voice 0 alone (mono layout), in slices like the pair. */
void runSingleInSlices (Zem_ChorusVoice& voice, float* channel, size_t numSamples) noexcept
{
    Zem_ChorusVoice::SampleState state[sliceLength];

    for (size_t start = 0; start < numSamples; start += sliceLength)
    {
        const size_t n = std::min (sliceLength, numSamples - start);

        for (size_t i = 0; i < n; ++i)
            voice.controlStep (channel[start + i], state[i]);

        for (size_t i = 0; i < n; ++i)
        {
            voice.line.setAntiAliasCutoff (state[i].cutoff);
            state[i].written = voice.line.writeValue (state[i].feed);
        }

        for (size_t i = 0; i < n; ++i)
            channel[start + i] = voice.outputStep (state[i]);
    }
}
} // namespace

void Zem_ChorusEngine::runVoices (juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numSamples = block.getNumSamples();
    if (block.getNumChannels() >= 2)
    {
        float* channels[] = { block.getChannelPointer (0), block.getChannelPointer (1) };
        runPairInSlices (voices, channels, numSamples);
    }
    else if (block.getNumChannels() == 1)
    {
        runSingleInSlices (voices[0], block.getChannelPointer (0), numSamples);
    }
}

void Zem_ChorusEngine::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    if (prepared)
    {
        if (! hqActive)
        {
            runVoices (block);
        }
        else if (oversamplerReady)
        {
            // Blocks longer than the prepared maximum are processed in slices: the
            // oversampler streams, so slicing does not change the result.
            const auto total = block.getNumSamples();
            for (size_t start = 0; start < total; start += (size_t) maxBlockSize)
            {
                auto slice = block.getSubBlock (start, juce::jmin ((size_t) maxBlockSize, total - start));
                auto up = oversampler->processSamplesUp (slice);
                runVoices (up);
                oversampler->processSamplesDown (slice);
            }
        }
    }

    lfoIndicator.store (voices[0].lfoIndicator, std::memory_order_relaxed);
    levelIndicator.store (voices[0].inputStage.levelIndicator, std::memory_order_relaxed);
}

void Zem_ChorusEngine::processOutputStage (float* const* output, const float* const* dry, int numChannels, int numSamples) noexcept
{
    numChannels = juce::jlimit (0, 2, numChannels);
    const bool useDelays = dryDelays[0].size > 0;
    const bool delayedDry = hqActive && useDelays;
    const float latency = hqActive ? getOversamplerLatency() : 0.0f;

    // In chunks: the shared Mix and Power ramps first, then the dry line of each
    // channel (write, then read), then the blend, four
    // samples per vector with the same operations per sample.
    constexpr int chunkLength = 64;
    alignas (16) float mixes[chunkLength], powers[chunkLength], delayed[chunkLength];

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int n = juce::jmin (chunkLength, numSamples - start);
        mixSmoother.fill (mixes, n);
        powerSmoother.fill (powers, n);

        for (int c = 0; c < numChannels; ++c)
        {
            const float* input = dry[c] + start;
            auto& line = dryDelays[(size_t) c];
            const float* d = input;
            if (delayedDry)
            {
                // Written first, so the untouched input is delayed by exactly the
                // oversampler's latency and lines up with the engine path.
                for (int i = 0; i < n; ++i)
                {
                    line.write (input[i]);
                    delayed[i] = line.read (latency);
                }
                d = delayed;
            }
            else if (useDelays)
            {
                for (int i = 0; i < n; ++i)
                    line.write (input[i]);
            }

            float* out = output[c] + start;
            int i = 0;
#if defined(TESSALINE_SIMD_PAIR)
            const __m128 one = _mm_set1_ps (1.0f);
            for (; i + 4 <= n; i += 4)
            {
                const __m128 m = _mm_load_ps (mixes + i), p = _mm_load_ps (powers + i), dv = _mm_loadu_ps (d + i);
                const __m128 o = _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (out + i), m), _mm_mul_ps (dv, _mm_sub_ps (one, m)));
                _mm_storeu_ps (out + i, _mm_add_ps (_mm_mul_ps (o, p), _mm_mul_ps (dv, _mm_sub_ps (one, p))));
            }
#endif
            for (; i < n; ++i)
            {
                const float m = mixes[i], p = powers[i];
                const float o = out[i] * m + d[i] * (1.0f - m);
                out[i] = o * p + d[i] * (1.0f - p);
            }
        }
    }
}
