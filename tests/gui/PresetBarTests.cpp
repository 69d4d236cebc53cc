// The preset bar on the panel and the remembered editor size: the panel's side of the
// preset library and of the per-user settings, on real files in the test's HOME.

#include "gui/GuiTestSupport.h"
#include "unit/StorageTestSupport.h"

#include "storage/PluginSettings.h"

#include <gtest/gtest.h>

using namespace guitest;
using namespace storagetest;
using namespace tessaline;

namespace
{
// Answers each dialog at once without showing anything, and logs every question into the fixture's
// array, which must outlive it. Save is given an empty File and confirm is given false, so neither
// writes nor deletes a preset.
struct RecordingDialogs : PresetDialogs
{
    juce::StringArray* questions;
    explicit RecordingDialogs (juce::StringArray& log) : questions (&log) {}

    void chooseFileToSave (const juce::String& title, const juce::File&, const juce::String& pattern,
                           std::function<void (const juce::File&)> done) override
    {
        // The save entry is logged as its title followed by its file pattern, for example "Save
        // Preset *.svp".
        questions->add (title + " " + pattern);
        done ({});
    }
    void confirm (const juce::String& title, const juce::String&, std::function<void (bool)> done) override
    {
        questions->add (title);
        done (false);
    }
    void revealFolder (const juce::File&) override { questions->add ("reveal"); }
};

// The preset tree is written before the processor is built, so the processor's library sees it. In
// TearDown the panel goes first, then pending messages are pumped, then the processor, because the
// panel holds a reference to the processor.
class PresetBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeSmallPresetTree();
        processor = std::make_unique<QuorvitAudioProcessor>();
    }

    void TearDown() override
    {
        panel.reset();
        pumpPending();
        processor.reset();
        removeStorageTree();
    }

    void openPanel()
    {
        // Each panel gets dialogs that log into this fixture's questions.
        panel = std::make_unique<Zem_Quorvit_Window> (*processor, std::make_unique<RecordingDialogs> (questions));
        pumpPending();
    }

    juce::String boxText() const { return panel->presetMenu.getText(); }

    std::unique_ptr<QuorvitAudioProcessor> processor;
    std::unique_ptr<Zem_Quorvit_Window> panel;
    juce::StringArray questions;
};
} // namespace

TEST_F (PresetBar, CurrentPresetIsSelectedOnceAtTheFirstRefresh)
{
    // The preset is loaded before the panel exists. The panel starts with a sync pending and
    // already shows "Lush". The first refresh clears the flag and sets index 1, since "00 - INIT"
    // sorts first.
    processor->getStateDocument().loadPresetFile (presetsFolder().getChildFile ("Factory/Lush.svp"));
    openPanel();
    EXPECT_TRUE (panel->presetMenuSyncPending);
    EXPECT_EQ (boxText(), "Lush");

    panel->refreshFromProcessor();
    pumpPending();
    EXPECT_FALSE (panel->presetMenuSyncPending);
    EXPECT_EQ (boxText(), "Lush");
    EXPECT_FLOAT_EQ (processor->getSession().getCurrentPresetIndex(), 1.0f);

    // Later refreshes leave the box alone.
    processor->getSession().setCurrentPresetName ("Mine");
    panel->refreshFromProcessor();
    pumpPending();
    EXPECT_EQ (boxText(), "Lush");
}

TEST_F (PresetBar, NoSyncAtTheFirstRefreshAfterAHostState)
{
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // A state round trip through the host calls means the panel opens with no sync pending.
    processor->setStateInformation (state.getData(), (int) state.getSize());

    openPanel();
    EXPECT_FALSE (panel->presetMenuSyncPending);
}

