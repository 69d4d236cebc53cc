// The offline render tool: argument parsing in shown units, and the real binary's
// errors and output on real files in a temporary folder.

#include "RenderTestSupport.h"
#include "processor/PluginProcessor.h"
#include "tools/render/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tessaline;

using namespace tessaline::rendertest;

// Checks that a setting written in the units the plug-in shows parses to the right parameter and
// plain value. Success is an empty returned string; failure is a message holding a fixed phrase.
// The end of the test does the same for whole command lines through parseArguments.
TEST (RenderTool, SettingsInShownUnits)
{
    // One accepted setting: its text, the parameter it must resolve to, and the plain
    // (unnormalised) value parseSetting must store.
    struct Case
    {
        const char* text;
        ParameterIndex index;
        float plain;
    };
    // IDs match in any case ("chint"), and switches take on/off. Choice names map to their index:
    // CHVIB=vibrato is 0 and FXMODE=Effect is 1. For VINT, "on" gives 2.0 while the number 1 stays
    // 1.0, so "on" is not a synonym for 1 there.
    const Case good[] = {
        { "CHINT=75", CHINT, 75.0f },
        { "chint=75%", CHINT, 75.0f },
        { "IGAIN=-6", IGAIN, -6.0f },
        { "OGAIN=3.5dB", OGAIN, 3.5f },
        { "HQ=on", HQ, 1.0f },
        { "HQ=off", HQ, 0.0f },
        { "VINT=2", VINT, 2.0f },
        { "VINT=1", VINT, 1.0f },
        { "VINT=on", VINT, 2.0f },
        { "CHVIB=vibrato", CHVIB, 0.0f },
        { "FXMODE=Effect", FXMODE, 1.0f },
        { "INSW=preamp", INSW, 0.0f },
        { "MODS=23", MODS, 23.0f },
        // The parameter's own unit, with or without a space, in any case; a sign; a bare fraction.
        { "CHINT=75 %", CHINT, 75.0f },
        { "IGAIN=-6 db", IGAIN, -6.0f },
        { "OGAIN=+3.5", OGAIN, 3.5f },
        { "MIX=.5", MIX, 0.5f },
    };
    for (const auto& c : good)
    {
        ParameterIndex index {};
        // Starts at -1, which no accepted case expects, so a parse that reports success without
        // storing a value fails the comparison below.
        float plain = -1.0f;
        // Comparing against an empty juce::String prints the returned message when a parse fails.
        EXPECT_EQ (render::parseSetting (c.text, index, plain), juce::String()) << c.text;
        EXPECT_EQ (index, c.index) << c.text;
        // Exact float equality holds because every expected value here (75, -6, 3.5, 0.5, 23, ...)
        // is exactly representable.
        EXPECT_EQ (plain, c.plain) << c.text;
    }

    // Each pair is an input and a phrase its error must contain. "unknown parameter ID" is for
    // names, "out of range" for numbers past a parameter's limits, "invalid value" for switch and
    // choice parameters, and "invalid number" for text that is not a plain decimal with at most
    // the parameter's own unit.
    const std::pair<const char*, const char*> bad[] = {
        { "FOO=1", "unknown parameter ID" },
        { "CHINT=101", "out of range" },
        { "IGAIN=-25", "out of range" },
        { "HQ=maybe", "invalid value" },
        { "VINT=3", "invalid value" },
        { "CHINT=abc", "invalid number" },
        { "CHINT", "expected ID=VALUE" },
        { "MIX=nan", "invalid number" },
        // Only a decimal number, followed by nothing but the parameter's own unit:
        // strtod would read hexadecimal and exponents, and any run of "%dBb" was cut off.
        { "CHINT=0x10", "invalid number" },
        { "CHINT=50dBb", "invalid number" },
        { "CHINT=50dB", "invalid number" },
        { "IGAIN=-6%", "invalid number" },
        { "CHINT=1e2", "invalid number" },
        { "CHINT=inf", "invalid number" },
        { "MODS=3%", "invalid number" },
        { "CHINT=--5", "invalid number" },
        { "CHINT=.", "invalid number" },
        { "CHINT=5 5", "invalid number" },
        { "VINT=0x2", "invalid value" },
        { "VINT=2%", "invalid value" },
    };
    for (auto [text, message] : bad)
    {
        ParameterIndex index {};
        float plain = 0.0f;
        // Only the message is checked: after a refusal, index and plain may hold anything.
        EXPECT_TRUE (render::parseSetting (text, index, plain).contains (message)) << text;
    }

    // Options come before the two positional paths, input first, then output.
    const auto parsed = render::parseArguments ({ "--set", "CHINT=75", "--block-size", "64", "--tempo", "97.5", "in.wav", "out.wav" });
    EXPECT_TRUE (parsed.error.isEmpty()) << parsed.error;
    EXPECT_EQ (parsed.options.blockSize, 64);
    EXPECT_EQ (parsed.options.tempo, 97.5);
    // Zero block size and zero tempo are refused, as are hexadecimal and exponent forms, the same
    // number rules as for settings.
    EXPECT_TRUE (render::parseArguments ({ "--block-size", "0", "a", "b" }).error.contains ("block size"));
    EXPECT_TRUE (render::parseArguments ({ "--tempo", "0", "a", "b" }).error.contains ("tempo"));
    EXPECT_TRUE (render::parseArguments ({ "--tempo", "0x40", "a", "b" }).error.contains ("tempo"));
    EXPECT_TRUE (render::parseArguments ({ "--block-size", "1e2", "a", "b" }).error.contains ("block size"));
    EXPECT_TRUE (render::parseArguments ({ "--seed", "0x10", "a", "b" }).error.contains ("seed"));
    // A single path is refused, because both an input and an output are required.
    EXPECT_TRUE (render::parseArguments ({ "only-one.wav" }).error.contains ("input and an output"));
    EXPECT_TRUE (render::parseArguments ({ "--bogus", "a", "b" }).error.contains ("unknown option"));
}

