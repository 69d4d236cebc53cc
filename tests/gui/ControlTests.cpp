// The panel's controls under the user's hand: film-strip and drawn knobs, typed
// values, lock menus, switches and footswitches, bubbles, and the logo menu's links.

#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace guitest;
using namespace tessaline;

// Each test builds an EditorFixture, works the panel's controls through synthesised mouse events,
// clicks and key presses, and reads back both the control and the processor's parameter.
// HostRecorder captures the begin, value and end notifications a parameter sends, so a test can
// check that one user action makes exactly one gesture. Work the editor defers to the message
// loop, such as opening the typed-value box, bubbles and menu choices, is flushed with pumpPending
// or waited for with pumpUntil.
TEST (Knobs, FrameFollowsTheValueByTruncation)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();

    // Film-strip knobs and the level LED show frame floor(value x 127): 0.999 x 127 = 126.87 gives
    // 126, 0.5 gives 63.5 and so 63, and only exactly 1 reaches 127.
    const std::pair<double, int> knobFrames[] = { { 1.0, 127 }, { 0.999, 126 }, { 0.0, 0 }, { 0.5, 63 } };
    for (const auto& [value, frame] : knobFrames)
    {
        panel.chorusIntensityKnob.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (panel.chorusIntensityKnob.getFrameIndex(), frame) << value;
        panel.levelLed.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (panel.levelLed.getFrameIndex(), frame) << value;
    }

    // The two-frame LEDs light only at exactly 1.
    const std::pair<double, int> ledFrames[] = { { 1.0, 1 }, { 0.999, 0 }, { 0.0, 0 } };
    // The same truncation with a single step: floor(0.999 x 1) is 0.
    for (const auto& [value, frame] : ledFrames)
    {
        panel.chorusLed.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (panel.chorusLed.getFrameIndex(), frame) << value;
    }
}

TEST (Knobs, LedsIgnoreTheMouse)
{
    EditorFixture fixture;
    auto& led = fixture.panel().chorusLed;
    // 0.999 sits just under the lit frame, so any move up the range would show as frame 1.
    led.setValue (0.999, juce::dontSendNotification);

    const juce::Point<float> start (10.0f, 20.0f);
    // A press, a 200 px drag upward and a release, then a wheel step: a knob would move for each,
    // the LED must not.
    led.mouseDown (mouseEvent (led, leftButton, 1, start));
    led.mouseDrag (mouseEvent (led, leftButton, 1, start - juce::Point<float> (0.0f, 200.0f), start));
    led.mouseUp (mouseEvent (led, {}, 1, start - juce::Point<float> (0.0f, 200.0f), start));
    led.mouseWheelMove (mouseEvent (led, {}), juce::MouseWheelDetails { 0.0f, 1.0f, false, false, false });

    EXPECT_DOUBLE_EQ (led.getValue(), 0.999);
    EXPECT_EQ (led.getFrameIndex(), 0);
}

TEST (Knobs, DraggingSendsOneGestureToTheHost)
{
    EditorFixture fixture;
    auto& knob = fixture.panel().vibRateKnob;
    // Records the notifications VIBRATE sends to the host from here on.
    HostRecorder recorder (fixture.parameter (VIBRATE));

    const juce::Point<float> start (60.0f, 60.0f);
    knob.mouseDown (mouseEvent (knob, leftButton, 1, start));
    knob.mouseDrag (mouseEvent (knob, leftButton, 1, start - juce::Point<float> (0.0f, 50.0f), start));
    knob.mouseUp (mouseEvent (knob, {}, 1, start - juce::Point<float> (0.0f, 50.0f), start));

    // The gesture is one begin first and one end last, with value changes between; indexOf from
    // position 1 finds no second begin.
    ASSERT_GE (recorder.events.size(), 3);
    EXPECT_EQ (recorder.events[0], "begin");
    EXPECT_EQ (recorder.events[recorder.events.size() - 1], "end");
    EXPECT_EQ (recorder.events.indexOf ("begin", false, 1), -1);
    // 50 px up of the 250 px that cover the range.
    EXPECT_NEAR (fixture.parameter (VIBRATE).getValue(), 0.7f, 1.0e-6f);
}

