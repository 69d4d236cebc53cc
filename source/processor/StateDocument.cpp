// The state document: the host's saved state (inside JUCE's binary XML wrapper)
// and the preset file format. Attribute names and order are a stored format.

#include "processor/StateDocument.h"
#include "processor/FloatParameter.h"
#include "common/Utf8.h"
#include "common/StorageFiles.h"

#include <cmath>

namespace tessaline
{
namespace
{
constexpr int versionMajor = 1, versionMinor = 1, versionRevision = 1;

/** A host state applied within this many milliseconds of setStateInformation
    counts as the host's, so its host-only attributes are applied. */
constexpr juce::uint32 hostStateWindowMs = 199;

juce::String keyFor (const Zem_NewFloatParameter& parameter)
{
    return parameter.getName (256).removeCharacters (" ");
}

int integerAttribute (const juce::XmlElement& element, const char* key, int fallback)
{
    return element.hasAttribute (key) ? parseStoredInteger (element.getStringAttribute (key)) : fallback;
}

/** A document's normalised value. Anything outside [0, 1] cannot be a normalised
    value: it is limited to the range, and a value that is not a number gives the fallback. */
float normalisedAttribute (const juce::XmlElement& element, const juce::String& key, float fallback)
{
    if (! element.hasAttribute (key))
        return fallback;

    const auto value = element.getDoubleAttribute (key);
    if (std::isnan (value))
        return fallback;
    return (float) juce::jlimit (0.0, 1.0, value);
}
} // namespace

StateDocument::StateDocument (const EngineControl::Parameters& p, SessionState& s, const EngineControl& e)
    : parameters (p), session (s), engineControl (e)
{
}

void StateDocument::writeStateDocument (juce::XmlElement& element) const
{
    element.setAttribute ("presetName", session.getCurrentPresetName());
    element.setAttribute ("majorVersion", juce::String (versionMajor));
    element.setAttribute ("minorVersion", juce::String (versionMinor));
    element.setAttribute ("revisionVersion", juce::String (versionRevision));

    for (auto* parameter : parameters)
    {
        const auto index = parameter->getIndex();
        if (index == HQ)
            continue;

        // The two multi-position selectors are stored as plain integers.
        if (index == MODS || index == VINT)
            element.setAttribute (keyFor (*parameter), (int) std::nearbyint (parameter->getPlainValue()));
        else
            element.setAttribute (keyFor (*parameter), (double) parameter->getValue());
    }

    // Host-only attributes go into every host state and into no preset file.
    if (! savingPresetFile.load())
    {
        element.setAttribute ("newCurrentWidth", session.getEditorWidth());
        element.setAttribute ("newCurrentHeight", session.getEditorHeight());
        element.setAttribute ("isHQ", (double) parameters[HQ]->getValue());
    }
}

void StateDocument::applyStateDocument (const juce::XmlElement& element)
{
    stateLoadedBeforeFirstPrepare.store (! engineControl.hasBeenPrepared());

    // Exact comparison: JUCE's hasTagName ignores case.
    if (element.getTagName() != tag)
        return;

    session.setCurrentPresetName (element.getStringAttribute ("presetName"));

    const int major = integerAttribute (element, "majorVersion", 0);
    const int minor = integerAttribute (element, "minorVersion", 0);
    session.setLoadedVersion ({ major, minor, integerAttribute (element, "revisionVersion", 0) });

    const auto sinceStateLoad = juce::Time::getMillisecondCounter() - lastStateLoadTime.load();
    if (! savingPresetFile.load() && sinceStateLoad <= hostStateWindowMs)
        applyHostOnlyAttributes (element);

    const bool legacyVintageSwitch = major == 1 && minor == 0;
    for (auto* parameter : parameters)
        applyParameter (element, *parameter, legacyVintageSwitch);
}

void StateDocument::applyHostOnlyAttributes (const juce::XmlElement& element)
{
    const int width = integerAttribute (element, "newCurrentWidth", 0);
    const int height = integerAttribute (element, "newCurrentHeight", 0);
    if (width > 0 || height > 0)
        session.setEditorSize (width > 0 ? width : session.getEditorWidth(), height > 0 ? height : session.getEditorHeight());

    parameters[HQ]->setValue (normalisedAttribute (element, "isHQ", 0.0f));
}

void StateDocument::applyParameter (const juce::XmlElement& element, Zem_NewFloatParameter& parameter, bool legacyVintageSwitch)
{
    const auto index = parameter.getIndex();
    const auto key = keyFor (parameter);

    if (index == MODS)
    {
        parameter.setPlainValueNotifyingHost ((float) integerAttribute (element, key.toRawUTF8(), 0));
    }
    else if (index == VINT)
    {
        // Version 1.0 stored the vintage mode as an on/off switch.
        if (legacyVintageSwitch)
            parameter.setPlainValueNotifyingHost (isSwitchOn (normalisedAttribute (element, key, parameter.getDefaultValue())) ? 2.0f : 1.0f);
        else
            parameter.setPlainValueNotifyingHost ((float) integerAttribute (element, key.toRawUTF8(), 2));
    }
    else if (index != HQ && ! session.isParameterLocked (index))
    {
        parameter.setValueNotifyingHost (normalisedAttribute (element, key, parameter.getDefaultValue()));
    }
}

std::unique_ptr<juce::XmlElement> StateDocument::createPresetDocument()
{
    auto document = std::make_unique<juce::XmlElement> (tag);
    setSavingPresetFile (true);
    writeStateDocument (*document);
    setSavingPresetFile (false);
    return document;
}

bool StateDocument::loadPresetFile (const juce::File& file)
{
    // Bounded in size and refused with a DTD: a preset is a few hundred bytes of
    // attributes, and anything else placed in the presets folder must not hang,
    // exhaust memory or reach other files.
    const auto xml = parseStoredXmlFile (file);
    if (xml == nullptr || xml->getTagName() != tag)
        return false;

    applyStateDocument (*xml);
    return true;
}

void StateDocument::writeHostState (juce::MemoryBlock& destData) const
{
    juce::XmlElement element (tag);
    writeStateDocument (element);
    juce::AudioProcessor::copyXmlToBinary (element, destData);
}

bool StateDocument::applyHostState (const void* data, int sizeInBytes)
{
    lastStateLoadTime.store (juce::Time::getMillisecondCounter());
    hostStateReceived.store (true);

    if (data == nullptr || sizeInBytes <= 0)
        return false;

    // JUCE's binary wrapper: "VC2!", a little-endian text length, the text, cut to the
    // bytes present (as getXmlFromBinary does). The text gets the same checks as our
    // stored files: JUCE's parser reads past the end of malformed UTF-8 and cut-off
    // character references, and recurses without limit.
    constexpr int headerSize = 8;
    if (sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return false;

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (declaredLength <= 0)
        return false;

    const auto* text = static_cast<const char*> (data) + headerSize;
    const auto textLength = (size_t) juce::jmin (sizeInBytes - headerSize, declaredLength);
    if (! isValidUtf8 (text, textLength))
        return false;

    auto xml = parseStoredXmlText (juce::String::fromUTF8 (text, (int) textLength));
    if (xml == nullptr)
        return false;

    applyStateDocument (*xml);
    return true;
}

} // namespace tessaline