// Runs the real binary once per refused command line and checks three things: a non-zero exit, the
// expected message in the combined stdout/stderr, and no out.wav afterwards.
TEST (RenderTool, BinaryErrorsLeaveNoOutput)
{
    TempFolder temp;
    // A 4000-frame stereo file that every case uses as a valid input.
    const auto input = writeTestWav (temp.dir.getChildFile ("in.wav"), 2, 4000);
    const auto output = temp.dir.getChildFile ("out.wav");
    const auto textFile = temp.dir.getChildFile ("text.wav");
    // Has a .wav name but holds text, so the refusal has to come from reading the contents rather
    // than from the extension.
    textFile.replaceWithText ("not audio");
    const auto preset = temp.dir.getChildFile ("bad.svp");
    // Well-formed XML with the wrong root element, which the tool must reject as a preset.
    preset.replaceWithText ("<Something/>");

    struct Case
    {
        juce::StringArray args;
        const char* message;
    };
    // Each case names the arguments and a phrase the tool's output must contain. The in-place case
    // passes the input as the output too.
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
        // runTool waits for the child. A child ended by a signal yields -1, which also satisfies
        // the non-zero check.
        const auto run = runTool (c.args);
        EXPECT_NE (run.exitCode, 0) << c.args.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // Every case shares this output path, so a file left by any case would also fail every
        // later one.
        EXPECT_FALSE (output.exists());
    }
    // The input survives a refused in-place render, and no temporary file is left.
    EXPECT_EQ (input.getSize(), writeTestWav (temp.dir.getChildFile ("again.wav"), 2, 4000).getSize());
    // Only files are counted. Four means no run left a temporary file beside them; a new fixture
    // file here would have to raise the count.
    EXPECT_EQ (temp.dir.getNumberOfChildFiles (juce::File::findFiles), 4); // in, text, bad.svp, again

    // An unwritable folder.
    const auto locked = temp.dir.getChildFile ("locked");
    locked.createDirectory();
    // Whether a read-only folder blocks writes depends on the user. The probe file finds out, and
    // the check runs only when creating it fails.
    locked.setReadOnly (true);
    if (! locked.getChildFile ("probe").create().wasOk()) // skipped when running as root
    {
        const auto run = runTool ({ input.getFullPathName(), locked.getChildFile ("out.wav").getFullPathName() });
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.contains ("cannot write")) << run.output;
    }
    // Write permission is restored so TempFolder's destructor can delete the tree.
    locked.setReadOnly (false);
}

