#pragma once

#include "news/NewsfeedDefaults.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Per-user settings shared by every instance in every host: the folders of the
    storage tree, the remembered editor size and a few switches, kept in one small
    XML file (settingsPath + settingsFileName).

    Users read and assign the fields directly; there are no change notifications.
    Message thread only: the object takes no lock. Folder strings end with "/". */
class PluginSettings
{
public:
    /** One attribute of the optional CUSTOM_SETTINGS element, kept so that it
        survives every rewrite of the file. */
    struct CustomSetting
    {
        juce::String name;
        double value = 0.0;
        int index = 0;
    };

    PluginSettings() = default;

    /** Fills every field from the settings file below the default settings folder,
        creating that folder and writing the file with the defaults when it is
        missing, and rewriting it when it is of an older version. Never throws and
        never reports: an unreadable file leaves the defaults in force. */
    void loadSettings();

    /** Writes the current fields to settingsPath + settingsFileName, replacing the
        file through a temporary file, so a failed write leaves the old file intact.
        Returns false when nothing was written (the failure is otherwise silent). */
    bool saveSettings() const;

    /** The file loadSettings reads: the default settings folder + settingsFileName. */
    juce::File getDefaultSettingsFile() const;

    static constexpr const char* rootTag = "SORPLG_1666470705_Plugin_Settings";
    static constexpr const char* olderRootTag = "1666470705_Plugin_Settings";
    static constexpr const char* customSettingsTag = "CUSTOM_SETTINGS";
    static constexpr const char* makerFolderName = "Sorvelle";
    static constexpr const char* productName = "Tessaline";

    //==============================================================================
    juce::String baseFolder;
    juce::String defaultSettingsFolder;
    juce::String defaultPresetsFolder;
    juce::String defaultSamplesFolder;
    juce::String settingsPath;
    juce::String presetsPath;
    juce::String samplesPath;
    juce::String defaultIrFilesFolder;
    juce::String irFilesPath;
    int currentSettingsVersion = 3;
    int settingsVersion = 0;
    int savedWidth = 960;
    int savedHeight = 540;
    juce::String settingsFileName { juce::String (productName) + ".svs" };
    /** Start location of the preset save dialog; absolute, no trailing separator. */
    juce::String userPresetFolder;
    /** Full path of the start-up preset, filled by the processor's constructor. */
    juce::String startupPresetFile;
    /** The current sound differs from its preset file. Never persisted. */
    bool presetModified = false;
    bool newsfeedDisabled = false;
    bool guiSizeSaved = false;
    bool usingLegacyParameters = false;
    /** The news server: base address, request path and the "user:password" of its
        basic authentication. Persisted like the other attributes, never shown in the
        settings panel and never logged. */
    juce::String newsfeedAddress { tessaline::news::defaultAddress };
    juce::String newsfeedPath { tessaline::news::defaultPath };
    juce::String newsfeedCredentials { tessaline::news::defaultCredentials };
    std::vector<CustomSetting> customSettings;

private:
    void loadSettings (int attempt);
    void readFrom (const juce::XmlElement& root);
};
