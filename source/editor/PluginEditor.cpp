#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

QuorvitAudioProcessorEditor::QuorvitAudioProcessorEditor (QuorvitAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (processor.getEditorWidth(), processor.getEditorHeight());
}

QuorvitAudioProcessorEditor::~QuorvitAudioProcessorEditor() = default;

void QuorvitAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF3F3F3F));
    g.setColour (juce::Colour (0xFFF0E9DE));
    g.setFont (24.0f);
    g.drawFittedText ("Tessaline", getLocalBounds(), juce::Justification::centred, 1);
}

void QuorvitAudioProcessorEditor::resized()
{
    processor.setEditorSize (getWidth(), getHeight());
}