TEST_F (PresetBar, PreviousAndNextStepThroughThePresetsAndLoadThem)
{
    processor->getStateDocument().loadPresetFile (presetsFolder().getChildFile ("Factory/Lush.svp"));
    openPanel();

    // The library order is "00 - INIT", "Lush", "Mine". Next from "Lush" goes to "Mine" and then
    // wraps to "00 - INIT", and Previous walks back. Each step loads the preset, which the MIX
    // value stored in each file confirms.
    const std::pair<Zem_TextButton*, const char*> steps[] = {
        { &panel->nextButton, "Mine" },
        { &panel->nextButton, "00 - INIT" },
        { &panel->prevButton, "Mine" },
        { &panel->prevButton, "Lush" }
    };
    const std::map<juce::String, float> mixOf { { "00 - INIT", 1.0f }, { "Lush", 0.5f }, { "Mine", 0.25f } };

    for (const auto& [button, expected] : steps)
    {
        click (*button);
        pumpPending();
        EXPECT_EQ (boxText(), expected);
        EXPECT_EQ (processor->getSession().getCurrentPresetName(), expected);
        EXPECT_FLOAT_EQ (processor->getParameter (MIX).getValue(), mixOf.at (expected));
    }
}

// The box reports no change for the text it already shows: stepping onto a
// neighbour of the same name must load it all the same.
TEST_F (PresetBar, NextLoadsANeighbourOfTheSameName)
{
    // A second "Lush", with MIX 0.75, is added to the User folder. It sorts right after the
    // Factory one, so Next moves from index 1 to 2 while the box text stays the same.
    writePreset (presetsFolder().getChildFile ("User/Lush.svp"), 0.75f);
    processor->getStateDocument().loadPresetFile (presetsFolder().getChildFile ("Factory/Lush.svp"));
    openPanel();
    panel->refreshFromProcessor();
    pumpPending();
    ASSERT_EQ (boxText(), "Lush");
    ASSERT_FLOAT_EQ (processor->getParameter (MIX).getValue(), 0.5f);

    click (panel->nextButton); // Factory/00 - INIT, Factory/Lush, User/Lush, User/Mine
    pumpPending();
    EXPECT_EQ (boxText(), "Lush");
    EXPECT_FLOAT_EQ (processor->getParameter (MIX).getValue(), 0.75f);
    EXPECT_FLOAT_EQ (processor->getSession().getCurrentPresetIndex(), 2.0f);
}

TEST_F (PresetBar, RandomizeLeavesLockedAndProtectedParametersAlone)
{
    openPanel();
    // Chorus intensity and output are locked through their menus. The refresh mirrors those locks
    // into the session before randomising.
    panel->chorusIntensityKnob.handleLockMenuResult (Zem_LockableControl::lockItemId);
    panel->outKnob.handleLockMenuResult (Zem_LockableControl::lockItemId);
    panel->refreshFromProcessor();

    for (int i = 0; i < numParameters; ++i)
        processor->getParameter ((ParameterIndex) i).setValueNotifyingHost (0.3f);

    // The two locked parameters, plus the ones Randomize never touches, must stay at 0.3 after
    // every click.
    const ParameterIndex untouched[] = { HQ, POWER, IGAIN, OGAIN, MIX, MODS, CHINT };
    int changed = 0;
    for (int round = 0; round < 5; ++round)
    {
        click (panel->randButton);
        for (auto index : untouched)
            EXPECT_FLOAT_EQ (processor->getParameter (index).getValue(), 0.3f) << index;
        for (auto index : { INLEV, VIBDEP, VIBRATE, STEREO, SPREAD, VINT, INSW })
            changed += processor->getParameter (index).getValue() != 0.3f ? 1 : 0;
    }
    EXPECT_GT (changed, 0);

    pumpPending();
    // Randomising marks the preset as modified with a trailing "*".
    EXPECT_TRUE (boxText().endsWith ("*")) << boxText();
}

