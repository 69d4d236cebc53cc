#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

namespace tessaline::render
{

/** Writes a file descriptor through a buffer and keeps the first failure. Every
    write, seek, the flush, the fsync and the close are checked; once one fails,
    everything after it does nothing and fails too, and getError() says what went
    wrong. (JUCE's FileOutputStream keeps write errors in a status that its users
    rarely read, and checks neither the sync nor the close.) */
class CheckedFileWriter
{
public:
    /** Takes the descriptor over: finish() or the destructor closes it. */
    explicit CheckedFileWriter (int fileDescriptor);
    ~CheckedFileWriter();

    bool write (const void* data, size_t numBytes);
    bool setPosition (juce::int64 newPosition);
    juce::int64 getPosition() const noexcept { return filePosition + (juce::int64) buffered; }
    /** Hands what is buffered to the system. */
    bool flush();
    /** Flushes, syncs the data to the disk and closes. True only if all of it worked. */
    bool finish();

    bool hasFailed() const noexcept { return ! error.isEmpty(); }
    const juce::String& getError() const noexcept { return error; }

    /** A stream for an AudioFormatWriter, which deletes its stream when it is done;
        this writer must outlive it. After a failure its seeks report success, so that
        the format writers' closing header update (which asserts on a failed seek)
        ends quietly: the failure is reported once, by finish(). */
    std::unique_ptr<juce::OutputStream> createStream();

private:
    bool writeAll (const char* data, size_t numBytes);
    bool fail (const char* operation, int errorNumber);

    static constexpr size_t bufferSize = 64 * 1024;
    int fd;
    juce::HeapBlock<char> buffer { bufferSize };
    size_t buffered = 0;
    juce::int64 filePosition = 0;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (CheckedFileWriter)
};

/** The render's temporary file: a hidden ".tessaline-XXXXXX" beside the output
    (created exclusively, so it never takes over another file, and short, so it fits
    wherever the output's name fits), renamed over the output by commit(). Until
    then, the destructor and the interrupt handler remove it. One at a time. */
class TemporaryOutput
{
public:
    /** Creates the file in the target's folder. Returns nullptr with the reason in error. */
    static std::unique_ptr<TemporaryOutput> create (const juce::File& target, juce::String& error);
    ~TemporaryOutput();

    CheckedFileWriter& getWriter() noexcept { return writer; }
    const juce::String& getPath() const noexcept { return path; }

    /** Finishes the file and renames it over the target. Returns the error text
        (the temporary file is then removed and the target left as it was), or an
        empty string. */
    juce::String commit();

private:
    TemporaryOutput (int fd, juce::String tempPath, juce::File targetFile);

    CheckedFileWriter writer;
    juce::String path;
    juce::File target;
    bool committed = false;
};

/** Makes SIGINT, SIGTERM and SIGHUP remove the temporary file before the process
    ends with the signal's own default action (a signal already ignored stays
    ignored). SIGXFSZ is ignored, so a file-size limit fails the write instead of
    killing the process and leaving the file. Call once, early in main. */
void installInterruptCleanup();

/** Checks that the output can be replaced by a render of the input: it is not a
    folder or other non-file, and it is not the input itself, through any link
    (a symbolic link to either file or to a folder on either path, or a hard link).
    inputInfo is fstat of the opened input. Returns the error text, or an empty string. */
juce::String checkOutputTarget (const juce::File& input, const struct stat& inputInfo, const juce::File& output);

} // namespace tessaline::render
