/*
 * Opens an input audio file through a POSIX descriptor and checks it before rendering.
 * RegularFileInputStream refuses anything that is not a regular file, reads with pread at its own
 * position, and sets a flag when a read returns fewer bytes than asked for or fails.
 * openRenderInput hands that stream to the format manager's reader, keeps a raw pointer to it, and
 * checks the channels, sample rate and length. It then clears the flag and reads the last frame,
 * to prove the file is as long as its header says. RenderInput::read counts a read as failed when
 * the reader fails or the flag is set; once set, the flag stays set until it is cleared.
 */
#include "tools/render/RenderInput.h"

#include "engine/ChorusEngine.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tessaline::render
{

RegularFileInputStream::RegularFileInputStream (const juce::File& file)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int opened = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0)
    {
        missing = errno == ENOENT;
        error = juce::String::fromUTF8 (std::strerror (errno));
        return;
    }

    // If fstat fails, info keeps its zeroed mode, so the message is "not a regular file".
    if (::fstat (opened, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        error = S_ISDIR (info.st_mode) ? "a folder, not a file" : "not a regular file";
        ::close (opened);
        return;
    }
    fd = opened;
}

RegularFileInputStream::~RegularFileInputStream()
{
    if (fd >= 0)
        ::close (fd);
}

juce::int64 RegularFileInputStream::getTotalLength()
{
    struct stat now = {};
    // The size is asked of the descriptor on every call, so a file that shrinks while it is read
    // reports its new size. A stream that never opened reports 0.
    return fd >= 0 && ::fstat (fd, &now) == 0 ? (juce::int64) now.st_size : 0;
}

bool RegularFileInputStream::isExhausted()
{
    return position >= getTotalLength();
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    // Only the offset that pread uses moves. A position past the end is accepted here and shows up
    // later as a short read.
    position = juce::jmax ((juce::int64) 0, newPosition);
    return true;
}

int RegularFileInputStream::read (void* destBuffer, int maxBytesToRead)
{
    if (fd < 0 || maxBytesToRead <= 0)
        return 0;

    auto* dest = static_cast<char*> (destBuffer);
    int total = 0;
    while (total < maxBytesToRead)
    {
        // pread reads at an explicit offset. The loop repeats after partial reads until every byte
        // has come in, the file ends, or a read fails.
        const auto got = ::pread (fd, dest + total, (size_t) (maxBytesToRead - total), (off_t) position);
        if (got < 0 && errno == EINTR)
            continue;
        // A return of 0 is the end of the file: the read is marked short but no error text is set,
        // so readFailure adds no reason.
        if (got <= 0)
        {
            if (got < 0)
                error = juce::String::fromUTF8 (std::strerror (errno));
            shortRead = true;
            break;
        }
        total += (int) got;
        position += got;
    }
    return total;
}

bool RenderInput::read (juce::AudioBuffer<float>& buffer, juce::int64 start, int numSamples)
{
    const bool ok = reader->read (&buffer, 0, numSamples, start, true, reader->numChannels > 1);
    return ok && ! stream->hasShortRead();
}

juce::String openRenderInput (const juce::File& file, juce::AudioFormatManager& formats, RenderInput& result)
{
    const auto path = file.getFullPathName();
    auto stream = std::make_unique<RegularFileInputStream> (file);
    if (! stream->isOpen())
        return stream->isMissing() ? "input file not found: " + path
                                   : "cannot read " + path + ": " + stream->getError();

    // Every registered format looks at the content, whatever the name's extension.
    auto* raw = stream.get();
    result.reader.reset (formats.createReaderFor (std::move (stream)));
    if (result.reader == nullptr)
        return "cannot read audio from " + path + " (supported: WAV, AIFF)";
    result.stream = raw;

    const auto& reader = *result.reader;
    const int channels = (int) reader.numChannels;
    // Checked before the sample rate, because the buffers are sized from this count.
    if (channels < 1 || channels > 2)
        return "only mono and stereo files can be rendered (" + juce::String (channels) + " channels found)";

    // Written as a test that NaN fails too: an AIFF header stores an 80-bit float.
    if (! (reader.sampleRate >= Zem_ChorusEngine::minimumSampleRate && reader.sampleRate <= maximumSampleRate))
        return "unsupported sample rate " + (std::isfinite (reader.sampleRate) ? juce::String ((juce::int64) reader.sampleRate) : juce::String ("(not a number)"))
               + " Hz in " + path + " (from "
               + juce::String (Zem_ChorusEngine::minimumSampleRate, 0) + " to " + juce::String (maximumSampleRate, 0) + " Hz)";

    if (reader.lengthInSamples < 0)
        return "the header of " + path + " gives an impossible length (damaged file)";
    if (reader.lengthInSamples == 0)
        return "no audio in " + path + " (empty, or an encoding that cannot be read)";

    // The header parse may have read short (looking for chunks at the end); what
    // counts from here on is the audio. Its last frame being there means every
    // frame the header promises is in the file.
    raw->clearShortRead();
    juce::AudioBuffer<float> probe (channels, 1);
    // For a header promising 48000 frames, this reads frame 47999 only. If the file is cut short,
    // pread comes back short and sets the flag.
    if (! result.read (probe, reader.lengthInSamples - 1, 1))
        return path + " is shorter than its header says (" + juce::String (reader.lengthInSamples)
               + " sample frames promised): the file is cut off or damaged";
    return {};
}

} // namespace tessaline::render
