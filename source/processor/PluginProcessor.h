#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/ChorusEngine.h"
#include "processor/FloatParameter.h"
#include "processor/ParameterTable.h"
#include "storage/PluginSettings.h"
#include "news/NewsfeedProcessor.h"

#include <array>
#include <atomic>

/** The processor the host creates, one per plug-in instance.

    Threads: the constructor, the editor and preset actions run on the message
    thread; prepareToPlay and the state calls on whichever thread the host uses;
    processBlock on the audio thread. Every member written on one thread and read
    on another is atomic; the only lock is a spin lock around the preset name
    (never taken on the audio thread). */
class QuorvitAudioProcessor : public juce::AudioProcessor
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
    // State document (the host's saved state and preset files).
    static constexpr const char* stateTag = "Tessaline_Preset";

    /** Adds the state attributes to the given element. Message or host thread. */
    void writeStateDocument (juce::XmlElement& element);
    /** Applies a state document. Message or host thread. */
    void applyStateDocument (const juce::XmlElement& element);
    /** Parses a preset file and applies it when its root is a state document;
        anything else changes nothing. Returns whether the document was applied.
        Message thread. */
    bool loadPresetFile (const juce::File& file);

    //==============================================================================
    // Parameters
    using juce::AudioProcessor::getParameter;   // keeps the framework's overload visible
    Zem_NewFloatParameter& getParameter (tessaline::ParameterIndex index) noexcept { return *parameters[(size_t) index]; }
    const Zem_NewFloatParameter& getParameter (tessaline::ParameterIndex index) const noexcept { return *parameters[(size_t) index]; }
    void markParametersChanged() noexcept { parametersChanged.store (true, std::memory_order_release); }
    bool haveParametersChanged() const noexcept { return parametersChanged.load (std::memory_order_acquire); }

    bool isParameterLocked (int index) const noexcept;
    void setParameterLocked (int index, bool shouldBeLocked) noexcept;
    bool isParameterRandomisable (int index) const noexcept;

    // Sync and circuit state shown by the parameters' texts; written by the engine
    // control update on the audio thread.
    bool isSyncActive() const noexcept { return syncActive.load (std::memory_order_relaxed); }
    int getChorusDivisionIndex() const noexcept { return chorusDivisionIndex.load (std::memory_order_relaxed); }
    int getVibratoDivisionIndex() const noexcept { return vibratoDivisionIndex.load (std::memory_order_relaxed); }
    juce::String getSyncDivisionName (int index) const;
    juce::String getCircuitName() const { return juce::String (circuitName.load (std::memory_order_acquire)); }

    // Indicator values voice 0 publishes for the editor's LEDs, in [0, 1]. Any thread.
    float getLfoIndicator() const noexcept { return engine.getLfoIndicator(); }
    float getLevelIndicator() const noexcept { return engine.getLevelIndicator(); }

    //==============================================================================
    // Run-time state read and written by the editor and the preset library.
    juce::String getCurrentPresetName() const;
    void setCurrentPresetName (const juce::String& newName);
    float getCurrentPresetIndex() const noexcept { return currentPresetIndex.load(); }
    void setCurrentPresetIndex (float newIndex) noexcept { currentPresetIndex.store (newIndex); }

    int getEditorWidth() const noexcept { return editorWidth.load(); }
    int getEditorHeight() const noexcept { return editorHeight.load(); }
    void setEditorSize (int width, int height) noexcept { editorWidth.store (width); editorHeight.store (height); }

    /** Set by the preset-save path while it writes a preset document. */
    void setSavingPresetFile (bool isSaving) noexcept { savingPresetFile.store (isSaving); }

    int getLoadedVersionMajor() const noexcept { return loadedVersionMajor.load(); }
    int getLoadedVersionMinor() const noexcept { return loadedVersionMinor.load(); }
    int getLoadedVersionRevision() const noexcept { return loadedVersionRevision.load(); }

    //==============================================================================
    // Engine state read by the editor (any thread) and by tools and tests.
    /** The HQ state in force in the audio path. */
    bool isHqActive() const noexcept { return hqActiveFlag.load (std::memory_order_relaxed); }
    /** Tempo used by synchronised rates in the last control update, in BPM. */
    float getSyncTempo() const noexcept { return syncTempoInUse.load (std::memory_order_relaxed); }
    /** Tempo used when the host reports none (offline renders pass theirs here).
        Call before processing, not concurrently with it. */
    void setFallbackTempo (double bpm) noexcept;
    /** Reseeds the engine's dither and LFO random sources for a reproducible run.
        Call before processing, not concurrently with it. */
    void setEngineRandomSeed (juce::int64 seed) noexcept { engine.setRandomSeed (seed); }
    /** The engine, for tests. Audio thread only once processing has started. */
    Zem_ChorusEngine& getEngineForTesting() noexcept { return engine; }
    bool wasStateLoadedBeforeFirstPrepare() const noexcept { return stateLoadedBeforeFirstPrepare.load(); }
    /** True once the host has called setStateInformation (whatever the data held). */
    bool hasReceivedHostState() const noexcept { return hostStateReceived.load(); }

    //==============================================================================
    // Storage: the per-user settings (folders, editor size, switches). Message thread.
    PluginSettings& getSettings() noexcept { return *settings; }
    const PluginSettings& getSettings() const noexcept { return *settings; }

    //==============================================================================
    // News: the store the news bell reads, and whether the feed runs in this
    // instance (decided at construction from the settings' "Disable Newsfeed").
    // Message thread.
    Zem_NewsfeedProcessor& getNewsfeed() noexcept { return newsfeed; }
    bool isNewsfeedEnabled() const noexcept { return newsfeedEnabled; }

