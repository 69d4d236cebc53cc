#include "processor/PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "engine/SyncDivisions.h"

using namespace tessaline;

QuorvitAudioProcessor::QuorvitAudioProcessor() : QuorvitAudioProcessor (StartOptions {}) {}

QuorvitAudioProcessor::QuorvitAudioProcessor (StartOptions options)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      // A preset applied later than 200 ms after construction must not count as a host state.
      lastStateLoadTime (juce::Time::getMillisecondCounter() - 10000u)
{
    settings = std::make_unique<PluginSettings>();

    syncDivisionNames.addTokens (syncDivisionNameList, "|", {});

    createParameters();

    for (auto& flag : parameterLocked)
        flag.store (false);
    for (auto& flag : parameterRandomisable)
        flag.store (true);
    for (size_t i = 0; i < parameterTable.size(); ++i)
        parameterRandomisable[i].store (parameterTable[i].isRandomisable);

    firstPreparePending.store (true);
    stateLoadedBeforeFirstPrepare.store (false);

    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    loadSettingsAndStartupPreset();
    if (options.startNewsfeed)
        startNewsfeed();
    else
        newsfeedEnabled = false;
}

QuorvitAudioProcessor::~QuorvitAudioProcessor() = default;

void QuorvitAudioProcessor::createParameters()
{
    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& spec = parameterTable[i];
        auto parameter = std::make_unique<Zem_NewFloatParameter> (*this,
                                                                  (ParameterIndex) i,
                                                                  juce::NormalisableRange<float> (spec.start, spec.end),
                                                                  spec.defaultPlain);
        parameters[i] = parameter.get();
        addParameter (parameter.release());
    }
}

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
    engine.resetOversampler();
}

bool QuorvitAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
bool QuorvitAudioProcessor::isParameterLocked (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, maxParameterFlags) && parameterLocked[(size_t) index].load();
}

void QuorvitAudioProcessor::setParameterLocked (int index, bool shouldBeLocked) noexcept
{
    if (juce::isPositiveAndBelow (index, maxParameterFlags))
        parameterLocked[(size_t) index].store (shouldBeLocked);
}

bool QuorvitAudioProcessor::isParameterRandomisable (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, maxParameterFlags) && parameterRandomisable[(size_t) index].load();
}

juce::String QuorvitAudioProcessor::getSyncDivisionName (int index) const
{
    return syncDivisionNames[index]; // empty outside the list
}

juce::String QuorvitAudioProcessor::getCurrentPresetName() const
{
    const juce::SpinLock::ScopedLockType lock (presetNameLock);
    return currentPresetName;
}

void QuorvitAudioProcessor::setCurrentPresetName (const juce::String& newName)
{
    const juce::SpinLock::ScopedLockType lock (presetNameLock);
    currentPresetName = newName;
}

//==============================================================================
void QuorvitAudioProcessor::setupEngineForSampleRate (double sampleRate)
{
    lastSampleRate = sampleRate;
    prepareEngine (engine.isHqActive() ? sampleRate * 2.0 : sampleRate);
    updateEngine();
    reset();
}

void QuorvitAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto channelsOf = [] (const juce::AudioProcessor::Bus* bus) { return bus != nullptr ? bus->getNumberOfChannels() : 0; };
    monoLayout = juce::jmin (channelsOf (getBus (true, 0)), channelsOf (getBus (false, 0))) == 1;

    dryBuffer.setSize (2, maximumExpectedSamplesPerBlock, false, false, false);
    // Sizes every engine buffer for twice this rate, so that the HQ switch inside
    // the audio callback only re-initialises; prepares the oversampler.
    maximumBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);
    engine.allocate (sampleRate, maximumBlockSize);

    // Parameter values are left as they are: the constructor set the defaults (or the
    // start-up preset), and a host may have pushed its own values or restored a state
    // since. Notifying the host here is harmful too: called off the message thread,
    // the VST3 wrapper holds the notifications back until the first audio callback,
    // and a host that restores its state after activating then applies those stale
    // values over the restored ones.
    if (firstPreparePending.load() || sampleRate != lastSampleRate)
    {
        setupEngineForSampleRate (sampleRate);
        markParametersChanged();
        firstPreparePending.store (false);
    }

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

    const int numSamples = buffer.getNumSamples();
    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    const bool stereo = numIn == 2 && numOut == 2;

    if (! buffer.hasBeenCleared())
    {
        for (int channel = juce::jmin (numIn, 2); channel < numOut; ++channel)
            buffer.clear (channel, 0, numSamples);

        sanitiseInput (buffer, juce::jmin (numIn, 2));
    }

    hostTempo = readHostTempo();
    updateEngine();

    // Keeps the allocation while the block fits what prepareToPlay sized.
    dryBuffer.makeCopyOf (buffer, true);

    juce::dsp::AudioBlock<float> fullBlock (buffer);

    if (stereo)
    {
        auto block = fullBlock.getSubsetChannelBlock (0, 2);
        processEngine (block);
        processOutputStage (buffer, 2);
    }
    else
    {
        auto block = fullBlock.getSubsetChannelBlock (0, 1);
        processEngine (block);
        for (int channel = 1; channel < buffer.getNumChannels(); ++channel)
            buffer.copyFrom (channel, 0, buffer, 0, 0, numSamples);
        processOutputStage (buffer, 1);
    }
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
