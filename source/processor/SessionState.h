#pragma once

#include "processor/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace tessaline
{

/** What an instance remembers beside its parameter values: the current preset's
    name and list index, the editor size, the per-parameter lock and randomise
    flags, and the version of the last document applied.

    Threads: written by the message thread (editor, preset library) and by the
    host's state calls, read anywhere. Every value is atomic; the preset name is
    guarded by a spin lock, which the audio thread never takes. */
class SessionState
{
public:
    SessionState()
    {
        for (size_t i = 0; i < parameterRandomisable.size(); ++i)
            parameterRandomisable[i].store (i >= parameterTable.size() || parameterTable[i].isRandomisable);
    }

    juce::String getCurrentPresetName() const
    {
        const juce::SpinLock::ScopedLockType lock (presetNameLock);
        return currentPresetName;
    }

    void setCurrentPresetName (const juce::String& newName)
    {
        const juce::SpinLock::ScopedLockType lock (presetNameLock);
        currentPresetName = newName;
    }

    /** Index of the current entry in the preset list; -1 for a preset saved outside it. */
    float getCurrentPresetIndex() const noexcept { return currentPresetIndex.load(); }
    void setCurrentPresetIndex (float newIndex) noexcept { currentPresetIndex.store (newIndex); }

    int getEditorWidth() const noexcept { return editorWidth.load(); }
    int getEditorHeight() const noexcept { return editorHeight.load(); }
    void setEditorSize (int width, int height) noexcept
    {
        editorWidth.store (width);
        editorHeight.store (height);
    }

    /** Indexes outside the flag arrays read as unlocked and not randomisable, and
        are never stored. */
    bool isParameterLocked (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, maxParameterFlags) && parameterLocked[(size_t) index].load();
    }

    void setParameterLocked (int index, bool shouldBeLocked) noexcept
    {
        if (juce::isPositiveAndBelow (index, maxParameterFlags))
            parameterLocked[(size_t) index].store (shouldBeLocked);
    }

    bool isParameterRandomisable (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, maxParameterFlags) && parameterRandomisable[(size_t) index].load();
    }

    struct Version
    {
        int major = 0, minor = 0, revision = 0;
    };

    /** The version the last applied document named (0.0.0 when it named none). */
    Version getLoadedVersion() const noexcept { return { loadedMajor.load(), loadedMinor.load(), loadedRevision.load() }; }
    void setLoadedVersion (Version v) noexcept
    {
        loadedMajor.store (v.major);
        loadedMinor.store (v.minor);
        loadedRevision.store (v.revision);
    }

private:
    juce::SpinLock presetNameLock;
    juce::String currentPresetName;
    std::atomic<float> currentPresetIndex { 0.0f };
    std::atomic<int> editorWidth { 700 }, editorHeight { 600 };

    std::array<std::atomic<bool>, maxParameterFlags> parameterLocked {};
    std::array<std::atomic<bool>, maxParameterFlags> parameterRandomisable {};

    std::atomic<int> loadedMajor { 0 }, loadedMinor { 0 }, loadedRevision { 0 };

    JUCE_DECLARE_NON_COPYABLE (SessionState)
};

} // namespace tessaline
