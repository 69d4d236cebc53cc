/*
 * Each parameter takes its id, name, unit, range and default from its parameterTable entry and
 * keeps its current value normalised in an atomic. Every setValue also raises the
 * parametersChanged flag in the shared ControlStatus, which is how changes reach the audio thread.
 * getText chooses its wording from the entry's text form, reading the sync divisions and circuit
 * name that the engine control publishes. Plain values come from the normalised value through the
 * linear range and go back through it.
 */
#include "processor/FloatParameter.h"
#include "engine/SyncDivisions.h"

#include <cmath>

using namespace tessaline;

// The start value is the default mapped through the range. For example, Input Gain over −24…24 dB
// with default 0 starts at 0.5.
Zem_NewFloatParameter::Zem_NewFloatParameter (ControlStatus& statusToUse, ParameterIndex indexInTable, bool hostedAsAax)
    : juce::AudioProcessorParameterWithID ({ parameterTable[(size_t) indexInTable].id, parameterVersionHint },
                                           parameterTable[(size_t) indexInTable].name,
                                           juce::AudioProcessorParameterWithIDAttributes().withLabel (parameterTable[(size_t) indexInTable].label)),
      status (statusToUse),
      index (indexInTable),
      isHostedAsAax (hostedAsAax),
      range (parameterTable[(size_t) indexInTable].start, parameterTable[(size_t) indexInTable].end),
      defaultValue (parameterTable[(size_t) indexInTable].defaultPlain),
      value (range.convertTo0to1 (defaultValue))
{
}

float Zem_NewFloatParameter::getValue() const
{
    return value.load (std::memory_order_relaxed);
}

void Zem_NewFloatParameter::setValue (float v)
{
    value.store (v, std::memory_order_relaxed);
    // The release store comes after the value store. A reader that later consumes the flag with
    // acquire therefore sees the new value.
    status.parametersChanged.store (true, std::memory_order_release);
}

float Zem_NewFloatParameter::getDefaultValue() const
{
    return range.convertTo0to1 (defaultValue);
}

juce::String Zem_NewFloatParameter::getName (int) const
{
    return name;
}

juce::String Zem_NewFloatParameter::getLabel() const
{
    return {};
}

int Zem_NewFloatParameter::getNumSteps() const
{
    // Switches report two steps; every other parameter reports JUCE's default step count.
    return getSpec().isSwitch ? 2 : juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool Zem_NewFloatParameter::isDiscrete() const
{
    return getSpec().isSwitch;
}

namespace
{
juce::String syncDivisionName (int index)
{
    static const juce::StringArray names = juce::StringArray::fromTokens (syncDivisionNameList, "|", {});
    return names[index]; // empty outside the list
}

juce::String wholeNumberText (float plain, const juce::String& unit)
{
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    const auto rounded = std::nearbyint ((double) plain);
    // Values beyond about ±2e9, or non-finite ones, would overflow the int cast, so they are
    // formatted with zero decimals instead.
    if (! std::isfinite (rounded) || std::abs (rounded) > 2.0e9)
        return juce::String (plain, 0) + unit;
    return juce::String ((int) rounded) + unit;
}
} // namespace

juce::String Zem_NewFloatParameter::getText (float v, int) const
{
    const auto& spec = getSpec();
    // v is clamped first. For example, Input Gain at v 0.25 gives −12, shown as "-12.0 dB".
    const auto plain = range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, v));
    const auto unit = juce::String (spec.label);
    const auto defaultText = [&] { return juce::String (plain, 1) + " " + unit; };

    switch (spec.textForm)
    {
        case TextForm::switchWords: return isSwitchOn (v) ? spec.words.on : spec.words.off;
        case TextForm::chorusRate: return status.syncActive.load() ? syncDivisionName (status.chorusDivisionIndex.load()) : defaultText();
        case TextForm::vibratoRate: return status.syncActive.load() ? syncDivisionName (status.vibratoDivisionIndex.load()) : defaultText();
        case TextForm::wholeNumber: return wholeNumberText (plain, unit);
        case TextForm::circuitName: return juce::String (status.circuitName.load (std::memory_order_acquire));
        case TextForm::oneDecimal: break;
    }

    return defaultText();
}

float Zem_NewFloatParameter::getValueForText (const juce::String& text) const
{
    // The circuit name text has no number to parse, so it always maps to 0.
    if (index == MODS)
        return 0.0f;

    // Leading numeric text is read as a plain value. For example, "12" on Input Gain gives (12 +
    // 24) / 48 = 0.75.
    return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 ((float) text.getDoubleValue()));
}

bool Zem_NewFloatParameter::isMetaParameter() const
{
    return index == SYNC && ! isHostedAsAax;
}

void Zem_NewFloatParameter::setPlainValueNotifyingHost (float plainValue)
{
    setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (plainValue)));
}

float Zem_NewFloatParameter::getPlainValue() const
{
    const auto v = getValue();
    // setValue stores values unclamped, so NaN is read as 0 and anything outside [0, 1] is limited
    // here.
    return range.convertFrom0to1 (std::isnan (v) ? 0.0f : juce::jlimit (0.0f, 1.0f, v));
}
