// The offline render tool: argument parsing in shown units, and the real binary's
// errors and output on real files in a temporary folder.

#include "tools/render/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

using namespace tessaline;

namespace
{
struct Run
{
    int exitCode;
    juce::String output;
};

Run runTool (const juce::StringArray& args)
{
    juce::StringArray command { TESSALINE_RENDER_BINARY };
    command.addArray (args);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start" };
    const auto text = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { (int) process.getExitCode(), text };
}

juce::File writeTestWav (const juce::File& file, int channels, int numSamples)
{
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, (unsigned) channels, 24, {}, 0));
    stream.release();
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, 0.4f * (float) std::sin (0.03 * i * (c + 1)));
    writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    return file;
}

struct TempFolder
{
    juce::File dir = juce::File::createTempFile ("render-test");
    TempFolder() { dir.createDirectory(); }
    ~TempFolder() { dir.deleteRecursively(); }
};
} // namespace

TEST (RenderTool, SettingsInShownUnits)
{
    struct Case { const char* text; ParameterIndex index; float plain; };
    const Case good[] = {
        { "CHINT=75", CHINT, 75.0f }, { "chint=75%", CHINT, 75.0f }, { "IGAIN=-6", IGAIN, -6.0f }, { "OGAIN=3.5dB", OGAIN, 3.5f },
        { "HQ=on", HQ, 1.0f }, { "HQ=off", HQ, 0.0f }, { "VINT=2", VINT, 2.0f }, { "VINT=1", VINT, 1.0f }, { "VINT=on", VINT, 2.0f },
        { "CHVIB=vibrato", CHVIB, 0.0f }, { "FXMODE=Effect", FXMODE, 1.0f }, { "INSW=preamp", INSW, 0.0f }, { "MODS=23", MODS, 23.0f },
    };
    for (const auto& c : good)
    {
        ParameterIndex index {};
        float plain = -1.0f;
        EXPECT_EQ (render::parseSetting (c.text, index, plain), juce::String()) << c.text;
        EXPECT_EQ (index, c.index) << c.text;
        EXPECT_EQ (plain, c.plain) << c.text;
    }

    const std::pair<const char*, const char*> bad[] = {
        { "FOO=1", "unknown parameter ID" }, { "CHINT=101", "out of range" }, { "IGAIN=-25", "out of range" },
        { "HQ=maybe", "invalid value" }, { "VINT=3", "invalid value" }, { "CHINT=abc", "invalid number" },
        { "CHINT", "expected ID=VALUE" }, { "MIX=nan", "invalid number" },
    };
    for (auto [text, message] : bad)
    {
        ParameterIndex index {};
        float plain = 0.0f;
        EXPECT_TRUE (render::parseSetting (text, index, plain).contains (message)) << text;
    }

    const auto parsed = render::parseArguments ({ "--set", "CHINT=75", "--block-size", "64", "--tempo", "97.5", "in.wav", "out.wav" });
    EXPECT_TRUE (parsed.error.isEmpty()) << parsed.error;
    EXPECT_EQ (parsed.options.blockSize, 64);
    EXPECT_EQ (parsed.options.tempo, 97.5);
    EXPECT_TRUE (render::parseArguments ({ "--block-size", "0", "a", "b" }).error.contains ("block size"));
    EXPECT_TRUE (render::parseArguments ({ "--tempo", "0", "a", "b" }).error.contains ("tempo"));
    EXPECT_TRUE (render::parseArguments ({ "only-one.wav" }).error.contains ("input and an output"));
    EXPECT_TRUE (render::parseArguments ({ "--bogus", "a", "b" }).error.contains ("unknown option"));
}