TEST (Knobs, ShiftDoubleClickOpensTheTypedValueBox)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();
    auto& knob = panel.chorusIntensityKnob;
    panel.refreshFromProcessor();

    // The entry box exists before it is first opened, only hidden.
    auto* box = knob.getEntryBox();
    ASSERT_NE (box, nullptr);
    EXPECT_FALSE (box->isVisible());

    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    // Shift with the left button and a click count of 2; the box opens through the message loop,
    // hence the pump.
    knob.mouseDoubleClick (mouseEvent (knob, shift, 2));
    pumpPending();
    ASSERT_TRUE (box->isVisible());
    // It opens with the parameter's own text for the value shown after refreshFromProcessor.
    EXPECT_EQ (box->getText(), "50.0 %");
    EXPECT_EQ (box->getParentComponent(), &panel);
    EXPECT_EQ (box->getBounds().getCentreX(), knob.getBounds().getCentreX());
    // It is centred over the knob and sits wholly above it.
    EXPECT_LT (box->getBottom(), knob.getY());

    // The bubble stays away while the box is open.
    knob.mouseEnter (mouseEvent (knob, {}));
    EXPECT_FALSE (knob.getBubble()->isVisible());

    // Typing 75 and Return: one gesture, 75 %, the box closes.
    {
        HostRecorder recorder (fixture.parameter (CHINT));
        box->selectAll();
        box->insertTextAtCaret ("75");
        EXPECT_EQ (box->getText(), "75");
        // Bare digits are read as a percentage: 75 becomes the normalised 0.75.
        box->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpPending();

        EXPECT_FLOAT_EQ (fixture.parameter (CHINT).getValue(), 0.75f);
        EXPECT_FALSE (box->isVisible());
        EXPECT_EQ (recorder.events.joinIntoString (", "), "begin, value 0.7500, end");
    }

    // Return on the current value leaves the box open, showing the value as it opened: in
    // the parameter's own text, the form the box is sized for.
    knob.mouseDoubleClick (mouseEvent (knob, shift, 2));
    pumpPending();
    ASSERT_TRUE (box->isVisible());
    // Reopening shows the new value in parameter text again, not the bare 75 typed before.
    EXPECT_EQ (box->getText(), "75.0 %");
    {
        HostRecorder recorder (fixture.parameter (CHINT));
        box->selectAll();
        box->insertTextAtCaret ("75");
        box->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpPending();
        // With the value unchanged no gesture is sent and the box stays open.
        EXPECT_TRUE (box->isVisible());
        EXPECT_EQ (box->getText(), "75.0 %");
        EXPECT_TRUE (recorder.events.isEmpty());
    }

    // Escape closes it.
    box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpPending();
    EXPECT_FALSE (box->isVisible());

    // Only digits and a point, at most ten of them.
    knob.mouseDoubleClick (mouseEvent (knob, shift, 2));
    pumpPending();
    box->selectAll();
    box->insertTextAtCaret ("-12abc3.5678901234");
    // Traced: the minus sign and letters are dropped, leaving 123.5678901234, and the cap of ten
    // characters cuts it to 123.567890.
    EXPECT_EQ (box->getText(), "123.567890");
}

TEST (Knobs, DoubleClickReturnsToTheDefault)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();

    const std::pair<juce::Slider*, ParameterIndex> knobs[] = {
        { &panel.inputLevelKnob, INLEV },
        { &panel.chorusIntensityKnob, CHINT },
        { &panel.outKnob, OGAIN },
        { &panel.mixKnob, MIX },
    };

    for (const auto& [knob, index] : knobs)
    {
        // Each knob is moved to 0.3 and the panel refreshed first, so the double-click has a value
        // to return from.
        fixture.parameter (index).setValueNotifyingHost (0.3f);
        panel.refreshFromProcessor();

        HostRecorder recorder (fixture.parameter (index));
        // A plain left double-click, without shift, resets rather than opening the box, inside one
        // begin and end pair.
        knob->mouseDoubleClick (mouseEvent (*knob, leftButton, 2));

        EXPECT_FLOAT_EQ (fixture.parameter (index).getValue(), fixture.parameter (index).getDefaultValue());
        EXPECT_EQ (recorder.events[0], "begin");
        EXPECT_EQ (recorder.events[recorder.events.size() - 1], "end");
    }
    // The defaults in text: the input level's is 100 % and the chorus intensity's 50 %.
    EXPECT_EQ (fixture.parameter (INLEV).getCurrentValueAsText(), "100.0 %");
    EXPECT_EQ (fixture.parameter (CHINT).getCurrentValueAsText(), "50.0 %");
}

