// The editor window: scaling, the resize corner, the size menu and the size it opens at.

#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace guitest;

namespace
{
// Reads the x-scale entry of the panel's transform; with a pure scale it equals editor width /
// 1400, so a 700-wide editor gives 0.5.
float panelScale (QuorvitAudioProcessorEditor& editor)
{
    return editor.getPanel().getTransform().mat00;
}

/** Drags the resize corner by (dx, dy) with the mouse, as a user does. */
void dragCorner (QuorvitAudioProcessorEditor& editor, float dx, float dy)
{
    juce::Component& corner = editor.getCorner();
    // The press point lies inside the 20 x 20 corner; the drag and the release carry it as the
    // mouse-down position, so the corner sees an offset of exactly (dx, dy).
    const juce::Point<float> start (10.0f, 10.0f);
    corner.mouseDown (mouseEvent (corner, leftButton, 1, start));
    corner.mouseDrag (mouseEvent (corner, leftButton, 1, start + juce::Point<float> (dx, dy), start));
    // The release has no buttons held, as the framework sends it on mouse up.
    corner.mouseUp (mouseEvent (corner, {}, 1, start + juce::Point<float> (dx, dy), start));
}
} // namespace

TEST (EditorShell, FreshProcessorOpensAtDefaultSizeAndHalfScale)
{
    EditorFixture fixture;
    EXPECT_EQ (fixture.editor.getWidth(), 700);
    EXPECT_EQ (fixture.editor.getHeight(), 600);
    // 700 / 1400 = 0.5: the panel keeps its 1400 x 1200 layout and is scaled down to fit the
    // default 700 x 600 window.
    EXPECT_FLOAT_EQ (panelScale (fixture.editor), 0.5f);
    EXPECT_EQ (fixture.panel().getBounds(), juce::Rectangle<int> (0, 0, 1400, 1200));
    EXPECT_TRUE (fixture.editor.isResizable());
}

TEST (EditorShell, SizeMenuSetsTheThreeSizes)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();

    struct Case
    {
        int itemId, width, height;
        float scale;
    };

    // Each case pairs a menu item with its size and scale: 1050 / 1400 = 0.75, 466 / 1400 for
    // small, 700 / 1400 = 0.5; default comes last, so the fixture ends at its starting size.
    const Case cases[] = { { Zem_Quorvit_Window::sizeBigItem, 1050, 900, 0.75f },
                           { Zem_Quorvit_Window::sizeSmallItem, 466, 400, 466.0f / 1400.0f },
                           { Zem_Quorvit_Window::sizeDefaultItem, 700, 600, 0.5f } };

    for (const auto& c : cases)
    {
        // Through the logo menu itself: the choice acts, then the menu shows no choice.
        panel.logoMenu.setSelectedId (c.itemId, juce::sendNotificationSync);
        // Runs whatever the selection queued (resize, menu reset) before the checks; without it
        // the asserts could see the old state.
        pumpPending();

        EXPECT_EQ (fixture.editor.getWidth(), c.width);
        EXPECT_EQ (fixture.editor.getHeight(), c.height);
        EXPECT_FLOAT_EQ (panelScale (fixture.editor), c.scale);
        // The session must hold the chosen size so that a reopened editor comes back at it.
        EXPECT_EQ (fixture.processor.getSession().getEditorWidth(), c.width);
        EXPECT_EQ (fixture.processor.getSession().getEditorHeight(), c.height);
        EXPECT_EQ (panel.logoMenu.getSelectedId(), 0);
        // After each resize the 20 x 20 corner must sit flush in the bottom-right.
        EXPECT_EQ (fixture.editor.getCorner().getBounds(), juce::Rectangle<int> (c.width - 20, c.height - 20, 20, 20));
    }
}

TEST (EditorShell, CornerDragStaysWithinLimitsAtSevenToSix)
{
    EditorFixture fixture;

    // The two huge drags hit the upper and lower limits; the smaller ones land between them and
    // test that the ratio is kept.
    const std::pair<float, float> drags[] = { { 5000.0f, 5000.0f }, { -5000.0f, -5000.0f }, { 120.0f, 0.0f }, { 0.0f, 150.0f }, { -90.0f, 30.0f }, { 300.0f, 300.0f } };

    for (const auto& [dx, dy] : drags)
    {
        dragCorner (fixture.editor, dx, dy);
        const auto w = fixture.editor.getWidth(), h = fixture.editor.getHeight();
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));

        EXPECT_GE (w, 466);
        EXPECT_GE (h, 400);
        EXPECT_LE (w, 1050);
        EXPECT_LE (h, 900);
        // Width / 7 and height / 6 within one unit checks 7 : 6 after rounding, e.g. 933 x 800
        // gives 133.3 and 133.3.
        EXPECT_NEAR ((double) w / 7.0, (double) h / 6.0, 1.0);
        EXPECT_FLOAT_EQ (panelScale (fixture.editor), (float) w / 1400.0f);
    }

    dragCorner (fixture.editor, 5000.0f, 5000.0f);
    EXPECT_EQ (fixture.editor.getBounds().getWidth(), 1050);
    EXPECT_EQ (fixture.editor.getBounds().getHeight(), 900);
    // From the maximum, -600 would give 450 x 300, past both minima, so the height must stop
    // exactly at 400.
    dragCorner (fixture.editor, -600.0f, -600.0f);
    EXPECT_EQ (fixture.editor.getBounds().getHeight(), 400) << fixture.editor.getBounds().toString();
}

