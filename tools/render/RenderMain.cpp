// tessaline-render: renders an audio file through the plug-in's processor, offline.
//
//   tessaline-render [options] INPUT OUTPUT
//
// The output is written to a hidden temporary file beside it, every write checked
// and the data synced, then renamed into place: a failed or interrupted render
// leaves the old output as it was and no partial file.

#include "processor/PluginProcessor.h"
#include "tools/render/RenderInput.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/RenderOutput.h"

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

/** Lays the processor out like the file, prepares it and applies the options' seed,
    tempo, preset and settings. Returns the error text, or an empty string.
    The order of prepare and settings does not matter: prepare leaves the values alone. */
juce::String setUpProcessor (QuorvitAudioProcessor& processor, const render::Options& options, int channels, double sampleRate)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor.setBusesLayout (layout))
        return "the plug-in refused the channel layout";

    if (options.seed.has_value())
        processor.getEngineControl().setRandomSeed (*options.seed);
    processor.getEngineControl().setFallbackTempo (options.tempo);
    processor.prepareToPlay (sampleRate, options.blockSize);

    if (! options.presetPath.isEmpty() && ! processor.getStateDocument().loadPresetFile (juce::File (options.presetPath)))
        return "the preset could not be applied: " + options.presetPath;
    for (const auto& [index, plain] : options.values)
        processor.getParameter (index).setPlainValueNotifyingHost (plain);
    return {};
}

/** A writer for the format onto the temporary file, or nullptr when the format
    refuses the settings. A floating-point WAV stays floating point: the effect's gain
    may take the output past full scale, which an integer file would clip. */
std::unique_ptr<juce::AudioFormatWriter> createWriter (juce::AudioFormat& format, render::TemporaryOutput& temp,
                                                       const juce::AudioFormatReader& reader)
{
    const bool floatOutput = reader.usesFloatingPointData && dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr;
    const int bits = floatOutput ? 32 : juce::jlimit (16, 24, (int) reader.bitsPerSample);
    auto stream = temp.getWriter().createStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), reader.sampleRate, reader.numChannels, bits, {}, 0));
    // A writer that was created owns the stream and deletes it; without one, the stream
    // is still ours and goes when this returns. Handing it over cannot fail.
    if (writer != nullptr)
        static_cast<void> (stream.release());
    return writer;
}

juce::String readFailure (const render::RenderInput& input, const juce::File& inputFile)
{
    const auto& reason = input.stream->getError();
    return "the input ended early or could not be read: " + inputFile.getFullPathName()
           + (reason.isEmpty() ? juce::String() : " (" + reason + ")");
}

juce::String writeFailure (const render::CheckedFileWriter& file, const juce::File& output)
{
    const auto& reason = file.getError();
    return "cannot write " + output.getFullPathName() + ": " + (reason.isEmpty() ? juce::String ("the audio writer failed") : reason);
}

/** Where the samples of a render come from and where they go. */
struct RenderChain
{
    render::RenderInput& input;
    const juce::File& inputFile;
    QuorvitAudioProcessor& processor;
    juce::AudioFormatWriter& writer;
    render::TemporaryOutput& temp;
    const juce::File& output;
};

/** Streams the whole input through the prepared processor into the writer, a block
    at a time, and runs on past the end for latency samples, which are dropped from
    the start: the output lines up with the input and has its length. Returns the
    error text, or an empty string. */
