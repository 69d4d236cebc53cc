/*
 * Drives PresetLibrary through a fake preset box and scripted dialogs to check several things: how
 * a folder tree becomes a numbered menu, how selection steps and wraps, and that a preset loads
 * only when the box delivers a change. It also covers how save, delete and reset go through
 * asynchronous answers, and what randomise and display sync change. FakeBox calls back into the
 * library only from deliver(), so each test steps selectPreset or handleMenuResult, then deliver,
 * then checks the sound. ScriptedDialogs keeps each pending question or save callback until the
 * test answers it. The fixture wipes and recreates the storage tree around every test, and open()
 * builds the processor and library in the order the panel uses.
 */
#include "StorageTestSupport.h"

#include "processor/PluginProcessor.h"
#include "storage/PresetLibrary.h"

#include <deque>
#include <filesystem>
#include <functional>

using namespace storagetest;
using tessaline::PresetMenuEntry;

namespace
{
/** Stands in for the preset box: keeps the text, and like a combo box reports a
    change (later, when deliver() runs) only when the text differs. */
struct FakeBox : PresetLibrary::Display
{
    // Last text the library showed, compared by tests with the preset names and the "*" marker.
    juce::String text;
    // Set when a change should reach the library at the next deliver().
    bool changePending = false;
    // Stays null until open() wires it; deliver() does nothing while it is null.
    PresetLibrary* library = nullptr;

    // Like a combo box, a repeated text raises no change. Loading an entry whose text equals the
    // current one therefore needs reportChangeLater, as the same-name test relies on.
    void showPresetText (const juce::String& newText) override
    {
        if (newText != text)
        {
            text = newText;
            changePending = true;
        }
    }

    // Raises the change whatever the text is.
    void reportChangeLater() override { changePending = true; }

    void deliver()
    {
        // The flag is cleared before the call, so a change raised inside onPresetChosen waits for
        // the next deliver() instead of being lost.
        if (std::exchange (changePending, false) && library != nullptr)
            library->onPresetChosen();
    }
};

/** Records the questions; the test answers them. */
struct ScriptedDialogs : PresetDialogs
{
    struct Question
    {
        juce::String title, message;
        std::function<void (bool)> answer;
    };
    // Questions are answered first in, first out, so tests must answer them in the order the
    // library asked.
    std::deque<Question> questions;
    // Holds a single save callback; a second chooseFileToSave replaces it.
    std::function<void (const juce::File&)> pendingSave;
    juce::String saveTitle, savePattern;
    juce::File saveStart;
    juce::Array<juce::File> revealed;

    void chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& pattern,
                           std::function<void (const juce::File&)> done) override
    {
        saveTitle = title;
        saveStart = start;
        savePattern = pattern;
        pendingSave = std::move (done);
    }

    void confirm (const juce::String& title, const juce::String& message, std::function<void (bool)> done) override
    {
        questions.push_back ({ title, message, std::move (done) });
    }

    void revealFolder (const juce::File& folder) override { revealed.add (folder); }

    // The callback is cleared before it runs, so the answer may open another save dialog.
    void answerSave (const juce::File& file) { std::exchange (pendingSave, nullptr) (file); }

    // The question is removed before its answer runs, so an answer that asks again queues a fresh
    // question. On an empty queue the assertion ends the call.
    void answerQuestion (bool ok)
    {
        ASSERT_FALSE (questions.empty());
        auto question = std::move (questions.front());
        questions.pop_front();
        question.answer (ok);
    }
};

class PresetLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        removeStorageTree();
        ASSERT_TRUE (presetsFolder().createDirectory());
    }

    // The library is released first because it was built over a reference to the processor.
    void TearDown() override
    {
        library.reset();
        processor.reset();
        removeStorageTree();
    }

    /** Builds the processor (which reads the settings and applies "00 - INIT") and
        a library over the current tree, the way the panel sets up its box. */
    void open()
    {
        // Replaces any earlier processor and library, so a test can call open() again after
        // rewriting the tree.
        processor = std::make_unique<QuorvitAudioProcessor>();
        library = std::make_unique<PresetLibrary> (*processor, box, dialogs);
        // Wired before the rescan, so the deliver() at the end reaches the new library.
        box.library = library.get();
        library->rescanPresets (library->getPresetsFolder());
        library->selectPreset (0);
        library->syncPresetDisplay();
        box.deliver();
    }

    // Normalised MIX value, used throughout as the fingerprint of which preset is loaded.
    float mix() const { return processor->getParameter (tessaline::MIX).getValue(); }
    void setMix (float value) { processor->getParameter (tessaline::MIX).setValueNotifyingHost (value); }
    juce::File preset (const char* relativePath) const { return presetsFolder().getChildFile (relativePath); }

    FakeBox box;
    ScriptedDialogs dialogs;
    std::unique_ptr<QuorvitAudioProcessor> processor;
    std::unique_ptr<PresetLibrary> library;
};

