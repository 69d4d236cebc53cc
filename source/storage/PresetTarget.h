#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class PluginSettings;

/** What the preset library needs of the sound it loads and saves: the processor
    implements it; tests may stand in for it. Message thread only. */
class PresetTarget
{
public:
    virtual ~PresetTarget() = default;

    /** The per-user settings (presets folder, modified marker, last save folder). */
    virtual PluginSettings& getSettings() noexcept = 0;

    /** Applies a preset file when it is a state document; anything else changes
        nothing. Returns whether it was applied. */
    virtual bool loadPresetFile (const juce::File& file) = 0;

    /** The state as a preset file stores it, under the state document's tag. */
    virtual std::unique_ptr<juce::XmlElement> createPresetDocument() = 0;

    virtual juce::String getCurrentPresetName() const = 0;
    virtual void setCurrentPresetName (const juce::String& newName) = 0;
    /** Index of the current entry in the preset list; -1 for a preset saved outside it. */
    virtual float getCurrentPresetIndex() const noexcept = 0;
    virtual void setCurrentPresetIndex (float newIndex) noexcept = 0;

    /** Parameters in host order, for a randomise. */
    virtual int getNumPresetParameters() const = 0;
    /** False for a parameter a randomise leaves alone: the mode switch, a locked
        one, or one marked not randomisable. */
    virtual bool mayRandomise (int index) const noexcept = 0;
    /** Sets the parameter at index to a normalised value as a user gesture would,
        telling the host. */
    virtual void setParameterFromPreset (int index, float normalisedValue) = 0;
};
