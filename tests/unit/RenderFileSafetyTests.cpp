// The render tool never loses a file and reports every failure: the input behind
// any link, damaged inputs, a disk that fills, an interrupted render, and outputs
// that are not plain files. Most cases run the real binary on real files.

#include "RenderTestSupport.h"
#include "tools/render/RenderOutput.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace tessaline;
using namespace tessaline::rendertest;

namespace
{
/** Offset of a four-character chunk tag in the file's header. */
size_t findTag (const juce::MemoryBlock& data, const char* tag)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    for (size_t i = 0; i + 4 <= data.getSize(); ++i)
        if (std::memcmp (bytes + i, tag, 4) == 0)
            return i;
    ADD_FAILURE() << "no " << tag << " chunk";
    return 0;
}

void putLittleEndian32 (juce::MemoryBlock& data, size_t offset, juce::uint32 value)
{
    for (size_t i = 0; i < 4; ++i)
        data[offset + i] = (char) ((value >> (8 * i)) & 0xff);
}

juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& data)
{
    EXPECT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
    return file;
}

/** A 16-bit stereo WAV of the given length holding silence, written sparse: the file
    says an hour of audio but takes no disk space and no time to make. */
juce::File writeLongSilentWav (const juce::File& file, juce::uint32 frames)
{
    const juce::uint32 dataBytes = frames * 4;
    juce::MemoryOutputStream header;
    header.write ("RIFF", 4);
    header.writeInt ((int) (36 + dataBytes));
    header.write ("WAVEfmt ", 8);
    header.writeInt (16);
    header.writeShort (1); // PCM
    header.writeShort (2); // channels
    header.writeInt (44100);
    header.writeInt (44100 * 4); // bytes per second
    header.writeShort (4);       // bytes per frame
    header.writeShort (16);
    header.write ("data", 4);
    header.writeInt ((int) dataBytes);
    EXPECT_TRUE (file.replaceWithData (header.getData(), header.getDataSize()));
    EXPECT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) (header.getDataSize() + dataBytes)), 0);
    return file;
}
} // namespace

