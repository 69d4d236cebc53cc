#pragma once

// Running the real tessaline-render binary from the render tool's tests, and the
// files they feed it.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tessaline::rendertest
{

struct ToolLimits
{
    rlim_t maxFileBytes = RLIM_INFINITY; // RLIMIT_FSIZE: a disk that fills at a given size
};

/** A started tessaline-render. Its stdout and stderr go to one pipe, read by finish().
    The child starts with the default action for every signal the tests send (a
    background shell leaves SIGINT ignored, and that is inherited), and an alarm
    ends it if it ever hangs, so a hang fails the test instead of stalling the suite. */

class ToolProcess
{
public:
    explicit ToolProcess (const juce::StringArray& args, ToolLimits limits = {})
    {
        std::vector<std::string> strings { TESSALINE_RENDER_BINARY };
        for (const auto& a : args)
            strings.push_back (a.toStdString());
        std::vector<char*> argv;
        for (auto& s : strings)
            argv.push_back (s.data());
        argv.push_back (nullptr);

        int fds[2];
        if (::pipe2 (fds, O_CLOEXEC) != 0)
            return;

        // Only async-signal-safe calls between fork and exec: the test process has threads.
        pid = ::fork();
        if (pid == 0)
        {
            ::dup2 (fds[1], STDOUT_FILENO);
            ::dup2 (fds[1], STDERR_FILENO);
            ::close (fds[0]);
            ::close (fds[1]);
            struct sigaction defaultAction = {};
            defaultAction.sa_handler = SIG_DFL;
            for (int s : { SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGALRM })
                ::sigaction (s, &defaultAction, nullptr);
            sigset_t none;
            sigemptyset (&none);
            ::sigprocmask (SIG_SETMASK, &none, nullptr);
            if (limits.maxFileBytes != RLIM_INFINITY)
            {
                const struct rlimit fileSize
                {
                    limits.maxFileBytes, limits.maxFileBytes
                };
                ::setrlimit (RLIMIT_FSIZE, &fileSize);
                // A full disk fails writes; it sends no signal. The tool ignores the
                // size-limit signal itself, but a sanitizer runtime's own signal
                // handling can undo that, so it is ignored from the start here.
                ::signal (SIGXFSZ, SIG_IGN);
            }
            ::alarm (300);
            ::execv (argv[0], argv.data());
            ::_exit (127);
        }
        ::close (fds[1]);
        outputPipe = pid > 0 ? fds[0] : -1;
        if (pid <= 0)
            ::close (fds[0]);
    }

    ~ToolProcess()
    {
        if (pid > 0 && ! finished)
        {
            ::kill (pid, SIGKILL);
            finish();
        }
    }

    bool started() const noexcept { return pid > 0; }
    pid_t getPid() const noexcept { return pid; }

    /** True once the child has ended; does not wait. */
    bool hasExited()
    {
        if (! reaped && ! finished && pid > 0 && ::waitpid (pid, &status, WNOHANG) == pid)
            reaped = true;
        return reaped || finished || pid <= 0;
    }

    /** Reads the output to its end and waits for the child. Returns the raw wait status. */
    int finish()
    {
        if (finished || pid <= 0)
            return status;
        char chunk[4096];
        for (;;)
        {
            const auto n = ::read (outputPipe, chunk, sizeof (chunk));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            output.append (chunk, (size_t) n);
        }
        ::close (outputPipe);
        if (! reaped)
            while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
            {}
        finished = true;
        return status;
    }

    juce::String getOutput() const { return juce::String::fromUTF8 (output.data(), (int) output.size()); }

private:
    pid_t pid = -1;
    int outputPipe = -1, status = -1;
    bool finished = false, reaped = false;
    std::string output;
};

struct Run
{
    int exitCode; // -1 when the tool did not exit normally (a signal ended it)
    juce::String output;
};

inline Run runTool (const juce::StringArray& args, ToolLimits limits = {})
{
    ToolProcess process (args, limits);
    if (! process.started())
        return { -1, "could not start" };
    const int status = process.finish();
    return { WIFEXITED (status) ? WEXITSTATUS (status) : -1, process.getOutput() };
}

inline juce::File writeTestAudio (const juce::File& file, int channels, int numSamples, double sampleRate = 44100.0, int bits = 24, float level = 0.4f)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::AudioFormat& format = file.hasFileExtension ("wav") ? static_cast<juce::AudioFormat&> (wav) : aiff;
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, (unsigned) channels, bits, {}, 0));
    stream.release();
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, level * (float) std::sin (0.03 * i * (c + 1)));
    writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    return file;
}

inline juce::File writeTestWav (const juce::File& file, int channels, int numSamples)
{
    return writeTestAudio (file, channels, numSamples);
}

inline juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

/** Every name in the folder, hidden ones included, sorted and joined with " | ":
    whatever name a temporary file gets, a leftover one shows up here. */
inline juce::String namesIn (const juce::File& folder, juce::StringArray alsoExpected = {})
{
    juce::StringArray names (alsoExpected);
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    return names.joinIntoString (" | ");
}

struct TempFolder
{
    juce::File dir = juce::File::createTempFile ("render-test");
    TempFolder() { dir.createDirectory(); }
    ~TempFolder() { dir.deleteRecursively(); }
};

} // namespace tessaline::rendertest
