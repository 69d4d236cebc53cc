#pragma once

#include "engine/BbdChip.h"
#include "engine/Filters.h"
#include "engine/RandomSource.h"
#include "engine/WideKernels.h"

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
        // NaN reads as the minimum. The engine never asks for more than 4.1 ms; the
        // upper limit (the chip's longest delay, half the buffer) only keeps the
        // read inside the buffer whatever a caller passes.
        float d = delayMs > 0.1f ? delayMs : 0.1f;
        if (d > maxDelayMs)
            d = maxDelayMs;

        const float stageRate = (float) (2 * stages) / (d * 0.001f);
        stageStep = invSampleRate * stageRate;

        delayTarget = (float) ((double) d * sampleRate * 0.001);
        delaySmoother.target = delayTarget;

        float cutoff = isRd5106a ? stageRate * 0.16666667f : stageStep * (filterBaseHz * 0.5f);
        if (cutoff < 1.0f)
            cutoff = 1.0f;
        else if (cutoff > ceiling)
            cutoff = ceiling;
        return Zem_SvfLowpass::limitCutoff (cutoff, ceiling);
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
        // Read before write: the effective delay is delay + 1 samples.
        float pos = (float) writeIndex - delay;
        if (pos < 0.0f)
            pos += (float) bufferLength;
        const int ip = (int) pos;
        const int i0 = wrapIndex (ip - 1, bufferLength), i1 = wrapIndex (ip, bufferLength);
        const float frac = pos - (float) ip;
        const float value = (1.0f - frac) * buffer[(size_t) i0] + frac * buffer[(size_t) i1];

        const float r1 = random.nextFloat();
        const float r2 = random.nextFloat();
        const float y = quantise (value, r1, r2, levels);

        buffer[(size_t) writeIndex] = written;
        if (++writeIndex >= bufferLength)
            writeIndex = 0;

        float z = distort (y, distortion);
        if (vintageCurve)
            z = applyVintageCurve (z);

        return postLow2.lowpass (postLow1.lowpass (z));
    }

    /** writeValue for two lines (the two voices) over n samples, each after its
        setAntiAliasCutoff. Arrays are interleaved per sample: [i][0] is line a,
        [i][1] line b. Bit-identical to the per-line calls; on SSE2 both lines run
        in the two lanes of one vector, and a corner line b shares with line a costs
        no second tangent. Alongside, the two voices' level envelopes step through
        envelopeInputs (Zem_InputStage::nextEnvelope): independent of the lines,
        their recurrence runs in the shadow of the write chain's longer one. */
    static void writeValuesPair (Zem_BbdLine& a, Zem_BbdLine& b, const float (*cutoffs)[2],
                                 const float (*feeds)[2], float (*written)[2], tessaline::wide::EnvelopeLanes& envelopes,
                                 const float (*envelopeInputs)[2], size_t n) noexcept;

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
    float getStageStep() const noexcept { return stageStep; }
    float getAntiAliasCutoff() const noexcept { return (float) antiAlias[0].cutoff; }
    const std::vector<float>& getBuffer() const noexcept { return buffer; }

    /** The line's pure per-sample stages, exposed for table tests. */
    static float distort (float y, float k) noexcept
    {
        return (y - (y * y) * (k * 0.125f) - ((y * y) * y) * (k * 0.0625f)) * 0.5f;
    }

    static float applyVintageCurve (float z) noexcept
    {
        float t = (z + 1.0f) * 7.5f;
        t = t < 0.0f ? 0.0f : (t > 15.0f ? 15.0f : t);
        return (t - (0.8f - 0.8f / (t + 1.0f))) * 0.13333334f - 0.90588f;
    }

    /** Quantised-and-mixed value y for a read value and two dither draws. */
    static float quantise (float value, float r1, float r2, int numLevels) noexcept
    {
        const float L = (float) numLevels;
        const float half = L * 0.5f - 1.0f;
        const float maxCode = tessaline::numerics::roundHalfUp (half);
        float q = tessaline::numerics::roundHalfUp ((value + (r1 + r2) * 2.0f / L) * half);
        q = q < -maxCode ? -maxCode : (q > maxCode ? maxCode : q);
        const float qv = q / half;
        return qv * quantMix + value * (1.0f - quantMix);
    }

private:
    static constexpr size_t readChunkLength = 64;
    static constexpr size_t writeChunkLength = 64;

    /** writeValuesPair for at most writeChunkLength samples. */
    static void writeChunkPair (Zem_BbdLine& a, Zem_BbdLine& b, const float (*cutoffs)[2],
                                const float (*feeds)[2], float (*written)[2], tessaline::wide::EnvelopeLanes& envelopes,
                                const float (*envelopeInputs)[2], size_t n) noexcept;

    /** readStepsPair for at most readChunkLength samples. */
    static void readChunkPair (Zem_BbdLine& a, Zem_BbdLine& b, const float (*written)[2],
                               const float (*delayTargets)[2], float (*wet)[2], size_t n) noexcept;

    /** i wrapped into [0, length) by repeated subtraction or addition. */
    static int wrapIndex (int i, int length) noexcept
    {
        while (i >= length) i -= length;
        while (i < 0) i += length;
        return i;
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
    float lastAntiAliasCutoff = -1.0f;   // limited corner the sections were last set to

    Zem_OnePole preLow1, preLow2, dcTracker, postLow1, postLow2;

    float filterBaseHz = 10000.0f;
    float maxDelayMs = 25.6f;
    int stages = 512;
    float distortion = 0.0f;
    bool isRd5106a = false;
    bool vintageCurve = false;
};
