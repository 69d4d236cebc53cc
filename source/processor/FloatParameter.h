#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/EngineControl.h"
#include "processor/ParameterTable.h"

#include <atomic>

/** The plug-in's only parameter class: a linear plain range, a default, and the
    current normalised value.

    Thread safety: setValue/getValue may be called from any thread (host automation,
    the audio thread, the message thread); the value is atomic and every change raises
    the engine control's parametersChanged flag, which the audio thread consumes once
    per block. getText reads the sync and circuit state the engine control publishes
    atomically. */
class Zem_NewFloatParameter final : public juce::AudioProcessorParameterWithID
{
public:
    /** Does not notify the host; the processor sets every parameter to its default
        once all of them exist. */
    Zem_NewFloatParameter (tessaline::ControlStatus& status,
                           tessaline::ParameterIndex index,
                           bool isHostedAsAax);

    float getValue() const override;

    /** Stores v as given (no clamping) and raises parametersChanged. */
    void setValue (float v) override;

    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isMetaParameter() const override;

    /** Converts a plain value through the range (clamped to [0, 1]) and sets it
        with setValueNotifyingHost. */
    void setPlainValueNotifyingHost (float plainValue);

    /** Whether a switch is on: the one rule every reader of a switch uses. */
    bool isOn() const noexcept { return tessaline::isSwitchOn (getValue()); }

    /** The plain value of the current normalised value, through the range. */
    float getPlainValue() const;

    tessaline::ParameterIndex getIndex() const noexcept { return index; }
    const tessaline::ParameterSpec& getSpec() const noexcept { return tessaline::parameterTable[(size_t) index]; }

private:
    tessaline::ControlStatus& status;
    const tessaline::ParameterIndex index;
    const bool isHostedAsAax;
    const juce::NormalisableRange<float> range;
    const float defaultValue; // plain
    std::atomic<float> value; // normalised

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_NewFloatParameter)
};
