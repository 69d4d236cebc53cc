#include "tools/render/RenderOutput.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tessaline::render
{

namespace
{
juce::String describeError (int errorNumber)
{
    return juce::String::fromUTF8 (std::strerror (errorNumber));
}
} // namespace

//==============================================================================
CheckedFileWriter::CheckedFileWriter (int fileDescriptor) : fd (fileDescriptor) {}

CheckedFileWriter::~CheckedFileWriter()
{
    // Only reached open when the render failed: the file is being thrown away.
    if (fd >= 0)
        ::close (fd);
}

bool CheckedFileWriter::fail (const char* operation, int errorNumber)
{
    if (error.isEmpty())
        error = juce::String (operation) + " failed: " + describeError (errorNumber);
    return false;
}

bool CheckedFileWriter::writeAll (const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto done = ::write (fd, data, numBytes);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return fail ("write", errno);
        if (done == 0)
            return fail ("write", EIO);
        data += done;
        numBytes -= (size_t) done;
        filePosition += done;
    }
    return true;
}

bool CheckedFileWriter::flush()
{
    if (hasFailed() || fd < 0)
        return false;
    const auto count = buffered;
    buffered = 0;
    return writeAll (buffer.get(), count);
}

bool CheckedFileWriter::write (const void* data, size_t numBytes)
{
    if (hasFailed() || fd < 0)
        return false;

    if (buffered + numBytes > bufferSize && ! flush())
        return false;
    if (numBytes >= bufferSize)
        return writeAll (static_cast<const char*> (data), numBytes);

    std::memcpy (buffer.get() + buffered, data, numBytes);
    buffered += numBytes;
    return true;
}

bool CheckedFileWriter::setPosition (juce::int64 newPosition)
{
    if (hasFailed() || fd < 0)
        return false;
    if (newPosition == getPosition())
        return true;
    if (! flush())
        return false;
    if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
        return fail ("seek", errno);
    filePosition = newPosition;
    return true;
}

bool CheckedFileWriter::finish()
{
    if (fd < 0)
        return fail ("close", EBADF);

    bool ok = flush();
    if (ok && ::fsync (fd) != 0)
        ok = fail ("fsync", errno);

    // Linux releases the descriptor even when close reports EINTR; by then the data
    // is on the disk, so only a real error counts.
    const int closed = ::close (fd);
    const int closeError = errno;
    fd = -1;
    if (ok && closed != 0 && closeError != EINTR)
        ok = fail ("close", closeError);
    return ok && ! hasFailed();
}

namespace
{
class CheckedStream final : public juce::OutputStream
{
public:
    explicit CheckedStream (CheckedFileWriter& w) : writer (w) {}

    void flush() override { writer.flush(); }
    bool setPosition (juce::int64 newPosition) override { return writer.setPosition (newPosition) || writer.hasFailed(); }
    juce::int64 getPosition() override { return writer.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return writer.write (data, numBytes); }

private:
    CheckedFileWriter& writer;
};
} // namespace

std::unique_ptr<juce::OutputStream> CheckedFileWriter::createStream()
{
    return std::make_unique<CheckedStream> (*this);
}

//==============================================================================
namespace
{
// The temporary file's path for the signal handler, which may only make
// async-signal-safe calls: a fixed buffer, written while the signals are blocked.
char pendingTemporaryPath[PATH_MAX + 1] {};
volatile std::sig_atomic_t hasPendingTemporary = 0;

constexpr int cleanupSignals[] = { SIGINT, SIGTERM, SIGHUP };

void removeTemporaryAndDie (int signalNumber)
{
    if (hasPendingTemporary != 0)
        ::unlink (pendingTemporaryPath);

    // End as the signal would have ended the process: the default action, delivered
    // as soon as this handler returns (the signal is blocked while it runs).
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset (&defaultAction.sa_mask);
    ::sigaction (signalNumber, &defaultAction, nullptr);
    ::raise (signalNumber);
}

/** Keeps the cleanup signals away from this thread, so the handler never sees the
    temporary file half published, or already renamed but not yet forgotten. */
class ScopedCleanupSignalsBlocked
{
public:
    ScopedCleanupSignalsBlocked()
    {
        sigset_t set;
        sigemptyset (&set);
        for (auto s : cleanupSignals)
            sigaddset (&set, s);
        pthread_sigmask (SIG_BLOCK, &set, &previous);
    }
    ~ScopedCleanupSignalsBlocked() { pthread_sigmask (SIG_SETMASK, &previous, nullptr); }

private:
    sigset_t previous;
};

void publishTemporary (const std::string& path)
{
    jassert (hasPendingTemporary == 0 && path.size() < sizeof (pendingTemporaryPath));
    std::memcpy (pendingTemporaryPath, path.c_str(), path.size() + 1);
    std::atomic_signal_fence (std::memory_order_seq_cst);
    hasPendingTemporary = 1;
}

void forgetTemporary()
{
    hasPendingTemporary = 0;
    std::atomic_signal_fence (std::memory_order_seq_cst);
}
} // namespace

