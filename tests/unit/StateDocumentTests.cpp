/*
 * Checks how the processor turns its state into a `Tessaline_Preset` XML document and reads it
 * back. Host state travels through JUCE's binary XML wrapper, while presets are applied directly
 * or loaded from `.svp` files. The tests cover the exact saved layout and the attributes that only
 * the host state carries. They also cover the per-version rules for reading values, and that
 * preparing never changes or reports a value. Malformed host data, files and UTF-8 must leave the
 * processor as it was. Each test builds its own processor, and most call `prepare` before touching
 * values.
 */
#include "processor/PluginProcessor.h"
#include "common/Utf8.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tessaline;

namespace
{
// Returns the bytes a host would store, through the same `getStateInformation` path a host calls.
juce::MemoryBlock saveState (QuorvitAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Writes the document as either a preset or a host state. The preset flag is cleared again
// afterwards so that later saves in the same test are host states. The single-line, headerless
// text lets tests search for attribute names with `contains`.
juce::String documentText (QuorvitAudioProcessor& processor, bool asPreset)
{
    juce::XmlElement element (tessaline::StateDocument::tag);
    processor.getStateDocument().setSavingPresetFile (asPreset);
    processor.getStateDocument().writeStateDocument (element);
    processor.getStateDocument().setSavingPresetFile (false);
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// Collects every parameter's normalized value in the processor's own order, so comparing two
// vectors compares all parameters at once.
std::vector<float> valuesOf (const QuorvitAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());
    return values;
}

void prepare (QuorvitAudioProcessor& processor)
{
    // Every test prepares at the same rate and block size, so results never depend on the audio
    // setup.
    processor.prepareToPlay (44100.0, 256);
}

/** Applies a document as a host state would arrive (inside the 200 ms window). */
void applyAsHostState (QuorvitAudioProcessor& processor, const juce::String& xmlText)
{
    // `ASSERT_NE` inside a void helper returns only from the helper, so a document that fails to
    // parse skips the apply step without ending the calling test.
    auto xml = juce::parseXML (xmlText);
    ASSERT_NE (xml, nullptr);
    juce::MemoryBlock block;
    // Wraps the XML the way JUCE's `copyXmlToBinary` does, so the processor sees exactly what a
    // host would hand back.
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

void applyAsPreset (QuorvitAudioProcessor& processor, const juce::String& xmlText)
{
    auto xml = juce::parseXML (xmlText);
    ASSERT_NE (xml, nullptr);
    // Skips the binary wrapper and calls `applyStateDocument` directly, the way a preset load
    // applies a document.
    processor.getStateDocument().applyStateDocument (*xml);
}
} // namespace

TEST (StateDocument, HostStateIsTheDocumentInJucesBinaryWrapper)
{
    QuorvitAudioProcessor processor;
    prepare (processor);
    processor.getSession().setCurrentPresetName ("My Sound");
    processor.getParameter (CHINT).setValueNotifyingHost (0.3f);
    processor.getParameter (MODS).setPlainValueNotifyingHost (7.0f);
    processor.getParameter (VINT).setPlainValueNotifyingHost (1.0f);

    // The layout checked below is a 4-byte magic, a little-endian length, the UTF-8 text and one
    // zero byte. The length excludes the 9 bytes of magic, length field and terminator, so a
    // 600-byte block would carry 591 in the field.
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const char*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The text starts right after the 8-byte header and ends at the zero byte.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    // `ChorusIntensity` shows the float 0.3 widened to double precision. `CircuitType` and
    // `VintageMode`, set through plain values, are written as integers, while the other parameters
    // appear as normalized reals.
    EXPECT_EQ (text,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tessaline_Preset presetName=\"My Sound\" majorVersion=\"1\" "
               "minorVersion=\"1\" revisionVersion=\"1\" Power=\"1.0\" FXMode=\"1.0\" ChorusVibrato=\"1.0\" "
               "InputImpedance=\"1.0\" LevelControl=\"1.0\" ChorusIntensity=\"0.300000011920929\" VibDepth=\"0.5\" "
               "VibRate=\"0.5\" FullStereo=\"0.0\" Sync=\"0.0\" Spread=\"0.0\" VintageMode=\"1\" InputGain=\"0.5\" "
               "OutputGain=\"0.5\" Mix=\"1.0\" CircuitType=\"7\" newCurrentWidth=\"700\" newCurrentHeight=\"600\" isHQ=\"0.0\"/>");
}

TEST (StateDocument, PresetDocumentLeavesOutHostOnlyAttributes)
{
    QuorvitAudioProcessor processor;
    prepare (processor);
    // A preset file must not carry the editor size or the HQ switch, while the host state from the
    // same processor still does.
    const auto preset = documentText (processor, true);
    EXPECT_FALSE (preset.contains ("newCurrentWidth"));
    EXPECT_FALSE (preset.contains ("newCurrentHeight"));
    EXPECT_FALSE (preset.contains ("isHQ"));
    // Guards against HQ slipping in under any attribute name that ends in `HQ`.
    EXPECT_FALSE (preset.contains ("HQ=\""));
    EXPECT_TRUE (documentText (processor, false).contains ("isHQ"));
}

TEST (StateDocument, RoundTripsIntoAFreshInstance)
{
    QuorvitAudioProcessor source;
    prepare (source);
    // One normalized value per parameter index, so this array must hold at least `numParameters`
    // entries.
    const float values[] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.75f, 0.1f, 0.9f, 1.0f, 1.0f, 0.6f, 0.5f, 0.2f, 0.8f, 0.4f, 1.0f };
    for (int i = 0; i < numParameters; ++i)
        source.getParameter ((ParameterIndex) i).setValueNotifyingHost (values[i]);
    source.getSession().setEditorSize (933, 800);
    // The name mixes a non-ASCII character with `&`, quotes and angle brackets, so the round trip
    // checks both UTF-8 and XML escaping of attribute text.
    source.getSession().setCurrentPresetName (juce::CharPointer_UTF8 ("Ch\xc3\xb6rus & \"friends\" <1.0>"));

    const auto block = saveState (source);

    QuorvitAudioProcessor restored;
    // State is applied before the first `prepareToPlay`, as many hosts do, and the prepare that
    // follows must keep it.
    restored.setStateInformation (block.getData(), (int) block.getSize());
    prepare (restored);

    EXPECT_EQ (valuesOf (restored), valuesOf (source));
    EXPECT_EQ (restored.getSession().getEditorWidth(), 933);
    EXPECT_EQ (restored.getSession().getEditorHeight(), 800);
    EXPECT_EQ (restored.getSession().getCurrentPresetName(), source.getSession().getCurrentPresetName());
    // The loaded version is read back from the document's version attributes, which this build
    // writes as 1.1.1.
    EXPECT_EQ (restored.getSession().getLoadedVersion().major, 1);
    EXPECT_EQ (restored.getSession().getLoadedVersion().minor, 1);
    EXPECT_EQ (restored.getSession().getLoadedVersion().revision, 1);
}

TEST (StateDocument, FirstPrepareKeepsADocumentAppliedBeforeIt)
{
    QuorvitAudioProcessor processor;
    applyAsHostState (processor, "<Tessaline_Preset majorVersion=\"1\" minorVersion=\"1\" Mix=\"0.25\" ChorusIntensity=\"0.125\"/>");
    // Applying before any prepare sets this flag, and the later prepare is expected to leave the
    // applied values in place.
    EXPECT_TRUE (processor.getStateDocument().wasStateLoadedBeforeFirstPrepare());
    prepare (processor);
    EXPECT_FLOAT_EQ (processor.getParameter (MIX).getValue(), 0.25f);
    EXPECT_FLOAT_EQ (processor.getParameter (CHINT).getValue(), 0.125f);

    // Host-only attributes go into every host state, whatever was applied before.
    EXPECT_TRUE (documentText (processor, false).contains ("isHQ"));
}

/** Hosts push their own values (or restore a state) before activating; some
    restore after activating. Preparing, the first time or at a new rate, must
    neither change a value nor notify the host of one. */
TEST (StateDocument, PrepareNeitherResetsNorNotifies)
{
    // Counts parameter-change callbacks, so the test can prove that preparing notifies the host of
    // nothing.
    struct Counter : juce::AudioProcessorListener
    {
        int changes = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    QuorvitAudioProcessor processor;
    processor.getParameter (MIX).setValueNotifyingHost (0.3f);
    processor.getParameter (VIBDEP).setValueNotifyingHost (0.9f);
    processor.getParameter (HQ).setValueNotifyingHost (1.0f);
    const auto before = valuesOf (processor);

    Counter counter;
    processor.addListener (&counter);
    // Repeats a rate and then switches to new ones, so both a repeated prepare and a rate change
    // are covered.
    for (const auto rate : { 44100.0, 44100.0, 96000.0, 48000.0 })
    {
        processor.prepareToPlay (rate, 256);
        EXPECT_EQ (valuesOf (processor), before) << rate;
        // Values stay put, yet the engine flag is raised after every prepare so the engine picks
        // up all values on the next block.
        EXPECT_TRUE (processor.getEngineControl().getStatus().parametersChanged.load()) << "the next block pushes every value to the engine";
    }
    EXPECT_EQ (counter.changes, 0);
    processor.removeListener (&counter);
}

// Each case names a document, one parameter and the normalized value that parameter must hold
// after the document is applied as a preset.
TEST (StateDocument, ApplyingRules)
{
    struct Case
    {
        const char* name;
        const char* document;
        ParameterIndex index;
        float expected;
    };

    // clang-format off
    const Case cases[] = {
        { "1.0 vintage above half",     "<Tessaline_Preset majorVersion=\"1\" minorVersion=\"0\" VintageMode=\"0.7\"/>", VINT, 1.0f },
        { "1.0 vintage below half",     "<Tessaline_Preset majorVersion=\"1\" minorVersion=\"0\" VintageMode=\"0.2\"/>", VINT, 0.5f },
        { "1.0 vintage absent",         "<Tessaline_Preset majorVersion=\"1\" minorVersion=\"0\"/>",                     VINT, 1.0f },
        { "1.1 vintage absent",         "<Tessaline_Preset majorVersion=\"1\" minorVersion=\"1\"/>",                     VINT, 1.0f },
        { "1.1 vintage integer",        "<Tessaline_Preset majorVersion=\"1\" minorVersion=\"1\" VintageMode=\"0\"/>",   VINT, 0.0f },
        { "1.1 vintage real truncates", "<Tessaline_Preset majorVersion=\"1\" minorVersion=\"1\" VintageMode=\"1.9\"/>", VINT, 0.5f },
        { "no version: integer rule",   "<Tessaline_Preset VintageMode=\"1\"/>",                                         VINT, 0.5f },
        { "circuit absent",             "<Tessaline_Preset/>",                                                           MODS, 0.0f },
        { "circuit integer",            "<Tessaline_Preset CircuitType=\"23\"/>",                                        MODS, 1.0f },
        { "circuit out of range",       "<Tessaline_Preset CircuitType=\"99999999999999\"/>",                            MODS, 1.0f },
        { "mix absent returns to 100",  "<Tessaline_Preset/>",                                                           MIX, 1.0f },
        { "mix present",                "<Tessaline_Preset Mix=\"0.5\"/>",                                               MIX, 0.5f },
        { "nonsense reads as 0",        "<Tessaline_Preset Mix=\"abc\"/>",                                               MIX, 0.0f },
        { "huge value limited",         "<Tessaline_Preset LevelControl=\"1e308\"/>",                                    INLEV, 1.0f },
        { "negative value limited",     "<Tessaline_Preset LevelControl=\"-5\"/>",                                       INLEV, 0.0f },
        { "unknown attributes ignored", "<Tessaline_Preset Foo=\"1\" Spread=\"0.25\"/>",                                 SPREAD, 0.25f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        // `SCOPED_TRACE` tags any failure with the case name, since every case runs in the same
        // loop.
        SCOPED_TRACE (c.name);
        QuorvitAudioProcessor processor;
        prepare (processor);
        // Starting from 0.3 shows that an attribute absent from the document still resets the
        // parameter, as in `mix absent returns to 100`, rather than leaving it alone. Version 1.0
        // documents read `VintageMode` as a real: 0.7 gives 1.0 and 0.2 gives 0.5. From 1.1 on,
        // and with no version at all, the value is truncated to an integer, so 1.9 becomes 1 and
        // lands at 0.5.
        processor.getParameter (c.index).setValueNotifyingHost (0.3f);
        applyAsPreset (processor, c.document);
        EXPECT_FLOAT_EQ (processor.getParameter (c.index).getValue(), c.expected);
    }
}

// A preset must not move the editor size or HQ, nor any parameter locked in the session.
// `CircuitType` is loaded even while it is locked.
TEST (StateDocument, PresetLeavesEditorSizeHqAndLockedParametersAlone)
{
    QuorvitAudioProcessor processor;
    prepare (processor);
    processor.getSession().setEditorSize (933, 800);
    processor.getParameter (HQ).setValueNotifyingHost (1.0f);
    processor.getParameter (CHINT).setValueNotifyingHost (0.9f);
    processor.getParameter (MODS).setPlainValueNotifyingHost (5.0f);
    processor.getSession().setParameterLocked (CHINT, true);
    processor.getSession().setParameterLocked (MODS, true); // locks are not consulted for MODS and VINT

    applyAsPreset (processor, "<Tessaline_Preset presetName=\"P\" ChorusIntensity=\"0.1\" CircuitType=\"2\" "
                              "newCurrentWidth=\"466\" newCurrentHeight=\"400\" isHQ=\"0.0\"/>");

    EXPECT_EQ (processor.getSession().getEditorWidth(), 933);
    EXPECT_EQ (processor.getSession().getEditorHeight(), 800);
    EXPECT_FLOAT_EQ (processor.getParameter (HQ).getValue(), 1.0f);
    EXPECT_FLOAT_EQ (processor.getParameter (CHINT).getValue(), 0.9f);
    // `MODS` is checked by plain value: the document's `CircuitType="2"` replaces the 5 set above.
    EXPECT_FLOAT_EQ (processor.getParameter (MODS).getPlainValue(), 2.0f);
    EXPECT_EQ (processor.getSession().getCurrentPresetName(), "P");
}

TEST (StateDocument, HostStateSizeRules)
{
    struct Case
    {
        const char* width;
        const char* height;
        int expectedWidth;
        int expectedHeight;
    };
    // Sizes that are not positive, such as 0 and -5, keep the current size. Text that does not
    // parse keeps the current value, so `abc` leaves the width at 933. `7e2` reads only its
    // leading digits, which gives a height of 7, not 700.
    const Case cases[] = { { "1050", "900", 1050, 900 }, { "0", "-5", 933, 800 }, { "abc", "7e2", 933, 7 } };

    for (const auto& c : cases)
    {
        QuorvitAudioProcessor processor;
        prepare (processor);
        processor.getSession().setEditorSize (933, 800);
        // Each document also carries `isHQ="1.0"`, so every case checks that the host state sets
        // HQ.
        applyAsHostState (processor, juce::String ("<Tessaline_Preset newCurrentWidth=\"") + c.width
                                         + "\" newCurrentHeight=\"" + c.height + "\" isHQ=\"1.0\"/>");
        EXPECT_EQ (processor.getSession().getEditorWidth(), c.expectedWidth) << c.width;
        EXPECT_EQ (processor.getSession().getEditorHeight(), c.expectedHeight) << c.height;
        EXPECT_FLOAT_EQ (processor.getParameter (HQ).getValue(), 1.0f);
    }

    // A host state without "isHQ" switches HQ off.
    QuorvitAudioProcessor processor;
    prepare (processor);
    processor.getParameter (HQ).setValueNotifyingHost (1.0f);
    // HQ was switched on above, and a host state with no `isHQ` attribute must switch it back off.
    applyAsHostState (processor, "<Tessaline_Preset/>");
    EXPECT_FLOAT_EQ (processor.getParameter (HQ).getValue(), 0.0f);
}

TEST (StateDocument, GarbageHostDataChangesNothing)
{
    QuorvitAudioProcessor processor;
    prepare (processor);
    processor.getParameter (CHINT).setValueNotifyingHost (0.7f);
    processor.getSession().setCurrentPresetName ("Kept");
    const auto before = valuesOf (processor);

    // Builds a block with the real magic and a chosen length field, followed by the text and a
    // terminator, so each input can disagree with its header in one way.
    const auto withHeader = [] (juce::uint32 length, const juce::String& text) {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) length);
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    };

    const juce::String document = "<?xml version=\"1.0\"?><Tessaline_Preset Mix=\"0.1\"/>";
    // The inputs are: empty data, a header claiming 5 bytes it does not have, the wrong magic, a
    // zero length, lengths that are negative as a signed int, a length over text that is not XML,
    // and a length that cuts the XML short.
    const std::vector<juce::MemoryBlock> inputs = {
        {},
        juce::MemoryBlock ("VC2!\x05\0\0", 8),
        juce::MemoryBlock ("XXXX\x10\0\0\0<a/>", 12),
        withHeader (0, document),
        withHeader (0x80000000u, document), // negative length
        withHeader (0xffffffffu, document), // -1
        withHeader (9, "this is not xml at all"),
        withHeader (16, "<Tessaline_Preset Mix="),
    };

    for (const auto& input : inputs)
    {
        // None of these may change a parameter or the preset name, including the preset name being
        // cleared.
        processor.setStateInformation (input.getData(), (int) input.getSize());
        EXPECT_EQ (valuesOf (processor), before);
        EXPECT_EQ (processor.getSession().getCurrentPresetName(), "Kept");
    }

    // Null data is ignored whether or not a size comes with it.
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (valuesOf (processor), before);

    // An oversized length field is cut to the bytes present, so the document still applies.
    const auto oversized = withHeader (1000000, document);
    // The length field claims 1000000 bytes, but only the bytes actually present are read, so the
    // `Mix="0.1"` document still applies.
    processor.setStateInformation (oversized.getData(), (int) oversized.getSize());
    EXPECT_FLOAT_EQ (processor.getParameter (MIX).getValue(), 0.1f);

    // Another root tag: only the first-prepare flag is touched.
    processor.getParameter (MIX).setValueNotifyingHost (0.6f);
    // A foreign root tag leaves `Mix` at 0.6 even though it carries a `Mix` attribute.
    applyAsHostState (processor, "<SomethingElse Mix=\"0.2\"/>");
    EXPECT_FLOAT_EQ (processor.getParameter (MIX).getValue(), 0.6f);
}

TEST (StateDocument, LoadPresetFile)
{
    // A fresh folder under the temp directory keeps repeated runs from seeing older files.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("presets", "");
    ASSERT_TRUE (folder.createDirectory());

    QuorvitAudioProcessor processor;
    prepare (processor);
    processor.getParameter (SPREAD).setValueNotifyingHost (0.8f);

    // A preset written by the preset-save path, in the default text format.
    juce::XmlElement element (tessaline::StateDocument::tag);
    processor.getSession().setCurrentPresetName ("Saved");
    processor.getStateDocument().setSavingPresetFile (true);
    processor.getStateDocument().writeStateDocument (element);
    processor.getStateDocument().setSavingPresetFile (false);
    const auto file = folder.getChildFile ("Saved.svp");
    // `writeTo` with default options writes the XML header followed by CRLF, which is the format
    // checked next.
    ASSERT_TRUE (element.writeTo (file));
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_FALSE (text.contains ("isHQ"));

    processor.getParameter (SPREAD).setValueNotifyingHost (0.1f);
    // `SPREAD` was moved to 0.1 after saving, so reading back 0.8 shows the file was applied.
    EXPECT_TRUE (processor.getStateDocument().loadPresetFile (file));
    EXPECT_FLOAT_EQ (processor.getParameter (SPREAD).getValue(), 0.8f);

    // Missing, empty, corrupt or foreign files change nothing and report it. The
    // root tag compares exactly.
    processor.getParameter (SPREAD).setValueNotifyingHost (0.1f);
    folder.getChildFile ("empty.svp").create();
    folder.getChildFile ("corrupt.svp").replaceWithText ("Tessaline_Preset Spread=0.9 <<<");
    folder.getChildFile ("other.svp").replaceWithText ("<Other Spread=\"0.9\"/>");
    // Same root name in lower case, which must fail because the tag is compared case-sensitively.
    folder.getChildFile ("lower.svp").replaceWithText ("<tessaline_preset Spread=\"0.9\"/>");
    for (auto name : { "missing.svp", "empty.svp", "corrupt.svp", "other.svp", "lower.svp" })
    {
        // Each failure returns false and leaves `SPREAD` at 0.1.
        EXPECT_FALSE (processor.getStateDocument().loadPresetFile (folder.getChildFile (name))) << name;
        EXPECT_FLOAT_EQ (processor.getParameter (SPREAD).getValue(), 0.1f) << name;
    }
    folder.deleteRecursively();
}

TEST (StateDocument, MalformedUtf8IsRefused)
{
    QuorvitAudioProcessor processor;
    prepare (processor);
    processor.getParameter (MIX).setValueNotifyingHost (0.6f);

    // A lead byte with no continuation bytes, at the very end of the host data.
    juce::MemoryOutputStream out;
    const juce::String document ("<Tessaline_Preset Mix=\"0.1\" presetName=\"");
    out.write ("VC2!", 4);
    // The length counts the trailing 0xf4 byte and no terminator is written, so the data ends on a
    // lead byte that promises three continuation bytes.
    out.writeInt ((int) document.getNumBytesAsUTF8() + 1);
    out << document;
    out.writeByte ((char) 0xf4);
    processor.setStateInformation (out.getData(), (int) out.getDataSize());
    EXPECT_FLOAT_EQ (processor.getParameter (MIX).getValue(), 0.6f);

    struct Case
    {
        const char* bytes;
        bool valid;
    };
    // Valid cases use 1 to 4 bytes. Invalid ones are an impossible byte, a lead byte cut short, an
    // overlong encoding, a UTF-16 surrogate, a code point above U+10FFFF, a truncated 3-byte
    // sequence and a lone continuation byte.
    const Case cases[] = {
        { "plain", true },
        { "\xc3\xb6", true },
        { "\xe2\x82\xac", true },
        { "\xf0\x9f\x8e\xb8", true },
        { "\xff", false },
        { "\xc3", false },
        { "\xc0\xaf", false },
        { "\xed\xa0\x80", false },
        { "\xf4\x90\x80\x80", false },
        { "\xe2\x82", false },
        { "\x80", false },
    };
    // On failure the input is printed as hex, since these bytes do not display as text.
    for (const auto& c : cases)
        EXPECT_EQ (tessaline::isValidUtf8 (c.bytes, std::strlen (c.bytes)), c.valid) << juce::String::toHexString (c.bytes, (int) std::strlen (c.bytes));
}

TEST (StateDocument, HostStateTheXmlParserMishandlesIsRefused)
{
    QuorvitAudioProcessor processor;
    prepare (processor);
    processor.getParameter (MIX).setValueNotifyingHost (0.6f);

    // The three texts are a DOCTYPE declaring an entity, an unterminated character reference, and
    // a processing instruction followed by text inside the element. Each must be refused before it
    // is applied.
    for (auto text : { "<!DOCTYPE x [<!ENTITY a \"b\">]><Tessaline_Preset Mix=\"0.1\"/>",
                       "<Tessaline_Preset Mix=\"0.1\" presetName=\"&#x",
                       // A processing instruction followed by text inside an element
                       // never ends JUCE's parse.
                       "<Tessaline_Preset Mix=\"0.1\"><?pi?>text</Tessaline_Preset>" })
    {
        juce::MemoryOutputStream out;
        const juce::String document (text);
        out.write ("VC2!", 4);
        // The length matches the text exactly and no zero byte follows, unlike `withHeader`, so
        // the text itself is the only reason for refusal.
        out.writeInt ((int) document.getNumBytesAsUTF8());
        out << document;
        processor.setStateInformation (out.getData(), (int) out.getDataSize());
        // `Mix` must stay at 0.6 for every text, even though each one carries `Mix="0.1"`.
        EXPECT_FLOAT_EQ (processor.getParameter (MIX).getValue(), 0.6f) << text;
    }
}