// Flattens the menu into lines: folders in brackets with children indented two spaces per level,
// and items as "id name", with " *" when ticked.
juce::StringArray describe (const std::vector<PresetMenuEntry>& menu)
{
    juce::StringArray lines;
    for (const auto& entry : menu)
    {
        if (entry.isFolder)
        {
            lines.add ("[" + entry.name + "]");
            for (const auto& line : describe (entry.children))
                lines.add ("  " + line);
        }
        else
        {
            lines.add (juce::String (entry.itemId) + " " + entry.name + (entry.ticked ? " *" : ""));
        }
    }
    return lines;
}
} // namespace

//==============================================================================
TEST_F (PresetLibraryTest, MenuMirrorsTheTreeInNaturalOrder)
{
    writePreset (preset ("Factory/00 - INIT.svp"), 1.0f);
    writePreset (preset ("Factory/Lush.svp"), 0.5f);
    writePreset (preset ("User/Mine.svp"), 0.5f);
    writePreset (preset ("User/Preset 10.svp"), 0.5f);
    writePreset (preset ("User/preset 2.svp"), 0.5f);
    writePreset (preset ("User/A.SVP"), 0.5f);
    writePreset (preset (juce::CharPointer_UTF8 ("User/Kl\xc3\xa4nge v1.2.svp")), 0.5f);
    writeFile (preset ("User/notes.txt"), "not a preset");
    writeFile (preset ("User/.svp"), "hidden, but a preset file");
    ASSERT_TRUE (preset ("Empty").createDirectory());
    writePreset (preset ("B loose.svp"), 0.5f);
    ASSERT_TRUE (preset ("C folder").createDirectory());

    // The second argument is the zero-based index of the ticked entry, and item ids are index + 1:
    // 1 ticks id 2, "00 - INIT". The expected list shows extensions matched without regard to
    // case, numbers sorted naturally ("preset 2" before "Preset 10"), and folders with no presets
    // dropped.
    const auto menu = tessaline::scanPresetTree (presetsFolder(), 1);

    // Folders and files mixed, no folders-first rule; folders without presets left out.
    const juce::StringArray expected {
        "1 B loose",
        "[Factory]",
        "  2 00 - INIT *",
        "  3 Lush",
        "[User]",
        "  4 .svp",
        "  5 A",
        juce::String (juce::CharPointer_UTF8 ("  6 Kl\xc3\xa4nge v1.2")),
        "  7 Mine",
        "  8 preset 2",
        "  9 Preset 10",
    };
    EXPECT_EQ (describe (menu.menu).joinIntoString ("\n"), expected.joinIntoString ("\n"));
    ASSERT_EQ (menu.getCount(), 9);
    // paths is zero-based, so paths[4] is item id 5, "A", holding the file's real name with its
    // upper-case extension.
    EXPECT_EQ (menu.paths[4], preset ("User/A.SVP").getFullPathName());
}

