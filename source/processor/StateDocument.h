#pragma once

#include "processor/EngineControl.h"
#include "processor/SessionState.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace tessaline
{

/** The state document: the host's saved state (inside JUCE's binary XML wrapper)
    and the preset file format, written from and applied to the parameters and the
    session state. Message or host thread; never the audio thread. */
class StateDocument
{
public:
    static constexpr const char* tag = "Tessaline_Preset";

    StateDocument (const EngineControl::Parameters& parameters, SessionState& session, const EngineControl& engineControl);

    /** Adds the state attributes to the given element; the host-only ones unless a
        preset file is being saved. */
    void writeStateDocument (juce::XmlElement& element) const;
    /** Applies a document; one under another tag changes nothing. */
    void applyStateDocument (const juce::XmlElement& element);

    /** The state as a preset file stores it. */
    std::unique_ptr<juce::XmlElement> createPresetDocument();
    /** Parses a preset file and applies it when its root is a state document;
        anything else changes nothing. Returns whether the document was applied. */
    bool loadPresetFile (const juce::File& file);

    /** The host's saved state in JUCE's binary wrapper. */
    void writeHostState (juce::MemoryBlock& destData) const;
    /** Applies a host's saved state; returns whether a document was applied. */
    bool applyHostState (const void* data, int sizeInBytes);

    /** Set by whoever writes a preset document through writeStateDocument(). */
    void setSavingPresetFile (bool isSaving) noexcept { savingPresetFile.store (isSaving); }

    bool wasStateLoadedBeforeFirstPrepare() const noexcept { return stateLoadedBeforeFirstPrepare.load(); }
    /** True once the host has handed a saved state over (whatever the data held). */
    bool hasReceivedHostState() const noexcept { return hostStateReceived.load(); }

private:
    /** The editor size and HQ: applied only from a host's own state. */
    void applyHostOnlyAttributes (const juce::XmlElement& element);
    void applyParameter (const juce::XmlElement& element, Zem_NewFloatParameter& parameter, bool legacyVintageSwitch);

    const EngineControl::Parameters& parameters;
    SessionState& session;
    const EngineControl& engineControl;

    std::atomic<bool> savingPresetFile { false };
    std::atomic<bool> stateLoadedBeforeFirstPrepare { false };
    std::atomic<bool> hostStateReceived { false };
    // A preset applied later than the host-state window after construction must not
    // count as a host state.
    std::atomic<juce::uint32> lastStateLoadTime { juce::Time::getMillisecondCounter() - 10000u };

    JUCE_DECLARE_NON_COPYABLE (StateDocument)
};

} // namespace tessaline
