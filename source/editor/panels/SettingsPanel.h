#pragma once

#include "storage/PluginSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** One folder row of the settings panel: caption, read-only path and a "..." button
    that asks for a folder. The chosen folder's path always ends with "/". */
class pathSetting : public juce::Component,
                    public juce::Button::Listener
{
public:
    explicit pathSetting (const juce::String& caption);
    ~pathSetting() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Shows a path without touching the settings (construction). */
    void setPath (const juce::String& newPath);
    /** What confirming the folder chooser does. */
    void folderChosen (const juce::File& folder);

    juce::String path;
    juce::Label label;
    juce::TextEditor pathEditor;
    juce::TextButton browseButton { "..." };

private:
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (pathSetting)
};

//==============================================================================
/** The 400 x 300 content of the settings window: four folder rows, three switches,
    Save and Cancel. Edits act on the settings object only when saved. */
class SettingsGUI : public juce::Component,
                    public juce::Button::Listener
{
public:
    explicit SettingsGUI (PluginSettings& settingsToUse);
    ~SettingsGUI() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Copies the rows and switches into the settings, writes the settings file,
        hides the window and tells the user to restart the host. */
    void save();

    /** Tells the user to restart; replaceable so tests can watch it. */
    std::function<void()> showRestartMessage;

    static constexpr const char* restartMessage = "Please, restart your DAW to apply the new saved settings.";

    PluginSettings& settings;
    juce::Label headerLabel, noteLabel;
    pathSetting settingsRow { "Settings:" }, presetsRow { "Presets:" }, samplesRow { "Samples:" }, irRow { "IR:" };
    juce::TextButton saveButton { "Save" }, cancelButton { "Cancel" };
    juce::ToggleButton newsfeedToggle { "Disable Newsfeed" }, guiSizeToggle { "Save GUI Size" }, legacyToggle { "Use Legacy Parameters" };

private:
    void hideWindow();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsGUI)
};

//==============================================================================
/** The desktop window titled "Settings" with the system's title bar and a close
    button only; closing hides it. */
class Zem_SettingsDocumentWindow : public juce::DocumentWindow
{
public:
    Zem_SettingsDocumentWindow();
    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_SettingsDocumentWindow)
};

//==============================================================================
/** The settings window of the main panel: built hidden with the panel, filled from
    the settings at that moment, opened by the logo menu's "Settings". The window
    reaches the desktop only when first opened, so building an editor (which hosts
    and the LV2 helper do without a display) creates no native window. */
class Zem_SettingsWindow : public juce::Component
{
public:
    Zem_SettingsWindow (juce::Component& ownerToCentreAround, PluginSettings& settingsToUse);
    ~Zem_SettingsWindow() override;

    /** Shows the window on top, centred around the owner. */
    void open();

    juce::Component& owner;
    PluginSettings& settings;
    Zem_SettingsDocumentWindow window;
    SettingsGUI content;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_SettingsWindow)
};
