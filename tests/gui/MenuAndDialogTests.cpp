// What a user sees around the panel under a display without a compositing window
// manager (this virtual display has none): menu windows, a folder's sub-menu in the
// preset box, and the preset bar's confirmation boxes at every editor size.

#include "gui/GuiTestSupport.h"
#include "unit/StorageTestSupport.h"

#include <gtest/gtest.h>

using namespace guitest;
using namespace storagetest;
using namespace tessaline;

namespace
{
/** The title the framework gives a menu item's accessibility handler: its text. */
juce::String itemText (juce::Component& item)
{
    auto* handler = item.getAccessibilityHandler();
    return handler != nullptr ? handler->getTitle() : juce::String();
}

bool isTicked (juce::Component& item)
{
    auto* handler = item.getAccessibilityHandler();
    return handler != nullptr && handler->getCurrentState().isChecked();
}

/** The second menu window open inside the panel: a sub-menu of the first. */
juce::Component* openSubMenuIn (juce::Component& parent)
{
    int found = 0;
    for (auto* child : parent.getChildren())
        if (child->getName() == "menu" && child->isVisible() && found++ == 1)
            return child;
    return nullptr;
}

juce::AlertWindow* openMessageBox()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (alert->isVisible())
                return alert;
    return nullptr;
}
} // namespace

// The framework marks menu windows opaque where the display cannot show see-through
// windows and fills them white before the look-and-feel paints; the menus must show
// no white corners there. Each menu is pictured right after it opens: a menu whose
// process holds no keyboard focus closes itself a few milliseconds later.
TEST (Menus, NoMenuWindowShowsWhiteCorners)
{
    ASSERT_FALSE (juce::Desktop::canUseSemiTransparentWindows()) << "needs a display without compositing";

    EditorFixture fixture;
    auto& panel = fixture.panel();

    struct Case
    {
        const char* menu;
        std::function<void()> open;
        bool insidePanel;
    };

    const Case cases[] = {
        { "logo menu", [&panel] { panel.logoMenu.showPopup(); }, true },
        { "preset menu", [&panel] { panel.presetMenu.showPopup(); }, true },
        { "pedal knob's lock menu", [&panel] { panel.vibRateKnob.mouseDown (mouseEvent (panel.vibRateKnob, rightButton)); }, true },
        { "drawn knob's lock menu", [&panel] { panel.mixKnob.mouseDown (mouseEvent (panel.mixKnob, rightButton)); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.menu);
        c.open();
        auto* window = c.insidePanel ? openMenuIn (panel) : openMenuOnDesktop();
        ASSERT_NE (window, nullptr);

        const auto picture = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
        const auto w = picture.getWidth(), h = picture.getHeight();
        const juce::Point<int> corners[] = { { 0, 0 }, { w - 1, 0 }, { 0, h - 1 }, { w - 1, h - 1 } };
        for (const auto corner : corners)
        {
            const auto pixel = picture.getPixelAt (corner.x, corner.y);
            EXPECT_NE (pixel, juce::Colours::white) << corner.toString();
            if (c.insidePanel)
                EXPECT_LT (pixel.getAlpha(), 0x20) << "the panel must show through the rounded corner at " << corner.toString();
            else
                EXPECT_EQ (pixel, picture.getPixelAt (w / 2, 0)) << "a desktop menu is square: its corner " << corner.toString()
                                                                 << " is drawn like its edges";
        }

        juce::PopupMenu::dismissAllActiveMenus();
        pumpUntil ([&] { return openMenuIn (panel) == nullptr && openMenuOnDesktop() == nullptr; }, 2000);
    }
}

// With the current preset deep in a long folder, opening the folder shows it from its
// first entry: the whole list, the current one ticked.
TEST (Menus, FolderSubMenuOpensAtItsFirstEntry)
{
    removeStorageTree();
    for (int i = 0; i <= 20; ++i)
        writePreset (presetsFolder().getChildFile ("Factory/" + juce::String (i).paddedLeft ('0', 2) + " - Preset.svp"), 0.5f);
    writePreset (presetsFolder().getChildFile ("User/Mine.svp"), 0.25f);

    {
        QuorvitAudioProcessor processor;
        processor.getStateDocument().loadPresetFile (presetsFolder().getChildFile ("Factory/20 - Preset.svp"));
        QuorvitAudioProcessorEditor editor (processor);
        editor.addToDesktop (0); // menu items describe themselves only in a window
        editor.setVisible (true);
        auto& panel = editor.getPanel();
        ASSERT_EQ (panel.presetMenu.getText(), "20 - Preset");

        panel.presetMenu.showPopup();
        auto* root = openMenuIn (panel);
        ASSERT_NE (root, nullptr);
        root->keyPressed (juce::KeyPress (juce::KeyPress::downKey)); // "Factory"
        root->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
        auto* folder = openSubMenuIn (panel);
        ASSERT_NE (folder, nullptr);

        juce::StringArray shown, ticked;
        for (auto* item : folder->getChildren())
        {
            const auto text = itemText (*item);
            if (text.isEmpty())
                continue;
            // Entirely inside the window: not scrolled away above or below.
            if (item->getY() >= 0 && item->getBottom() <= folder->getHeight())
                shown.add (text);
            if (isTicked (*item))
                ticked.add (text);
        }

        EXPECT_EQ (shown.size(), 21);
        EXPECT_EQ (shown[0], "00 - Preset");
        EXPECT_EQ (shown[20], "20 - Preset");
        EXPECT_EQ (ticked, juce::StringArray ("20 - Preset"));
        EXPECT_TRUE (panel.getLocalBounds().contains (folder->getBounds()));

        juce::PopupMenu::dismissAllActiveMenus();
        pumpUntil ([&panel] { return openMenuIn (panel) == nullptr; }, 2000);
    }
    removeStorageTree();
}

// The reset and delete questions come up at the desktop's scale, the same size at the
// smallest and the largest editor, however small the panel is drawn.
TEST (Dialogs, ConfirmationBoxesDoNotShrinkWithTheEditor)
{
    writeSmallPresetTree();

    struct Shown
    {
        float scale;
        juce::Rectangle<int> size;
    };

    const auto askAt = [] (int width, int height, bool reset) {
        QuorvitAudioProcessor processor;
        processor.getSession().setEditorSize (width, height);
        QuorvitAudioProcessorEditor editor (processor);
        editor.addToDesktop (0);
        editor.setVisible (true);

        auto& panel = editor.getPanel();
        panel.buttonClicked (reset ? &panel.resetButton : &panel.delButton);
        pumpUntil ([] { return openMessageBox() != nullptr; }, 2000);

        Shown shown { 0.0f, {} };
        if (auto* box = openMessageBox())
        {
            shown = { juce::Component::getApproximateScaleFactorForComponent (box), box->getLocalBounds() };
            box->exitModalState (0); // Cancel
            pumpUntil ([] { return openMessageBox() == nullptr; }, 2000);
        }
        return shown;
    };

    for (const bool reset : { true, false })
    {
        SCOPED_TRACE (reset ? "reset" : "delete");
        const auto small = askAt (466, 400, reset);
        const auto big = askAt (1050, 900, reset);

        EXPECT_FLOAT_EQ (small.scale, 1.0f);
        EXPECT_FLOAT_EQ (big.scale, 1.0f);
        EXPECT_FALSE (small.size.isEmpty());
        EXPECT_EQ (small.size, big.size);
    }

    removeStorageTree();
}
