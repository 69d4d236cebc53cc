#include "processor/PluginProcessor.h"
#include "editor/PluginEditor.h"

using namespace tessaline;

QuorvitAudioProcessor::QuorvitAudioProcessor() : QuorvitAudioProcessor (StartOptions {}) {}

QuorvitAudioProcessor::QuorvitAudioProcessor (StartOptions options)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    settings = std::make_unique<PluginSettings>();

    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        auto parameter = std::make_unique<Zem_NewFloatParameter> (engineControl.getStatus(), (ParameterIndex) i,
                                                                  wrapperType == wrapperType_AAX);
        parameters[i] = parameter.get();
        addParameter (parameter.release());
    }

    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    loadSettingsAndStartupPreset();
    if (options.startNewsfeed)
        startNewsfeed();
    else
        newsfeedEnabled = false;
}

QuorvitAudioProcessor::~QuorvitAudioProcessor() = default;

//==============================================================================
const juce::String QuorvitAudioProcessor::getName() const { return "Tessaline"; }
void QuorvitAudioProcessor::releaseResources() {}
double QuorvitAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QuorvitAudioProcessor::acceptsMidi() const { return false; }
bool QuorvitAudioProcessor::producesMidi() const { return false; }
bool QuorvitAudioProcessor::supportsMPE() const { return false; }
bool QuorvitAudioProcessor::isMidiEffect() const { return false; }
bool QuorvitAudioProcessor::hasEditor() const { return true; }
int QuorvitAudioProcessor::getNumPrograms() { return 1; }
int QuorvitAudioProcessor::getCurrentProgram() { return 0; }
void QuorvitAudioProcessor::setCurrentProgram (int) {}
const juce::String QuorvitAudioProcessor::getProgramName (int) { return {}; }
void QuorvitAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorEditor* QuorvitAudioProcessor::createEditor()
{
    return new QuorvitAudioProcessorEditor (*this);
}

void QuorvitAudioProcessor::reset()
{
    engineControl.reset();
}

bool QuorvitAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
bool QuorvitAudioProcessor::mayRandomise (int index) const noexcept
{
    return index != MODS && ! session.isParameterLocked (index) && session.isParameterRandomisable (index);
}

void QuorvitAudioProcessor::setParameterFromPreset (int index, float normalisedValue)
{
    if (auto* parameter = getParameters()[index])
        parameter->setValueNotifyingHost (normalisedValue);
}

void QuorvitAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    stateDocument.writeHostState (destData);
}

void QuorvitAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // HQ is applied without a notification and locked parameters are skipped: an
    // LV2 host learns them only from this.
    if (stateDocument.applyHostState (data, sizeInBytes))
        reportParameterValuesToLv2Host();
}

//==============================================================================
void QuorvitAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto channelsOf = [] (const juce::AudioProcessor::Bus* bus) { return bus != nullptr ? bus->getNumberOfChannels() : 0; };
    const bool monoLayout = juce::jmin (channelsOf (getBus (true, 0)), channelsOf (getBus (false, 0))) == 1;

    // Parameter values are left as they are: the constructor set the defaults (or the
    // start-up preset), and a host may have pushed its own values or restored a state
    // since. Notifying the host here is harmful too: called off the message thread,
    // the VST3 wrapper holds the notifications back until the first audio callback,
    // and a host that restores its state after activating then applies those stale
    // values over the restored ones.
    engineControl.prepare (sampleRate, maximumExpectedSamplesPerBlock, monoLayout);

    // The LV2 wrapper prepares once, from its instantiate call, right after it has
    // started listening: the first moment its host can learn the values.
    reportParameterValuesToLv2Host();
}

void QuorvitAudioProcessor::reportParameterValuesToLv2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;

    // The notification alone: the values stay as they are.
    for (auto* parameter : parameters)
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void QuorvitAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    engineControl.process (buffer, getTotalNumInputChannels(), getTotalNumOutputChannels(),
                           engineControl.tempoFrom (getPlayHead()));

    const int latency = engineControl.getLatencySamples();
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void QuorvitAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (buffer.hasBeenCleared())
        return;

    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuorvitAudioProcessor();
}
