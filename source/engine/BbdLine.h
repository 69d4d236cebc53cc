#pragma once

#include "engine/BbdChip.h"
#include "engine/Filters.h"
#include "engine/RandomSource.h"
#include "engine/BlockKernels.h"

#include <array>
#include <vector>

/** The wet path of one voice: a modulated delay buffer imitating a bucket-brigade
    chip, with stage-rate-tracking anti-alias filtering, DC removal, quantisation
    with dither, a small polynomial distortion and the optional vintage curve.

    reserve() and a first prepare() at a new maximum rate allocate; every other
    call is real-time safe. setDelayTime() then process() once per sample, on the
    audio thread. */
class Zem_BbdLine
{
public:
    static constexpr std::array<double, 4> sectionQ { 0.50979558, 0.60134489, 0.89997622, 2.5629154 };
    static constexpr float quantMix = 0.25f;

    /** Makes room for the buffer at rates up to maxSampleRate so that later
        preparations at or below it never allocate. Not real-time safe. */
    void reserve (double maxSampleRate);

    /** Sizes and clears the buffer, clears the anti-alias states, sets every
        coefficient. One-pole states, the dither sequence and the delay smoother's
        target survive. Allocates only beyond the reserved size. */
    void prepare (double newSampleRate, const Zem_BbdChip& chip);

    /** Delay in milliseconds, once per sample before process(). */
    void setDelayTime (float delayMs) noexcept { setAntiAliasCutoff (updateDelay (delayMs)); }

    float process (float x) noexcept
    {
        const float delay = nextDelay();
        return readStep (writeValue (x), delay);
    }

    //==============================================================================
    // The same per-sample work split into its independent parts, so a block can run
    // each part over several samples in turn (more overlap, identical results):
    // setDelayTime(d) = setAntiAliasCutoff(updateDelay(d)); process(x) = nextDelay(),
    // then readStep(writeValue(x), delay) with the corner of that sample in force.

    /** setDelayTime's delay, stage-rate and smoother-target part. Returns the
        anti-alias corner for this sample, already limited to [1, ceiling]. */
    float updateDelay (float delayMs) noexcept
    {
        const float cutoff = tessaline::stages::delayUpdate (tessaline::lanes::One<float>(), delayShape(), delayMs, stageStep, delayTarget);
        delaySmoother.target = delayTarget;
        return cutoff;
    }

    /** The delay update's constants for this line (one lane). */
    tessaline::stages::DelayShape<float, double, bool> delayShape() const noexcept
    {
        return { maxDelayMs, (float) (2 * stages), invSampleRate, filterBaseHz * 0.5f, ceiling, sampleRate, isRd5106a };
    }

    /** Sets the four sections to a corner; an unchanged corner costs one compare. */
    void setAntiAliasCutoff (float limitedCutoff) noexcept
    {
        if (limitedCutoff != lastAntiAliasCutoff)
            recomputeAntiAlias (limitedCutoff);
    }

    /** The working delay of this sample (steps the 100 Hz smoother). */
    float nextDelay() noexcept { return delaySmoother.next(); }

    /** The band-limited, DC-free value this sample writes into the buffer. */
    float writeValue (float x) noexcept
    {
        const float u = preLow2.lowpass (preLow1.lowpass (x));
        float f = u;
        for (auto& section : antiAlias)
            f = section.process (f);
        const float lf = dcTracker.lowpass (f);
        return f - lf;
    }

    /** Reads at the working delay, quantises with dither, writes `written`, and
        returns the distorted, filtered wet sample. */
    float readStep (float written, float delay) noexcept
    {
        float frac, read0, read1;
        readAt (buffer.data(), bufferLength, writeIndex, delay, frac, read0, read1);
        std::uint64_t state = random.state();
        const std::uint32_t bits1 = Zem_RandomSource::nextBits (state);
        const std::uint32_t bits2 = Zem_RandomSource::nextBits (state);
        random.setState (state);
        writeAndAdvance (buffer.data(), bufferLength, writeIndex, written);

        const float z = tessaline::stages::shapeRead (tessaline::lanes::One<float>(), shapeConstants (levels, distortion, vintageCurve),
                                                      frac, read0, read1, bits1, bits2, quantMix, Zem_RandomSource::belowOne);
        return postLow2.lowpass (postLow1.lowpass (z));
    }

    /** writeValue for two lines (the two voices) over n samples, each after its
        setAntiAliasCutoff, with the voices' input-stage filters in front (the feed
        is each voice's band-limited input): levelled inputs in (Zem_InputStage::
        process after the level), dry values and written values out. Arrays are
        interleaved per sample: [i][0] is line a, [i][1] line b. Bit-identical to
        the per-voice calls; both lines run in two lanes of the block kernels, and a
        corner line b shares with line a costs no second tangent. Alongside, the
        voices' level envelopes step with each dry value (Zem_InputStage::
        followEnvelope's input): independent of the lines, their recurrence runs in
        the shadow of the write chain's longer one. */
    static void writeValuesPair (Zem_BbdLine& a, Zem_BbdLine& b, const float (*cutoffs)[2],
                                 tessaline::kernels::InputChain& input, const float (*levelled)[2], float (*drys)[2],
                                 float (*written)[2], tessaline::kernels::EnvelopeLanes& envelopes, size_t n) noexcept;

    /** updateDelay for two lines over n samples (interleaved arrays as above): the
        delay requests in ms in, the limited anti-alias corners and each sample's
        delay-smoother target out. Bit-identical to the per-line calls. */
    static void updateDelaysPair (Zem_BbdLine& a, Zem_BbdLine& b, const float (*delayMs)[2],
                                  float (*cutoffs)[2], float (*delayTargets)[2], size_t n) noexcept;