TEST_F (PresetBar, TurningAKnobMarksThePresetModified)
{
    processor->getStateDocument().loadPresetFile (presetsFolder().getChildFile ("Factory/Lush.svp"));
    openPanel();
    panel->refreshFromProcessor();
    pumpPending();
    ASSERT_EQ (boxText(), "Lush");

    auto& knob = panel->vibDepthKnob;
    // The knob is dragged 20 px up from (60, 60) and released with no button down. This is a
    // user's turn, so the box gains the modified marker.
    const juce::Point<float> start (60.0f, 60.0f);
    knob.mouseDown (mouseEvent (knob, leftButton, 1, start));
    knob.mouseDrag (mouseEvent (knob, leftButton, 1, start - juce::Point<float> (0.0f, 20.0f), start));
    knob.mouseUp (mouseEvent (knob, {}, 1, start - juce::Point<float> (0.0f, 20.0f), start));
    pumpPending();
    EXPECT_EQ (boxText(), "Lush*");
}

TEST_F (PresetBar, SaveDeleteAndResetAskFirst)
{
    openPanel();
    // All three buttons are clicked, and each asks first. Delete is refused because confirm
    // answers false, so Lush.svp stays on disk. Reset's question is logged third but its text is
    // not checked.
    click (panel->saveButton);
    click (panel->delButton);
    click (panel->resetButton);
    pumpPending();

    ASSERT_EQ (questions.size(), 3);
    EXPECT_EQ (questions[0], "Save Preset *.svp");
    EXPECT_EQ (questions[1], "Delete preset");
    EXPECT_TRUE (presetsFolder().getChildFile ("Factory/Lush.svp").existsAsFile());
}

//==============================================================================
class SaveGuiSize : public ::testing::Test
{
protected:
    // Each test starts and ends without a settings file, so saved-size values come only from what
    // the test sets.
    void SetUp() override { removeStorageTree(); }
    void TearDown() override { removeStorageTree(); }
};

TEST_F (SaveGuiSize, OnTheSavedSizeFollowsTheUserAcrossProjects)
{
    {
        QuorvitAudioProcessor processor;
        auto& settings = processor.getSettings();
        // Turning the saved size on makes the editor ignore the project's size. The resize to 466
        // × 400 is in the settings file once the inner scope has destroyed the editor and the
        // processor.
        settings.guiSizeSaved = true;
        settings.savedWidth = 1050;
        settings.savedHeight = 900;

        QuorvitAudioProcessorEditor editor (processor); // the project says 700 × 600
        EXPECT_EQ (editor.getWidth(), 1050);
        EXPECT_EQ (editor.getHeight(), 900);
        editor.setSize (466, 400);
    }

    const auto written = juce::XmlDocument::parse (settingsFile());
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getIntAttribute ("savedWidth"), 466);
    EXPECT_EQ (written->getIntAttribute ("savedHeight"), 400);
    EXPECT_TRUE (written->getBoolAttribute ("guiSizeSaved"));

    // Another project (a fresh instance with its own stored size) opens at the saved size.
    QuorvitAudioProcessor other;
    // The fresh processor's own stored size, 933 × 800, loses to the saved 466 × 400.
    other.getSession().setEditorSize (933, 800);
    QuorvitAudioProcessorEditor editor (other);
    EXPECT_EQ (editor.getWidth(), 466);
    EXPECT_EQ (editor.getHeight(), 400);
}

TEST_F (SaveGuiSize, OffTheProjectSizeRulesAndTheFileIsLeftAlone)
{
    QuorvitAudioProcessor processor;
    ASSERT_FALSE (processor.getSettings().guiSizeSaved);
    // Saved size is off by default. A resize must leave the settings file byte-for-byte unchanged.
    const auto before = bytesOf (settingsFile());

    {
        QuorvitAudioProcessorEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), 700);
        editor.setSize (1050, 900);
    }
    EXPECT_EQ (bytesOf (settingsFile()), before);

    // Reopening on the same processor uses the 1050 × 900 the session kept from the earlier
    // editor.
    QuorvitAudioProcessorEditor editor (processor);
    EXPECT_EQ (editor.getWidth(), 1050);
    EXPECT_EQ (editor.getHeight(), 900);
}
