#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/stat.h>

namespace tessaline::render
{

/** Highest sample rate the tool renders at. The engine's buffers grow with the rate
    (twice over in HQ), so a header's rate is checked before anything is sized from it. */
constexpr double maximumSampleRate = 768000.0;

/** Reads a regular file through its own descriptor and remembers any read that came
    back short or failed. JUCE's readers zero-fill what a read did not return, so a
    file cut short (or shrunk while it is read) would otherwise render as silence.

    The file is opened without blocking and checked to be a regular file before a
    byte is read: a FIFO, a device or a folder is refused, never waited on. */
class RegularFileInputStream final : public juce::InputStream
{
public:
    /** Opens the file; isOpen() and getError() say how it went. */
    explicit RegularFileInputStream (const juce::File& file);
    ~RegularFileInputStream() override;

    bool isOpen() const noexcept { return fd >= 0; }
    /** True when opening failed because nothing is at the path. */
    bool isMissing() const noexcept { return missing; }
    /** Why the file could not be opened, or why a read failed. */
    const juce::String& getError() const noexcept { return error; }
    /** The opened file's identity, for comparing it with the output. */
    const struct stat& getFileInfo() const noexcept { return info; }

    /** True once a read returned fewer bytes than asked for (the end of the file came
        first) or failed. */
    bool hasShortRead() const noexcept { return shortRead; }
    void clearShortRead() noexcept { shortRead = false; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    int fd = -1;
    struct stat info = {};
    juce::int64 position = 0;
    bool shortRead = false, missing = false;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegularFileInputStream)
};

/** An input file opened and checked for rendering: mono or stereo, a sample rate
    the engine takes, at least one sample frame, and every frame the header promises
    present in the file. */
struct RenderInput
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    RegularFileInputStream* stream = nullptr; // owned by the reader

    /** Reads frames [start, start + numSamples) into the buffer from sample 0.
        False when the file did not hold them all (or a read failed). */
    bool read (juce::AudioBuffer<float>& buffer, juce::int64 start, int numSamples);
};

/** Opens the input and checks it. Returns the error text (without the tool's name),
    or an empty string with result filled in. */
juce::String openRenderInput (const juce::File& file, juce::AudioFormatManager& formats, RenderInput& result);

} // namespace tessaline::render
