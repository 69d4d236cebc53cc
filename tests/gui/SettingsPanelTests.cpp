// The settings window: its rows and switches, Save (settings file and restart
// message), Cancel and the window's own close button.

#include "editor/panels/SettingsPanel.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using guitest::pumpPending;
using guitest::pumpUntil;

namespace
{
class SettingsPanelTest : public ::testing::Test
{
protected:
    // Requires the default settings file to exist once loadSettings has run, because the Save and
    // Cancel tests read and compare it. The owner is a real 700 by 600 window on the desktop, so
    // the settings window can be centred on its screen bounds.
    void SetUp() override
    {
        settings.loadSettings();
        settingsFile = settings.getDefaultSettingsFile();
        ASSERT_TRUE (settingsFile.existsAsFile());

        owner.setBounds (300, 200, 700, 600);
        owner.addToDesktop (0);
        owner.setVisible (true);
    }

    // Order matters: the restart alert left by Save is dismissed first, then pending messages are
    // pumped so it is torn down, and only then is the settings file deleted.
    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpPending();
        settingsFile.deleteFile();
    }

    // Scans the desktop's top-level components and returns the first AlertWindow carrying the
    // expected title, or nullptr. The Save test polls it, because the message shows up only after
    // the message loop runs.
    static juce::AlertWindow* findRestartMessage()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                if (alert->getName() == "Tessaline")
                    return alert;
        return nullptr;
    }

    // The panel under test is built on this object, and the Save test reads its fields back
    // afterwards to see what the panel wrote.
    PluginSettings settings;
    juce::File settingsFile;
    juce::Component owner;
};
} // namespace

TEST_F (SettingsPanelTest, RowsAndSwitchesShowTheSettings)
{
    // Set before the panel is built, so these checks show that the constructor copies the values
    // into its rows and switches.
    settings.samplesPath = "/data/samples/";
    settings.guiSizeSaved = true;
    settings.usingLegacyParameters = true;
    SettingsGUI gui (settings);

    EXPECT_EQ (gui.getWidth(), 400);
    EXPECT_EQ (gui.getHeight(), 300);
    EXPECT_EQ (gui.headerLabel.getText(), "PATHS");
    EXPECT_EQ (gui.noteLabel.getName(), "noteLabel");
    EXPECT_EQ (gui.noteLabel.getText(), "(Please restart the plugin after saving)");
    EXPECT_EQ (gui.noteLabel.getBounds(), juce::Rectangle<int> (0, 25, 400, 15));

    // One entry per path row: its caption, its expected path and its top edge. Every row is 400 by
    // 30, and its editor and browse button sit at the same row-relative places.
    const struct
    {
        pathSetting* row;
        const char* caption;
        juce::String value;
        int y;
    } rows[] = {
        { &gui.settingsRow, "Settings:", settings.settingsPath, 50 },
        { &gui.presetsRow, "Presets:", settings.presetsPath, 80 },
        { &gui.samplesRow, "Samples:", "/data/samples/", 140 },
        { &gui.irRow, "IR:", settings.irFilesPath, 170 },
    };
    for (const auto& r : rows)
    {
        EXPECT_EQ (r.row->label.getText(), r.caption);
        EXPECT_EQ (r.row->path, r.value) << r.caption;
        EXPECT_EQ (r.row->pathEditor.getText(), r.value) << r.caption;
        EXPECT_TRUE (r.row->pathEditor.isReadOnly());
        EXPECT_FALSE (r.row->pathEditor.isMultiLine());
        EXPECT_EQ (r.row->getBounds(), juce::Rectangle<int> (0, r.y, 400, 30)) << r.caption;
        EXPECT_EQ (r.row->pathEditor.getBounds(), juce::Rectangle<int> (80, 3, 240, 24));
        EXPECT_EQ (r.row->browseButton.getButtonText(), "...");
        EXPECT_EQ (r.row->browseButton.getBounds(), juce::Rectangle<int> (336, 3, 31, 24));
    }

    // Expected text, state and bounds of each switch. The states follow the flags set above.
    const struct
    {
        juce::ToggleButton* toggle;
        const char* text;
        bool state;
        juce::Rectangle<int> bounds;
    } toggles[] = {
        { &gui.legacyToggle, "Use Legacy Parameters", true, { 10, 204, 200, 20 } },
        { &gui.newsfeedToggle, "Disable Newsfeed", false, { 10, 230, 180, 20 } },
        { &gui.guiSizeToggle, "Save GUI Size", true, { 200, 230, 150, 20 } },
    };
    for (const auto& t : toggles)
    {
        EXPECT_EQ (t.toggle->getButtonText(), t.text);
        EXPECT_EQ (t.toggle->getToggleState(), t.state) << t.text;
        EXPECT_EQ (t.toggle->getBounds(), t.bounds) << t.text;
    }

    // The Save and Cancel buttons sit side by side, 10 pixels apart, on one line at y 260.
    EXPECT_EQ (gui.saveButton.getName(), "saveButton");
    EXPECT_EQ (gui.saveButton.getBounds(), juce::Rectangle<int> (110, 260, 80, 24));
    EXPECT_EQ (gui.cancelButton.getName(), "cancelButton");
    EXPECT_EQ (gui.cancelButton.getBounds(), juce::Rectangle<int> (200, 260, 80, 24));
}

