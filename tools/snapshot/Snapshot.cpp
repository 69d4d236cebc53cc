// Renders the editor to PNG at its smallest, default and largest sizes, after some
// audio has run through the processor so the level and modulation LEDs show light.
//
//   tessaline-snapshot <output folder>
//
// Writes editor-466x400.png, editor-700x600.png and editor-1050x900.png there. The
// pictures do not depend on the user's files: the tool works in a temporary data
// folder holding the factory presets, and shows one of them.

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace
{
void runAudio (QuorvitAudioProcessor& processor)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;

    // A little over a second of a 220 Hz tone at −6 dBFS: the LFO has moved and the
    // input envelope has settled.
    for (int block = 0; block < (int) (1.3 * sampleRate) / blockSize; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto sample = (float) (0.5 * std::sin (phase));
            phase += juce::MathConstants<double>::twoPi * 220.0 / sampleRate;
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }
        processor.processBlock (buffer, midi);
    }
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: tessaline-snapshot <output folder>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.createDirectory();

    // A private data folder with the factory bank, so the user's settings and presets
    // neither show in nor change through the pictures.
    juce::TemporaryFile dataHome;
    const auto presets = dataHome.getFile().getChildFile ("Sorvelle/Presets/Tessaline/Factory");
    presets.createDirectory();
    for (const auto& preset : juce::File (TESSALINE_FACTORY_PRESETS).findChildFiles (juce::File::findFiles, false, "*.svp"))
        preset.copyFileTo (presets.getChildFile (preset.getFileName()));
    setenv ("XDG_DATA_HOME", dataHome.getFile().getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;

    QuorvitAudioProcessor processor;
    processor.loadPresetFile (presets.getChildFile ("14 - Stereo Spread Chorus.svp"));
    runAudio (processor);

    const std::pair<int, int> sizes[] = { { 466, 400 }, { 700, 600 }, { 1050, 900 } };
    int failures = 0;

    for (const auto& [width, height] : sizes)
    {
        processor.setEditorSize (width, height);
        QuorvitAudioProcessorEditor editor (processor);
        editor.getPanel().refreshFromProcessor();

        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        const auto file = folder.getChildFile ("editor-" + juce::String (width) + "x" + juce::String (height) + ".png");

        if (writePng (image, file))
            std::cout << file.getFullPathName() << "\n";
        else
            ++failures;
    }

    dataHome.getFile().deleteRecursively();
    return failures == 0 ? 0 : 1;
}
