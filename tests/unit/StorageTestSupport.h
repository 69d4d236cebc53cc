#pragma once

// Helpers shared by the storage tests: the storage tree of the test's private HOME,
// small file fixtures, and a way to make a folder unwritable even for root.

#include "processor/PluginProcessor.h"
#include "common/StorageFiles.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace storagetest
{
inline juce::File storageRoot()
{
    return juce::File (tessaline::getStorageBaseFolder()).getChildFile ("Sorvelle");
}

inline juce::File settingsFolder() { return storageRoot().getChildFile ("Settings"); }
inline juce::File settingsFile() { return settingsFolder().getChildFile ("Tessaline.svs"); }
inline juce::File presetsFolder() { return storageRoot().getChildFile ("Presets/Tessaline"); }

/** Every test starts without a storage tree. */
inline void removeStorageTree()
{
    storageRoot().deleteRecursively();
    ASSERT_FALSE (storageRoot().exists());
}

inline void writeFile (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
}

/** A file's bytes (compared as a string: JUCE's MemoryBlock comparison passes a
    null pointer to memcmp for empty blocks). */
inline std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.isEmpty() ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

/** Runs op while folder cannot be written. Root ignores permission bits, so a root
    test process also gives up its privileges (effective user "nobody") for the
    duration; the folders on the way must then be searchable by others. */
template <typename Operation>
void withReadOnlyFolder (const juce::File& folder, Operation&& op)
{
    const bool isRoot = geteuid() == 0;
    if (isRoot)
    {
        // Only the test's own HOME (a private temporary folder) is opened up.
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        ASSERT_TRUE (folder.isAChildOf (home));
        for (auto f = folder.getParentDirectory(); f == home || f.isAChildOf (home); f = f.getParentDirectory())
            chmod (f.getFullPathName().toRawUTF8(), 0755);
    }

    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
    if (isRoot)
    {
        ASSERT_EQ (seteuid (65534), 0);
    }

    op();

    if (isRoot)
    {
        ASSERT_EQ (seteuid (0), 0);
    }
    chmod (folder.getFullPathName().toRawUTF8(), 0755);
}

/** A preset file as the plug-in writes it, named after its file, with MIX
    (normalised) as its fingerprint. */
inline void writePreset (const juce::File& file, float mix)
{
    juce::XmlElement preset (tessaline::StateDocument::tag);
    preset.setAttribute ("presetName", file.getFileNameWithoutExtension());
    preset.setAttribute ("majorVersion", "1");
    preset.setAttribute ("minorVersion", "1");
    preset.setAttribute ("revisionVersion", "1");
    preset.setAttribute ("Mix", (double) mix);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (preset.writeTo (file));
}

/** The small tree the preset box tests use: Factory/{00 - INIT, Lush}, User/Mine. */
inline void writeSmallPresetTree()
{
    removeStorageTree();
    writePreset (presetsFolder().getChildFile ("Factory/00 - INIT.svp"), 1.0f);
    writePreset (presetsFolder().getChildFile ("Factory/Lush.svp"), 0.5f);
    writePreset (presetsFolder().getChildFile ("User/Mine.svp"), 0.25f);
}
} // namespace storagetest