// Menus are chosen from right after they open: a menu whose process holds no keyboard
// focus closes itself after a few milliseconds, and these editors are not on screen.
TEST (Knobs, FilmStripLockMenuOpensInsideThePanel)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();
    auto& knob = panel.vibDepthKnob;
    panel.refreshFromProcessor();
    const auto before = knob.getValue();

    // Presses the control, finds the menu that opened inside the panel and chooses the item; true
    // only if a menu opened and the choice closed it.
    const auto chooseFromLockMenu = [&panel] (FilmStripKnob& target, juce::ModifierKeys mods, int item) {
        target.mouseDown (mouseEvent (target, mods));
        auto* menu = openMenuIn (panel);
        if (menu == nullptr)
            return false;
        chooseMenuItem (*menu, item);
        pumpPending();
        return openMenuIn (panel) == nullptr;
    };

    // Right-click and Ctrl-click both open it, inside the panel; the knob does not move.
    ASSERT_TRUE (chooseFromLockMenu (knob, rightButton, Zem_LockableControl::lockItemId));
    // The lock item toggles: the right-click locks, the Ctrl-click below unlocks.
    EXPECT_TRUE (knob.locked);
    ASSERT_TRUE (chooseFromLockMenu (knob, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier),
                                     Zem_LockableControl::lockItemId));
    EXPECT_FALSE (knob.locked);
    // Neither press moves the knob.
    EXPECT_DOUBLE_EQ (knob.getValue(), before);

    ASSERT_TRUE (chooseFromLockMenu (knob, rightButton, Zem_LockableControl::lockItemId));
    panel.refreshFromProcessor();
    // After a refresh the lock is seen in the processor's session too, not only on the knob.
    EXPECT_TRUE (fixture.processor.getSession().isParameterLocked (VIBDEP));

    // "Unlock All" from another knob's menu.
    ASSERT_TRUE (chooseFromLockMenu (panel.inputLevelKnob, rightButton, Zem_LockableControl::unlockAllItemId));
    panel.refreshFromProcessor();
    EXPECT_FALSE (knob.locked);
    EXPECT_FALSE (fixture.processor.getSession().isParameterLocked (VIBDEP));
}

TEST (Knobs, ColorKnobLockMenuOpensOnTheRightButtonOnly)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();
    auto& knob = panel.mixKnob;

    // On this knob Ctrl with the left button opens no menu anywhere.
    knob.mouseDown (mouseEvent (knob, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (openMenuOnDesktop(), nullptr);
    EXPECT_EQ (openMenuIn (panel), nullptr);
    // The press is ended before the right-click below.
    knob.mouseUp (mouseEvent (knob, {}));

    knob.mouseDown (mouseEvent (knob, rightButton));
    // Its menu opens on the desktop rather than inside the panel.
    EXPECT_EQ (openMenuIn (panel), nullptr);
    auto* menu = openMenuOnDesktop();
    ASSERT_NE (menu, nullptr);

    // Choosing the item with id 1 locks the knob.
    chooseMenuItem (*menu, 1);
    pumpPending();
    EXPECT_TRUE (knob.locked);
}

TEST (Knobs, ValueBubbleShowsWhileThePointerIsOver)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();
    auto& knob = panel.chorusIntensityKnob;
    panel.refreshFromProcessor();

    knob.mouseEnter (mouseEvent (knob, {}));
    // The bubble shows on entry with no pumping, as a child of the panel and above the knob.
    auto* bubble = knob.getBubble();
    ASSERT_TRUE (bubble->isVisible());
    EXPECT_EQ (bubble->getText(), "50.0 %");
    EXPECT_EQ (bubble->getParentComponent(), &panel);
    EXPECT_LT (bubble->getBounds().getCentreY(), knob.getY()); // above the knob

    knob.mouseExit (mouseEvent (knob, {}));
    // Leaving hides it again.
    EXPECT_FALSE (bubble->isVisible());
}

