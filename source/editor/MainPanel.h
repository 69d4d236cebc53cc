#pragma once

#include "editor/Knobs.h"
#include "editor/LookAndFeel.h"
#include "editor/Widgets.h"
#include "editor/PresetMenu.h"
#include "editor/NewsFeedComponent.h"
#include "editor/panels/AboutPanel.h"
#include "editor/panels/SettingsPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QuorvitAudioProcessor;
class Zem_NewFloatParameter;

namespace PanelControls
{
struct Control;
}

/** The editor's only content: the 1400 × 1200 pedal panel with every control of the
    plug-in, drawn by the editor at a uniform scale. The controls are built, placed,
    looked up and refreshed from one table (PanelControls). User gestures go to the
    parameters (inside change gestures); the 50 ms refresh (refreshFromProcessor)
    brings parameters, engine levels and locks back into the controls without
    notification, so the two directions never echo. Message thread only.

    The widgets are public so the editor's tests can reach each one directly. */
class Zem_Quorvit_Window : public juce::Component,
                           public juce::Slider::Listener,
                           public juce::ComboBox::Listener,
                           public juce::Button::Listener
{
private:
    QuorvitAudioProcessor& processor;
    // Declared before every child: it outlives them all.
    std::unique_ptr<pluginLookAndFeel> lookAndFeel;

public:
    /** presetDialogs: the questions of the preset bar (save, delete, reset); null
        for the system's own dialogs. */
    explicit Zem_Quorvit_Window (QuorvitAudioProcessor&, std::unique_ptr<PresetDialogs> presetDialogs = nullptr);
    ~Zem_Quorvit_Window() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    /** Re-reads the processor into the controls; the editor's timer runs it every 50 ms. */
    void refreshFromProcessor();

    /** The scale the editor draws the panel at (editor width / 1400); the editor
        calls it on every resize. */
    void setDisplayScale (float scale);

    /** Carries out a logo-menu item (IDs of the logo menu's table). */
    void handleLogoMenuItem (int itemId);
    /** Sets the editor's size, keeping its position (the size submenu). */
    void setEditorSize (int width, int height);

    /** Opens a web page; only http and https addresses are ever passed on. Tests
        replace urlLauncher to see the address instead of starting a browser. */
    void openWebPage (const juce::String& address);
    std::function<void (const juce::URL&)> urlLauncher;

    /** The logo menu's "About" and "Settings". */
    void showAboutPanel();
    void showSettingsWindow();

    pluginLookAndFeel& getPluginLookAndFeel() noexcept { return *lookAndFeel; }

    // Sizes (pixels; the base size is the panel's own coordinate space).
    static constexpr int baseWidth = 1400, baseHeight = 1200;
    static constexpr int defaultWidth = 700, defaultHeight = 600;
    static constexpr int minimumWidth = 466, minimumHeight = 400;
    static constexpr int maximumWidth = 1050, maximumHeight = 900;

    // Logo menu item IDs.
    enum LogoMenuItem
    {
        websiteItem = 1,
        manualItem = 2,
        aboutItem = 4,
        settingsItem = 5,
        youTubeItem = 100,
        facebookPageItem = 101,
        facebookGroupItem = 102,
        userAreaItem = 103,
        sizeSmallItem = 203,
        sizeDefaultItem = 204,
        sizeBigItem = 205
    };

    /** The addresses behind the link items. */
    static juce::String addressForItem (int itemId);

    //==============================================================================
    // Art
    juce::Image backdrop, pedal;
    Zem_ScaledImage pluginBackground;
    std::unique_ptr<juce::Drawable> logo;

    // Top bar
    Zem_ComboBox logoMenu;
    Zem_PresetMenu presetMenu;
    Zem_TextButton prevButton, nextButton, saveButton, delButton, resetButton, randButton, hqButton;
    juce::Label versionLabel;
    /** The news bell; shown only when the news feed runs in this instance. */
    std::unique_ptr<Zem_NewsFeedComponent> newsBell;

    // Pedal
    Zem_Animation chorusLed, vibratoLed, levelLed, modulationLed;
    FilmStripKnob inputLevelKnob, chorusIntensityKnob, vibDepthKnob, vibRateKnob;
    Zem_ImageButton powerSwitch, impedanceSwitch, modeFootswitch, chorusVibFootswitch;

    // Bottom row
    Zem_ResizableLabel inLabel, outLabel, mixLabel, spreadLabel, syncLabel, stereoLabel, vintageModeLabel;
    Zem_ColorKnob inKnob, outKnob, mixKnob, spreadKnob;
    Zem_ColorButton syncButton, stereoButton;
    Zem_TextButton cleanButton, mildButton, vintageButton;

    // Overlays: the about veil over the whole panel, and the settings window (a
    // desktop window of its own, placed on the desktop when first opened).
    std::unique_ptr<Zem_NewAboutComponent> aboutPanel;
    std::unique_ptr<Zem_SettingsWindow> settingsWindow;

    // Lockable controls, in the order the lock exchange walks them (not owning).
    juce::Array<FilmStripKnob*> knobs;
    juce::Array<Zem_ColorKnob*> colorKnobs;

    /** Set when the panel is built before any host state arrived: the first refresh
        then selects the current preset in the preset box. */
    bool presetMenuSyncPending = false;

    static constexpr int vintageRadioGroup = 123;

private:
    FilteredArt backdropArt;

    /** Adds one control and sets it up as its row says. */
    void addControl (const PanelControls::Control&);
    void fillLogoMenu();

    /** The parameter a knob is bound to, or null for any other slider. */
    Zem_NewFloatParameter* parameterFor (juce::Slider*) const;
    /** The parameter a switch-type button flips, or null. */
    Zem_NewFloatParameter* parameterFor (juce::Button*) const;
    void flipParameter (Zem_NewFloatParameter&);
    void setPlainValue (Zem_NewFloatParameter&, float plainValue);

    /** Steps of the refresh that write controls from parameters and engine levels. */
    void writeControlsFromParameters();
    void writeLeds();
    void writeControl (const PanelControls::Control&);
    void exchangeLocks();
    PresetLibrary& presets() noexcept { return presetMenu.getLibrary(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_Quorvit_Window)
};
