#include "storage/PresetLibrary.h"
#include "storage/PluginSettings.h"
#include "common/StorageFiles.h"

using namespace tessaline;

PresetLibrary::PresetLibrary (PresetTarget& t, Display& d, PresetDialogs& dialogsToUse)
    : target (t), display (d), dialogs (dialogsToUse)
{
}

PresetLibrary::~PresetLibrary() = default;

PluginSettings& PresetLibrary::settings() const noexcept
{
    return target.getSettings();
}

juce::File PresetLibrary::getPresetsFolder() const
{
    return fileForStoredPath (settings().presetsPath);
}

juce::File PresetLibrary::presetFileAt (int index) const
{
    return fileForStoredPath (presetPaths[index]); // File() outside the list
}

//==============================================================================
std::vector<PresetMenuEntry> PresetLibrary::rescanPresets (const juce::File& folder)
{
    presetFolder = folder;
    auto scan = scanPresetTree (folder, selectedPresetIndex);
    presetNames = std::move (scan.names);
    presetPaths = std::move (scan.paths);
    return std::move (scan.menu);
}

void PresetLibrary::show (const juce::String& text)
{
    shownText = text;
    display.showPresetText (text);
}

juce::String PresetLibrary::selectedText() const
{
    if (! juce::isPositiveAndBelow (selectedPresetIndex, getPresetCount()) && unlistedPresetName.isNotEmpty())
        return unlistedPresetName;
    return presetNameAt (selectedPresetIndex);
}

void PresetLibrary::selectPreset (int index)
{
    selectedPresetIndex = index;
    unlistedPresetName.clear();

    // Loading follows the entry, not its text: two neighbouring presets may share a
    // name, and the box reports no change for a text it already shows.
    const auto text = presetNameAt (index);
    if (text == shownText)
        display.reportChangeLater();
    show (text);
}

void PresetLibrary::handleMenuResult (int result)
{
    if (result > 0)
        selectPreset (result - 1);
    else if (result == openPresetsFolderItemId)
        dialogs.revealFolder (presetFolder);
}

void PresetLibrary::onPresetChosen()
{
    const int index = selectedPresetIndex;
    if ((float) index == target.getCurrentPresetIndex())
        return;

    // A file that vanished or does not parse changes nothing, but the box keeps
    // the chosen name and the index is taken.
    target.loadPresetFile (presetFileAt (index));
    displayedPresetName = target.getCurrentPresetName();
    target.setCurrentPresetIndex ((float) index);
}

//==============================================================================
int PresetLibrary::previousIndexFrom (int index) const noexcept
{
    const int count = getPresetCount();
    if (count < index)
        return 0;
    return (index >= 1 ? index : count) - 1;
}

void PresetLibrary::selectPreviousPreset()
{
    const int index = previousIndexFrom (selectedPresetIndex);
    if (index >= 0)
        selectPreset (index);
}

void PresetLibrary::selectNextPreset()
{
    const int current = selectedPresetIndex;
    const int count = getPresetCount();

    int index = 0;
    if (current + 1 < count)
        index = current < -1 ? count - 1 : current + 1;

    if (index >= 0)
        selectPreset (index);
}

//==============================================================================
void PresetLibrary::savePresetAs()
{
    auto startLocation = fileForStoredPath (settings().userPresetFolder);
    if (startLocation == juce::File())
        startLocation = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    juce::WeakReference<PresetLibrary> weakThis (this);
    dialogs.chooseFileToSave (saveDialogTitle, startLocation, presetFilePattern, [weakThis] (const juce::File& chosen) {
        auto* self = weakThis.get();
        if (self == nullptr || chosen == juce::File())
            return;

        // Only ".svp" files are listed, and some save dialogs return the typed name
        // as it is. The dialog's overwrite warning was about the name without the
        // extension, so replacing an existing file is asked here.
        if (chosen.getFileName().endsWithIgnoreCase (tessaline::presetFileExtension))
        {
            self->writePresetTo (chosen);
            return;
        }

        const auto withExtension = chosen.getSiblingFile (chosen.getFileName() + tessaline::presetFileExtension);
        if (! withExtension.exists())
        {
            self->writePresetTo (withExtension);
            return;
        }

        self->dialogs.confirm (saveDialogTitle,
                               "\"" + withExtension.getFileName() + "\" already exists. Do you want to replace it?",
                               [weakThis, withExtension] (bool confirmed) {
                                   if (auto* library = weakThis.get())
                                       if (confirmed)
                                           library->writePresetTo (withExtension);
                               });
    });
}

