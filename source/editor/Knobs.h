#pragma once

#include "editor/Assets.h"
#include "editor/Widgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Zem_NewFloatParameter;

/** The lock flag a knob carries for the randomiser, and its lock menu ("Lock
    parameter", "Unlock All"). The panel's refresh copies the flag into the
    processor and carries out an unlock-all request. Message thread only. */
class Zem_LockableControl
{
public:
    explicit Zem_LockableControl (int boundParameterIndex) : parameterIndex (boundParameterIndex) {}
    virtual ~Zem_LockableControl() = default;

    bool lockMenuEnabled = false;
    bool locked = false;
    bool unlockAllRequest = false;
    const int parameterIndex;

    static constexpr int lockItemId = 1;
    static constexpr int unlockAllItemId = 2;

    /** A lock-menu result: 1 toggles the lock, 2 asks for every lock to be cleared, 0 does nothing. */
    void handleLockMenuResult (int result);

    /** The lock glyph a locked control shows, fitted into area in the given colour. */
    static void drawLockGlyph (juce::Graphics&, juce::Rectangle<float> area, juce::Colour);

protected:
    /** Opens the lock menu asynchronously, drawn by (and placed by) the given look-and-feel. */
    void showLockMenu (juce::Component& target, juce::LookAndFeel&);

    JUCE_DECLARE_WEAK_REFERENCEABLE (Zem_LockableControl)
};

//==============================================================================
/** A large pedal knob: one frame of a pre-rendered strip, a value bubble while the
    pointer is over it, a typed-value box on Shift+double-click, a default value on
    double-click and a lock menu on right-click or Ctrl-click. Its value is the bound
    parameter's normalised value; the panel writes the parameter and the refresh
    writes the knob. */
class FilmStripKnob : public juce::Slider,
                      public Zem_LockableControl,
                      private juce::KeyListener,
                      private juce::Timer
{
public:
    class KnobPopupDisplayComponent : public Zem_TextBubble
    {
    public:
        using Zem_TextBubble::Zem_TextBubble;
    };

    class KnobPopupEditorComponent : public juce::TextEditor
    {
    public:
        /** The caller adds the box to panel; the box keeps no reference to it. */
        KnobPopupEditorComponent (juce::Component& panel, FilmStripKnob& owner, const juce::Font&);

    private:
        FilmStripKnob& owner;
        juce::Font font;
    };

    FilmStripKnob (juce::Image strip, Zem_NewFloatParameter& parameter);
    ~FilmStripKnob() override;

    /** Creates the value bubble and the typed-value box, both added hidden to parent. */
    void setUpPopups (juce::Component& parent);

    Zem_NewFloatParameter& getParameter() const noexcept { return parameter; }
    /** The frame the current value shows: trunc(127 × proportion). */
    int getFrameIndex();
    KnobPopupDisplayComponent* getBubble() const noexcept { return bubble.get(); }
    KnobPopupEditorComponent* getEntryBox() const noexcept { return entryBox.get(); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** The strip's frame, then a lock badge in the top-right corner when locked. */
    void paint (juce::Graphics&) override;
    void valueChanged() override;
    double getValueFromText (const juce::String&) override;
    juce::String getTextFromValue (double) override;

    using juce::Slider::keyPressed;

private:
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }
    void timerCallback() override;

    void showBubble();
    void hideBubble();
    void openEntryBox();
    void commitTypedValue();
    bool isEntryBoxVisible() const noexcept { return entryBox != nullptr && entryBox->isVisible(); }

    std::unique_ptr<KnobPopupDisplayComponent> bubble;
    std::unique_ptr<KnobPopupEditorComponent> entryBox;
    juce::Component* popupParent = nullptr;
    bool bubbleEnabled = false, entryEnabled = false;
    bool mouseOver = false;
    const int frameCount = 128;
    const bool horizontal = false;
    const juce::Image strip;
    const int frameWidth, frameHeight;
    Zem_NewFloatParameter& parameter;
    FilteredArt art;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripKnob)
};

//==============================================================================
/** A small drawn knob of the bottom row (IN, OUT, MIX, SPREAD): a light disc that
    grows with the value. While showValue is set the panel shows the value in the
    knob's label. Its lock menu opens on the right button, as a window of its own. */
class Zem_ColorKnob : public juce::Slider,
                      public Zem_LockableControl,
                      private juce::Timer
{
public:
    class Zem_ColorKnobLAF : public juce::LookAndFeel_V3
    {
    public:
        Zem_ColorKnobLAF();

        /** The lock menu is a desktop window of its own. Without a compositing window
            manager a desktop window cannot be see-through, so it is drawn opaque and
            square everywhere, without a shadow: it looks the same on every desktop. */
        void preparePopupMenuWindow (juce::Component&) override;
        int getMenuWindowFlags() override;
        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                                bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                const juce::String& text, const juce::String& shortcutKeyText,
                                const juce::Drawable* icon, const juce::Colour* textColour) override;
        juce::Font getPopupMenuFont() override;
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float proportion,
                               float startAngle, float endAngle, juce::Slider&) override;
    };

    Zem_ColorKnob (juce::Colour knobColour, juce::Colour fillColour, Zem_NewFloatParameter& parameter);
    ~Zem_ColorKnob() override;

    Zem_NewFloatParameter& getParameter() const noexcept { return parameter; }
    Zem_ColorKnobLAF& getKnobLookAndFeel() noexcept { return knobLookAndFeel; }

    /** The panel calls this on every user change: show the value for now and check
        again in 300 ms. */
    void showValueForAWhile();
    bool isShowingValue() const noexcept { return showValue; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** The drawn knob, with the lock glyph over it when locked. */
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    bool showValue = false;
    bool hovering = false;
    Zem_ColorKnobLAF knobLookAndFeel;
    Zem_NewFloatParameter& parameter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_ColorKnob)
};