    /** nextDelay with each sample's target from updateDelaysPair, then readStep, for
        two lines over n samples (interleaved arrays as above), bit-identical to the
        per-line calls. */
    static void readStepsPair (Zem_BbdLine& a, Zem_BbdLine& b, const float (*written)[2],
                               const float (*delayTargets)[2], float (*wet)[2], size_t n) noexcept;

    void setVintageCurve (bool on) noexcept { vintageCurve = on; }
    bool isVintageCurve() const noexcept { return vintageCurve; }

    Zem_RandomSource& getRandom() noexcept { return random; }

    // Read-only views for tests and the editor.
    int getBufferLength() const noexcept { return bufferLength; }
    int getWriteIndex() const noexcept { return writeIndex; }
    int getLevels() const noexcept { return levels; }
    float getDistortion() const noexcept { return distortion; }
    bool isRd5106aRule() const noexcept { return isRd5106a; }
    float getDelayTarget() const noexcept { return delayTarget; }
    float getAntiAliasCutoff() const noexcept { return (float) antiAlias[0].cutoff; }
    const std::vector<float>& getBuffer() const noexcept { return buffer; }

    /** The line's pure per-sample stages, exposed for table tests. */
    static float distort (float y, float k) noexcept
    {
        return tessaline::stages::distort (tessaline::lanes::One<float>(), y, k * 0.125f, k * 0.0625f);
    }

    static float applyVintageCurve (float z) noexcept { return tessaline::stages::vintageCurve (tessaline::lanes::One<float>(), z); }

    /** Quantised-and-mixed value y for a read value and two dither draws. */
    static float quantise (float value, float r1, float r2, int numLevels) noexcept
    {
        return tessaline::stages::quantise (tessaline::lanes::One<float>(), shapeConstants (numLevels, 0.0f, false), value, r1, r2, quantMix);
    }

    /** The quantiser's and shaper's constants for one line (one lane). */
    static tessaline::stages::ShapeConstants<float, bool> shapeConstants (int numLevels, float k, bool vintage) noexcept
    {
        const float L = (float) numLevels;
        const float half = L * 0.5f - 1.0f;
        const float maxCode = tessaline::numerics::roundHalfUp (half);
        return { L, 1.0f / L, half, maxCode, -maxCode, k * 0.125f, k * 0.0625f, vintage, vintage, levelsReciprocalIsExact (numLevels) };
    }

    /** True when 1 / levels is exact in single precision (a power of two), so
        dividing by levels is multiplying by its reciprocal. */
    static bool levelsReciprocalIsExact (int numLevels) noexcept
    {
        return numLevels > 0 && numLevels <= (1 << 30) && (numLevels & (numLevels - 1)) == 0;
    }

private:
    /** writeValuesPair for at most one slice of samples. */
    static void writeChunkPair (Zem_BbdLine& a, Zem_BbdLine& b, const float (*cutoffs)[2],
                                tessaline::kernels::InputChain& input, const float (*levelled)[2], float (*drys)[2],
                                float (*written)[2], tessaline::kernels::EnvelopeLanes& envelopes, size_t n) noexcept;

    /** readStepsPair for at most one slice of samples. */
    static void readChunkPair (Zem_BbdLine& a, Zem_BbdLine& b, const float (*written)[2],
                               const float (*delayTargets)[2], float (*wet)[2], size_t n) noexcept;

    /** The read at the working delay, before the write at writeAt (so the effective
        delay is delay + 1 samples): the two neighbouring entries and the fraction
        between them. */
    static void readAt (const float* buffer, int length, int writeAt, float delay, float& frac, float& read0,
                        float& read1) noexcept
    {
        std::int32_t i0, i1;
        frac = tessaline::stages::readPosition (tessaline::lanes::One<float>(), writeAt, delay, length, i0, i1);
        read0 = buffer[(size_t) i0];
        read1 = buffer[(size_t) i1];
    }

    /** Stores a sample's value at writeAt and moves writeAt to the next entry. */
    static void writeAndAdvance (float* buffer, int length, int& writeAt, float written) noexcept
    {
        buffer[(size_t) writeAt] = written;
        if (++writeAt >= length)
            writeAt = 0;
    }

    void recomputeAntiAlias (float limitedCutoff) noexcept;
    /** Sets the anti-alias corner, taking the coefficients from `other` when it is
        already at that corner and rate (same tangent, same result). */
    void setAntiAliasCutoffSharing (float limitedCutoff, const Zem_BbdLine& other) noexcept;

    double sampleRate = 44100.0;
    float invSampleRate = (float) (1.0 / 44100.0);
    float ceiling = 19000.0f;
    float stageStep = 0.0f;
    float delayTarget = 0.0f;
    Zem_Smoother delaySmoother;

    std::vector<float> buffer;
    int bufferLength = 0;
    int writeIndex = 0;

    Zem_RandomSource random;
    int levels = 65536;

    std::array<Zem_SvfLowpass, 4> antiAlias {};
    float lastAntiAliasCutoff = -1.0f; // limited corner the sections were last set to

    Zem_OnePole preLow1, preLow2, dcTracker, postLow1, postLow2;

    float filterBaseHz = 10000.0f;
    float maxDelayMs = 25.6f;
    int stages = 512;
    float distortion = 0.0f;
    bool isRd5106a = false;
    bool vintageCurve = false;
};