// Renders one input twice with the same seed and settings, once to WAV and once to AIFF. Both
// outputs must keep the input's 20000 frames and two channels, and must match sample for sample.
TEST (RenderTool, RendersTheWholeFileAlignedAndReproducibly)
{
    TempFolder temp;
    const auto input = writeTestWav (temp.dir.getChildFile ("in.wav"), 2, 20000);
    const auto a = temp.dir.getChildFile ("a.wav"), b = temp.dir.getChildFile ("b.aiff");
    // 20000 is 66 × 300 + 200, so a block size of 300 leaves a final partial block of 200 frames,
    // which the length check covers.
    const juce::StringArray settings { "--seed", "5", "--set", "HQ=on", "--set", "CHINT=75", "--set", "IGAIN=-6", "--block-size", "300" };

    auto argsA = settings;
    argsA.addArray ({ input.getFullPathName(), a.getFullPathName() });
    const auto runA = runTool (argsA);
    ASSERT_EQ (runA.exitCode, 0) << runA.output;
    // On success the tool names the file it wrote.
    EXPECT_TRUE (runA.output.contains (a.getFullPathName()));

    auto argsB = settings;
    argsB.addArray ({ input.getFullPathName(), b.getFullPathName() });
    ASSERT_EQ (runTool (argsB).exitCode, 0);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The readers are picked by registered format, so each output must be readable as the format
    // its extension names.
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
    // The second half of the render must not be silent: the input level is 0.4 and IGAIN is only
    // -6.
    EXPECT_GT (ba.getMagnitude (0, 10000, 10000), 0.05f);
}