// Each folder is listed once, where it really is; links out of the tree are
// followed, and a link to a huge folder adds nothing that holds no presets.
TEST_F (PresetLibraryTest, LinkedFoldersAreListedOnceWhereTheyAre)
{
    writePreset (preset ("Loop/One.svp"), 0.5f);
    // This link points from inside Loop back to Loop, a cycle, and the scan must not list Loop
    // again.
    ASSERT_TRUE (preset ("Loop").createSymbolicLink (preset ("Loop/Again"), true));
    ASSERT_TRUE (preset ("Loop").createSymbolicLink (preset ("A link to Loop"), true));
    ASSERT_TRUE (presetsFolder().createSymbolicLink (preset ("Z link to the root"), true));

    const auto shared = storageRoot().getChildFile ("Shared bank");
    writePreset (shared.getChildFile ("Two.svp"), 0.5f);
    // A link out of the tree to a bank kept beside the presets folder, which the scan follows.
    ASSERT_TRUE (shared.createSymbolicLink (preset ("Shared"), true));

    ASSERT_TRUE (juce::File ("/usr").createSymbolicLink (preset ("Usr"), true));
    // Sorted last, so what the machine's own disk holds cannot shift the IDs above.
    ASSERT_TRUE (juce::File ("/").createSymbolicLink (preset ("Zz everything"), true));

    // With a tick index of 0, "One", the first item, is ticked.
    const auto scan = tessaline::scanPresetTree (presetsFolder(), 0);
    ASSERT_GE (scan.menu.size(), 2u);
    const std::vector<tessaline::PresetMenuEntry> ours (scan.menu.begin(), scan.menu.begin() + 2);
    EXPECT_EQ (describe (ours).joinIntoString ("\n"), "[Loop]\n  1 One *\n[Shared]\n  2 Two");
    ASSERT_GE (scan.paths.size(), 2);
    EXPECT_EQ (scan.paths[0], preset ("Loop/One.svp").getFullPathName());
    EXPECT_EQ (scan.paths[1], preset ("Shared/Two.svp").getFullPathName());

    // The link to "/" may show presets found elsewhere on this machine, but never
    // this tree or the linked bank a second time.
    for (size_t i = 2; i < scan.menu.size(); ++i)
        EXPECT_EQ (scan.menu[i].name, "Zz everything");
    // Canonical storage root with a trailing slash; rfind(root, 0) == 0 tests whether a path
    // starts with it.
    const auto root = std::filesystem::canonical (storageRoot().getFullPathName().toStdString()).string() + "/";
    // Any path past the first two must resolve outside the storage root, so neither this tree nor
    // the shared bank is found again through the root links.
    for (int i = 2; i < scan.paths.size(); ++i)
        EXPECT_NE (std::filesystem::canonical (scan.paths[i].toStdString()).string().rfind (root, 0), 0u) << scan.paths[i];
}

TEST_F (PresetLibraryTest, MissingOrEmptyFolderGivesAnEmptyList)
{
    // SetUp leaves an empty presets folder, so the list is empty.
    open();
    EXPECT_EQ (library->getPresetCount(), 0);
    EXPECT_EQ (box.text, "");

    // Stepping over an empty list loads nothing, and MIX keeps its default of 1.
    library->selectPreviousPreset();
    library->selectNextPreset();
    box.deliver();
    EXPECT_EQ (box.text, "");
    EXPECT_EQ (mix(), 1.0f);

    // A folder that does not exist scans to an empty list.
    EXPECT_TRUE (library->rescanPresets (preset ("does not exist")).empty());
}

// Previous and next from a selected index B over n presets; -1 means nothing is selected.
TEST_F (PresetLibraryTest, PreviousAndNextWrap)
{
    // A previous of -1 stands for "selection unchanged". With no presets, next still yields 0. A
    // selection past the end steps to 0 either way, and -2 of 3 steps to 2 either way.
    const struct
    {
        int selected, count, previous, next;
    } cases[] = {
        { 0, 3, 2, 1 },
        { 2, 3, 1, 0 },
        { 1, 3, 0, 2 },
        { 1, 1, 0, 0 },
        { 0, 1, 0, 0 },
        { 5, 3, 0, 0 }, // beyond the list (after a delete)
        { 0, 0, -1, 0 },
        { 1, 0, 0, 0 },
        { -2, 3, 2, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("selected ") + juce::String (c.selected) + " of " + juce::String (c.count));
        // Each case starts from an empty tree and a new processor and library.
        removeStorageTree();
        for (int i = 0; i < c.count; ++i)
            writePreset (preset (("Bank/P" + juce::String (i) + ".svp").toRawUTF8()), 0.5f);
        open();
        ASSERT_EQ (library->getPresetCount(), c.count);

        library->selectPreset (c.selected);
        library->selectPreviousPreset();
        EXPECT_EQ (library->getSelectedPresetIndex(), c.previous == -1 ? c.selected : c.previous);

        library->selectPreset (c.selected);
        library->selectNextPreset();
        EXPECT_EQ (library->getSelectedPresetIndex(), c.next);
        // With zero presets the index is out of range, and StringArray's [] then gives an empty
        // string, matching the empty box.
        EXPECT_EQ (box.text, library->getPresetNames()[c.next]);
    }
}

