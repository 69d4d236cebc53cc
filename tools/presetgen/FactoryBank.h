#pragma once

#include "processor/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

class QuorvitAudioProcessor;

namespace tessaline
{

/** One factory preset: its name (also its file name) and the plain values that
    differ from the parameters' defaults. */
struct FactoryPreset
{
    const char* name;
    std::vector<std::pair<ParameterIndex, float>> plainValues;
};

/** The factory bank, "00 - INIT" (every parameter at its default) first. */
const std::vector<FactoryPreset>& getFactoryBank();

/** Writes every preset of the bank into folder as "<name>.svp", through the
    processor's own state-document writer exactly as the save path writes presets.
    Removes other ".svp" files from folder first so renamed presets leave nothing
    behind. Returns false if a file could not be written. Message thread. */
bool writeFactoryBank (QuorvitAudioProcessor& processor, const juce::File& folder);

} // namespace tessaline
