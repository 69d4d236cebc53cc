#pragma once

#include "engine/BbdLine.h"
#include "engine/InputStage.h"
#include "engine/QuadratureOsc.h"

/** One channel of the pedal: input stage, BBD line swept by the chorus (triangle)
    or vibrato (sine) LFO, output weights, make-up and fade-in.
    reserve() allocates; prepare() allocates only beyond the reserved rate;
    processSample() is real-time safe. */
struct Zem_ChorusVoice
{
    struct Range
    {
        float start, end;
    };

    static constexpr Range chorusRangeMs { 1.23f, 4.1f };
    static constexpr Range vibratoRangeMs { 1.54f, 2.56f };

    Zem_InputStage inputStage;
    Zem_BbdLine line;
    Zem_QuadratureOsc chorusOsc, vibratoOsc;

    bool vibratoMode = false;
    Zem_Smoother depthSmoother;  // 100 Hz; 1 in chorus mode, the vibrato depth otherwise
    Zem_Smoother makeupSmoother; // 10 Hz output make-up gain
    float weightMix = 0.0f, weightDry = 0.0f, weightWet = 0.0f;
    float inputGain = 1.0f, outputGain = 1.0f;

    bool fadeActive = false;
    int fadeCount = 0;
    int fadeLength = 441;
    float fadeStep = 1.0f / 441.0f;

    float lfoIndicator = 0.0f;

    void reserve (double maxSampleRate) { line.reserve (maxSampleRate); }
    void prepare (double sampleRate);

    void restartFade() noexcept
    {
        fadeActive = true;
        fadeCount = 0;
    }

    /** One sample, all stages in order: the reference form of the voice. */
    float processSample (float in) noexcept
    {
        SampleState st;
        controlStep (in, st);
        line.setAntiAliasCutoff (st.cutoff);
        st.written = line.writeValue (st.feed);
        return outputStep (st);
    }

    //==============================================================================
    // processSample split into three steps with no data flowing back between them,
    // so a block can run each step over several samples (and both voices) in turn.

    /** What one sample carries from step to step. */
    struct SampleState
    {
        float cutoff, delay, makeup, fade, dry, feed, written;
    };

    /** Input gain, LFOs, delay time, make-up, input stage and fade of one sample. */
    void controlStep (float in, SampleState& st) noexcept
    {
        const float delayMs = voiceControlStep (in, st);
        st.cutoff = line.updateDelay (delayMs);
        st.delay = line.nextDelay();
    }

    /** controlStep without the line's part (delay request, smoother): fills
        makeup, dry, feed and fade and returns the delay request in ms. followLevel
        as in Zem_InputStage::process. */
    float voiceControlStep (float in, SampleState& st, bool followLevel = true) noexcept
    {
        const float x = in * inputGain;

        const float w = nextSweep();
        lfoIndicator = w;

        const Range range = vibratoMode ? vibratoRangeMs : chorusRangeMs;
        const float depth = depthSmoother.next();
        const float delayMs = tessaline::stages::sweepDelay (tessaline::lanes::One<float>(), depth, range.start,
                                                             range.end - range.start, w);

        st.makeup = makeupSmoother.next();
        const auto stage = inputStage.process (x, followLevel);
        st.dry = stage.dry;
        st.feed = stage.feed;
        st.fade = nextFade();
        return delayMs;
    }

    /** Advances both oscillators one sample (only the one in use renders) and
        returns the sweep position (lfo + 1) / 2. */
    float nextSweep() noexcept
    {
        float w;
        nextSweeps (&w, 1, 1);
        return w;
    }

    /** nextSweep n times: sweep position i into sweeps[i × stride]. */
    void nextSweeps (float* sweeps, size_t stride, size_t n) noexcept
    {
        activeOsc().renderSweeps (activeShape(), sweeps, stride, n);
        idleOsc().advanceMany (vibratoMode ? Zem_QuadratureOsc::triangle : Zem_QuadratureOsc::sine, n);
    }

