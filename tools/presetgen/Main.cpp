// Writes the factory preset bank: tessaline_presetgen <output folder>
// The repository keeps its output in presets/Factory/.

#include "presetgen/FactoryBank.h"
#include "processor/PluginProcessor.h"

#include <cstdlib>
#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <output folder>\n";
        return 2;
    }

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    // The processor reads the settings and presets of the data folder when it is
    // built; a throw-away one keeps the generator away from the user's files.
    const auto scratch = juce::File::createTempFile ("tessaline-presetgen");
    scratch.createDirectory();
    setenv ("XDG_DATA_HOME", scratch.getFullPathName().toRawUTF8(), 1);

    bool ok = false;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        QuorvitAudioProcessor processor;
        ok = tessaline::writeFactoryBank (processor, output);
    }
    scratch.deleteRecursively();

    if (! ok)
    {
        std::cerr << "could not write the factory bank to " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << tessaline::getFactoryBank().size() << " presets to " << output.getFullPathName() << "\n";
    return 0;
}