TEST (EditorShell, DoubleClickOnTheCornerReturnsToDefaultSize)
{
    EditorFixture fixture;
    auto& corner = fixture.editor.getCorner();

    // The sizes include the maximum, the minimum and 800 x 300, which breaks 7 : 6, so the reset
    // must work from any size.
    for (const auto& [w, h] : { std::pair { 1050, 900 }, std::pair { 466, 400 }, std::pair { 800, 300 } })
    {
        fixture.editor.setSize (w, h);
        // A click count of 2 is what makes the event a double click.
        corner.mouseDoubleClick (mouseEvent (corner, leftButton, 2));
        EXPECT_EQ (fixture.editor.getWidth(), 700);
        EXPECT_EQ (fixture.editor.getHeight(), 600);
    }
}

TEST (EditorShell, CornerShowsOnlyWhileHovered)
{
    EditorFixture fixture;
    auto& corner = fixture.editor.getCorner();

    // Alpha is 1 right after enter and 0 right after exit, with no message pumping, so the change
    // shows at once.
    EXPECT_FLOAT_EQ (corner.getAlpha(), 0.0f);
    corner.mouseEnter (mouseEvent (corner, {}));
    EXPECT_FLOAT_EQ (corner.getAlpha(), 1.0f);
    corner.mouseExit (mouseEvent (corner, {}));
    EXPECT_FLOAT_EQ (corner.getAlpha(), 0.0f);
}

TEST (EditorShell, OpensAtTheProcessorsSizeAsStored)
{
    QuorvitAudioProcessor processor;

    // A size remembered from the project, and one outside the limits: both as stored.
    for (const auto& [w, h] : { std::pair { 1050, 900 }, std::pair { 300, 200 } })
    {
        // The size is stored before each editor is built, so the constructor reads it; 300 x 200
        // is below the drag limits yet opens as stored.
        processor.getSession().setEditorSize (w, h);
        QuorvitAudioProcessorEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), w);
        EXPECT_EQ (editor.getHeight(), h);
    }

    // Reopening while the processor lives restores the last size.
    {
        QuorvitAudioProcessorEditor editor (processor);
        // When this scope closes the editor, 933 x 800 stays in the session for the next editor.
        editor.setSize (933, 800);
    }
    QuorvitAudioProcessorEditor editor (processor);
    EXPECT_EQ (editor.getWidth(), 933);
    EXPECT_EQ (editor.getHeight(), 800);
}

TEST (EditorShell, HostResizesAreHeldToTheLimits)
{
    EditorFixture fixture;
    // setBoundsConstrained passes the request through the editor's constrainer, so 3000 x 3000 is
    // cut to the maximum.
    fixture.editor.setBoundsConstrained ({ 0, 0, 3000, 3000 });
    EXPECT_EQ (fixture.editor.getWidth(), 1050);
    EXPECT_EQ (fixture.editor.getHeight(), 900);
    // 400 high at 7 : 6 is 466.7 wide: the framework keeps the ratio and rounds up.
    fixture.editor.setBoundsConstrained ({ 0, 0, 10, 10 });
    EXPECT_EQ (fixture.editor.getWidth(), 467);
    EXPECT_EQ (fixture.editor.getHeight(), 400);
}

TEST (EditorShell, OpensAndClosesRepeatedlyOnTheDesktop)
{
    QuorvitAudioProcessor processor;
    for (int i = 0; i < 5; ++i)
    {
        auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // On the desktop the editor gets a real peer, so its timers and async work run while
        // messages are pumped.
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpPending();
        // Tells the processor its editor is going before unique_ptr deletes it, in that order.
        processor.editorBeingDeleted (editor.get());
    }
    // With every editor gone, the default look-and-feel must no longer be the plugin's own.
    EXPECT_EQ (dynamic_cast<pluginLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST (EditorShell, TwoEditorsOpenAtOnceShareTheDefaultLookAndFeel)
{
    QuorvitAudioProcessor first, second;
    auto a = std::make_unique<QuorvitAudioProcessorEditor> (first);
    auto b = std::make_unique<QuorvitAudioProcessorEditor> (second);
    // The editor built last holds the default look-and-feel.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &b->getPanel().getPluginLookAndFeel());

    // Closing the newer editor hands the default to the one still open.
    b.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &a->getPanel().getPluginLookAndFeel());
    a.reset();
    EXPECT_EQ (dynamic_cast<pluginLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}