void PresetLibrary::writePresetTo (const juce::File& file)
{
    auto& s = settings();
    s.userPresetFolder = file.getFullPathName();

    const auto name = file.getFileNameWithoutExtension();
    const auto previousName = target.getCurrentPresetName();
    target.setCurrentPresetName (name);

    const auto document = target.createPresetDocument();

    // Written through a temporary file, so a failed write leaves any old file
    // intact. Nothing was saved then: the sound keeps its name and its marker.
    if (! document->writeTo (file))
    {
        target.setCurrentPresetName (previousName);
        return;
    }

    s.presetModified = false;
    rescanPresets (getPresetsFolder());

    // The entry of the file just written; failing that the first of the same
    // name. The processor's index is set first, so the box's change loads nothing
    // over the sound just saved.
    int index = presetPaths.indexOf (file.getFullPathName());
    if (index < 0)
        index = presetNames.indexOf (name);

    displayedPresetName = name;
    if (index >= 0)
    {
        target.setCurrentPresetIndex ((float) index);
        selectPreset (index);
        return;
    }

    // Saved outside the tree: no entry to select, but the box names the sound.
    target.setCurrentPresetIndex (-1.0f);
    selectedPresetIndex = -1;
    unlistedPresetName = name;
    show (name);
}

void PresetLibrary::deleteCurrentPreset()
{
    const int index = selectedPresetIndex;
    const auto file = presetFileAt (index);
    const auto message = "Do you want to permanently delete " + file.getFileNameWithoutExtension() + "?";

    juce::WeakReference<PresetLibrary> weakThis (this);
    dialogs.confirm (deleteDialogTitle, message, [weakThis, file, index] (bool confirmed) {
        auto* self = weakThis.get();
        if (self == nullptr || ! confirmed)
            return;

        // A path that no longer exists counts as deleted.
        if (! file.deleteFile())
            return;

        self->rescanPresets (self->getPresetsFolder());
        const int previous = self->previousIndexFrom (index);
        if (previous >= 0)
            self->selectPreset (previous);
    });
}

void PresetLibrary::resetPreset()
{
    const auto name = presetNameAt (selectedPresetIndex);
    const auto message = name.isEmpty() ? juce::String ("Do you want to discard your changes?")
                                        : "Do you want to discard your changes and reload \"" + name + "\"?";

    juce::WeakReference<PresetLibrary> weakThis (this);
    dialogs.confirm (resetDialogTitle, message, [weakThis] (bool confirmed) {
        auto* self = weakThis.get();
        if (self == nullptr || ! confirmed)
            return;

        self->target.loadPresetFile (self->presetFileAt (self->selectedPresetIndex));
        self->settings().presetModified = false;
        self->showModified (false);
    });
}

void PresetLibrary::randomizeParameters()
{
    for (int index = 0; index < target.getNumPresetParameters(); ++index)
    {
        // One draw per parameter, skipped ones included, so a seed gives the same
        // values whatever is locked.
        const float value = random.nextFloat();
        if (target.mayRandomise (index))
            target.setParameterFromPreset (index, value);
    }

    settings().presetModified = true;
    showModified (true);
}

void PresetLibrary::markPresetModified()
{
    settings().presetModified = true;
    showModified (true);
}

void PresetLibrary::showModified (bool on)
{
    show (selectedText() + (on ? "*" : ""));
}

void PresetLibrary::syncPresetDisplay()
{
    const bool nothingNamedYet = target.getCurrentPresetIndex() == 0.0f && target.getCurrentPresetName().isEmpty();
    const auto name = nothingNamedYet ? juce::String (startupPresetName) : target.getCurrentPresetName();
    displayedPresetName = name;

    int index = presetNames.indexOf (name);
    if (index < 0)
        index = 1;
    target.setCurrentPresetIndex ((float) index);

    selectPreset (index);

    if (! nothingNamedYet)
        showModified (settings().presetModified);
}
