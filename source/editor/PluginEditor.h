#pragma once

#include "editor/MainPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class QuorvitAudioProcessor;

/** The editor's resize handle: invisible until the pointer is over it; a
    double-click returns the editor to its default size. */
class Zem_ResizableCornerComponent : public juce::ResizableCornerComponent
{
public:
    Zem_ResizableCornerComponent (juce::Component* componentToResize, juce::ComponentBoundsConstrainer*);
    ~Zem_ResizableCornerComponent() override;

    void setDefaultSize (int width, int height) noexcept
    {
        defaultWidth = width;
        defaultHeight = height;
    }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    juce::Component* const target;
    int defaultWidth = 400, defaultHeight = 300;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_ResizableCornerComponent)
};

/** The plug-in's window: the 1400 × 1200 panel drawn at scale width ÷ 1400 over a
    fill of the panel's dark (opaque), a resize corner, and the 50 ms timer that
    keeps the panel in step with the processor.
    Sizes stay between 466 × 400 and 1050 × 900 at 7 : 6 when dragged or set by the
    host. Construction is cheap and reads no file: hosts and the LV2 metadata helper
    create and destroy editors freely. Message thread only. */
class QuorvitAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    private juce::Timer
{
public:
    explicit QuorvitAudioProcessorEditor (QuorvitAudioProcessor&);
    ~QuorvitAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    Zem_Quorvit_Window& getPanel() noexcept { return *panel; }
    Zem_ResizableCornerComponent& getCorner() noexcept { return *corner; }
    juce::ComponentBoundsConstrainer& getSizeConstrainer() noexcept { return constrainer; }

    static constexpr int cornerSize = 20;

private:
    void timerCallback() override;

    QuorvitAudioProcessor& quorvitProcessor;
    std::unique_ptr<Zem_Quorvit_Window> panel;
    std::unique_ptr<Zem_ResizableCornerComponent> corner;
    juce::ComponentBoundsConstrainer constrainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvitAudioProcessorEditor)
};
