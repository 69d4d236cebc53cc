// The preset box as a component. Only the pop-up needs a display (xvfb-run -a).

#include "StorageTestSupport.h"

#include "processor/PluginProcessor.h"
#include "editor/PresetMenu.h"
#include "gui/GuiTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace storagetest;

namespace
{
// Drains the system message queue without a running message loop. Passing true makes each call
// return false once nothing is pending, which ends the loop; the cap of 1000 bounds it if messages
// keep arriving. Preset loads and change notifications only reach the box and the processor after
// this runs.
void dispatchPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// The dialogs never call their callbacks, so no save, confirmation or reveal ever completes. The
// questions field only counts how often one was asked.
struct NoDialogs : PresetDialogs
{
    int questions = 0;
    void chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)>) override { ++questions; }
    void confirm (const juce::String&, const juce::String&, std::function<void (bool)>) override { ++questions; }
    void revealFolder (const juce::File&) override { ++questions; }
};

class PresetMenuTest : public ::testing::Test
{
protected:
    // The preset tree is written before the processor exists, so the processor starts with it. The
    // menu test below shows its contents: Factory with "00 - INIT" and "Lush", and User with
    // "Mine".
    void SetUp() override
    {
        writeSmallPresetTree();
        processor = std::make_unique<QuorvitAudioProcessor>();
    }

    // Pending messages are delivered first, while the processor they refer to still exists. The
    // processor is then destroyed before its storage tree is removed.
    void TearDown() override
    {
        dispatchPendingMessages();
        processor.reset();
        removeStorageTree();
    }

    // Reads the MIX parameter's normalised value, which shows whether a chosen preset's values
    // have been applied yet.
    float mix() const { return processor->getParameter (tessaline::MIX).getValue(); }

    std::unique_ptr<QuorvitAudioProcessor> processor;
};
} // namespace

TEST_F (PresetMenuTest, ShowsTheStartupPresetAndLoadsChoicesWhenTheChangeArrives)
{
    Zem_PresetMenu box (*processor, std::make_unique<NoDialogs>());
    // After the queue drains, the box shows the startup preset, index 0. Its own item list stays
    // empty because the choices are built as a pop-up menu, not as combo-box items.
    dispatchPendingMessages();

    EXPECT_EQ (box.getName(), "presetMenu");
    EXPECT_EQ (box.getTextWhenNothingSelected(), "Default");
    EXPECT_EQ (box.getText(), "00 - INIT");
    EXPECT_EQ (box.getNumItems(), 0);
    EXPECT_EQ (processor->getSession().getCurrentPresetIndex(), 0.0f);

    // The box text follows the library at once. MIX keeps 1.0 until the messages are dispatched,
    // then takes Mine's 0.25, and the session index becomes 2.
    box.getLibrary().selectPreviousPreset(); // wraps to the last entry
    EXPECT_EQ (box.getText(), "Mine");
    EXPECT_EQ (mix(), 1.0f);
    dispatchPendingMessages();
    EXPECT_EQ (mix(), 0.25f);
    EXPECT_EQ (processor->getSession().getCurrentPresetIndex(), 2.0f);

    // Marking the preset modified appends "*" to the shown name.
    box.getLibrary().markPresetModified();
    EXPECT_EQ (box.getText(), "Mine*");

    // The arrow keys and Return do nothing.
    for (auto key : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::returnKey })
        EXPECT_FALSE (box.keyPressed (juce::KeyPress (key)));
    // Draining the queue after the key presses leaves "Mine*", so the keys queued no preset change
    // either.
    dispatchPendingMessages();
    EXPECT_EQ (box.getText(), "Mine*");
}

TEST_F (PresetMenuTest, MenuMirrorsTheTree)
{
    Zem_PresetMenu box (*processor, std::make_unique<NoDialogs>());
    // The menu is built directly, with no display needed, so its structure can be checked item by
    // item.
    auto menu = box.createPresetMenu();

    juce::StringArray lines;
    // Passing true makes the iterator descend into sub-menus, so each header is followed by its
    // own items. In the expected string, item IDs are the preset index plus 1, so index 0 ticks ID
    // 1, and the folder action uses -1.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add ("---");
        else
            lines.add (juce::String (item.itemID) + " " + item.text + (item.subMenu != nullptr ? " >" : "")
                       + (item.isTicked ? " *" : ""));
    }

    // Sub-menus Factory and User; the current entry (0) is ticked.
    EXPECT_EQ (lines.joinIntoString ("|"), "0 Factory >|1 00 - INIT *|2 Lush|0 User >|3 Mine|---|-1 Open presets folder");
}

// The plug-in's look-and-feel opens menus inside the editor, as children of a
// component; so does this one.
TEST_F (PresetMenuTest, PopupOpensInsideItsParentAndClosesAgain)
{
    // Opening a real pop-up needs an X display; without DISPLAY the test is skipped rather than
    // failed.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run -a";

    // Returning the panel as the menu's parent makes the menu window a child component of the
    // panel, so it can be counted and measured there.
    struct MenusInside : juce::LookAndFeel_V4
    {
        juce::Component* parent = nullptr;
        juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override { return parent; }
    } lookAndFeel;

    juce::Component panel;
    lookAndFeel.parent = &panel;
    panel.setSize (1400, 1200);

    {
        Zem_PresetMenu box (*processor, std::make_unique<NoDialogs>());
        box.setLookAndFeel (&lookAndFeel);
        panel.addAndMakeVisible (box);
        box.setBounds (475, 6, 450, 54);
        dispatchPendingMessages();

        box.showPopup();
        // The menu window arrives through the message loop: give a loaded machine time.
        guitest::pumpUntil ([&] { return panel.getNumChildComponents() == 2; }, 5000);
        ASSERT_EQ (panel.getNumChildComponents(), 2) << "the menu window is a child of the panel";
        // Three presets need at least three rows of menuItemHeight.
        EXPECT_GE (panel.getChildComponent (1)->getHeight(), 3 * Zem_PresetMenu::menuItemHeight);

        // Returns true only because a menu was open to dismiss.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        guitest::pumpUntil ([&] { return ! box.isPopupActive() && panel.getNumChildComponents() == 1; }, 5000);
        EXPECT_FALSE (box.isPopupActive());
        EXPECT_EQ (box.getText(), "00 - INIT"); // dismissed: nothing chosen
        EXPECT_EQ (panel.getNumChildComponents(), 1);

        // Detaches the local look-and-feel from the box before the box is destroyed at the end of
        // the block.
        box.setLookAndFeel (nullptr);
    }
}
