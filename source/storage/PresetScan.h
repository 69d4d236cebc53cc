#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tessaline
{

/** One entry of the preset menu: a sub-folder (a sub-menu) or a preset file. */
struct PresetMenuEntry
{
    juce::String name; // sub-menu title, or the preset's display name
    bool isFolder = false;
    int itemId = 0;                        // presets: 1, 2, 3 ... across the whole tree
    bool ticked = false;                   // the preset at the selected index
    std::vector<PresetMenuEntry> children; // folders only
};

/** One walk over a preset tree: the menu and, in menu order, the presets' display
    names and full paths. Entry k of names and paths has item ID k + 1. */
struct PresetScan
{
    std::vector<PresetMenuEntry> menu;
    juce::StringArray names;
    juce::StringArray paths;

    int getCount() const noexcept { return names.size(); }
};

/** Preset file extension, compared without case. */
constexpr const char* presetFileExtension = ".svp";

/** Display name of the preset that a new instance applies. */
constexpr const char* startupPresetName = "00 - INIT";

/** Lists the tree below folder depth first: in each folder the files and
    sub-folders together in natural order of their full paths (case ignored, digit
    runs by value), every sub-folder that holds a preset at any depth as a
    sub-menu, every ".svp" file (any case) as an item; other files are ignored. The
    preset at selectedIndex is ticked. Each folder is listed once, where it really
    is: a link to a folder inside the tree is skipped, a link out of it is
    followed. The walk is bounded in depth, entries and time, so a link to a huge
    folder costs a fraction of a second and shows nothing that holds no presets.
    Message thread; touches the disk, nothing is cached. */
PresetScan scanPresetTree (const juce::File& folder, int selectedIndex);

/** The start-up preset: in the immediate sub-folders of presetsFolder (not
    deeper), the first "*.svp" file named "00 - INIT". File() when there is none. */
juce::File findStartupPreset (const juce::File& presetsFolder);

} // namespace tessaline
