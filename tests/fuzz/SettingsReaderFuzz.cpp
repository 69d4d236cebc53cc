// Feeds arbitrary bytes to the settings reader as the settings file. Checks that a
// file the reader does not take as its own is left byte for byte as it was, that
// whatever it writes reads back, and that load, save and load agree.
//
// Inputs that name "settingsPath" are skipped: a settings path read from the file
// is where the reader writes next, and a fuzzer must not write into the machine's
// folders. (Attribute names cannot be escaped, so the text is the only way in.)

#include "storage/PluginSettings.h"
#include "common/StorageFiles.h"
#include "support/FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
bool sameFields (const PluginSettings& a, const PluginSettings& b)
{
    return a.presetsPath == b.presetsPath && a.samplesPath == b.samplesPath && a.settingsPath == b.settingsPath
           && a.irFilesPath == b.irFilesPath && a.savedWidth == b.savedWidth && a.savedHeight == b.savedHeight
           && a.newsfeedDisabled == b.newsfeedDisabled && a.guiSizeSaved == b.guiSizeSaved
           && a.usingLegacyParameters == b.usingLegacyParameters && a.userPresetFolder == b.userPresetFolder;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    tessaline::fuzz::initialiseEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const char* const forbidden = "settingsPath";
    if (size >= std::strlen (forbidden)
        && std::search (data, data + size, forbidden, forbidden + std::strlen (forbidden)) != data + size)
        return 0;

    PluginSettings probe;
    probe.loadSettings(); // creates the folder on the first run
    const auto file = probe.getDefaultSettingsFile();
    // replaceWithData deletes the file for empty data; an empty file is an input too.
    CHECK (file.deleteFile() && file.create() && (size == 0 || file.appendData (data, size)));

    const auto before = tessaline::parseStoredXmlFile (file);
    const bool ours = before != nullptr && before->hasTagName (PluginSettings::rootTag)
                      && before->getStringAttribute ("pluginName") == PluginSettings::productName;
    const bool older = before != nullptr && before->hasTagName (PluginSettings::olderRootTag);

    PluginSettings first;
    first.loadSettings();

    juce::MemoryBlock after;
    CHECK (file.loadFileAsData (after));
    if (! ours && ! older)
        CHECK (after.getSize() == size && (size == 0 || std::memcmp (after.getData(), data, size) == 0));

    // Whatever is in the file now is ours and reads back to the same fields.
    CHECK (first.saveSettings());
    PluginSettings second;
    second.loadSettings();
    CHECK (sameFields (first, second));
    CHECK (second.customSettings.size() <= first.customSettings.size());

    const auto rewritten = tessaline::parseStoredXmlFile (file);
    CHECK (rewritten != nullptr && rewritten->hasTagName (PluginSettings::rootTag));
    return 0;
}
