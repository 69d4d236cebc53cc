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

    enum Shape { sine = 0, cosine, triangle, rampUp, rampDown, square, squareSmooth, blipDown, blipUp, randomHeld, randomSmooth };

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
        {
            const auto& table = (*tables)[(size_t) s];
            const int ip = (int) phase;
            int i0 = wrap (ip), i1 = wrap (ip + 1);
            const float frac = phase - (float) ip;
            output = (double) (float) ((1.0 - (double) frac) * table[(size_t) i0] + (double) frac * table[(size_t) i1]);
        }
        else if (s == randomHeld)
        {
            output = heldRandom;
        }
        else if (s == randomSmooth)
        {
            output = (double) randomSmoother.next();
        }

        advance (increment);
    }

    /** Advances like renderShape without producing a value: for an oscillator
        whose output nobody reads this sample (the idle one of a voice). The next
        renderShape gives the value it would have given. */
    void advanceOnly (int s) noexcept
    {
        if (s == randomSmooth)
            randomSmoother.next();
        advance (increment);
    }

#if defined(TESSALINE_SIMD_PAIR)
    /** For two voices over n samples: `a` and `b` render the tabulated shape s
        (renderShape), `idleA` and `idleB` only advance (advanceOnly with a shape
        other than the smoothed random one). values[i] receives the two outputs of
        sample i. Bit-identical to the per-oscillator calls, one sample at a time. */
    static void renderTablePair (Zem_QuadratureOsc& a, Zem_QuadratureOsc& b, Zem_QuadratureOsc& idleA,
                                 Zem_QuadratureOsc& idleB, int s, double (*values)[2], size_t n) noexcept;
#endif

    void render() noexcept override { renderShape (shape); }
    void renderScaled (float scale) noexcept override;
    float getOutput() const noexcept override;

    int shape = 0;
    bool unipolar = false;

    double getOutputValue() const noexcept { return output; }
    float getPhase() const noexcept { return phase; }
    float getIncrement() const noexcept { return increment; }
    float getRateHz() const noexcept { return rateHz; }
    double getHeldRandom() const noexcept { return heldRandom; }
    const juce::StringArray& getShapeNames() const noexcept { return shapeNames; }
    Zem_RandomSource& getRandom() noexcept { return random; }

    /** Test hook: places the phase (it is otherwise never set). */
    void setPhaseForTesting (float newPhase) noexcept { phase = newPhase; }

private:
    static int wrap (int i) noexcept
    {
        while (i >= tableLength) i -= tableLength;
        while (i < 0) i += tableLength;
        return i;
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
