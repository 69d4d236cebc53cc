/*
 * Builds the settings window: four path rows, three switches and Save and Cancel buttons on a 400
 * × 300 form, held in a document window that a wrapper opens centred around a given component.
 * Each row keeps its path in its path string, filled from the settings on construction and changed
 * by the folder chooser. Save copies the rows and switches back into the settings, writes them,
 * hides the window and then shows the restart message. The window shows the form without owning
 * it, and the wrapper detaches it in its destructor.
 */
#include "editor/panels/SettingsPanel.h"

namespace
{
const juce::Colour panelBackground (0xFF393A3C);

/** A white, read-only label of the window (its fonts are its own, not the panel's). */
void setUpLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setEditable (false);
}
} // namespace

//==============================================================================
pathSetting::pathSetting (const juce::String& caption)
{
    // The row has a fixed size; the form places it by its top-left corner only.
    setSize (400, 30);

    setUpLabel (label, caption, juce::Font (15.0f, juce::Font::bold), juce::Justification::centredLeft);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (label);

    // The field only displays the path; it changes only through setPath and the folder chooser.
    pathEditor.setMultiLine (false);
    pathEditor.setReadOnly (true);
    pathEditor.setCaretVisible (false);
    pathEditor.setScrollbarsShown (false);
    pathEditor.setPopupMenuEnabled (true);
    addAndMakeVisible (pathEditor);

    browseButton.addListener (this);
    addAndMakeVisible (browseButton);
}

pathSetting::~pathSetting()
{
    browseButton.removeListener (this);
}

void pathSetting::paint (juce::Graphics& g)
{
    g.fillAll (panelBackground);
}

void pathSetting::resized()
{
    // 24 high, centred in the 30-high row: nothing reaches past the row's edge.
    label.setBounds (8, 3, 64, 24);
    // Label from x 8 to 72, field from 80 to 320, button from 336 to 367, all inside the 400-wide
    // row.
    pathEditor.setBounds (80, 3, 240, 24);
    browseButton.setBounds (336, 3, 31, 24);
}

void pathSetting::setPath (const juce::String& newPath)
{
    path = newPath;
    // false: loading a saved value sends no change message.
    pathEditor.setText (path, false);
}

void pathSetting::folderChosen (const juce::File& folder)
{
    // An empty File is what a cancelled chooser returns.
    if (folder == juce::File())
        return;

    // Folder strings end with exactly one "/", the root folder included.
    auto chosen = folder.getFullPathName();
    // Worked example: "/data/presets" becomes "/data/presets/", and "/" stays "/".
    if (! chosen.endsWithChar ('/'))
        chosen << '/';

    path = chosen;
    // true: a new choice sends the editor's change message.
    pathEditor.setText (path, true);
}

void pathSetting::buttonClicked (juce::Button* button)
{
    if (button != &browseButton)
        return;

    // Kept as a member so the chooser lives while its dialog is open; a second click replaces it.
    // It starts in the home folder with no filter, using the native dialog.
    chooser = std::make_unique<juce::FileChooser> ("Select new path...",
                                                   juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                   juce::String(), true);

    // Asynchronous: the host's message loop keeps running while the dialog is open.
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [safeThis = juce::Component::SafePointer<pathSetting> (this)] (const juce::FileChooser& fc) {
                              // A cancelled chooser gives no file: the row keeps its value.
                              if (safeThis != nullptr)
                                  safeThis->folderChosen (fc.getResult());
                          });
}

