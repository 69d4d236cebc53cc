/*
 * Sets up the preamp for a new sample rate. It recomputes the filter corners, restarts both
 * smoothers from zero with the drive heading to unity, and resets the clipper shape and rails. It
 * derives the envelope from a 0.062 ms attack and a 100 ms release.
 */
#include "engine/InputStage.h"

void Zem_InputStage::prepare (double sampleRate) noexcept
{
    for (auto* filter : { &dcBlock, &bandLimit, &dryHigh1, &dryHigh2 })
        filter->setSampleRate (sampleRate);
    dcBlock.setCutoff (33.8f);
    bandLimit.setCutoff (tessaline::cutoffCeiling (sampleRate));
    dryHigh1.setCutoff (15.9f);
    dryHigh2.setCutoff (48.0f);

    // With samplesPerCycle = rate / corner, the corners are 100 Hz for level and 10 Hz for drive.
    levelSmoother.setSamplesPerCycle (0.01 * sampleRate);
    levelSmoother.current = 0.0f;
    driveSmoother.setSamplesPerCycle (0.1 * sampleRate);
    driveSmoother.current = 0.0f;
    driveSmoother.target = 1.0f;

    upperKnee = 0.7f;
    upperLimit = 1.3f;
    upperCurve = 0.8333333f;
    lowerKnee = -0.83f;
    lowerLimit = -1.17f;
    lowerCurve = 1.4705881f;
    gain = 48.0;
    railHigh = 11.05;
    railLow = -10.79;

    attackCoeff = (float) std::exp (-1.0 / (0.062 * sampleRate * 0.001));
    releaseCoeff = (float) std::exp (-1.0 / (sampleRate * 100.0 * 0.001));
    envelope = 0.0f;
    levelIndicator = 0.0f;
}