private:
    /** Construction steps after the parameters have their defaults: reads or creates
        the settings file, then applies the start-up preset "00 - INIT" when a
        sub-folder of the presets folder holds one. Defined with the storage code. */
    void loadSettingsAndStartupPreset();
    /** Last construction step: gives the news store its cache file and endpoint from
        the settings and starts the download, unless the feed is disabled. Returns at
        once. Defined with the news code. */
    void startNewsfeed();

    //==============================================================================
    // Engine seams, all on the audio thread (or inside the host's prepare call).
    /** Turns changed parameters into engine settings, once per block; follows HQ. */
    void updateEngine() noexcept;
    /** Engine sample-rate setup at the given engine rate (host rate, doubled with HQ). May allocate. */
    void prepareEngine (double engineSampleRate);
    /** Runs the engine in place over the block (one or two channels). */
    void processEngine (juce::dsp::AudioBlock<float>& block) noexcept;
    /** Blends the engine output with the untouched input under the Mix and Power smoothers. */
    void processOutputStage (juce::AudioBuffer<float>& buffer, int numChannelsToMix) noexcept;

    void setupEngineForSampleRate (double sampleRate);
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
    /** Non-finite input samples become 0 and the rest are limited to
        ±maxInputMagnitude, before the dry copy and the engine see them. */
    static void sanitiseInput (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    /** The play head's tempo when the host reports one, else the fallback. Audio thread. */
    float readHostTempo() noexcept;
    void createParameters();

    //==============================================================================
    std::unique_ptr<PluginSettings> settings;

    std::atomic<bool> firstPreparePending { true };
    std::atomic<bool> stateLoadedBeforeFirstPrepare { false };

    juce::SpinLock presetNameLock;
    juce::String currentPresetName;
    std::atomic<float> currentPresetIndex { 0.0f };
    std::atomic<int> editorWidth { 700 }, editorHeight { 600 };

    std::array<Zem_NewFloatParameter*, tessaline::numParameters> parameters {};

    juce::StringArray syncDivisionNames;

    std::array<std::atomic<bool>, tessaline::maxParameterFlags> parameterLocked {};
    std::array<std::atomic<bool>, tessaline::maxParameterFlags> parameterRandomisable {};

    std::atomic<bool> syncActive { false };
    std::atomic<int> chorusDivisionIndex { 0 }, vibratoDivisionIndex { 0 };
    std::atomic<const char*> circuitName { "" };
    int lastCircuitIndex = -1;

    juce::AudioBuffer<float> dryBuffer;
    double lastSampleRate = 44100.0;

    std::atomic<bool> savingPresetFile { false };
    std::atomic<bool> parametersChanged { true };

    std::atomic<juce::uint32> lastStateLoadTime;
    std::atomic<bool> hostStateReceived { false };
    std::atomic<int> loadedVersionMajor { 0 }, loadedVersionMinor { 0 }, loadedVersionRevision { 0 };

    bool monoLayout = false;

    // The analog model (voices, oversampler, dry-path compensation, Mix and Power).
    Zem_ChorusEngine engine;
    std::atomic<bool> hqActiveFlag { false };
    int maximumBlockSize = 0;

    // Synchronised rates: 4/4, quarter-note beats, at the host's tempo when it
    // reports one. The fallback tempo applies otherwise.
    static constexpr int signatureNumerator = 4, signatureDenominator = 4;
    std::atomic<float> fallbackTempo { 120.0f };
    std::atomic<float> syncTempoInUse { 120.0f };
    float hostTempo = 120.0f;         // audio thread: read once per block
    float appliedTempo = 120.0f;      // tempo of the last full control update

    // Last, so it is destroyed first: its destructor cancels a running download and
    // returns within milliseconds.
    bool newsfeedEnabled = true;
    Zem_NewsfeedProcessor newsfeed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvitAudioProcessor)
};