TEST (RenderFileSafety, OutputThatIsTheInputThroughAnyLinkIsRefused)
{
    // d/x.wav is the input; "link" is a link to the folder d, hard.wav a hard link
    // to the input and sym.wav a symbolic link to it.
    TempFolder temp;
    const auto d = temp.dir.getChildFile ("d");
    ASSERT_TRUE (d.createDirectory().wasOk());
    const auto x = writeTestWav (d.getChildFile ("x.wav"), 2, 4000);
    const auto original = contentsOf (x);
    const auto link = temp.dir.getChildFile ("link");
    ASSERT_TRUE (d.createSymbolicLink (link, false));
    ASSERT_EQ (::link (x.getFullPathName().toRawUTF8(), d.getChildFile ("hard.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("x.wav", d.getChildFile ("sym.wav").getFullPathName().toRawUTF8()), 0);
    const auto namesInD = namesIn (d);

    const std::pair<const char*, const char*> cases[] = {
        { "d/x.wav", "link/x.wav" },      // through a linked folder
        { "link/x.wav", "d/x.wav" },      // the same, the other way round
        { "d/x.wav", "d/hard.wav" },      // a hard link: same device and inode
        { "d/x.wav", "d/sym.wav" },       // the output is a link to the input
        { "d/sym.wav", "d/x.wav" },       // the input is a link to the output
        { "link/sym.wav", "d/hard.wav" }, // all of it at once
    };
    for (const auto& [in, out] : cases)
    {
        const auto run = runTool ({ temp.dir.getChildFile (in).getFullPathName(), temp.dir.getChildFile (out).getFullPathName() });
        EXPECT_EQ (run.exitCode, 1) << in << " -> " << out << "\n"
                                    << run.output;
        EXPECT_TRUE (run.output.contains ("the output must not be the input file")) << run.output;
        EXPECT_TRUE (contentsOf (x) == original) << in << " -> " << out;
        EXPECT_TRUE (d.getChildFile ("sym.wav").isSymbolicLink());
        EXPECT_EQ (namesIn (d), namesInD);
    }
}

TEST (RenderFileSafety, OutputMustBeAFileAndMayUseTheWholeNameLimit)
{
    TempFolder temp;
    const auto input = writeTestWav (temp.dir.getChildFile ("in.wav"), 1, 3000);

    // An existing output that is not a file is never replaced (an empty folder was
    // deleted and replaced; a FIFO must not be opened).
    const auto folder = temp.dir.getChildFile ("folder.wav");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto linkToFolder = temp.dir.getChildFile ("link.wav");
    ASSERT_TRUE (folder.createSymbolicLink (linkToFolder, false));
    const auto fifo = temp.dir.getChildFile ("fifo.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const std::pair<juce::File, const char*> refused[] = {
        { folder, "the output is a folder" },
        { linkToFolder, "the output is a folder" },
        { fifo, "not a regular file" },
    };
    for (const auto& [output, message] : refused)
    {
        const auto run = runTool ({ input.getFullPathName(), output.getFullPathName() });
        EXPECT_EQ (run.exitCode, 1) << output.getFileName() << "\n"
                                    << run.output;
        EXPECT_TRUE (run.output.contains (message)) << run.output;
    }
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (linkToFolder.isSymbolicLink());

    // The temporary name is short, so any name the file system takes works: 243 to
    // 255 bytes failed when the temporary name added 13 characters to the output's.
    juce::StringArray outputs;
    for (const int length : { 243, 250, 255 })
        outputs.add (juce::String::repeatedString ("n", length - 4) + ".wav");
    const auto expectedNames = namesIn (temp.dir, outputs);
    for (const auto& name : outputs)
    {
        const auto output = temp.dir.getChildFile (name);
        const auto run = runTool ({ input.getFullPathName(), output.getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << name.length() << "\n"
                                    << run.output;
        EXPECT_GT (output.getSize(), 3000 * 3) << name.length();
    }
    EXPECT_EQ (namesIn (temp.dir), expectedNames);
}

TEST (RenderFileSafety, DamagedInputsAreRefused)
{
    TempFolder temp;
    const auto wav = writeTestAudio (temp.dir.getChildFile ("good.wav"), 2, 4410);
    const auto aiff = writeTestAudio (temp.dir.getChildFile ("good.aiff"), 1, 4410);
    const auto wavData = contentsOf (wav), aiffData = contentsOf (aiff);

    const auto patched = [&] (const char* name, const juce::MemoryBlock& from, auto&& change) {
        auto data = from;
        change (data);
        return writeBytes (temp.dir.getChildFile (name), data);
    };
    const auto cut = [&] (const char* name, const juce::MemoryBlock& from, size_t bytes) {
        return writeBytes (temp.dir.getChildFile (name), juce::MemoryBlock (from.getData(), bytes));
    };
    const auto fifo = temp.dir.getChildFile ("fifo.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    struct Case
    {
        juce::File input;
        const char* message;
    };
    const Case cases[] = {
        // Intact files pass every check and render whole.
        { wav, "(0.10 s, 44100 Hz, 2 channels)" },
        { aiff, "(0.10 s, 44100 Hz, 1 channel)" },
        // A header promising more than the file holds: rendered as silence before.
        { patched ("4gb.wav", wavData, [] (auto& d) { putLittleEndian32 (d, findTag (d, "data") + 4, 0xfffffff0u); }), "shorter than its header says" },
        { cut ("half.wav", wavData, wavData.getSize() / 2), "shorter than its header says" },
        { cut ("lastbyte.wav", wavData, wavData.getSize() - 1), "shorter than its header says" },
        { cut ("half.aiff", aiffData, aiffData.getSize() / 2), "shorter than its header says" },
        { patched ("frames.aiff", aiffData, [] (auto& d) { putLittleEndian32 (d, findTag (d, "COMM") + 10, 0xffffffffu); }), "impossible length" },
        { patched ("rate.wav", wavData, [] (auto& d) { putLittleEndian32 (d, findTag (d, "fmt ") + 12, 2100000000u); }), "unsupported sample rate 2100000000 Hz" },
        { patched ("empty.wav", juce::MemoryBlock (wavData.getData(), findTag (wavData, "data") + 8),
                   [] (auto& d) { putLittleEndian32 (d, findTag (d, "data") + 4, 0); }),
          "no audio" },
        // Not files at all: refused without waiting on them.
        { fifo, "not a regular file" },
        { juce::File ("/dev/zero"), "not a regular file" },
        { temp.dir, "a folder" },
    };
    for (const auto& c : cases)
    {
        const auto output = temp.dir.getChildFile ("out.wav");
        output.deleteFile();
        const bool good = c.input == wav || c.input == aiff;
        const auto run = runTool ({ c.input.getFullPathName(), output.getFullPathName() });
        EXPECT_EQ (run.exitCode, good ? 0 : 1) << c.input.getFileName() << "\n"
                                               << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << c.input.getFileName() << "\n"
                                                      << run.output;
        EXPECT_EQ (output.exists(), good) << c.input.getFileName();
        if (good)
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (output));
            ASSERT_NE (reader, nullptr);
            EXPECT_EQ (reader->lengthInSamples, 4410);
        }
    }
}

TEST (RenderFileSafety, AFullDiskAtAnyPointKeepsTheOldOutput)
{
    // A file-size limit (RLIMIT_FSIZE, which the tool turns into a failing write
    // rather than SIGXFSZ) stands in for a disk that fills after a given number of
    // bytes. Rendering to exactly the finished size works, so a limit one byte short
    // fails on the very last bytes: those the closing flush writes after the writer
    // has updated the header. Not covered here: an fsync or close that fails after
    // every write succeeded (no portable way to cause one).
    TempFolder temp;
    const auto input = writeTestWav (temp.dir.getChildFile ("in.wav"), 2, 30000); // output ~180 KB, past the 64 KB buffer

    for (const char* extension : { "wav", "aiff" })
    {
        const auto reference = temp.dir.getChildFile (juce::String ("reference.") + extension);
        ASSERT_EQ (runTool ({ "--seed", "1", input.getFullPathName(), reference.getFullPathName() }).exitCode, 0);
        const auto expected = contentsOf (reference);
        const auto size = (rlim_t) expected.getSize();
        const auto output = temp.dir.getChildFile (juce::String ("out.") + extension);
        output.replaceWithText ("the old render");
        const auto expectedNames = namesIn (temp.dir);

        for (const rlim_t limit : { size, size - 1, size / 2, (rlim_t) 0 })
        {
            output.replaceWithText ("the old render");
            const auto run = runTool ({ "--seed", "1", input.getFullPathName(), output.getFullPathName() }, { limit });
            const bool fits = limit >= size;
            EXPECT_EQ (run.exitCode, fits ? 0 : 1) << extension << " limit " << limit << "\n"
                                                   << run.output;
            if (fits)
            {
                EXPECT_TRUE (contentsOf (output) == expected) << extension;
            }
            else
            {
                EXPECT_TRUE (run.output.contains ("cannot write " + output.getFullPathName() + ": write failed: File too large")) << run.output;
                EXPECT_EQ (output.loadFileAsString(), "the old render") << extension << " limit " << limit;
            }
            EXPECT_EQ (namesIn (temp.dir), expectedNames);
        }
    }
}

TEST (RenderFileSafety, CheckedWriterKeepsTheFirstFailure)
{
    // /dev/full takes the open and fails every write with ENOSPC: a small write is
    // buffered and fails at finish(), a large one at once; through the stream the
    // audio writers use, later seeks succeed quietly but finish() still fails.
    for (const size_t bytes : { (size_t) 10, (size_t) 200000 })
    {
        for (const bool viaStream : { false, true })
        {
            const int fd = ::open ("/dev/full", O_WRONLY | O_CLOEXEC);
            ASSERT_GE (fd, 0);
            render::CheckedFileWriter writer (fd);
            const juce::HeapBlock<char> data (bytes, true);
            bool wrote = false;
            if (viaStream)
            {
                auto stream = writer.createStream();
                wrote = stream->write (data.get(), bytes);
                if (! wrote)
                {
                    EXPECT_TRUE (stream->setPosition (0));
                }
            }
            else
            {
                wrote = writer.write (data.get(), bytes);
            }

            EXPECT_EQ (wrote, bytes < 1000) << bytes;
            EXPECT_FALSE (writer.finish()) << bytes;
            EXPECT_EQ (writer.getError(), "write failed: No space left on device") << bytes;
            EXPECT_FALSE (writer.write (data.get(), 1));
        }
    }

    // On a real file: seeks flush the buffer and land where asked, as the format
    // writers need for their closing header update.
    TempFolder temp;
    const auto file = temp.dir.getChildFile ("checked.bin");
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE (fd, 0);
    render::CheckedFileWriter writer (fd);
    EXPECT_TRUE (writer.write ("hello world", 11));
    EXPECT_TRUE (writer.setPosition (0));
    EXPECT_TRUE (writer.write ("J", 1));
    EXPECT_TRUE (writer.setPosition (11));
    EXPECT_TRUE (writer.write ("!", 1));
    EXPECT_EQ (writer.getPosition(), 12);
    EXPECT_TRUE (writer.finish()) << writer.getError();
    EXPECT_EQ (file.loadFileAsString(), "Jello world!");
    EXPECT_FALSE (writer.finish()); // already closed
}

TEST (RenderFileSafety, AnInterruptedRenderLeavesNoTemporaryFile)
{
    TempFolder temp;
    const auto input = writeLongSilentWav (temp.dir.getChildFile ("hour.wav"), 44100u * 3600u);
    const auto output = temp.dir.getChildFile ("out.wav");
    output.replaceWithText ("the old render");
    const auto expectedNames = namesIn (temp.dir);

    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP })
    {
        ToolProcess process ({ input.getFullPathName(), output.getFullPathName() });
        ASSERT_TRUE (process.started());

        // Signalled once the temporary file exists, i.e. in the middle of the render.
        while (namesIn (temp.dir) == expectedNames && ! process.hasExited())
            juce::Thread::sleep (1);
        ASSERT_FALSE (process.hasExited()) << process.finish() << " " << process.getOutput();
        ASSERT_EQ (::kill (process.getPid(), signalNumber), 0);

        const int status = process.finish();
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber) << signalNumber << ": status " << status << "\n"
                                                                                << process.getOutput();
        EXPECT_EQ (namesIn (temp.dir), expectedNames);
        EXPECT_EQ (output.loadFileAsString(), "the old render");
    }
}