// The effect's gain can take the output past full scale: a floating-point input
// gives a floating-point output, which keeps what an integer file would clip.
TEST (RenderTool, FloatingPointInputKeepsPeaksPastFullScale)
{
    TempFolder temp;
    // A 32-bit input at level 0.9; the test then expects the output file to use floating-point
    // samples.
    const auto input = writeTestAudio (temp.dir.getChildFile ("in.wav"), 2, 20000, 44100.0, 32, 0.9f);
    const auto output = temp.dir.getChildFile ("out.wav");
    // 12 dB of output gain alone multiplies by about 4, so peaks near 0.9 go well past 1.0.
    const auto run = runTool ({ "--set", "OGAIN=12", input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::WavAudioFormat wav;
    // The reader takes ownership of the stream passed to it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (output), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_TRUE (reader->usesFloatingPointData);
    juce::AudioBuffer<float> buffer (2, 20000);
    reader->read (&buffer, 0, 20000, 0, true, true);
    // A magnitude above 1.0 would be clipped in an integer file, so it shows the peaks were kept.
    EXPECT_GT (buffer.getMagnitude (0, 10000, 10000), 1.0f);
}

TEST (RenderTool, RefusedPresetsStopTheRender)
{
    // Each goes through the plug-in's bounded reader or is refused before it: plain
    // XML parsing loops for ever on the first, overflows the stack on the second,
    // reads the third without end and blocks on the fourth; the fifth was taken as a
    // preset by a case-blind tag test, then refused by the loader, and rendered anyway.
    TempFolder temp;
    const auto input = writeTestWav (temp.dir.getChildFile ("in.wav"), 2, 4000);
    const auto output = temp.dir.getChildFile ("out.wav");

    const auto instruction = temp.dir.getChildFile ("instruction.svp");
    // The processing instruction and the text inside the root element are what the bounded reader
    // must refuse.
    instruction.replaceWithText ("<?xml version=\"1.0\"?>\n<Tessaline_Preset CHINT=\"0.5\"><?pi x?>text</Tessaline_Preset>\n");
    const auto nested = temp.dir.getChildFile ("nested.svp");
    {
        juce::String text ("<Tessaline_Preset>");
        // 50000 nested elements, deep enough to overflow a recursive parser's stack.
        for (int i = 0; i < 50000; ++i)
            text << "<a>";
        for (int i = 0; i < 50000; ++i)
            text << "</a>";
        nested.replaceWithText (text + "</Tessaline_Preset>");
    }
    const auto fifo = temp.dir.getChildFile ("fifo.svp");
    // Opening a FIFO for reading blocks until a writer appears, so the tool must check the file
    // type before it opens the file.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto lowerCase = temp.dir.getChildFile ("lower.svp");
    // The right root tag in lower case, which must not pass as a preset.
    lowerCase.replaceWithText ("<tessaline_preset MIX=\"0.0\"/>");
    const auto folder = temp.dir.getChildFile ("folder.svp");
    // A folder with a preset extension, refused as not a regular file.
    folder.createDirectory();

    // /dev/zero is a device that never reaches its end; it must be refused by type, not by
    // reading.
    const std::pair<juce::String, const char*> cases[] = {
        { instruction.getFullPathName(), "not a Tessaline preset" },
        { nested.getFullPathName(), "not a Tessaline preset" },
        { "/dev/zero", "not a regular file" },
        { fifo.getFullPathName(), "not a regular file" },
        { lowerCase.getFullPathName(), "not a Tessaline preset" },
        { folder.getFullPathName(), "not a regular file" },
        { temp.dir.getChildFile ("missing.svp").getFullPathName(), "preset file not found" },
    };
    for (const auto& [preset, message] : cases)
    {
        const auto run = runTool ({ "--preset", preset, input.getFullPathName(), output.getFullPathName() });
        // Exactly 1, not just non-zero: a hang ended by the child's alarm, or any other signal,
        // gives -1 and fails here.
        EXPECT_EQ (run.exitCode, 1) << preset << "\n"
                                    << run.output;
        EXPECT_TRUE (run.output.contains (message)) << preset << "\n"
                                                    << run.output;
        EXPECT_FALSE (output.exists()) << preset;
    }
}

// A preset written by the processor and the same values given through --set must render
// byte-identical files, and both must differ from a render with default settings.
TEST (RenderTool, PresetRendersLikeTheSameSettings)
{
    TempFolder temp;
    const auto input = writeTestWav (temp.dir.getChildFile ("in.wav"), 2, 8000);
    const auto preset = temp.dir.getChildFile ("slow.svp");
    {
        // Values whose normalised forms are exact, so the preset and --set give the same plain values.
        QuorvitAudioProcessor processor (QuorvitAudioProcessor::StartOptions { false });
        // Plain values; CHVIB 0 is the "vibrato" choice that the --set run names below.
        const std::pair<ParameterIndex, float> values[] = { { CHINT, 25.0f }, { VIBDEP, 75.0f }, { MIX, 50.0f }, { CHVIB, 0.0f } };
        for (const auto& [index, plain] : values)
            processor.getParameter (index).setPlainValueNotifyingHost (plain);
        // The preset-file flag is set before the state is written, so the element is written in
        // the form a preset file takes.
        processor.getStateDocument().setSavingPresetFile (true);
        juce::XmlElement element (tessaline::StateDocument::tag);
        processor.getStateDocument().writeStateDocument (element);
        ASSERT_TRUE (element.writeTo (preset));
    }

    // Settings is taken by value and then gets the shared seed and paths, so the three renders
    // differ only in where their parameter values come from.
    const auto render = [&] (const juce::String& name, juce::StringArray settings) {
        const auto output = temp.dir.getChildFile (name);
        settings.addArray ({ "--seed", "9", input.getFullPathName(), output.getFullPathName() });
        const auto run = runTool (settings);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return contentsOf (output);
    };
    const auto viaPreset = render ("preset.wav", { "--preset", preset.getFullPathName() });
    const auto viaSet = render ("set.wav", { "--set", "CHINT=25", "--set", "VIBDEP=75", "--set", "MIX=50", "--set", "CHVIB=vibrato" });
    const auto defaults = render ("defaults.wav", {});
    // More than 8000 bytes, because 8000 stereo frames take more than that before any header is
    // counted.
    EXPECT_GT (viaPreset.getSize(), 8000u);
    EXPECT_TRUE (viaPreset == viaSet);
    // The default render must differ, showing that the preset changed the sound and not only
    // matched a default.
    EXPECT_FALSE (viaPreset == defaults);
}
