#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "news/NewsfeedProcessor.h"
#include "processor/EngineControl.h"
#include "processor/FloatParameter.h"
#include "processor/ParameterTable.h"
#include "processor/SessionState.h"
#include "processor/StateDocument.h"
#include "storage/PluginSettings.h"
#include "storage/PresetTarget.h"

/** The processor the host creates, one per plug-in instance.

    It is the frame the host talks to; the work is done by the parts it owns: the
    parameters, the session state, the engine control (the audio path), the state
    document, the settings and the news store.

    Threads: the constructor, the editor and preset actions run on the message
    thread; prepareToPlay and the state calls on whichever thread the host uses;
    processBlock on the audio thread. Every member written on one thread and read
    on another is atomic; the only lock is a spin lock around the preset name
    (never taken on the audio thread). */
class QuorvitAudioProcessor : public juce::AudioProcessor,
                              public PresetTarget
{
public:
    /** What a processor starts besides its audio path. A host's instance starts
        everything; an offline tool needs no news download. */
    struct StartOptions
    {
        bool startNewsfeed = true;
    };

    QuorvitAudioProcessor();
    explicit QuorvitAudioProcessor (StartOptions options);
    ~QuorvitAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool supportsMPE() const override;
    bool isMidiEffect() const override;
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // The owned parts. Parameters in host order; values any thread.
    using juce::AudioProcessor::getParameter; // keeps the framework's overload visible
    Zem_NewFloatParameter& getParameter (tessaline::ParameterIndex index) noexcept { return *parameters[(size_t) index]; }
    const Zem_NewFloatParameter& getParameter (tessaline::ParameterIndex index) const noexcept { return *parameters[(size_t) index]; }

    /** Preset name and index, editor size, locks: see SessionState for threads. */
    tessaline::SessionState& getSession() noexcept { return session; }
    const tessaline::SessionState& getSession() const noexcept { return session; }

    /** The audio path: HQ and sync state, indicators, tempo and seed for renders. */
    tessaline::EngineControl& getEngineControl() noexcept { return engineControl; }
    const tessaline::EngineControl& getEngineControl() const noexcept { return engineControl; }

    /** The host's saved state and the preset file format. Message or host thread. */
    tessaline::StateDocument& getStateDocument() noexcept { return stateDocument; }
    const tessaline::StateDocument& getStateDocument() const noexcept { return stateDocument; }

    /** The per-user settings (folders, editor size, switches). Message thread. */
    PluginSettings& getSettings() noexcept override { return *settings; }
    const PluginSettings& getSettings() const noexcept { return *settings; }

    /** The store the news bell reads, and whether the feed runs in this instance
        (decided at construction from the settings' "Disable Newsfeed"). Message thread. */
    Zem_NewsfeedProcessor& getNewsfeed() noexcept { return newsfeed; }
    bool isNewsfeedEnabled() const noexcept { return newsfeedEnabled; }

private:
    // What the preset library asks of the sound it loads and saves.
    bool loadPresetFile (const juce::File& file) override { return stateDocument.loadPresetFile (file); }
    std::unique_ptr<juce::XmlElement> createPresetDocument() override { return stateDocument.createPresetDocument(); }
    juce::String getCurrentPresetName() const override { return session.getCurrentPresetName(); }
    void setCurrentPresetName (const juce::String& newName) override { session.setCurrentPresetName (newName); }
    float getCurrentPresetIndex() const noexcept override { return session.getCurrentPresetIndex(); }
    void setCurrentPresetIndex (float newIndex) noexcept override { session.setCurrentPresetIndex (newIndex); }
    int getNumPresetParameters() const override { return tessaline::numParameters; }
    bool mayRandomise (int index) const noexcept override;
    void setParameterFromPreset (int index, float normalisedValue) override;

    /** Construction steps after the parameters have their defaults: reads or creates
        the settings file, then applies the start-up preset "00 - INIT" when a
        sub-folder of the presets folder holds one. */
    void loadSettingsAndStartupPreset();
    /** Last construction step: gives the news store its cache file and endpoint from
        the settings and starts the download, unless the feed is disabled. Returns at
        once. */
    void startNewsfeed();

    /** Under the LV2 wrapper only: reports every parameter's current value to the host.
        That wrapper sends a host a value (patch:Set, written by its next run call, with
        the value current then) only for a change notified while it listens, and it
        starts listening after construction; the defaults, the start-up preset and a
        restored HQ switch would otherwise never reach the host's controls. No other
        wrapper gets this: the VST3 one, called off the message thread, holds such
        notifications back until the first audio callback, and a host that restores
        its state after activating would then apply these values over the restored
        ones. Host or message thread; never the audio thread (listener locks). */
    void reportParameterValuesToLv2Host();

    //==============================================================================
    std::unique_ptr<PluginSettings> settings;
    tessaline::EngineControl::Parameters parameters {};
    tessaline::SessionState session;
    tessaline::EngineControl engineControl { parameters };
    tessaline::StateDocument stateDocument { parameters, session, engineControl };

    // Last, so it is destroyed first: its destructor cancels a running download and
    // returns within milliseconds.
    bool newsfeedEnabled = true;
    Zem_NewsfeedProcessor newsfeed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvitAudioProcessor)
};