TEST_F (SettingsPanelTest, LabelsKeepTheirFontsAndNothingOverlapsOrIsCut)
{
    // As in a host: an editor open, its look-and-feel the process-wide default.
    QuorvitAudioProcessor processor;
    // A real processor and editor are built, so the panel gets the plug-in's look-and-feel. The
    // assertion below makes sure the fonts checked next come from that look-and-feel and not from
    // the framework default.
    QuorvitAudioProcessorEditor editor (processor);
    auto& gui = editor.getPanel().settingsWindow->content;
    ASSERT_EQ (&gui.getLookAndFeel(), &editor.getPanel().getPluginLookAndFeel());

    struct Expected
    {
        juce::Label& label;
        float height;
        bool bold, italic;
    };
    const Expected labels[] = {
        { gui.headerLabel, 12.0f, true, false },
        { gui.noteLabel, 10.0f, false, true },
        { gui.settingsRow.label, 15.0f, true, false },
        { gui.presetsRow.label, 15.0f, true, false },
        { gui.samplesRow.label, 15.0f, true, false },
        { gui.irRow.label, 15.0f, true, false },
    };

    for (const auto& expected : labels)
    {
        auto& label = expected.label;
        SCOPED_TRACE (label.getText());
        // The font is taken from the label's own look-and-feel, which is the font it would
        // actually be painted with.
        const auto font = label.getLookAndFeel().getLabelFont (label);
        EXPECT_FLOAT_EQ (font.getHeight(), expected.height);
        EXPECT_EQ (font.isBold(), expected.bold);
        EXPECT_EQ (font.isItalic(), expected.italic);
        EXPECT_EQ (font.getTypefacePtr()->getName(), "PT Sans");

        // The whole text on one line inside the label's border: neither squeezed nor clipped.
        const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        EXPECT_LE (font.getStringWidthFloat (label.getText()), (float) textArea.getWidth());
        EXPECT_LE (font.getHeight(), (float) textArea.getHeight());
    }

    // In the panel and in each row, every visible part lies inside its parent and
    // clear of its siblings.
    const auto expectLaidOutApart = [] (juce::Component& parent) {
        // Only visible children are collected, so hidden parts may overlap or stick out without
        // failing the check.
        juce::Array<juce::Component*> parts;
        for (auto* child : parent.getChildren())
            if (child->isVisible())
                parts.add (child);

        // Bounds are in parent coordinates, so they are compared with the parent's local bounds.
        // Each pair is tested once, since j starts after i.
        for (int i = 0; i < parts.size(); ++i)
        {
            const auto a = parts[i]->getBounds();
            EXPECT_TRUE (parent.getLocalBounds().contains (a)) << a.toString() << " is cut by its parent";
            for (int j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE (a.intersects (parts[j]->getBounds())) << a.toString() << " overlaps " << parts[j]->getBounds().toString();
        }
    };
    expectLaidOutApart (gui);
    for (auto* row : { &gui.settingsRow, &gui.presetsRow, &gui.samplesRow, &gui.irRow })
        expectLaidOutApart (*row);

    // The switches' texts fit beside their tick boxes (the framework's tick takes 1.1
    // font heights plus a gap of about 8).
    for (auto* toggle : { &gui.legacyToggle, &gui.newsfeedToggle, &gui.guiSizeToggle })
    {
        // Rebuilds the framework's toggle text font, min(15, 0.75 × height). For the 20-pixel
        // switches this gives 15, so the tick and gap take 15 × 1.1 + 8 = 24.5 pixels before the
        // text.
        const auto font = juce::Font (juce::jmin (15.0f, (float) toggle->getHeight() * 0.75f));
        EXPECT_LE (font.getStringWidthFloat (toggle->getButtonText()) + font.getHeight() * 1.1f + 8.0f, (float) toggle->getWidth())
            << toggle->getButtonText();
    }
}

TEST_F (SettingsPanelTest, ChosenFoldersEndWithASlash)
{
    pathSetting row ("Presets:");
    // A chosen folder without a trailing slash gets one, in both the stored path and the editor.
    row.folderChosen (juce::File ("/tmp/x"));
    EXPECT_EQ (row.path, "/tmp/x/");
    EXPECT_EQ (row.pathEditor.getText(), "/tmp/x/");

    // A path that already ends with the separator is not given a second one.
    row.folderChosen (juce::File ("/"));
    EXPECT_EQ (row.path, "/");

    row.folderChosen (juce::File()); // cancelled
    EXPECT_EQ (row.path, "/");
}

TEST_F (SettingsPanelTest, SaveWritesTheFileHidesTheWindowAndAsksForARestart)
{
    Zem_SettingsWindow settingsWindow (owner, settings);
    // Building the window does not put it on the desktop; only open does.
    EXPECT_FALSE (settingsWindow.window.isOnDesktop());

    settingsWindow.open();
    auto& gui = settingsWindow.content;
    gui.presetsRow.folderChosen (juce::File ("/tmp/x"));
    gui.newsfeedToggle.setToggleState (true, juce::dontSendNotification);

    // Save hides the window and raises the restart message asynchronously, so the test pumps
    // messages for up to three seconds until the alert appears.
    gui.saveButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return findRestartMessage() != nullptr; }, 3000));

    EXPECT_FALSE (settingsWindow.window.isVisible());
    EXPECT_EQ (settings.presetsPath, "/tmp/x/");
    EXPECT_TRUE (settings.newsfeedDisabled);

    auto xml = juce::parseXML (settingsFile);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetsPath"), "/tmp/x/");
    // Booleans are written to the XML as "1" rather than "true".
    EXPECT_EQ (xml->getStringAttribute ("newsfeedDisabled"), "1");

    auto* alert = findRestartMessage();
    EXPECT_EQ (alert->getNumButtons(), 1);
    EXPECT_EQ (juce::String (SettingsGUI::restartMessage), "Please, restart your DAW to apply the new saved settings.");
}