TEST_F (PresetLibraryTest, ChoosingAPresetLoadsItOnce)
{
    writePreset (preset ("Factory/00 - INIT.svp"), 1.0f);
    writePreset (preset ("Factory/Half.svp"), 0.5f);
    writePreset (preset ("Factory/Quarter.svp"), 0.25f);
    open();
    EXPECT_EQ (box.text, "00 - INIT");
    EXPECT_EQ (processor->getSession().getCurrentPresetIndex(), 0.0f);

    // The selection and text move at once, but MIX changes only after deliver().
    library->selectNextPreset();
    EXPECT_EQ (mix(), 1.0f) << "the load waits for the box's change";
    box.deliver();
    EXPECT_EQ (mix(), 0.5f);
    EXPECT_EQ (processor->getSession().getCurrentPresetIndex(), 1.0f);
    EXPECT_EQ (processor->getSession().getCurrentPresetName(), "Half");
    EXPECT_EQ (library->getDisplayedPresetName(), "Half");

    // Picking the current entry again loads nothing.
    setMix (0.9f);
    // Menu ids are index + 1, so 2 is "Half", the entry already current.
    library->handleMenuResult (2);
    box.deliver();
    EXPECT_EQ (mix(), 0.9f);

    library->handleMenuResult (3);
    box.deliver();
    EXPECT_EQ (mix(), 0.25f);

    // Result 0 and the open-folder item change no selection; the folder item only reveals the
    // presets folder.
    library->handleMenuResult (0);
    library->handleMenuResult (PresetLibrary::openPresetsFolderItemId);
    ASSERT_EQ (dialogs.revealed.size(), 1);
    EXPECT_EQ (dialogs.revealed[0], presetsFolder());
    EXPECT_EQ (library->getSelectedPresetIndex(), 2);
}

// Files that are not presets, or vanish after the scan, change nothing when chosen.
TEST_F (PresetLibraryTest, BadPresetFilesChangeNothing)
{
    // File names start with 0-9 or a-b so that sorting puts "0 Good" at index 0 and the bad files
    // after it.
    writePreset (preset ("Bank/0 Good.svp"), 0.5f);
    writeFile (preset ("Bank/1 Empty.svp"), "");
    writeFile (preset ("Bank/2 Truncated.svp"), "<?xml version=\"1.0\"?><Tessaline_Preset presetName=\"T\" Mix=\"0.1");
    writeFile (preset ("Bank/3 Other root.svp"), "<Something presetName=\"O\" Mix=\"0.1\"/>");
    writeFile (preset ("Bank/4 Binary.svp"), juce::String::charToString (0xfffd) + "\x01\x02<<>>&&;;");
    writeFile (preset ("Bank/5 Entity.svp"), "<!DOCTYPE x [<!ENTITY e SYSTEM \"/etc/hostname\">]><Tessaline_Preset presetName=\"&e;\" Mix=\"0.1\"/>");
    writeFile (preset ("Bank/6 Huge.svp"), "<Tessaline_Preset presetName=\"H\" Mix=\"0.1\" pad=\"" + juce::String::repeatedString ("x", 1 << 20) + "\"/>");
    writeFile (preset ("Bank/7 Nested.svp"), "<Tessaline_Preset Mix=\"0.1\">" + juce::String::repeatedString ("<a>", 200000));
    writePreset (preset ("Bank/8 Vanishes.svp"), 0.1f);
    const char badUtf8[] = "<Tessaline_Preset presetName=\"\xc3\" Mix=\"0.1\"/>\xf0\x9f";
    ASSERT_TRUE (preset ("Bank/9 Bad UTF-8.svp").replaceWithData (badUtf8, sizeof (badUtf8) - 1));
    writeFile (preset ("Bank/a Cut reference.svp"), "<Tessaline_Preset presetName=\"x\" Mix=\"0.1\"><b>&#x");
    writeFile (preset ("Bank/b Surrogate.svp"), "<Tessaline_Preset presetName=\"&#xD800;\" Mix=\"0.1\"/>");
    open();
    ASSERT_EQ (library->getPresetCount(), 12);

    library->handleMenuResult (1);
    box.deliver();
    ASSERT_EQ (mix(), 0.5f);

    // Deleted after the scan, so the entry stays listed and the count stays 12.
    ASSERT_TRUE (preset ("Bank/8 Vanishes.svp").deleteFile());
    for (int index = 1; index < 12; ++index)
    {
        SCOPED_TRACE (library->getPresetNames()[index]);
        // For each bad file the selection, text and session index move, while the sound and the
        // current preset name stay those of "0 Good".
        library->selectPreset (index);
        box.deliver();
        EXPECT_EQ (mix(), 0.5f);
        EXPECT_EQ (processor->getSession().getCurrentPresetName(), "0 Good");
        EXPECT_EQ (processor->getSession().getCurrentPresetIndex(), (float) index) << "the index is taken all the same";
        EXPECT_EQ (box.text, library->getPresetNames()[index]);
    }
}

