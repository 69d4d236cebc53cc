#pragma once

#include "engine/Filters.h"
#include "engine/RandomSource.h"

#include <array>

/** Abstract modulation source. */
class Zem_ModSource
{
public:
    virtual ~Zem_ModSource() = default;
    /** Advances one sample with the source's own shape. */
    virtual void render() noexcept {}
    /** Advances one sample with a scaled phase step. */
    virtual void renderScaled (float /*scale*/) noexcept {}
    virtual float getOutput() const noexcept { return 0.0f; }

    juce::String name;
};

/** Wavetable LFO with nine tabulated shapes and two random shapes, advanced one
    sample at a time on the audio thread. Construction builds (or shares) the
    tables and is not real-time safe; everything else is. The phase is never reset. */
class Zem_QuadratureOsc : public Zem_ModSource
{
public:
    static constexpr int tableLength = 4096;
    static constexpr int numTables = 9;
    static constexpr const char* shapeList = "Sin|Cos|Tri|Ramp Up|Ramp Down|Square|Square Smooth|Blip Down|Blip Up|Rand|Rand Smooth";

    enum Shape
    {
        sine = 0,
        cosine,
        triangle,
        rampUp,
        rampDown,
        square,
        squareSmooth,
        blipDown,
        blipUp,
        randomHeld,
        randomSmooth
    };

    using Table = std::array<double, tableLength>;

    Zem_QuadratureOsc();

    /** The shape tables, built once per process and shared by every oscillator. */
    static const std::array<Table, numTables>& getTables();

    void prepare (double newSampleRate) noexcept;

    /** increment = (tableLength × rate in single precision) ÷ sampleRate. */
    void setRate (float rate) noexcept;

    /** Renders shape s and advances the phase by one increment. */
    void renderShape (int s) noexcept
    {
        if (s >= 0 && s < numTables)
            output = tableValue ((*tables)[(size_t) s], phase);
        else if (s == randomHeld)
            output = heldRandom;
        else if (s == randomSmooth)
            output = (double) randomSmoother.next();

        advance (increment);
    }

    /** renderShape (s) n times for a tabulated shape s, storing the sweep position
        (output + 1) / 2 of step i in sweeps[i × stride]. The phase stays in a local
        between steps; a step that wraps goes through advance(), which also draws
        the random values. */
    void renderSweeps (int s, float* sweeps, size_t stride, size_t n) noexcept
    {
        const Table& table = (*tables)[(size_t) s];
        double value = output;
        stepSideBySide<1, 0> ({ this }, {}, n, [&] (size_t, size_t i, float p) noexcept {
            value = tableValue (table, p);
            sweeps[i * stride] = tessaline::stages::sweepPosition (tessaline::lanes::One<float>(), value);
        });
        output = value;
    }

    /** advanceOnly (s) n times. */
    void advanceMany (int s, size_t n) noexcept
    {
        if (s == randomSmooth)
        {
            for (size_t i = 0; i < n; ++i)
                advanceOnly (s);
            return;
        }
        stepSideBySide<0, 1> ({}, { this }, n, [] (size_t, size_t, float) noexcept {});
    }

    /** Several distinct oscillators stepped n times in one loop, each exactly as it
        would step alone with a tabulated shape: each of `rendered` first hands the
        phase it renders at to atPhase (r, i, phase) (r its place in the array, i the
        step), then advances; each of `advanced` only advances. Independent phase
        recurrences side by side overlap instead of running one loop after another.
        Whoever renders from the phases sets the outputs (setRenderedOutput). */
    template <size_t R, size_t A, class AtPhase>
    static void stepSideBySide (const std::array<Zem_QuadratureOsc*, R>& rendered,
                                const std::array<Zem_QuadratureOsc*, A>& advanced, size_t n, AtPhase&& atPhase) noexcept
    {
        // Phases and increments in locals: stores of sweeps or phases are floats
        // and would otherwise force them to be reloaded after each one.
        std::array<float, R> p, step;
        for (size_t r = 0; r < R; ++r)
        {
            p[r] = rendered[r]->phase;
            step[r] = rendered[r]->increment;
        }
        std::array<float, A> q, stepQ;
        for (size_t k = 0; k < A; ++k)
        {
            q[k] = advanced[k]->phase;
            stepQ[k] = advanced[k]->increment;
        }

        for (size_t i = 0; i < n; ++i)
        {
            for (size_t r = 0; r < R; ++r)
            {
                atPhase (r, i, p[r]);
                p[r] = rendered[r]->stepped (p[r], step[r]);
            }
            for (size_t k = 0; k < A; ++k)
                q[k] = advanced[k]->stepped (q[k], stepQ[k]);
        }

        for (size_t r = 0; r < R; ++r)
            rendered[r]->phase = p[r];
        for (size_t k = 0; k < A; ++k)
            advanced[k]->phase = q[k];
    }

