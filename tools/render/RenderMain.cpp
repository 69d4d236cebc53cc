// tessaline-render: renders an audio file through the plug-in's processor, offline.
//
//   tessaline-render [options] INPUT OUTPUT
//
// The output is written to a temporary file beside it and renamed into place, so
// a failed render never leaves a partial file.

#include "processor/PluginProcessor.h"
#include "tools/render/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>
#include <unistd.h>

using namespace tessaline;

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "tessaline-render: " << message << std::endl;
    return 1;
}

class ProgressBar
{
public:
    explicit ProgressBar (juce::int64 totalSamples) : total (totalSamples), enabled (isatty (STDERR_FILENO) != 0) {}

    void update (juce::int64 done)
    {
        if (! enabled || total <= 0)
            return;
        const int percent = (int) (100 * done / total);
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        const int width = 40, filled = width * percent / 100;
        std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), ' ') << "] " << percent << "%" << std::flush;
    }

    void finish()
    {
        if (enabled && lastPercent >= 0)
            std::cerr << std::endl;
    }

private:
    juce::int64 total;
    bool enabled;
    int lastPercent = -1;
};

juce::AudioFormat* formatForOutput (juce::AudioFormatManager& formats, const juce::File& file)
{
    return formats.findFormatForFileExtension (file.getFileExtension());
}

int run (const render::Options& options)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const juce::File input (options.inputPath), output (options.outputPath);
    if (! input.existsAsFile())
        return fail ("input file not found: " + input.getFullPathName());

    if (input == output || (output.exists() && juce::File (input.getLinkedTarget()) == juce::File (output.getLinkedTarget())))
        return fail ("the output must not be the input file: " + output.getFullPathName());

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));
    if (reader == nullptr)
        return fail ("cannot read audio from " + input.getFullPathName() + " (supported: WAV, AIFF)");

    const int channels = (int) reader->numChannels;
    if (channels < 1 || channels > 2)
        return fail ("only mono and stereo files can be rendered (" + juce::String (channels) + " channels found)");
    if (reader->sampleRate < Zem_ChorusEngine::minimumSampleRate)
        return fail ("unsupported sample rate " + juce::String (reader->sampleRate));

    auto* format = formatForOutput (formats, output);
    if (format == nullptr)
        return fail ("unknown output format for " + output.getFullPathName() + " (use .wav, .aif or .aiff)");

    if (! output.getParentDirectory().isDirectory())
        return fail ("output folder does not exist: " + output.getParentDirectory().getFullPathName());

    // The processor, laid out like the file, prepared before the settings so the
    // first prepare's defaults do not override them.
    QuorvitAudioProcessor processor;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor.setBusesLayout (layout))
        return fail ("the plug-in refused the channel layout");

    if (options.seed.has_value())
        processor.setEngineRandomSeed (*options.seed);
    processor.setFallbackTempo (options.tempo);
    processor.prepareToPlay (reader->sampleRate, options.blockSize);

    if (! options.presetPath.isEmpty())
        processor.loadPresetFile (juce::File (options.presetPath));
    for (const auto& [index, plain] : options.values)
        processor.getParameter (index).setPlainValueNotifyingHost (plain);

    juce::AudioBuffer<float> buffer (channels, options.blockSize);
    juce::MidiBuffer midi;

    // A first empty block applies the settings (HQ included) and sets the latency,
    // which the render removes so the output lines up with the input.
    buffer.setSize (channels, 0);
    processor.processBlock (buffer, midi);
    const int latency = processor.getLatencySamples();

    const int bits = juce::jlimit (16, 24, (int) reader->bitsPerSample);
    juce::TemporaryFile temp (output);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile());
        if (! stream->openedOk())
            return fail ("cannot write to " + output.getParentDirectory().getFullPathName() + ": " + stream->getStatus().getErrorMessage());
        writer.reset (format->createWriterFor (stream.get(), reader->sampleRate, (unsigned int) channels, bits, {}, 0));
        if (writer == nullptr)
            return fail ("cannot create a " + format->getFormatName() + " writer for " + output.getFullPathName());
        stream.release();   // owned by the writer now
    }

    const juce::int64 total = reader->lengthInSamples;
    ProgressBar progress (total);
    juce::int64 readPosition = 0, written = 0;
    int toSkip = latency;

    while (written < total)
    {
        const int n = (int) juce::jmin ((juce::int64) options.blockSize, total + latency - readPosition);
        if (n <= 0)
            break;
        buffer.setSize (channels, n, false, false, true);
        buffer.clear();
        const int available = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, total - readPosition);
        if (available > 0 && ! reader->read (&buffer, 0, available, readPosition, true, channels > 1))
            return fail ("read error in " + input.getFullPathName());
        readPosition += n;

        processor.processBlock (buffer, midi);

        const int skip = juce::jmin (toSkip, n);
        toSkip -= skip;
        const int keep = (int) juce::jmin ((juce::int64) (n - skip), total - written);
        if (keep > 0)
        {
            if (! writer->writeFromAudioSampleBuffer (buffer, skip, keep))
                return fail ("write error on " + temp.getFile().getFullPathName());
            written += keep;
        }
        progress.update (written);
    }
    progress.finish();

    writer.reset();   // flushes and closes the temporary file
    if (! temp.overwriteTargetFileWithTemporary())
        return fail ("cannot move the render into place at " + output.getFullPathName());

    std::cout << "Rendered " << input.getFileName() << " -> " << output.getFullPathName()
              << " (" << juce::String ((double) total / reader->sampleRate, 2) << " s, "
              << juce::String (reader->sampleRate, 0) << " Hz, " << channels << (channels == 1 ? " channel" : " channels")
              << (latency > 0 ? ", HQ latency " + juce::String (latency) + " samples removed" : juce::String()) << ")" << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = render::parseArguments (args);
    if (! parsed.error.isEmpty())
        return fail (parsed.error + "\n" + render::usage());

    if (parsed.options.showHelp)
    {
        std::cout << render::usage() << std::endl;
        return 0;
    }
    if (parsed.options.listParameters)
    {
        std::cout << render::parameterList() << std::flush;
        return 0;
    }
    return run (parsed.options);
}