//==============================================================================
TEST_F (PresetLibraryTest, SaveWritesThePresetAndShowsIt)
{
    writePreset (preset ("Factory/00 - INIT.svp"), 1.0f);
    ASSERT_TRUE (preset ("User").createDirectory());
    open();

    setMix (0.3f);
    processor->getSession().setEditorSize (1050, 900);
    // Marking a change appends "*" to the shown name.
    library->markPresetModified();
    EXPECT_EQ (box.text, "00 - INIT*");

    // The dialog opens on the User folder with the title "Save Preset" and the pattern "*.svp".
    library->savePresetAs();
    EXPECT_EQ (dialogs.saveTitle, "Save Preset");
    EXPECT_EQ (dialogs.savePattern, "*.svp");
    EXPECT_EQ (dialogs.saveStart, preset ("User"));

    const auto file = preset (juce::CharPointer_UTF8 ("User/Kl\xc3\xa4nge v1.2 (dark).svp"));
    dialogs.answerSave (file);
    box.deliver();

    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    // The saved file starts with an XML header ending in CRLF. Its root is the preset tag,
    // presetName equals the file stem, and no editor-size or HQ attribute is written.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    const auto saved = juce::parseXML (file);
    EXPECT_EQ (saved->getTagName(), "Tessaline_Preset");
    EXPECT_EQ (saved->getStringAttribute ("presetName"), file.getFileNameWithoutExtension());
    EXPECT_FALSE (saved->hasAttribute ("newCurrentWidth") || saved->hasAttribute ("newCurrentHeight") || saved->hasAttribute ("isHQ"));
    EXPECT_FLOAT_EQ ((float) saved->getDoubleAttribute ("Mix"), 0.3f);

    EXPECT_FALSE (processor->getSettings().presetModified);
    // After saving, this setting holds the saved file's full path.
    EXPECT_EQ (processor->getSettings().userPresetFolder, file.getFullPathName());
    EXPECT_EQ (processor->getSession().getCurrentPresetName(), file.getFileNameWithoutExtension());
    EXPECT_EQ (box.text, file.getFileNameWithoutExtension());
    // After the rescan the menu holds INIT at 0 and the new file at 1.
    EXPECT_EQ (library->getSelectedPresetIndex(), 1);
    EXPECT_EQ (processor->getSession().getCurrentPresetIndex(), 1.0f);
    // ScriptedDialogs records the start folder only when a save dialog opens, so this still shows
    // the first save.
    EXPECT_EQ (dialogs.saveStart, preset ("User")) << "unchanged until the next save";

    // It loads back under its name.
    library->handleMenuResult (1);
    box.deliver();
    setMix (1.0f);
    library->handleMenuResult (2);
    box.deliver();
    EXPECT_FLOAT_EQ (mix(), 0.3f);
}

TEST_F (PresetLibraryTest, SavingADuplicateNameShowsTheFileJustSaved)
{
    writePreset (preset ("Factory/Mine.svp"), 0.9f);
    writePreset (preset ("Factory/Other.svp"), 0.8f);
    ASSERT_TRUE (preset ("User").createDirectory());
    open();

    setMix (0.3f);
    library->savePresetAs();
    dialogs.answerSave (preset ("User/Mine.svp"));
    box.deliver();

    // Entry 2 is the file just written, not the Factory preset of the same name at 0, and nothing
    // is loaded over the current sound.
    EXPECT_EQ (library->getSelectedPresetIndex(), 2);
    EXPECT_EQ (processor->getSession().getCurrentPresetIndex(), 2.0f);
    EXPECT_EQ (mix(), 0.3f) << "the earlier preset of the same name is not loaded over the sound";
}