TEST (RenderTool, BinaryErrorsLeaveNoOutput)
{
    TempFolder temp;
    const auto input = writeTestWav (temp.dir.getChildFile ("in.wav"), 2, 4000);
    const auto output = temp.dir.getChildFile ("out.wav");
    const auto textFile = temp.dir.getChildFile ("text.wav");
    textFile.replaceWithText ("not audio");
    const auto preset = temp.dir.getChildFile ("bad.svp");
    preset.replaceWithText ("<Something/>");

    struct Case { juce::StringArray args; const char* message; };
    const Case cases[] = {
        { { temp.dir.getChildFile ("missing.wav").getFullPathName(), output.getFullPathName() }, "not found" },
        { { textFile.getFullPathName(), output.getFullPathName() }, "cannot read audio" },
        { { "--set", "NOPE=1", input.getFullPathName(), output.getFullPathName() }, "unknown parameter ID" },
        { { "--set", "CHINT=150", input.getFullPathName(), output.getFullPathName() }, "out of range" },
        { { input.getFullPathName(), temp.dir.getChildFile ("no/such/dir/out.wav").getFullPathName() }, "does not exist" },
        { { input.getFullPathName(), input.getFullPathName() }, "must not be the input" },
        { { input.getFullPathName(), temp.dir.getChildFile ("out.mp9").getFullPathName() }, "unknown output format" },
        { { "--preset", preset.getFullPathName(), input.getFullPathName(), output.getFullPathName() }, "not a Tessaline preset" },
    };
    for (const auto& c : cases)
    {
        const auto run = runTool (c.args);
        EXPECT_NE (run.exitCode, 0) << c.args.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_FALSE (output.exists());
    }
    // The input survives a refused in-place render, and no temporary file is left.
    EXPECT_EQ (input.getSize(), writeTestWav (temp.dir.getChildFile ("again.wav"), 2, 4000).getSize());
    EXPECT_EQ (temp.dir.getNumberOfChildFiles (juce::File::findFiles), 4);   // in, text, bad.svp, again

    // An unwritable folder.
    const auto locked = temp.dir.getChildFile ("locked");
    locked.createDirectory();
    locked.setReadOnly (true);
    if (! locked.getChildFile ("probe").create().wasOk())   // skipped when running as root
    {
        const auto run = runTool ({ input.getFullPathName(), locked.getChildFile ("out.wav").getFullPathName() });
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.contains ("cannot write")) << run.output;
    }
    locked.setReadOnly (false);
}

TEST (RenderTool, RendersTheWholeFileAlignedAndReproducibly)
{
    TempFolder temp;
    const auto input = writeTestWav (temp.dir.getChildFile ("in.wav"), 2, 20000);
    const auto a = temp.dir.getChildFile ("a.wav"), b = temp.dir.getChildFile ("b.aiff");
    const juce::StringArray settings { "--seed", "5", "--set", "HQ=on", "--set", "CHINT=75", "--set", "IGAIN=-6", "--block-size", "300" };

    auto argsA = settings;
    argsA.addArray ({ input.getFullPathName(), a.getFullPathName() });
    const auto runA = runTool (argsA);
    ASSERT_EQ (runA.exitCode, 0) << runA.output;
    EXPECT_TRUE (runA.output.contains (a.getFullPathName()));

    auto argsB = settings;
    argsB.addArray ({ input.getFullPathName(), b.getFullPathName() });
    ASSERT_EQ (runTool (argsB).exitCode, 0);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> ra (formats.createReaderFor (a)), rb (formats.createReaderFor (b));
    ASSERT_NE (ra, nullptr);
    ASSERT_NE (rb, nullptr);
    EXPECT_EQ (ra->lengthInSamples, 20000);
    EXPECT_EQ (ra->numChannels, 2u);
    EXPECT_EQ (rb->lengthInSamples, 20000);

    juce::AudioBuffer<float> ba (2, 20000), bb (2, 20000);
    ra->read (&ba, 0, 20000, 0, true, true);
    rb->read (&bb, 0, 20000, 0, true, true);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 20000; ++i)
            ASSERT_EQ (ba.getSample (c, i), bb.getSample (c, i));
    EXPECT_GT (ba.getMagnitude (0, 10000, 10000), 0.05f);
}