    /** nextSweeps of two voices over the same n samples up to the table lookup:
        the phase voice v's swept oscillator renders step i at goes to phases[i][v],
        all four oscillators stepping side by side. The sweep positions and the
        oscillators' outputs follow from the phases. */
    static void sweepPhasesPair (Zem_ChorusVoice& a, Zem_ChorusVoice& b, float (*phases)[2], size_t n) noexcept
    {
        Zem_QuadratureOsc::stepSideBySide<2, 2> ({ &a.activeOsc(), &b.activeOsc() }, { &a.idleOsc(), &b.idleOsc() }, n,
                                                 [phases] (size_t r, size_t i, float p) noexcept { phases[i][r] = p; });
    }

    /** The oscillator the mode sweeps with and its (tabulated) shape; the other
        oscillator only advances. */
    Zem_QuadratureOsc& activeOsc() noexcept { return vibratoMode ? vibratoOsc : chorusOsc; }
    Zem_QuadratureOsc& idleOsc() noexcept { return vibratoMode ? chorusOsc : vibratoOsc; }
    int activeShape() const noexcept { return vibratoMode ? Zem_QuadratureOsc::sine : Zem_QuadratureOsc::triangle; }

    /** One step of the fade-in: the gain for this sample. */
    float nextFade() noexcept
    {
        if (! fadeActive)
            return 1.0f;
        fadeCount = fadeCount + 1;
        if (fadeCount >= fadeLength)
            fadeActive = false;
        return (float) fadeCount * fadeStep;
    }

    /** The BBD read, quantiser, distortion and filters, then the output weights. */
    float outputStep (const SampleState& st) noexcept
    {
        return mixOutput (st.dry, line.readStep (st.written, st.delay), st.makeup, st.fade);
    }

    /** The output weights, make-up, fade and output gain applied to dry and wet. */
    float mixOutput (float dry, float wet, float makeup, float fade) const noexcept
    {
        return tessaline::stages::mixOutput (tessaline::lanes::One<float>(), weightMix, weightDry, weightWet, outputGain, dry,
                                             wet, makeup, fade);
    }
};

/** Latency compensation of the untouched input while the engine is oversampled.
    reserve() allocates; prepare(), read() and write() are real-time safe. */
struct Zem_FractionalDelay
{
    std::vector<float> buffer;
    int size = 0;
    int writeIndex = 0;

    void reserve (double maxSampleRate) { buffer.reserve ((size_t) std::max (0, sizeFor (maxSampleRate))); }

    static int sizeFor (double sampleRate) noexcept { return (int) (10.0 * sampleRate * 0.001); }

    void prepare (double sampleRate)
    {
        size = std::max (0, sizeFor (sampleRate));
        buffer.assign ((size_t) size, 0.0f); // no allocation within the reserve
        writeIndex = 0;
    }

    /** The sample written latency samples ago, interpolated between neighbours.
        After write(x), read (L) gives x delayed by exactly L samples (L >= 0). */
    float read (float latency) const noexcept
    {
        float pos = (float) writeIndex - latency;
        if (pos >= (float) size)
            pos -= (float) size;
        if (pos < 0.0f)
            pos += (float) size;
        const int ip = (int) pos;
        int i0 = ip - 1, i1 = ip;
        while (i0 >= size)
            i0 -= size;
        while (i0 < 0)
            i0 += size;
        while (i1 >= size)
            i1 -= size;
        while (i1 < 0)
            i1 += size;
        const float frac = pos - (float) ip;
        return (1.0f - frac) * buffer[(size_t) i0] + frac * buffer[(size_t) i1];
    }

    void write (float x) noexcept
    {
        // writeIndex stays within [0, size]: the remainder is a compare, not a division.
        const int i = writeIndex < size ? writeIndex : writeIndex % size;
        buffer[(size_t) i] = x;
        writeIndex = i + 1;
    }
};