TEST_F (PresetLibraryTest, SavingOutsideTheTreeKeepsTheSound)
{
    writePreset (preset ("Factory/A.svp"), 0.9f);
    writePreset (preset ("Factory/B.svp"), 0.8f);
    open();

    setMix (0.3f);
    library->savePresetAs();
    const auto outside = storageRoot().getChildFile ("Elsewhere/Outside.svp");
    ASSERT_TRUE (outside.getParentDirectory().createDirectory());
    dialogs.answerSave (outside);
    box.deliver();

    EXPECT_TRUE (outside.existsAsFile());
    // The file lies outside the presets folder, so it gets no menu entry.
    EXPECT_EQ (box.text, "Outside") << "the box names the sound just saved, though it has no entry";
    EXPECT_EQ (mix(), 0.3f);
    EXPECT_EQ (processor->getSession().getCurrentPresetName(), "Outside");

    library->markPresetModified();
    EXPECT_EQ (box.text, "Outside*");
    box.deliver();
    EXPECT_EQ (mix(), 0.3f);

    // With the saved file outside the list, next lands on entry 0, "A", and loads it.
    library->selectNextPreset();
    box.deliver();
    EXPECT_EQ (box.text, "A");
    EXPECT_FLOAT_EQ (mix(), 0.9f);
}

// Some save dialogs return the typed name as it is: the preset still lands where
// the menu lists it, and an existing file of the completed name is only replaced
// after asking.
TEST_F (PresetLibraryTest, SaveAddsTheMissingExtension)
{
    writePreset (preset ("User/Taken.svp"), 0.9f);
    open();
    setMix (0.3f);

    library->savePresetAs();
    // A name without ".svp" is saved with the extension added, and no extensionless file is left.
    dialogs.answerSave (preset ("User/MySound"));
    box.deliver();
    EXPECT_TRUE (preset ("User/MySound.svp").existsAsFile());
    EXPECT_FALSE (preset ("User/MySound").exists());
    EXPECT_EQ (box.text, "MySound");
    EXPECT_EQ (library->getPresetNames()[library->getSelectedPresetIndex()], "MySound");

    const auto takenBefore = bytesOf (preset ("User/Taken.svp"));
    library->savePresetAs();
    dialogs.answerSave (preset ("User/Taken"));
    // The completed name exists, so the library asks first, naming "Taken.svp".
    ASSERT_EQ (dialogs.questions.size(), 1u);
    EXPECT_TRUE (dialogs.questions.front().message.contains ("Taken.svp"));
    dialogs.answerQuestion (false);
    EXPECT_EQ (bytesOf (preset ("User/Taken.svp")), takenBefore);

    library->savePresetAs();
    dialogs.answerSave (preset ("User/Taken"));
    dialogs.answerQuestion (true);
    box.deliver();
    EXPECT_NE (bytesOf (preset ("User/Taken.svp")), takenBefore);
    EXPECT_EQ (box.text, "Taken");
    EXPECT_EQ (mix(), 0.3f);
}

// Neighbours of the same name in different folders: stepping between them shows
// the same text, and must load the entry all the same.
TEST_F (PresetLibraryTest, LoadingFollowsTheEntryNotItsText)
{
    writePreset (preset ("A/Same.svp"), 0.2f);
    writePreset (preset ("B/Same.svp"), 0.7f);
    open();

    library->handleMenuResult (1);
    box.deliver();
    EXPECT_FLOAT_EQ (mix(), 0.2f);

    // Both entries read "Same", so the box's text does not change. The load must still happen,
    // which is what reportChangeLater provides.
    library->selectNextPreset();
    box.deliver();
    EXPECT_EQ (box.text, "Same");
    EXPECT_FLOAT_EQ (mix(), 0.7f);
    EXPECT_EQ (processor->getSession().getCurrentPresetIndex(), 1.0f);

    // A knob drag afterwards loads nothing over the sound.
    setMix (0.5f);
    // The marker changes the text to "Same*"; delivering that change loads nothing.
    library->markPresetModified();
    box.deliver();
    EXPECT_FLOAT_EQ (mix(), 0.5f);

    library->selectPreviousPreset();
    box.deliver();
    EXPECT_FLOAT_EQ (mix(), 0.2f);
}

