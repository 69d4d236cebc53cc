#include "storage/PluginSettings.h"
#include "common/StorageFiles.h"

using namespace tessaline;

juce::File PluginSettings::getDefaultSettingsFile() const
{
    return fileForStoredPath (defaultSettingsFolder + settingsFileName);
}

void PluginSettings::loadSettings()
{
    loadSettings (0);
}

void PluginSettings::loadSettings (int attempt)
{
    baseFolder = getStorageBaseFolder();

    const auto makerFolder = baseFolder + "/" + makerFolderName;
    defaultSettingsFolder = makerFolder + "/Settings/";
    defaultPresetsFolder = makerFolder + "/Presets/" + productName + "/";
    defaultSamplesFolder = makerFolder + "/Samples/" + productName + "/";
    defaultIrFilesFolder = makerFolder + "/IRs/" + productName + "/";

    settingsPath = defaultSettingsFolder;
    presetsPath = defaultPresetsFolder;
    samplesPath = defaultSamplesFolder;
    irFilesPath = defaultIrFilesFolder;
    newsfeedAddress = tessaline::news::defaultAddress;
    newsfeedPath = tessaline::news::defaultPath;
    newsfeedCredentials = tessaline::news::defaultCredentials;
    settingsVersion = currentSettingsVersion;

    // Only the settings folder is ever created; the others come with the
    // installation or from the user. A failure shows up as a failed write.
    const auto settingsFolder = fileForStoredPath (settingsPath);
    if (settingsFolder != juce::File() && ! settingsFolder.isDirectory())
        settingsFolder.createDirectory();

    const auto settingsFile = getDefaultSettingsFile();

    if (! settingsFile.exists())
    {
        saveSettings();
    }
    else
    {
        // A file that does not parse, has another root tag or belongs to another
        // product is neither read nor rewritten: the defaults stay in force.
        if (auto root = parseStoredXmlFile (settingsFile))
        {
            // Tag names compare exactly (JUCE's hasTagName ignores case).
            if (root->getTagName() == rootTag)
            {
                if (root->getStringAttribute ("pluginName") == productName)
                    readFrom (*root);
            }
            else if (root->getTagName() == olderRootTag)
            {
                // The older format is replaced by a fresh file with the defaults.
                // One retry only: a file that reappears must not loop.
                root.reset();
                if (attempt == 0 && settingsFile.deleteFile())
                {
                    loadSettings (attempt + 1);
                    return;
                }
            }
        }

        if (settingsVersion < currentSettingsVersion)
            saveSettings();
    }

    // "User/" is appended as text: a presets path without its trailing "/" simply
    // finds no user folder.
    const auto userFolder = fileForStoredPath (presetsPath + "User/");
    userPresetFolder = (userFolder.isDirectory() ? userFolder : fileForStoredPath (presetsPath)).getFullPathName();
}

void PluginSettings::readFrom (const juce::XmlElement& root)
{
    // A present attribute is used even when empty; a missing one takes the default.
    const auto text = [&root] (const char* key, const juce::String& fallback) {
        return root.hasAttribute (key) ? root.getStringAttribute (key) : fallback;
    };
    const auto integer = [&root] (const char* key, int fallback) {
        return root.hasAttribute (key) ? parseStoredInteger (root.getStringAttribute (key)) : fallback;
    };
    const auto boolean = [&root] (const char* key) {
        return root.hasAttribute (key) && parseStoredBoolean (root.getStringAttribute (key));
    };

    settingsVersion = integer ("settingsVersion", 0);
    presetsPath = text ("presetsPath", defaultPresetsFolder);
    samplesPath = text ("samplesPath", defaultSamplesFolder);
    settingsPath = text ("settingsPath", defaultSettingsFolder);
    irFilesPath = text ("irFilesPath", defaultIrFilesFolder);
    savedWidth = integer ("savedWidth", 960);
    savedHeight = integer ("savedHeight", 540);
    newsfeedDisabled = boolean ("newsfeedDisabled");
    guiSizeSaved = boolean ("guiSizeSaved");
    usingLegacyParameters = boolean ("usingLegacyParameters");
    newsfeedAddress = text ("newsfeedAddress", tessaline::news::defaultAddress);
    newsfeedPath = text ("newsfeedPath", tessaline::news::defaultPath);
    newsfeedCredentials = text ("newsfeedCredentials", tessaline::news::defaultCredentials);

    if (const auto* custom = root.getChildByName (customSettingsTag))
    {
        customSettings.clear();
        for (int i = 0; i < custom->getNumAttributes(); ++i)
            customSettings.push_back ({ custom->getAttributeName (i), custom->getAttributeValue (i).getDoubleValue(), i });
    }
}

bool PluginSettings::saveSettings() const
{
    const auto file = fileForStoredPath (settingsPath + settingsFileName);
    if (file == juce::File() || file.isDirectory())
        return false;

    juce::XmlElement root (rootTag);
    root.setAttribute ("pluginName", productName);
    root.setAttribute ("settingsVersion", "3");
    root.setAttribute ("presetsPath", presetsPath);
    root.setAttribute ("samplesPath", samplesPath);
    root.setAttribute ("settingsPath", settingsPath);
    root.setAttribute ("irFilesPath", irFilesPath);
    root.setAttribute ("newsfeedDisabled", newsfeedDisabled ? 1 : 0);
    root.setAttribute ("usingLegacyParameters", usingLegacyParameters ? 1 : 0);
    root.setAttribute ("guiSizeSaved", guiSizeSaved ? 1 : 0);
    root.setAttribute ("savedWidth", savedWidth);
    root.setAttribute ("savedHeight", savedHeight);
    root.setAttribute ("newsfeedAddress", newsfeedAddress);
    root.setAttribute ("newsfeedPath", newsfeedPath);
    root.setAttribute ("newsfeedCredentials", newsfeedCredentials);

    if (! customSettings.empty())
    {
        auto* custom = root.createNewChildElement (customSettingsTag);
        for (const auto& entry : customSettings)
            if (juce::XmlElement::isValidXmlName (entry.name))
                custom->setAttribute (entry.name, entry.value);
    }

    // Written to a temporary file beside the target and renamed over it.
    return root.writeTo (file);
}
