#include "storage/PresetScan.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace tessaline
{
namespace
{
/** Bounds on one walk. A preset library is a few folders and a few hundred files;
    a link to "/" or "/usr" in the presets folder is not, and must neither stall the
    editor nor fill the menu. What lies beyond a bound is left out of the list. */
constexpr int maxFolderDepth = 8;
constexpr int maxEntriesPerScan = 20000;
constexpr double maxScanMilliseconds = 500.0;
/** A linked folder outside the tree gets a budget of its own within the scan's,
    so a link to a huge folder cannot starve the presets listed after it. */
constexpr int maxEntriesPerLink = 2000;
constexpr double maxMillisecondsPerLink = 50.0;

std::string canonicalPathOf (const juce::File& file)
{
    std::error_code error;
    const auto canonical = std::filesystem::canonical (file.getFullPathName().toStdString(), error);
    return error ? std::string() : canonical.string();
}

bool isInsideOrEqual (const std::string& path, const std::string& folder)
{
    if (path.empty() || folder.empty())
        return false;
    if (path == folder || folder == "/")
        return true;
    return path.size() > folder.size() && path.compare (0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

struct TreeWalker
{
    PresetScan& scan;
    int selectedIndex;
    std::string rootPath;
    std::set<std::string> visitedFolders;
    int entriesLeft = maxEntriesPerScan;
    double deadline = juce::Time::getMillisecondCounterHiRes() + maxScanMilliseconds;
    bool insideLink = false;
    int linkEntriesLeft = 0;
    double linkDeadline = 0.0;

    bool outOfBudget() const
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        return entriesLeft <= 0 || now > deadline || (insideLink && (linkEntriesLeft <= 0 || now > linkDeadline));
    }

    void countEntry() noexcept
    {
        --entriesLeft;
        --linkEntriesLeft;
    }

    /** The folder's children in natural order of their full paths (case ignored,
        digit runs by value), at most what is left of the entry budget. */
    std::vector<juce::File> sortedChildren (const juce::File& folder)
    {
        std::vector<juce::File> children;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            if (outOfBudget())
                break;
            countEntry();
            children.push_back (entry.getFile());
        }

        std::stable_sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b) {
            return a.getFullPathName().compareNatural (b.getFullPathName(), false) < 0;
        });
        return children;
    }

    /** A folder of the tree reached through a link (from inside the tree, or from a
        linked folder outside it) is listed where it really is, not there as well. */
    bool leadsBackIntoTheTree (const juce::File& folder, bool outsideTheTree) const
    {
        return (outsideTheTree || folder.isSymbolicLink()) && isInsideOrEqual (canonicalPathOf (folder), rootPath);
    }

    void walk (const juce::File& folder, std::vector<PresetMenuEntry>& menu, int depth, bool outsideTheTree = false)
    {
        const auto canonical = canonicalPathOf (folder);
        if (depth > maxFolderDepth || canonical.empty() || ! visitedFolders.insert (canonical).second)
            return;

        for (const auto& child : sortedChildren (folder))
        {
            if (outOfBudget())
                return;

            if (child.isDirectory())
            {
                if (leadsBackIntoTheTree (child, outsideTheTree))
                    continue;

                PresetMenuEntry subMenu;
                subMenu.name = child.getFileName();
                subMenu.isFolder = true;
                const int countBefore = scan.getCount();
                const bool leavesTheTree = ! outsideTheTree && child.isSymbolicLink();
                if (leavesTheTree)
                {
                    insideLink = true;
                    linkEntriesLeft = maxEntriesPerLink;
                    linkDeadline = juce::Time::getMillisecondCounterHiRes() + maxMillisecondsPerLink;
                }
                walk (child, subMenu.children, depth + 1, outsideTheTree || leavesTheTree);
                if (leavesTheTree)
                    insideLink = false;

                // Only folders that hold presets, at any depth below, become sub-menus.
                if (scan.getCount() > countBefore)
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

std::vector<juce::File> naturallySortedChildren (const juce::File& folder, int whatToLookFor, const juce::String& wildcard)
{
    auto children = folder.findChildFiles (whatToLookFor, false, wildcard);
    std::vector<juce::File> sorted (children.begin(), children.end());
    std::stable_sort (sorted.begin(), sorted.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareNatural (b.getFullPathName(), false) < 0;
    });
    return sorted;
}
} // namespace

PresetScan scanPresetTree (const juce::File& folder, int selectedIndex)
{
    PresetScan scan;
    if (folder != juce::File() && folder.isDirectory())
    {
        TreeWalker walker { scan, selectedIndex, canonicalPathOf (folder), {} };
        walker.walk (folder, scan.menu, 0);
    }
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
