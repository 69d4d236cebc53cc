// The processor's storage steps at construction: settings, then the start-up preset.

#include "processor/PluginProcessor.h"
#include "storage/PresetScan.h"
#include "common/StorageFiles.h"

void QuorvitAudioProcessor::loadSettingsAndStartupPreset()
{
    settings->loadSettings();

    const auto startupPreset = tessaline::findStartupPreset (tessaline::fileForStoredPath (settings->presetsPath));
    if (startupPreset == juce::File())
        return;

    settings->startupPresetFile = startupPreset.getFullPathName();
    loadPresetFile (startupPreset);
}