TEST_F (PresetLibraryTest, CancelledOrFailedSaveChangesNothing)
{
    writePreset (preset ("User/Mine.svp"), 0.9f);
    open();
    library->handleMenuResult (1);
    box.deliver();
    setMix (0.3f);
    library->markPresetModified();

    library->savePresetAs();
    // An empty File answers the dialog as cancelled.
    dialogs.answerSave ({});
    box.deliver();
    EXPECT_EQ (box.text, "Mine*");
    EXPECT_TRUE (processor->getSettings().presetModified);

    // Overwriting a preset in a folder that cannot be written: the old file stays.
    const auto before = bytesOf (preset ("User/Mine.svp"));
    // The save to the read-only folder is answered while the folder is read-only, so the overwrite
    // fails and the old bytes stay.
    withReadOnlyFolder (preset ("User"), [&] {
        library->savePresetAs();
        dialogs.answerSave (preset ("User/Mine.svp"));
    });
    library->savePresetAs();
    // A target inside folders that do not exist fails without creating them.
    dialogs.answerSave (preset ("Missing/Folder/New.svp"));
    box.deliver();

    EXPECT_EQ (bytesOf (preset ("User/Mine.svp")), before);
    EXPECT_FALSE (preset ("Missing").exists());
    EXPECT_EQ (processor->getSession().getCurrentPresetName(), "Mine");
    EXPECT_TRUE (processor->getSettings().presetModified);
    EXPECT_EQ (box.text, "Mine*");
    EXPECT_EQ (mix(), 0.3f);
}

//==============================================================================
TEST_F (PresetLibraryTest, DeleteSelectsAndLoadsThePreviousEntry)
{
    for (int i = 0; i < 5; ++i)
        writePreset (preset (("Bank/P" + juce::String (i) + ".svp").toRawUTF8()), 0.1f * (float) (i + 1));
    open();

    // Item 5 is index 4, "P4", whose MIX is 0.5.
    library->handleMenuResult (5);
    box.deliver();
    ASSERT_EQ (processor->getSession().getCurrentPresetIndex(), 4.0f);

    library->deleteCurrentPreset();
    ASSERT_EQ (dialogs.questions.size(), 1u);
    EXPECT_EQ (dialogs.questions.front().title, "Delete preset");
    EXPECT_EQ (dialogs.questions.front().message, "Do you want to permanently delete P4?");

    // Declining keeps the file and the count.
    dialogs.answerQuestion (false);
    EXPECT_TRUE (preset ("Bank/P4.svp").existsAsFile());
    EXPECT_EQ (library->getPresetCount(), 5);

    library->deleteCurrentPreset();
    dialogs.answerQuestion (true);
    box.deliver();
    EXPECT_FALSE (preset ("Bank/P4.svp").exists());
    EXPECT_EQ (library->getPresetCount(), 4);
    // The previous entry, index 3 ("P3", MIX 0.1 * 4 = 0.4), is selected and loaded.
    EXPECT_EQ (library->getSelectedPresetIndex(), 3);
    EXPECT_EQ (processor->getSession().getCurrentPresetIndex(), 3.0f);
    EXPECT_FLOAT_EQ (mix(), 0.4f);
}

TEST_F (PresetLibraryTest, DeleteThatFailsChangesNothing)
{
    writePreset (preset ("Bank/A.svp"), 0.5f);
    writePreset (preset ("Bank/B.svp"), 0.6f);
    open();
    library->handleMenuResult (2);
    box.deliver();

    // The delete is confirmed while the folder is read-only, so the file stays and the selection
    // and text are kept.
    withReadOnlyFolder (preset ("Bank"), [&] {
        library->deleteCurrentPreset();
        dialogs.answerQuestion (true);
    });
    box.deliver();

    EXPECT_TRUE (preset ("Bank/B.svp").existsAsFile());
    EXPECT_EQ (library->getSelectedPresetIndex(), 1);
    EXPECT_EQ (box.text, "B");
}

TEST_F (PresetLibraryTest, ResetReloadsTheFileAndClearsTheMarker)
{
    writePreset (preset ("Bank/A.svp"), 0.5f);
    open();
    library->handleMenuResult (1);
    box.deliver();

    setMix (0.2f);
    library->markPresetModified();
    EXPECT_EQ (box.text, "A*");

    library->resetPreset();
    ASSERT_EQ (dialogs.questions.size(), 1u);
    EXPECT_EQ (dialogs.questions.front().title, "Reset preset");
    // Declining the reset leaves both the sound and the marker.
    dialogs.answerQuestion (false);
    EXPECT_EQ (mix(), 0.2f);
    EXPECT_EQ (box.text, "A*");

    library->resetPreset();
    // Accepting reloads the file's MIX of 0.5, clears the marker and keeps index 0.
    dialogs.answerQuestion (true);
    box.deliver();
    EXPECT_EQ (mix(), 0.5f);
    EXPECT_EQ (box.text, "A");
    EXPECT_FALSE (processor->getSettings().presetModified);
    EXPECT_EQ (processor->getSession().getCurrentPresetIndex(), 0.0f);
}

