#pragma once

#include "storage/PresetDialogs.h"
#include "storage/PresetScan.h"
#include "storage/PresetTarget.h"

#include <juce_core/juce_core.h>

class PluginSettings;

/** The preset library behind the preset box and the preset bar: the list of
    preset files below the presets folder and the operations previous, next, save,
    delete, reset and randomise, with the modified marker.

    It has no GUI of its own: the box's text goes out through a Display (the preset
    box, or a test's stand-in) and questions through PresetDialogs. Selecting an
    entry only sets the box's text; the box reports the change later, and that
    change (onPresetChosen) loads the file. Message thread only. */
class PresetLibrary
{
public:
    /** Where the library shows the current entry. */
    class Display
    {
    public:
        virtual ~Display() = default;

        /** Sets the box's text. When it differs from the text shown, the box later
            (asynchronously) reports a change, which must call onPresetChosen(). */
        virtual void showPresetText (const juce::String& text) = 0;

        /** Reports a change later, as a changed text would, although the text stays:
            the selection moved to another entry of the same name. */
        virtual void reportChangeLater() = 0;
    };

    PresetLibrary (PresetTarget&, Display&, PresetDialogs&);
    ~PresetLibrary();

    //==============================================================================
    // The list
    /** Lists the tree below folder again (presetCount, presetNames, presetPaths)
        and returns its menu. The preset at selectedPresetIndex is ticked. */
    std::vector<tessaline::PresetMenuEntry> rescanPresets (const juce::File& folder);

    /** The presets folder of the settings (presetsPath), as a file. */
    juce::File getPresetsFolder() const;

    juce::File getPresetFolder() const { return presetFolder; }
    int getSelectedPresetIndex() const noexcept { return selectedPresetIndex; }
    int getPresetCount() const noexcept { return presetNames.size(); }
    const juce::StringArray& getPresetNames() const noexcept { return presetNames; }
    /** The name the panel believes current. */
    const juce::String& getDisplayedPresetName() const noexcept { return displayedPresetName; }

    /** selectedPresetIndex := index and the box shows that entry's name (empty
        outside the list). The box's change notification then loads it, also when
        the entry's name equals the text shown. */
    void selectPreset (int index);

    //==============================================================================
    // Menu and preset-bar operations
    /** A menu result: r > 0 selects preset r − 1, −1 reveals the presets folder, 0 does nothing. */
    void handleMenuResult (int result);
    static constexpr int openPresetsFolderItemId = -1;

    /** The box changed: loads the selected entry unless it is already current. */
    void onPresetChosen();
    void selectPreviousPreset();
    void selectNextPreset();
    /** Asks for a file, writes the current state there as a preset (adding ".svp"
        when the name lacks it, after asking before replacing a file of that name),
        then lists the tree again and shows the saved preset. */
    void savePresetAs();
    /** After confirmation, deletes the selected preset's file and selects the entry before it. */
    void deleteCurrentPreset();
    /** After confirmation, loads the selected preset's file again and clears the marker. */
    void resetPreset();
    /** Gives every parameter a random value, except HQ, POWER, IGAIN, OGAIN, MIX,
        MODS and locked parameters; sets the modified marker. */
    void randomizeParameters();
    /** A knob was turned: sets the modified marker. */
    void markPresetModified();
    /** Shows the processor's current preset (or "00 - INIT" when nothing named has
        been applied yet) and the modified marker. */
    void syncPresetDisplay();
    /** Sets the marker and shows the selected name with a trailing "*" when on. */
    void showModified (bool on);

    /** The generator randomizeParameters draws from; seeded randomly. */
    juce::Random& getRandom() noexcept { return random; }

    static constexpr const char* saveDialogTitle = "Save Preset";
    static constexpr const char* presetFilePattern = "*.svp";
    static constexpr const char* deleteDialogTitle = "Delete preset";
    static constexpr const char* resetDialogTitle = "Reset preset";

private:
    void writePresetTo (const juce::File& file);
    void show (const juce::String& text);
    /** The box's text for the selected entry: its name, or the name of a preset saved
        outside the tree, which has no entry. */
    juce::String selectedText() const;
    int previousIndexFrom (int index) const noexcept;
    juce::String presetNameAt (int index) const { return presetNames[index]; } // empty outside
    juce::File presetFileAt (int index) const;
    PluginSettings& settings() const noexcept;

    PresetTarget& target;
    Display& display;
    PresetDialogs& dialogs;

    juce::File presetFolder;
    int selectedPresetIndex = 1;
    juce::StringArray presetPaths, presetNames;
    juce::String displayedPresetName;
    juce::String unlistedPresetName;
    juce::String shownText;
    juce::Random random;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetLibrary)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLibrary)
};
