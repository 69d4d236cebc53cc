#pragma once

#include "editor/Assets.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A one-line text bubble: the value and help bubbles of the panel's widgets. Its
    content is the text centred in the owner's tooltip text colour; the frame is the
    look-and-feel's drawBubble. It never takes the mouse. */
class Zem_TextBubble : public juce::BubbleComponent
{
public:
    explicit Zem_TextBubble (juce::Component& owner);

    void setText (const juce::String& newText) { text = newText; }
    const juce::String& getText() const noexcept { return text; }
    void setFont (const juce::Font& newFont) { font = newFont; }
    const juce::Font& getFont() const noexcept { return font; }

    /** ceil(text width) + 18 by trunc(font height × 1.6). */
    static juce::Point<int> contentSizeFor (const juce::String& text, const juce::Font& font);

protected:
    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;

private:
    juce::Component& owner;
    juce::Font font;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_TextBubble)
};

//==============================================================================
/** A two-image button (the power and impedance switches and the footswitches) that
    shows a value bubble 500 ms after the pointer enters; each release rebuilds it
    100 ms later so it shows the text after the click. The panel's refresh writes the
    bubble's text. */
class Zem_ImageButton : public juce::ImageButton,
                        private juce::KeyListener,
                        private juce::Timer
{
public:
    Zem_ImageButton();
    ~Zem_ImageButton() override;

    bool bubbleEnabled = false;
    juce::String popupText;
    juce::Font popupFont;
    /** The component the bubble is added to (the panel); null puts it on the desktop. */
    juce::Component* popupParent = nullptr;

    /** The bubble while it is shown, else null. */
    Zem_TextBubble* getBubble() const noexcept { return bubble.get(); }

    /** The filtered copies of the button's images; the look-and-feel's
        drawImageButton draws through it. */
    FilteredArt art;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    using juce::ImageButton::keyPressed;

private:
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }
    void timerCallback() override;

    std::unique_ptr<Zem_TextBubble> bubble;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_ImageButton)
};

//==============================================================================
/** An LED: a slider that draws one frame of an image strip chosen by its value and
    ignores the mouse and the keyboard. The panel's refresh sets its value. */
class Zem_Animation : public juce::Slider,
                      private juce::KeyListener
{
public:
    Zem_Animation (juce::Image strip, int frameCount);
    ~Zem_Animation() override;

    /** The frame the current value shows: trunc((frames − 1) × proportion). */
    int getFrameIndex();
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void paint (juce::Graphics&) override;

    using juce::Slider::keyPressed;

private:
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }

    const int frameCount;
    const bool horizontal = false;
    const juce::Image strip;
    const int frameWidth, frameHeight;
    FilteredArt art;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_Animation)
};

//==============================================================================
/** One image drawn at a scale from the component's origin. */
class Zem_ScaledImage : public juce::Component,
                        private juce::KeyListener
{
public:
    Zem_ScaledImage();
    ~Zem_ScaledImage() override;

    juce::Image image;
    float scale = 1.0f;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;

    using juce::Component::keyPressed;

private:
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }

    FilteredArt art;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_ScaledImage)
};

//==============================================================================
/** A text or icon button with a help bubble below it (the top-bar buttons, HQ and the
    vintage-mode buttons), drawn by its own look-and-feel. */
class Zem_TextButton : public juce::TextButton,
                       private juce::Timer
{
public:
    /** The button's own look-and-feel: flat body, optional frame, a fixed font. */
    class Zem_TextButtonLAF : public juce::LookAndFeel_V3
    {
    public:
        Zem_TextButtonLAF (juce::Colour textOff, juce::Colour textOn);

        juce::Font buttonFont;
        bool drawFrame = false;
        juce::Colour frameColour;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool isHighlighted, bool isDown) override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
        void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip, const juce::Rectangle<float>& body) override;
    };

    Zem_TextButton (juce::Colour textOffColour, juce::Colour textOnColour);
    ~Zem_TextButton() override;

    juce::String helpText;
    juce::Component* popupParent = nullptr;
    bool bubbleEnabled = false;

    Zem_TextButtonLAF& getButtonLookAndFeel() noexcept { return lookAndFeel; }
    Zem_TextBubble* getHelpBubble() const noexcept { return helpBubble.get(); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void timerCallback() override;

    std::unique_ptr<Zem_TextBubble> helpBubble;
    Zem_TextButtonLAF lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_TextButton)
};

//==============================================================================
/** The SYNC and STEREO squares: rounded boxes in the button colour, the on colour
    when toggled, with an indicator in the middle: a dark hole when off, a lit
    amber lamp when on. */
class Zem_ColorButton : public juce::TextButton
{
public:
    class Zem_ColorButtonLAF : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool isHighlighted, bool isDown) override;
    };

    Zem_ColorButton (juce::Colour buttonColour, juce::Colour buttonOnColour);
    ~Zem_ColorButton() override;

private:
    Zem_ColorButtonLAF lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_ColorButton)
};

//==============================================================================
/** A label that always draws itself with its own font, whatever look-and-feel it or
    its parents have (the bottom-row legends). */
class Zem_ResizableLabel : public juce::Label
{
public:
    class Zem_ResizableLabelLAF : public juce::LookAndFeel_V2
    {
    public:
        void drawLabel (juce::Graphics&, juce::Label&) override;
    };

    Zem_ResizableLabel() = default;
    void paint (juce::Graphics&) override;

private:
    Zem_ResizableLabelLAF labelLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_ResizableLabel)
};

//==============================================================================
/** The logo menu's combo box: no key steps through or opens it. */
class Zem_ComboBox : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;
    bool keyPressed (const juce::KeyPress&) override { return false; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_ComboBox)
};