    /** The output after steps rendered outside (stepSideBySide): the last step's
        table value, as tableValue gives it. */
    void setRenderedOutput (double value) noexcept { output = value; }

    /** Advances like renderShape without producing a value: for an oscillator
        whose output nobody reads this sample (the idle one of a voice). The next
        renderShape gives the value it would have given. */
    void advanceOnly (int s) noexcept
    {
        if (s == randomSmooth)
            randomSmoother.next();
        advance (increment);
    }

    void render() noexcept override { renderShape (shape); }
    void renderScaled (float scale) noexcept override;
    float getOutput() const noexcept override;

    int shape = 0;
    bool unipolar = false;

    double getOutputValue() const noexcept { return output; }
    float getPhase() const noexcept { return phase; }
    float getIncrement() const noexcept { return increment; }
    float getRateHz() const noexcept { return rateHz; }
    const juce::StringArray& getShapeNames() const noexcept { return shapeNames; }
    Zem_RandomSource& getRandom() noexcept { return random; }

    /** Test hook: places the phase (it is otherwise never set). */
    void setPhaseForTesting (float newPhase) noexcept { phase = newPhase; }

private:
    static int wrap (int i) noexcept
    {
        while (i >= tableLength)
            i -= tableLength;
        while (i < 0)
            i += tableLength;
        return i;
    }

    /** The tabulated shape's value at a phase, interpolated in double precision and
        rounded to single. */
    static double tableValue (const Table& table, float atPhase) noexcept
    {
        const tessaline::lanes::One<float> one;
        std::int32_t i0, i1;
        const float frac = tessaline::stages::tablePosition (one, atPhase, tableLength, i0, i1);
        return tessaline::stages::tableInterpolate (one, frac, table[(size_t) i0], table[(size_t) i1]);
    }

    /** The phase after one advance from p by step (the increment, held by the
        caller): the sum, unless it reaches the table length, where advance() wraps
        it and draws. */
    float stepped (float p, float step) noexcept
    {
        const float next = p + step;
        if (next < (float) tableLength)
            return next;
        phase = p;
        advance (step);
        return phase;
    }

    void advance (float step) noexcept
    {
        phase = phase + step;
        if (phase >= (float) tableLength)
        {
            phase = phase - (float) tableLength;
            heldRandom = 2.0 * (double) random.nextFloat() - 1.0;
            secondRandom = (double) random.nextFloat();
            randomSmoother.target = (float) heldRandom;

            // Only an increment far beyond the table length lets the phase grow;
            // keep it where the integer conversion of the next lookup is defined.
            if (phase >= (float) tableLength * 65536.0f)
                phase = std::fmod (phase, (float) tableLength);
        }
    }

    const std::array<Table, numTables>* tables;
    Zem_RandomSource random;
    double sampleRate = 44100.0;
    float increment = 0.0f;
    float phase = 0.0f;
    float rateHz = 0.0f;
    double output = 0.0;
    double heldRandom = 0.0;
    double secondRandom = 0.0;
    Zem_Smoother randomSmoother;
    juce::StringArray shapeNames;
};

namespace tessaline
{
/** Free-running chorus rate in Hz for "Chorus Intensity" v in [0, 1]. */
double chorusRateHz (float v) noexcept;
/** Free-running vibrato rate in Hz for "Vib Rate" v in [0, 1]. */
double vibratoRateHz (float v) noexcept;
/** Beats per second for a tempo and signature, in single precision. */
float beatsPerSecond (float tempoBpm, int numerator, int denominator) noexcept;
} // namespace tessaline
