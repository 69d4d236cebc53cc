#pragma once

#include "storage/PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QuorvitAudioProcessor;

/** The preset box of the preset bar (component name "presetMenu"): a combo box
    whose pop-up mirrors the preset tree, sub-folders as sub-menus, built afresh on
    every opening. Its own item list stays empty; the library sets its text.

    It owns the preset library that the preset bar's buttons drive
    (getLibrary().selectNextPreset() ...). A text change is reported
    asynchronously and loads the chosen preset through PresetLibrary::onPresetChosen;
    the box wires that itself, so a listener need not (calling it again is harmless).
    Message thread only. */
class Zem_PresetMenu : public juce::ComboBox,
                       private PresetLibrary::Display
{
public:
    /** Lists the presets folder, shows its first entry and then the processor's
        current preset. dialogs: the questions of save, delete and reset; null for
        the system's own dialogs. */
    explicit Zem_PresetMenu (QuorvitAudioProcessor&, std::unique_ptr<PresetDialogs> dialogs = nullptr);
    ~Zem_PresetMenu() override;

    PresetLibrary& getLibrary() noexcept { return library; }

    /** Lists the tree again and builds the pop-up menu: the presets, then (after a
        separator when there are any) "Open presets folder". Item k + 1 is preset k. */
    juce::PopupMenu createPresetMenu();

    /** The box does not step through presets from the keyboard. */
    bool keyPressed (const juce::KeyPress&) override;
    void showPopup() override;

    /** Column limit of the pop-up menu. */
    int maxColumns = 1;
    static constexpr int menuItemHeight = 40;

private:
    void showPresetText (const juce::String& text) override;
    void reportChangeLater() override;

    std::unique_ptr<PresetDialogs> dialogs;
    PresetLibrary library;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_PresetMenu)
};