void installInterruptCleanup()
{
    for (auto s : cleanupSignals)
    {
        struct sigaction current = {};
        if (::sigaction (s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue; // e.g. SIGINT for a job started in the background, or under nohup

        struct sigaction action = {};
        action.sa_handler = removeTemporaryAndDie;
        sigemptyset (&action.sa_mask);
        for (auto blocked : cleanupSignals)
            sigaddset (&action.sa_mask, blocked);
        ::sigaction (s, &action, nullptr);
    }
    ::signal (SIGXFSZ, SIG_IGN);
}

//==============================================================================
TemporaryOutput::TemporaryOutput (int fd, juce::String tempPath, juce::File targetFile)
    : writer (fd), path (std::move (tempPath)), target (std::move (targetFile))
{
}

TemporaryOutput::~TemporaryOutput()
{
    if (committed)
        return;
    ScopedCleanupSignalsBlocked blocked;
    ::unlink (path.toRawUTF8());
    forgetTemporary();
}

std::unique_ptr<TemporaryOutput> TemporaryOutput::create (const juce::File& target, juce::String& error)
{
    const auto folder = target.getParentDirectory().getFullPathName();
    std::string pattern = folder.toStdString();
    if (pattern.empty() || pattern.back() != '/')
        pattern += '/';
    pattern += ".tessaline-XXXXXX";
    if (pattern.size() >= sizeof (pendingTemporaryPath))
    {
        error = "the output folder's path is too long: " + folder;
        return nullptr;
    }

    std::unique_ptr<TemporaryOutput> result;
    {
        ScopedCleanupSignalsBlocked blocked;
        const int fd = ::mkostemp (pattern.data(), O_CLOEXEC);
        if (fd < 0)
        {
            error = "cannot write to " + folder + ": " + describeError (errno);
            return nullptr;
        }
        publishTemporary (pattern);
        result.reset (new TemporaryOutput (fd, juce::String::fromUTF8 (pattern.c_str()), target));

        // mkstemp makes the file private; the render gets the permissions of any new file.
        const auto mask = ::umask (0);
        ::umask (mask);
        if (::fchmod (fd, (mode_t) (0666 & ~mask)) != 0)
        {
            error = "cannot write to " + folder + ": " + describeError (errno);
            return nullptr; // the destructor, run after the signals are unblocked, removes the file
        }
    }
    return result;
}

juce::String TemporaryOutput::commit()
{
    const auto targetPath = target.getFullPathName();
    if (! writer.finish())
        return "cannot write " + targetPath + ": " + writer.getError();

    {
        ScopedCleanupSignalsBlocked blocked;
        if (::rename (path.toRawUTF8(), targetPath.toRawUTF8()) != 0)
        {
            const int renameError = errno;
            return "cannot move the render into place at " + targetPath + ": " + describeError (renameError);
        }
        committed = true;
        forgetTemporary();
    }

    // The new name is only durable once the folder's entry reaches the disk too.
    const auto folder = target.getParentDirectory().getFullPathName();
    const int dir = ::open (folder.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int syncError = dir < 0 ? errno : (::fsync (dir) == 0 ? 0 : errno);
    if (dir >= 0)
        ::close (dir);
    if (syncError != 0)
        return "the render is at " + targetPath + ", but its folder could not be synced: " + describeError (syncError);
    return {};
}

//==============================================================================
namespace
{
/** The path with every link in its folder resolved, plus its own name; empty when
    the folder cannot be resolved. */
std::string pathWithResolvedFolder (const juce::File& file)
{
    char resolved[PATH_MAX];
    if (::realpath (file.getParentDirectory().getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    std::string result (resolved);
    if (result.back() != '/')
        result += '/';
    return result + file.getFileName().toStdString();
}

/** The path with every link resolved, its own included; empty when it does not resolve. */
std::string fullyResolvedPath (const juce::File& file)
{
    char resolved[PATH_MAX];
    return ::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr ? std::string (resolved) : std::string();
}
} // namespace

juce::String checkOutputTarget (const juce::File& input, const struct stat& inputInfo, const juce::File& output)
{
    const auto folder = output.getParentDirectory();
    struct stat folderInfo = {};
    if (::stat (folder.getFullPathName().toRawUTF8(), &folderInfo) != 0 || ! S_ISDIR (folderInfo.st_mode))
        return "output folder does not exist: " + folder.getFullPathName();

    // stat follows links: the rename would replace a link, but a link to a folder or
    // to the input still names something that must not be replaced.
    struct stat outputInfo = {};
    const bool exists = ::stat (output.getFullPathName().toRawUTF8(), &outputInfo) == 0;
    if (exists && S_ISDIR (outputInfo.st_mode))
        return "the output is a folder: " + output.getFullPathName();
    if (exists && ! S_ISREG (outputInfo.st_mode))
        return "the output exists and is not a regular file: " + output.getFullPathName();

    const auto outputPath = pathWithResolvedFolder (output);
    const auto inputTarget = fullyResolvedPath (input);
    const bool sameFile = input == output
                          || (exists && outputInfo.st_dev == inputInfo.st_dev && outputInfo.st_ino == inputInfo.st_ino)
                          || (! outputPath.empty() && (outputPath == pathWithResolvedFolder (input) || outputPath == inputTarget))
                          || (exists && ! inputTarget.empty() && fullyResolvedPath (output) == inputTarget);
    if (sameFile)
        return "the output must not be the input file: " + output.getFullPathName();
    return {};
}

} // namespace tessaline::render
