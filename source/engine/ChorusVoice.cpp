/*
 * Prepares one voice at an engine rate by preparing its line, input stage and both oscillators,
 * restarting the depth and make-up smoothers from zero, and restarting the fade-in.
 */
#include "engine/ChorusVoice.h"

void Zem_ChorusVoice::prepare (double sampleRate)
{
    line.prepare (sampleRate, tessaline::chipInUse());
    inputStage.prepare (sampleRate);
    chorusOsc.prepare (sampleRate);
    vibratoOsc.prepare (sampleRate);

    depthSmoother.setSamplesPerCycle (0.01 * sampleRate);
    depthSmoother.current = 0.0f;
    makeupSmoother.setSamplesPerCycle (0.1 * sampleRate);
    makeupSmoother.current = 0.0f;
    makeupSmoother.target = 1.0f;

    // The fade lasts 10 ms; at 44100 Hz that is 441 samples of step 1/441.
    fadeLength = (int) tessaline::numerics::roundTiesToEven (sampleRate * 0.01);
    fadeStep = (float) (1.0 / (double) fadeLength);
    fadeCount = 0;
    fadeActive = true;
}