TEST_F (PresetLibraryTest, RandomiseLeavesProtectedAndLockedParametersAlone)
{
    writePreset (preset ("Bank/A.svp"), 0.5f);
    open();
    library->handleMenuResult (1);
    box.deliver();

    // Locking VIBDEP, then moving it by hand, gives a value that randomising must leave alone.
    processor->getSession().setParameterLocked (tessaline::VIBDEP, true);
    processor->getParameter (tessaline::VIBDEP).setValueNotifyingHost (0.123f);

    const auto& parameters = processor->getParameters();
    std::vector<float> before;
    for (auto* p : parameters)
        before.push_back (p->getValue());

    std::vector<bool> changed (before.size(), false);
    // A fixed seed makes the 20 rounds repeat. A parameter counts as changed if any round moved
    // it.
    library->getRandom().setSeed (1234);
    for (int round = 0; round < 20; ++round)
    {
        library->randomizeParameters();
        // Parameters are indexed by ParameterIndex, relying on the host order checked in
        // ParameterTests.
        for (size_t i = 0; i < before.size(); ++i)
            changed[i] = changed[i] || parameters[(int) i]->getValue() != before[i];
    }

    using namespace tessaline;
    for (auto index : { HQ, POWER, IGAIN, OGAIN, MIX, MODS, VIBDEP })
        EXPECT_FALSE (changed[(size_t) index]) << parameterTable[(size_t) index].id;
    for (auto index : { FXMODE, CHVIB, INSW, INLEV, CHINT, VIBRATE, STEREO, SYNC, SPREAD, VINT })
        EXPECT_TRUE (changed[(size_t) index]) << parameterTable[(size_t) index].id;

    EXPECT_TRUE (processor->getSettings().presetModified);
    EXPECT_EQ (box.text, "A*");
    box.deliver();
    // Randomising marks the preset modified, and delivering the marker's text loads nothing.
    EXPECT_EQ (processor->getSession().getCurrentPresetIndex(), 0.0f) << "the marker's text change loads nothing";
}

//==============================================================================
TEST_F (PresetLibraryTest, SyncShowsTheStartupPresetAndTheMarker)
{
    writePreset (preset ("Factory/00 - INIT.svp"), 1.0f);
    writePreset (preset ("Factory/01 - Other.svp"), 0.5f);
    open();
    EXPECT_EQ (processor->getSession().getCurrentPresetName(), "00 - INIT");
    EXPECT_EQ (box.text, "00 - INIT");
    EXPECT_EQ (processor->getSession().getCurrentPresetIndex(), 0.0f);

    // A second editor after a knob was turned shows the marker again.
    processor->getSettings().presetModified = true;
    library->syncPresetDisplay();
    EXPECT_EQ (box.text, "00 - INIT*");

    // A current preset that is not in the list: entry 1 is shown, nothing loads.
    processor->getSession().setCurrentPresetName ("Gone");
    setMix (0.7f);
    library->syncPresetDisplay();
    box.deliver();
    EXPECT_EQ (library->getSelectedPresetIndex(), 1);
    EXPECT_EQ (processor->getSession().getCurrentPresetIndex(), 1.0f);
    EXPECT_EQ (box.text, "01 - Other*");
    EXPECT_EQ (mix(), 0.7f);
}

TEST_F (PresetLibraryTest, AnswersAfterTheLibraryIsGoneAreIgnored)
{
    writePreset (preset ("Bank/A.svp"), 0.5f);
    open();
    // Both a delete question and a save callback are left pending when the library is destroyed.
    library->deleteCurrentPreset();
    library->savePresetAs();
    library.reset();

    // Answering after the library is gone deletes nothing and writes nothing.
    dialogs.answerQuestion (true);
    dialogs.answerSave (preset ("Bank/New.svp"));
    EXPECT_TRUE (preset ("Bank/A.svp").existsAsFile());
    EXPECT_FALSE (preset ("Bank/New.svp").exists());
}