juce::String renderBlocks (const RenderChain& chain, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int blockSize, int latency)
{
    const int channels = buffer.getNumChannels();
    const juce::int64 total = chain.input.reader->lengthInSamples;
    ProgressBar progress (total);
    juce::int64 readPosition = 0, written = 0;
    int toSkip = latency;

    while (written < total)
    {
        const int n = (int) juce::jmin ((juce::int64) blockSize, total + latency - readPosition);
        if (n <= 0)
            break;
        buffer.setSize (channels, n, false, false, true);
        buffer.clear();
        const int available = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, total - readPosition);
        if (available > 0 && ! chain.input.read (buffer, readPosition, available))
            return readFailure (chain.input, chain.inputFile);
        readPosition += n;

        chain.processor.processBlock (buffer, midi);

        const int skip = juce::jmin (toSkip, n);
        toSkip -= skip;
        const int keep = (int) juce::jmin ((juce::int64) (n - skip), total - written);
        if (keep > 0)
        {
            if (! chain.writer.writeFromAudioSampleBuffer (buffer, skip, keep) || chain.temp.getWriter().hasFailed())
                return writeFailure (chain.temp.getWriter(), chain.output);
            written += keep;
        }
        progress.update (written);
    }
    progress.finish();
    return {};
}

juce::String summary (const juce::File& inputFile, const juce::File& output, const juce::AudioFormatReader& reader, int latency)
{
    const int channels = (int) reader.numChannels;
    return "Rendered " + inputFile.getFileName() + " -> " + output.getFullPathName()
           + " (" + juce::String ((double) reader.lengthInSamples / reader.sampleRate, 2) + " s, "
           + juce::String (reader.sampleRate, 0) + " Hz, " + juce::String (channels) + (channels == 1 ? " channel" : " channels")
           + (latency > 0 ? ", HQ latency " + juce::String (latency) + " samples removed" : juce::String()) + ")";
}

int run (const render::Options& options)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const juce::File inputFile (options.inputPath), output (options.outputPath);
    render::RenderInput input;
    if (const auto error = render::openRenderInput (inputFile, formats, input); ! error.isEmpty())
        return fail (error);
    auto& reader = *input.reader;
    const int channels = (int) reader.numChannels;

    auto* format = formatForOutput (formats, output);
    if (format == nullptr)
        return fail ("unknown output format for " + output.getFullPathName() + " (use .wav, .aif or .aiff)");

    if (const auto error = render::checkOutputTarget (inputFile, input.stream->getFileInfo(), output); ! error.isEmpty())
        return fail (error);

    // A render needs no news, so none is fetched.
    QuorvitAudioProcessor processor (QuorvitAudioProcessor::StartOptions { false });
    if (const auto error = setUpProcessor (processor, options, channels, reader.sampleRate); ! error.isEmpty())
        return fail (error);

    juce::AudioBuffer<float> buffer (channels, options.blockSize);
    juce::MidiBuffer midi;

    // A first empty block applies the settings (HQ included) and sets the latency,
    // which the render removes so the output lines up with the input.
    buffer.setSize (channels, 0);
    processor.processBlock (buffer, midi);
    const int latency = processor.getLatencySamples();

    // Declared before the writer, so the writer (which writes its header when it is
    // destroyed) is gone before a failed render's temporary file is removed.
    juce::String tempError;
    auto temp = render::TemporaryOutput::create (output, tempError);
    if (temp == nullptr)
        return fail (tempError);

    auto writer = createWriter (*format, *temp, reader);
    if (writer == nullptr)
        return fail ("cannot create a " + format->getFormatName() + " writer for " + output.getFullPathName());

    const RenderChain chain { input, inputFile, processor, *writer, *temp, output };
    if (const auto error = renderBlocks (chain, buffer, midi, options.blockSize, latency); ! error.isEmpty())
        return fail (error);

    writer.reset(); // writes the final header through the checked stream
    if (temp->getWriter().hasFailed())
        return fail (writeFailure (temp->getWriter(), output));
    if (const auto error = temp->commit(); ! error.isEmpty())
        return fail (error);

    std::cout << summary (inputFile, output, reader, latency) << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    render::installInterruptCleanup();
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
    // Unwinding runs the destructors, which remove the temporary file.
    try
    {
        return run (parsed.options);
    }
    catch (const std::exception& e)
    {
        return fail (juce::String ("render failed: ") + e.what());
    }
}
