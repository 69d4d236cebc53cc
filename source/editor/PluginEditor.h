#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuorvitAudioProcessor;

/** The plug-in's editor window. Construction is cheap and does no I/O: hosts and
    the LV2 metadata helper create and destroy it freely. */
class QuorvitAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit QuorvitAudioProcessorEditor (QuorvitAudioProcessor&);
    ~QuorvitAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    QuorvitAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvitAudioProcessorEditor)
};
