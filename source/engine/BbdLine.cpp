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

void Zem_BbdLine::setDelayTime (float delayMs) noexcept
{
    // NaN reads as the minimum. The engine never asks for more than 4.1 ms; the
    // upper limit (the chip's longest delay, half the buffer) only keeps the read
    // inside the buffer whatever a caller passes.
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

    setAntiAliasCutoff (cutoff);
}

void Zem_BbdLine::setAntiAliasCutoff (float cutoffHz) noexcept
{
    // All four sections share the corner, hence one tangent; an unchanged corner
    // leaves the coefficients as they are.
    const float limited = Zem_SvfLowpass::limitCutoff (cutoffHz, ceiling);
    if (limited == lastAntiAliasCutoff)
        return;

    lastAntiAliasCutoff = limited;
    const double g = Zem_SvfLowpass::tangentFor (limited, sampleRate);
    for (size_t i = 0; i < antiAlias.size(); ++i)
        antiAlias[i].setFromTangent (limited, g, sectionQ[i]);
}

float Zem_BbdLine::process (float x) noexcept
{
    const float u = preLow2.lowpass (preLow1.lowpass (x));
    const float delay = delaySmoother.next();

    float f = u;
    for (auto& section : antiAlias)
        f = section.process (f);

    const float lf = dcTracker.lowpass (f);

    // Read before write: the effective delay is delay + 1 samples.
    float pos = (float) writeIndex - delay;
    if (pos < 0.0f)
        pos += (float) bufferLength;
    const int ip = (int) pos;
    int i0 = ip - 1, i1 = ip;
    while (i0 >= bufferLength) i0 -= bufferLength;
    while (i0 < 0) i0 += bufferLength;
    while (i1 >= bufferLength) i1 -= bufferLength;
    while (i1 < 0) i1 += bufferLength;
    const float frac = pos - (float) ip;
    const float value = (1.0f - frac) * buffer[(size_t) i0] + frac * buffer[(size_t) i1];

    const float r1 = random.nextFloat();
    const float r2 = random.nextFloat();
    const float y = quantise (value, r1, r2, levels);

    buffer[(size_t) writeIndex] = f - lf;
    if (++writeIndex >= bufferLength)
        writeIndex = 0;

    float z = distort (y, distortion);
    if (vintageCurve)
        z = applyVintageCurve (z);

    return postLow2.lowpass (postLow1.lowpass (z));
}