//==============================================================================
TEST (Buttons, FootswitchesFlipTheirParameterWithoutToggling)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();

    const std::pair<Zem_ImageButton*, ParameterIndex> footswitches[] = {
        { &panel.modeFootswitch, FXMODE },
        { &panel.chorusVibFootswitch, CHVIB }
    };

    for (const auto& [footswitch, index] : footswitches)
    {
        HostRecorder recorder (fixture.parameter (index));
        // Both footswitches start at 1.
        ASSERT_FLOAT_EQ (fixture.parameter (index).getValue(), 1.0f);

        click (*footswitch);
        EXPECT_FLOAT_EQ (fixture.parameter (index).getValue(), 0.0f);
        // The parameter flips but the button's own toggle state stays off either way.
        EXPECT_FALSE (footswitch->getToggleState());

        click (*footswitch);
        EXPECT_FLOAT_EQ (fixture.parameter (index).getValue(), 1.0f);
        EXPECT_FALSE (footswitch->getToggleState());
        // Two clicks, two complete gestures, one value each.
        EXPECT_EQ (recorder.events.joinIntoString (", "), "begin, value 0.0000, end, begin, value 1.0000, end");
    }
}

TEST (Buttons, SwitchesFlipTheirParameter)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();

    const std::pair<juce::Button*, ParameterIndex> switches[] = {
        { &panel.powerSwitch, POWER },
        { &panel.impedanceSwitch, INSW },
        { &panel.hqButton, HQ },
        { &panel.syncButton, SYNC },
        { &panel.stereoButton, STEREO },
    };

    for (const auto& [button, index] : switches)
    {
        const auto before = fixture.parameter (index).getValue();
        HostRecorder recorder (fixture.parameter (index));
        click (*button);
        panel.refreshFromProcessor();

        // A click flips across 0.5: a switch that was off becomes 1, one that was on becomes 0;
        // after the refresh the toggle state follows the new value.
        EXPECT_FLOAT_EQ (fixture.parameter (index).getValue(), before > 0.5f ? 0.0f : 1.0f) << button->getName();
        EXPECT_EQ (button->getToggleState(), before <= 0.5f);
        // Begin, value and end: one gesture per click.
        EXPECT_EQ (recorder.events.size(), 3);
    }
}

TEST (Buttons, VintageModeButtonsSetTheirPlainValue)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();

    // Vintage mode has plain values 0 to 2; clean comes again last so the step back down from
    // vintage is checked.
    const std::pair<Zem_TextButton*, float> buttons[] = {
        { &panel.cleanButton, 0.0f },
        { &panel.mildButton, 1.0f },
        { &panel.vintageButton, 2.0f },
        { &panel.cleanButton, 0.0f }
    };

    for (const auto& [button, plain] : buttons)
    {
        HostRecorder recorder (fixture.parameter (VINT));
        click (*button);
        EXPECT_FLOAT_EQ (fixture.parameter (VINT).getPlainValue(), plain);
        EXPECT_EQ (recorder.events[0], "begin");
        EXPECT_EQ (recorder.events[recorder.events.size() - 1], "end");

        // One radio group: the clicked one is on, the others off.
        for (auto* other : { &panel.cleanButton, &panel.mildButton, &panel.vintageButton })
        {
            // All three share radio group 123, so only the clicked one stays on.
            EXPECT_EQ (other->getRadioGroupId(), 123);
            EXPECT_EQ (other->getToggleState(), other == button);
        }
    }
}

TEST (Buttons, ImageButtonBubbleShowsTheValueTextAfterHalfASecond)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();
    auto& power = panel.powerSwitch;
    panel.refreshFromProcessor();

    power.mouseEnter (mouseEvent (power, {}));
    // The value bubble is not made on entry; it appears after a delay, waited for up to 2000 ms.
    EXPECT_EQ (power.getBubble(), nullptr);
    ASSERT_TRUE (guitest::pumpUntil ([&power] { return power.getBubble() != nullptr; }, 2000));
    EXPECT_EQ (power.getBubble()->getText(), "On");
    EXPECT_LT (power.getBubble()->getBounds().getCentreY(), power.getY());

    // A click rebuilds it 100 ms later with the text of that moment.
    click (power);
    panel.refreshFromProcessor();
    // After the click the bubble is rebuilt with the new text, Off.
    ASSERT_TRUE (guitest::pumpUntil ([&power] { return power.getBubble() != nullptr && power.getBubble()->getText() == "Off"; }, 2000));

    power.mouseExit (mouseEvent (power, {}));
    // getBubble is null again once the pointer leaves.
    EXPECT_EQ (power.getBubble(), nullptr);
}

