#include "storage/PresetScan.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace tessaline
{
namespace
{
/** Beyond this depth a tree is not a preset library but a link loop or worse. */
constexpr int maxFolderDepth = 32;

std::vector<juce::File> naturallySortedChildren (const juce::File& folder, int whatToLookFor, const juce::String& wildcard)
{
    auto children = folder.findChildFiles (whatToLookFor, false, wildcard);
    std::vector<juce::File> sorted (children.begin(), children.end());
    std::stable_sort (sorted.begin(), sorted.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().compareNatural (b.getFullPathName(), false) < 0;
    });
    return sorted;
}

std::string canonicalPathOf (const juce::File& folder)
{
    std::error_code error;
    const auto canonical = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
    return error ? folder.getFullPathName().toStdString() : canonical.string();
}

struct TreeWalker
{
    PresetScan& scan;
    int selectedIndex;
    std::set<std::string> visitedFolders;

    void walk (const juce::File& folder, std::vector<PresetMenuEntry>& menu, int depth)
    {
        if (depth > maxFolderDepth || ! visitedFolders.insert (canonicalPathOf (folder)).second)
            return;

        for (const auto& child : naturallySortedChildren (folder, juce::File::findFilesAndDirectories, "*"))
        {
            if (child.isDirectory())
            {
                PresetMenuEntry subMenu;
                subMenu.name = child.getFileName();
                subMenu.isFolder = true;
                walk (child, subMenu.children, depth + 1);
                menu.push_back (std::move (subMenu));
            }
            else if (child.getFileName().endsWithIgnoreCase (presetFileExtension))
            {
                const int index = scan.getCount();

                PresetMenuEntry item;
                item.name = child.getFileNameWithoutExtension();
                item.itemId = index + 1;
                item.ticked = index == selectedIndex;
                menu.push_back (item);

                scan.names.add (item.name);
                scan.paths.add (child.getFullPathName());
            }
        }
    }
};
} // namespace

PresetScan scanPresetTree (const juce::File& folder, int selectedIndex)
{
    PresetScan scan;
    if (folder != juce::File() && folder.isDirectory())
        TreeWalker { scan, selectedIndex, {} }.walk (folder, scan.menu, 0);
    return scan;
}

juce::File findStartupPreset (const juce::File& presetsFolder)
{
    if (presetsFolder == juce::File() || ! presetsFolder.isDirectory())
        return {};

    for (const auto& subFolder : naturallySortedChildren (presetsFolder, juce::File::findDirectories, "*"))
        for (const auto& file : naturallySortedChildren (subFolder, juce::File::findFiles, juce::String ("*") + presetFileExtension))
            if (file.getFileNameWithoutExtension() == startupPresetName)
                return file;

    return {};
}

} // namespace tessaline