TEST_F (SettingsPanelTest, CancelLeavesSettingsAloneAndKeepsTheEditsForLater)
{
    // Snapshot of the file and the path, so the test can show that Cancel writes nothing.
    const auto fileBefore = settingsFile.loadFileAsString();
    const auto presetsBefore = settings.presetsPath;

    Zem_SettingsWindow settingsWindow (owner, settings);
    int messages = 0;
    // Replacing the hook with a counter shows that Save calls showRestartMessage, and it keeps a
    // real alert from opening.
    settingsWindow.content.showRestartMessage = [&] { ++messages; };

    settingsWindow.open();
    settingsWindow.content.presetsRow.folderChosen (juce::File ("/tmp/y"));
    settingsWindow.content.cancelButton.triggerClick();
    // Hiding after Cancel is asynchronous, hence the pump.
    ASSERT_TRUE (pumpUntil ([&] { return ! settingsWindow.window.isVisible(); }, 3000));

    EXPECT_EQ (settings.presetsPath, presetsBefore);
    EXPECT_EQ (settingsFile.loadFileAsString(), fileBefore);
    EXPECT_EQ (messages, 0);

    // Reopening does not reset the rows: the edit made before Cancel is still shown and is applied
    // by a later save.
    settingsWindow.open();
    EXPECT_TRUE (settingsWindow.window.isVisible());
    EXPECT_EQ (settingsWindow.content.presetsRow.pathEditor.getText(), "/tmp/y/");

    // Calling save directly applies the kept edit and calls the restart hook exactly once.
    settingsWindow.content.save();
    EXPECT_EQ (settings.presetsPath, "/tmp/y/");
    EXPECT_EQ (messages, 1);
}

TEST_F (SettingsPanelTest, WindowOpensOnTopAroundTheOwnerAndItsCloseButtonHidesIt)
{
    Zem_SettingsWindow settingsWindow (owner, settings);
    auto& window = settingsWindow.window;
    EXPECT_EQ (window.getName(), "Settings");
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_EQ (window.getBackgroundColour(), juce::Colour (0xFF808080));
    // With the native title bar the system draws the close button, so JUCE gives the window none.
    EXPECT_EQ (window.getCloseButton() == nullptr, true); // native title bar: the system draws it

    settingsWindow.open();
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.isAlwaysOnTop());
    EXPECT_EQ (window.getContentComponent(), &settingsWindow.content);
    EXPECT_EQ (settingsWindow.content.getWidth(), 400);
    // On open, the window's centre is placed on the owner's screen-bounds centre.
    EXPECT_EQ (window.getBounds().getCentre(), owner.getScreenBounds().getCentre());

    // The close button only hides the window; the same object can be opened again.
    window.closeButtonPressed();
    EXPECT_FALSE (window.isVisible());
    settingsWindow.open();
    EXPECT_TRUE (window.isVisible());
}