TEST (Buttons, HelpBubbleShowsBelowTopBarButtons)
{
    EditorFixture fixture;
    auto& save = fixture.panel().saveButton;

    save.mouseEnter (mouseEvent (save, {}));
    ASSERT_TRUE (guitest::pumpUntil ([&save] { return save.getHelpBubble() != nullptr; }, 2000));
    EXPECT_EQ (save.getHelpBubble()->getText(), "Save Preset");
    // Unlike the value bubbles, a top-bar button's help bubble sits below it.
    EXPECT_GT (save.getHelpBubble()->getBounds().getCentreY(), save.getBottom());

    save.mouseExit (mouseEvent (save, {}));
    EXPECT_EQ (save.getHelpBubble(), nullptr);
}

//==============================================================================
TEST (LogoMenu, LinksOpenOnlyWebAddresses)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();
    juce::StringArray opened;
    // Opened addresses go to this recorder instead of a browser.
    panel.urlLauncher = [&opened] (const juce::URL& url) { opened.add (url.toString (false)); };

    for (auto id : { Zem_Quorvit_Window::websiteItem, Zem_Quorvit_Window::manualItem, Zem_Quorvit_Window::youTubeItem,
                     Zem_Quorvit_Window::facebookPageItem, Zem_Quorvit_Window::facebookGroupItem, Zem_Quorvit_Window::userAreaItem })
    {
        // Each item is chosen synchronously; afterwards the selection is back at 0, so the same
        // item can be chosen again.
        panel.logoMenu.setSelectedId (id, juce::sendNotificationSync);
        pumpPending();
        EXPECT_EQ (panel.logoMenu.getSelectedId(), 0);
    }

    ASSERT_EQ (opened.size(), 6);
    for (const auto& address : opened)
        EXPECT_TRUE (address.startsWith ("https://")) << address;

    // Addresses with another scheme, an empty one and one without the colon go straight to
    // openWebPage; the count staying at 6 shows none reached the launcher.
    for (const auto* address : { "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/", "", "https//missing-colon" })
        panel.openWebPage (address);
    EXPECT_EQ (opened.size(), 6);
}

TEST (LogoMenu, ItemsAndKeys)
{
    EditorFixture fixture;
    auto& logoMenu = fixture.panel().logoMenu;

    juce::StringArray texts;
    // The iterator walks into submenus; separators are skipped and items with id 0, the two
    // submenu headings here, are listed without an id.
    for (juce::PopupMenu::MenuItemIterator it (*logoMenu.getRootMenu(), true); it.next();)
        if (! it.getItem().isSeparator)
            texts.add (it.getItem().text + (it.getItem().itemID != 0 ? "=" + juce::String (it.getItem().itemID) : juce::String()));

    EXPECT_EQ (texts.joinIntoString ("|"),
               "Visit Sorvelle Website=1|Open Online Manual=2|Sorvelle Online|Sorvelle YouTube=100|Facebook Page=101|"
               "Facebook User Group=102|Sorvelle User Area=103|About=4|Settings=5|Size|Small=203|Default=204|Big=205");

    // Arrow keys and Return neither change nor open it.
    for (auto key : { juce::KeyPress::downKey, juce::KeyPress::upKey, juce::KeyPress::returnKey })
        EXPECT_FALSE (logoMenu.keyPressed (juce::KeyPress (key)));
    // keyPressed returned false for each key above, so the box passes them on; nothing is selected
    // and no popup opened.
    pumpPending();
    EXPECT_EQ (logoMenu.getSelectedId(), 0);
    EXPECT_EQ (openMenuIn (fixture.panel()), nullptr);
}
