#include "engine/BbdLine.h"

#include <cstring>

using namespace tessaline;

namespace
{
int bufferLengthFor (float maxDelayMs, double sampleRate) noexcept
{
    const float twiceMax = 2.0f * maxDelayMs;   // doubled in single precision
    return (int) ((double) twiceMax * sampleRate * 0.001);
}
} // namespace

void Zem_BbdLine::reserve (double maxSampleRate)
{
    buffer.reserve ((size_t) std::max (0, bufferLengthFor (chipInUse().maxDelayMs, maxSampleRate)));
}

void Zem_BbdLine::prepare (double newSampleRate, const Zem_BbdChip& chip)
{
    sampleRate = newSampleRate;
    invSampleRate = (float) (1.0 / newSampleRate);
    ceiling = cutoffCeiling (newSampleRate);

    for (auto& section : antiAlias)
        section.prepare (newSampleRate);

    // Replaced by setDelayTime below; kept so every section has valid coefficients.
    for (size_t i = 0; i < antiAlias.size(); ++i)
        antiAlias[i].setLowpass (chip.filterBaseHz, sectionQ[i], ceiling);
    lastAntiAliasCutoff = -1.0f;

    bufferLength = bufferLengthFor (chip.maxDelayMs, newSampleRate);
    buffer.assign ((size_t) std::max (0, bufferLength), 0.0f);   // no allocation within the reserve
    writeIndex = 0;

    levels = 1 << (int) numerics::roundTiesToEven ((double) (chip.dynamicRangeDb / 6.02f));

    filterBaseHz = chip.filterBaseHz;
    maxDelayMs = chip.maxDelayMs;
    stages = chip.stages;
    distortion = chip.nonlinearityPercent * 0.01f;
    isRd5106a = std::strcmp (chip.name, "RD5106A") == 0;

    delaySmoother.setSamplesPerCycle (0.01 * newSampleRate);
    delaySmoother.current = 0.0f;

    setDelayTime (5.0f);

    for (auto* filter : { &dcTracker, &preLow1, &preLow2, &postLow1, &postLow2 })
        filter->setSampleRate (newSampleRate);
    dcTracker.setCutoff (10.0f);
    preLow1.setCutoff (5923.0f);
    preLow2.setCutoff (15915.0f);
    postLow1.setCutoff (7942.0f);
    postLow2.setCutoff (18812.0f);
}

void Zem_BbdLine::recomputeAntiAlias (float limitedCutoff) noexcept
{
    // All four sections share the corner, hence one tangent.
    lastAntiAliasCutoff = limitedCutoff;
    const double g = Zem_SvfLowpass::tangentFor (limitedCutoff, sampleRate);
    for (size_t i = 0; i < antiAlias.size(); ++i)
        antiAlias[i].setFromTangent (limitedCutoff, g, sectionQ[i]);
}
