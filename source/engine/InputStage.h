#pragma once

#include "engine/Filters.h"

#include <initializer_list>

/** The preamp half of a voice: drive, optional asymmetric soft clipper, level,
    DC block, fixed gain with supply rails, band limit (the BBD feed) and the dry
    branch's highpasses, plus the level LED's envelope. prepare() and process()
    are real-time safe. */
struct Zem_InputStage
{
    struct Output
    {
        float dry, feed;
    };

    bool softClip = false;
    bool cleanMode = false;

    Zem_Smoother levelSmoother, driveSmoother;

    float upperKnee = 0.7f, upperLimit = 1.3f, upperCurve = 0.8333333f;
    float lowerKnee = -0.83f, lowerLimit = -1.17f, lowerCurve = 1.4705881f;

    Zem_OnePole dcBlock, bandLimit, dryHigh1, dryHigh2;
    double gain = 48.0;
    double railHigh = 11.05, railLow = -10.79;

    float attackCoeff = 0.0f, releaseCoeff = 0.0f;
    float envelope = 0.0f;
    float levelIndicator = 0.0f;

    void prepare (double sampleRate) noexcept;

    tessaline::stages::ClipShape<float> clipShape() const noexcept
    {
        return { upperKnee, upperLimit, upperCurve, lowerKnee, lowerLimit, lowerCurve };
    }

    /** The soft clipper's curve for h = e × 1.1307693 (before the × 13). */
    float clipCurve (float h) const noexcept { return tessaline::stages::clipCurve (tessaline::lanes::One<float>(), clipShape(), h); }

    /** One sample. followLevel false leaves the level envelope to the caller, which
        then feeds followEnvelope (or nextEnvelope) with dry × 0.287671 itself. */
    Output process (float x, bool followLevel = true) noexcept
    {
        const float level = levelSmoother.next();
        const float drive = driveSmoother.next();

        const tessaline::lanes::One<float> d {};
        const float e = tessaline::stages::drivenInput (d, clipShape(), softClip, drive, x);

        float s = level * e;
        s = s - dcBlock.lowpass (s);

        const float y = tessaline::stages::gainAndRails (d, ! cleanMode, gain, (float) railHigh, (float) railLow, s);

        const float feed = bandLimit.lowpass (y);
        const float dry = dryHigh2.highpass (dryHigh1.highpass (feed)) * 0.39726f;

        if (followLevel)
            followEnvelope (dry * 0.287671f);
        return { dry, feed };
    }

    void followEnvelope (float v) noexcept
    {
        envelope = nextEnvelope (envelope, v, attackCoeff, releaseCoeff);
        levelIndicator = envelope >= 0.3f ? envelope : 0.0f;
    }

    /** One step of the level envelope. A NaN envelope restarts at 0; a NaN v leaves
        the envelope as it is. */
    static float nextEnvelope (float envelope, float v, float attack, float release) noexcept
    {
        return tessaline::stages::envelopeStep (tessaline::lanes::One<float>(), tessaline::stages::envelopeEntry (envelope), v, attack, release,
                                                1.0 - (double) attack, 1.0 - (double) release);
    }
};