//==============================================================================
SettingsGUI::SettingsGUI (PluginSettings& settingsToUse) : settings (settingsToUse)
{
    // With no look-and-feel of its own, the form uses its parent's, or the default when it has
    // none.
    setLookAndFeel (nullptr);
    setSize (400, 300);

    setUpLabel (headerLabel, "PATHS", juce::Font (12.0f, juce::Font::bold), juce::Justification::centred);
    addAndMakeVisible (headerLabel);

    // The name lets a look-and-feel tell this label apart.
    noteLabel.setName ("noteLabel");
    setUpLabel (noteLabel, "(Please restart the plugin after saving)", juce::Font (10.0f, juce::Font::italic), juce::Justification::centred);
    addAndMakeVisible (noteLabel);

    // Each row starts from the saved value; nothing is written back until Save.
    settingsRow.setPath (settings.settingsPath);
    presetsRow.setPath (settings.presetsPath);
    samplesRow.setPath (settings.samplesPath);
    irRow.setPath (settings.irFilesPath);
    for (auto* row : { &settingsRow, &presetsRow, &samplesRow, &irRow })
        addAndMakeVisible (*row);

    // dontSendNotification: loading the saved states fires no click handlers.
    newsfeedToggle.setToggleState (settings.newsfeedDisabled, juce::dontSendNotification);
    guiSizeToggle.setToggleState (settings.guiSizeSaved, juce::dontSendNotification);
    legacyToggle.setToggleState (settings.usingLegacyParameters, juce::dontSendNotification);
    for (auto* toggle : { &legacyToggle, &newsfeedToggle, &guiSizeToggle })
    {
        // Light on the panel's dark grey (the framework's default is black).
        toggle->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
        addAndMakeVisible (*toggle);
    }

    saveButton.setName ("saveButton");
    cancelButton.setName ("cancelButton");
    for (auto* button : { &saveButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // showRestartMessage can be replaced; when it is null, Save shows nothing after hiding the
    // window.
    showRestartMessage = [] {
        juce::NativeMessageBox::showAsync (juce::MessageBoxOptions()
                                               .withIconType (juce::MessageBoxIconType::InfoIcon)
                                               .withTitle (JucePlugin_Name)
                                               .withMessage (restartMessage)
                                               .withButton ("OK"),
                                           nullptr);
    };
}

SettingsGUI::~SettingsGUI()
{
    saveButton.removeListener (this);
    cancelButton.removeListener (this);
}

void SettingsGUI::paint (juce::Graphics& g)
{
    g.fillAll (panelBackground);
}

void SettingsGUI::resized()
{
    const auto w = getWidth();
    headerLabel.setBounds (0, 10, w, 15);
    noteLabel.setBounds (0, 25, w, 15);
    settingsRow.setTopLeftPosition (0, 50);
    presetsRow.setTopLeftPosition (0, 80);
    // A 30-unit gap is left between the second row (ending at 110) and the third (starting at
    // 140).
    samplesRow.setTopLeftPosition (0, 140);
    irRow.setTopLeftPosition (0, 170);
    // The switches start below the last row (170 + 30) and the two side by side
    // stop short of each other, so none overlaps another.
    legacyToggle.setBounds (10, 204, 200, 20);
    newsfeedToggle.setBounds (10, 230, 180, 20);
    guiSizeToggle.setBounds (w / 2, 230, 150, 20);
    saveButton.setBounds (110, 260, 80, 24);
    // Cancel sits 10 units right of Save: 110 to 190, then 200 to 280.
    cancelButton.setBounds (saveButton.getX() + 90, 260, 80, 24);
}

void SettingsGUI::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
        save();
    else if (button == &cancelButton)
        hideWindow();
}

void SettingsGUI::save()
{
    // Every field is copied, changed or not.
    settings.settingsPath = settingsRow.path;
    settings.presetsPath = presetsRow.path;
    settings.samplesPath = samplesRow.path;
    settings.irFilesPath = irRow.path;

    settings.newsfeedDisabled = newsfeedToggle.getToggleState();
    settings.usingLegacyParameters = legacyToggle.getToggleState();
    settings.guiSizeSaved = guiSizeToggle.getToggleState();

    // A failed write is not reported; the message is shown all the same.
    settings.saveSettings();

    // The window is hidden before the message appears, so the message never shows over the form.
    hideWindow();

    if (showRestartMessage != nullptr)
        showRestartMessage();
}

void SettingsGUI::hideWindow()
{
    // If the form is not inside a DocumentWindow, nothing is hidden.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setVisible (false);
}

//==============================================================================
Zem_SettingsDocumentWindow::Zem_SettingsDocumentWindow()
    : juce::DocumentWindow ("Settings", juce::Colour (0xFF808080), juce::DocumentWindow::closeButton, false)
{
    // The window starts hidden and is only shown by open.
    setUsingNativeTitleBar (true);
    setVisible (false);
}

void Zem_SettingsDocumentWindow::closeButtonPressed()
{
    // Closing only hides the window; the window and its form stay alive for the next open.
    setVisible (false);
}

//==============================================================================
Zem_SettingsWindow::Zem_SettingsWindow (juce::Component& ownerToCentreAround, PluginSettings& settingsToUse)
    : owner (ownerToCentreAround), settings (settingsToUse), content (settingsToUse)
{
}

Zem_SettingsWindow::~Zem_SettingsWindow()
{
    // Detaches the non-owned form so the window drops its pointer before either member is
    // destroyed.
    window.clearContentComponent();
}

void Zem_SettingsWindow::open()
{
    window.setAlwaysOnTop (true);
    // true resizes the window to fit the form, so the centring below uses the form's size; the two
    // steps must keep this order.
    window.setContentNonOwned (&content, true);
    window.centreAroundComponent (&owner, window.getWidth(), window.getHeight());

    // The window joins the desktop only on the first open; later opens just show it again.
    if (! window.isOnDesktop())
        window.addToDesktop();

    window.setVisible (true);
    // true also gives the window keyboard focus.
    window.toFront (true);
}
