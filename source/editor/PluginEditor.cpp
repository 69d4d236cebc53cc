/*
 * Hosts the base-size panel inside a resizable editor. The panel keeps its base bounds and is
 * drawn through a scale transform taken from the editor's width, while a hover-revealed corner
 * resizes the editor under an aspect-locked constrainer. The starting size comes from the settings
 * when Save GUI Size is on, else from the session; resized writes every new size to the session,
 * and the destructor copies the final size into the settings. A 50 ms timer pulls processor state
 * into the panel until the destructor stops it.
 */
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "storage/PluginSettings.h"

//==============================================================================
Zem_ResizableCornerComponent::Zem_ResizableCornerComponent (juce::Component* componentToResize,
                                                            juce::ComponentBoundsConstrainer* sizeConstrainer)
    : juce::ResizableCornerComponent (componentToResize, sizeConstrainer),
      target (componentToResize)
{
}

Zem_ResizableCornerComponent::~Zem_ResizableCornerComponent() = default;

// The handle shows only while hovered; alpha is set only when it differs.
void Zem_ResizableCornerComponent::mouseEnter (const juce::MouseEvent& e)
{
    if (getAlpha() < 1.0f)
        setAlpha (1.0f);
    juce::ResizableCornerComponent::mouseEnter (e);
}

void Zem_ResizableCornerComponent::mouseExit (const juce::MouseEvent& e)
{
    if (getAlpha() > 0.0f)
        setAlpha (0.0f);
    juce::ResizableCornerComponent::mouseExit (e);
}

// Keeps the editor's position and applies the default size; target is null only if the constructor
// was given none.
void Zem_ResizableCornerComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    if (target != nullptr)
        target->setBounds (target->getX(), target->getY(), defaultWidth, defaultHeight);
}

//==============================================================================
QuorvitAudioProcessorEditor::QuorvitAudioProcessorEditor (QuorvitAudioProcessor& p)
    : juce::AudioProcessorEditor (p), quorvitProcessor (p)
{
    setOpaque (true);

    panel = std::make_unique<Zem_Quorvit_Window> (quorvitProcessor);
    addAndMakeVisible (*panel);
    // The panel always keeps its base size; resized scales it by a transform instead of resizing
    // it.
    panel->setBounds (0, 0, Zem_Quorvit_Window::baseWidth, Zem_Quorvit_Window::baseHeight);

    // The corner drags this editor, not the panel.
    corner = std::make_unique<Zem_ResizableCornerComponent> (this, &constrainer);
    corner->setDefaultSize (Zem_Quorvit_Window::defaultWidth, Zem_Quorvit_Window::defaultHeight);
    addAndMakeVisible (*corner);
    corner->setAlpha (0.0f);

    // With "Save GUI Size" one size follows the user across projects; otherwise the
    // project's own. Applied as stored, not clamped: the limits act from the next resize on.
    const auto& settings = quorvitProcessor.getSettings();
    if (settings.guiSizeSaved)
        setBounds (getX(), getY(), settings.savedWidth, settings.savedHeight);
    else
        setBounds (getX(), getY(), quorvitProcessor.getSession().getEditorWidth(), quorvitProcessor.getSession().getEditorHeight());

    constrainer.setSizeLimits (Zem_Quorvit_Window::minimumWidth, Zem_Quorvit_Window::minimumHeight,
                               Zem_Quorvit_Window::maximumWidth, Zem_Quorvit_Window::maximumHeight);
    // The ratio is taken from the default size, so drags keep that shape.
    constrainer.setFixedAspectRatio ((double) ((float) Zem_Quorvit_Window::defaultWidth / (float) Zem_Quorvit_Window::defaultHeight));
    setConstrainer (&constrainer);

    startTimer (50);
}

QuorvitAudioProcessorEditor::~QuorvitAudioProcessorEditor()
{
    // Stopped first so no callback can reach the panel while it is torn down below.
    stopTimer();

    auto& settings = quorvitProcessor.getSettings();
    if (settings.guiSizeSaved)
    {
        // This size is where the next editor starts while Save GUI Size stays on.
        settings.savedWidth = getWidth();
        settings.savedHeight = getHeight();
        settings.saveSettings();
    }

    setLookAndFeel (nullptr);
    corner.reset();
    panel.reset();
}

void QuorvitAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Whatever the scaled panel leaves uncovered (its last, partly covered pixel row,
    // or a size off 7 : 6) shows the panel's own dark, never the host's background.
    g.fillAll (Palette::dark);
}

void QuorvitAudioProcessorEditor::resized()
{
    // The scale comes from the width alone, the height following by the fixed ratio: a 700-wide
    // editor gives 0.5, drawing the 1400 × 1200 panel at 700 × 600.
    const auto scale = (float) getWidth() / (float) Zem_Quorvit_Window::baseWidth;
    if (panel != nullptr)
    {
        panel->setTransform (juce::AffineTransform::scale (scale));
        panel->setDisplayScale (scale);
    }
    if (corner != nullptr)
        corner->setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
    // The constructor reads this back when no saved size is in use.
    quorvitProcessor.getSession().setEditorSize (getWidth(), getHeight());
}

void QuorvitAudioProcessorEditor::timerCallback()
{
    panel->refreshFromProcessor();
}
