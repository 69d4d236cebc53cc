#pragma once

#include "processor/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace tessaline::render
{

struct Options
{
    juce::String inputPath, outputPath, presetPath;
    std::vector<std::pair<ParameterIndex, float>> values; // plain values, in order given
    int blockSize = 512;
    double tempo = 120.0;
    std::optional<juce::int64> seed;
    bool listParameters = false;
    bool showHelp = false;
};

struct ParseResult
{
    Options options;
    juce::String error; // empty when the arguments are valid
};

/** Parses the command line (without the program name). */
ParseResult parseArguments (const juce::StringArray& args);

/** Parses "ID=VALUE" with the value in the parameter's shown units. Returns the
    error text, or an empty string with index and plain value set. */
juce::String parseSetting (const juce::String& text, ParameterIndex& index, float& plain);

juce::String usage();
juce::String parameterList();

} // namespace tessaline::render
