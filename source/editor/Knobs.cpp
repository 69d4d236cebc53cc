/*
 * Implements the editor's knobs: a film-strip knob that shows one frame of a strip image per value
 * and offers a value bubble and a typed-entry box, and a colour knob drawn as two discs with its
 * own menu look-and-feel. Both build on Zem_LockableControl, whose popup menu toggles a
 * per-control lock flag or sets an unlock-all request flag. The film-strip knob's bubble and entry
 * box live in the parent handed to setUpPopups; until that call both are null and every popup step
 * returns early. While the pointer is over or working that knob, a repeating timer keeps the
 * bubble's text and position current, and leaving the knob stops it.
 */
#include "editor/Knobs.h"
#include "editor/LookAndFeel.h"
#include "processor/FloatParameter.h"

#include <cmath>
#include <functional>

//==============================================================================
void Zem_LockableControl::handleLockMenuResult (int result)
{
    if (result == lockItemId)
    {
        locked = ! locked;
        // The mixin is not a Component itself, so the cast finds the knob it is part of; the
        // repaint shows or removes the lock badge.
        if (auto* component = dynamic_cast<juce::Component*> (this))
            component->repaint();
    }
    else if (result == unlockAllItemId)
    {
        unlockAllRequest = true;
    }
}

void Zem_LockableControl::drawLockGlyph (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    // Built once and reused by every control that draws the badge.
    static const auto lockGlyph = juce::String::charToString ((juce::juce_wchar) 0xF023); // Font Awesome "lock"
    g.setColour (colour);
    g.setFont (EditorFonts::icons (area.getHeight()));
    g.drawText (lockGlyph, area, juce::Justification::centred, false);
}

void Zem_LockableControl::showLockMenu (juce::Component& target, juce::LookAndFeel& lookAndFeel)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    // The item is ticked while this control is locked.
    menu.addItem (lockItemId, "Lock parameter", true, locked);
    menu.addItem (unlockAllItemId, "Unlock All");

    // The menu returns at once. The weak reference drops a result that arrives after the control
    // has been deleted.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        [control = juce::WeakReference<Zem_LockableControl> (this)] (int result) {
                            if (auto* c = control.get())
                                c->handleLockMenuResult (result);
                        });
}

//==============================================================================
FilmStripKnob::KnobPopupEditorComponent::KnobPopupEditorComponent (juce::Component&, FilmStripKnob& ownerKnob,
                                                                   const juce::Font& boxFont)
    : owner (ownerKnob), font (boxFont)
{
    setFont (font);
    // Up to 10 characters, digits and a point only.
    setInputRestrictions (10, "0123456789.");
    setJustification (juce::Justification::centred);
    // Return commits through the owning knob; Escape and losing focus only hide the box and leave
    // the value alone.
    onReturnKey = [this] { owner.commitTypedValue(); };
    onEscapeKey = [this] { setVisible (false); };
    onFocusLost = [this] { setVisible (false); };
}

FilmStripKnob::FilmStripKnob (juce::Image stripImage, Zem_NewFloatParameter& boundParameter)
    : Zem_LockableControl (boundParameter.getIndex()),
      strip (std::move (stripImage)),
      frameWidth (strip.isValid() ? strip.getWidth() : 0),
      frameHeight (strip.isValid() ? strip.getHeight() / frameCount : 0),
      parameter (boundParameter)
{
    // No built-in text box; the value is shown in the bubble or the entry box instead.
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // Registered as its own key listener; the destructor removes it.
    addKeyListener (this);
    setWantsKeyboardFocus (true);
}

FilmStripKnob::~FilmStripKnob()
{
    removeKeyListener (this);
    // Clears the popups' look-and-feel pointer before they are destroyed with the knob's members.
    if (bubble != nullptr)
        bubble->setLookAndFeel (nullptr);
    if (entryBox != nullptr)
        entryBox->setLookAndFeel (nullptr);
}

void FilmStripKnob::setUpPopups (juce::Component& parent)
{
    popupParent = &parent;
    // Both popups take the look-and-feel the knob has now; setting a different one on the knob
    // later does not reach them.
    auto& popupLookAndFeel = getLookAndFeel();

    bubble = std::make_unique<KnobPopupDisplayComponent> (*this);
    bubble->setFont (popupLookAndFeel.getSliderPopupFont (*this));
    bubble->setAllowedPlacement (popupLookAndFeel.getSliderPopupPlacement (*this));
    bubble->setLookAndFeel (&popupLookAndFeel);
    // Added hidden; showBubble makes it visible.
    parent.addChildComponent (*bubble);
    bubbleEnabled = true;

    entryBox = std::make_unique<KnobPopupEditorComponent> (parent, *this, popupLookAndFeel.getSliderPopupFont (*this));
    entryBox->setLookAndFeel (&popupLookAndFeel);
    // The look-and-feel draws the box (a rounded dark box); the editor itself only
    // carries the text, light, and must not claim to be opaque.
    entryBox->setColour (juce::TextEditor::textColourId, Palette::light);
    entryBox->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    parent.addChildComponent (*entryBox);
    entryEnabled = true;
}

int FilmStripKnob::getFrameIndex()
{
    const auto proportion = valueToProportionOfLength (getValue());
    // The proportion (0 to 1) is scaled to the last frame index and truncated. With 64 frames, 0.5
    // gives 63 × 0.5 = 31.5, so frame 31; only a proportion of 1 reaches frame 63.
    return (int) ((float) (frameCount - 1) * (float) proportion);
}

void FilmStripKnob::paint (juce::Graphics& g)
{
    // An invalid strip gives zero frame sizes, so only the lock badge can be drawn.
    if (frameWidth > 0 && frameHeight > 0)
    {
        const auto frame = getFrameIndex();
        // The frame's source rectangle steps along x for a horizontal strip and along y otherwise.
        // FilteredArt scales it down to the device pixels it covers.
        art.draw (g, strip,
                  { horizontal ? frame * frameWidth : 0, horizontal ? 0 : frame * frameHeight, frameWidth, frameHeight },
                  getLocalBounds().toFloat());
    }

    if (locked)
    {
        // In the frame's top-right corner, clear of the knob and of the printed scale
        // (base units: the strip's frames are 121 x 119 with the knob's centre at 60.5, 57.5).
        const juce::Rectangle<float> badge ((float) getWidth() - 28.0f, 0.0f, 28.0f, 28.0f);
        g.setColour (Palette::dark.withAlpha (0.92f));
        g.fillEllipse (badge);
        g.setColour (Palette::light);
        g.drawEllipse (badge.reduced (1.0f), 2.0f);
        drawLockGlyph (g, badge.reduced (6.0f), Palette::light);
    }
}

juce::String FilmStripKnob::getTextFromValue (double value)
{
    // With decimals, the parameter formats the value to 2 places. Otherwise the value is rounded
    // and the suffix is added: 12.6 gives "13" plus the suffix.
    if (getNumDecimalPlacesToDisplay() > 0)
        return parameter.getText ((float) value, 2);
    return juce::String (juce::roundToInt (value)) + getTextValueSuffix();
}

double FilmStripKnob::getValueFromText (const juce::String& text)
{
    return parameter.getValueForText (text);
}

//==============================================================================
void FilmStripKnob::showBubble()
{
    // Null until setUpPopups has run.
    if (bubble == nullptr)
        return;

    bubble->setText (getTextFromValue (getValue()));
    // The bubble sits 15 pixels from the knob and has a 10-pixel arrow.
    bubble->setPosition (this, 15, 10);
    bubble->repaint();
    bubble->setVisible (true);
}

void FilmStripKnob::hideBubble()
{
    if (bubble != nullptr)
        bubble->setVisible (false);
}

void FilmStripKnob::mouseEnter (const juce::MouseEvent& e)
{
    mouseOver = true;
    // Shows only when no timer is running and no entry box is open, so the bubble never covers a
    // box being typed in. The 100 ms timer then keeps it current.
    if (bubble != nullptr && ! isTimerRunning() && ! isEntryBoxVisible())
    {
        showBubble();
        startTimer (100);
    }
    juce::Slider::mouseEnter (e);
}

void FilmStripKnob::mouseExit (const juce::MouseEvent& e)
{
    mouseOver = false;
    hideBubble();
    // Stopping the timer ends the bubble refreshes that began when the pointer entered.
    stopTimer();
    juce::Slider::mouseExit (e);
}

void FilmStripKnob::mouseDown (const juce::MouseEvent& e)
{
    // A popup-menu click or Ctrl-click opens the lock menu. Returning early keeps the Slider from
    // starting a drag.
    if ((e.mods.isPopupMenu() || e.mods.isCtrlDown()) && lockMenuEnabled)
    {
        hideBubble();
        showLockMenu (*this, getLookAndFeel());
        return;
    }

    if (e.mods.isLeftButtonDown() && ! isTimerRunning() && ! isEntryBoxVisible())
    {
        showBubble();
        startTimer (100);
    }
    juce::Slider::mouseDown (e);
}

void FilmStripKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (bubble != nullptr && ! isTimerRunning() && ! isEntryBoxVisible())
    {
        showBubble();
        startTimer (100);
    }
    juce::Slider::mouseDrag (e);
}

void FilmStripKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (bubble != nullptr && ! isTimerRunning() && ! isEntryBoxVisible())
    {
        showBubble();
        startTimer (100);
    }
    juce::Slider::mouseWheelMove (e, wheel);
}

void FilmStripKnob::mouseUp (const juce::MouseEvent& e)
{
    // Normally the 100 ms timer from mouseDown is still running, so this slower one only starts
    // when no timer is running.
    if (! isTimerRunning() && ! isEntryBoxVisible())
        startTimer (300);
    juce::Slider::mouseUp (e);
}

void FilmStripKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Shift-double-click opens typed entry; a plain double-click keeps the Slider's own handling.
    if (e.mods.isShiftDown())
        openEntryBox();
    else
        juce::Slider::mouseDoubleClick (e);
}

void FilmStripKnob::timerCallback()
{
    if (bubble != nullptr)
    {
        // Each tick picks up value changes made by dragging or by the host.
        bubble->setText (getTextFromValue (getValue()));
        bubble->setPosition (this, 15, 10);
        bubble->repaint();
    }

    // A tick closes an open entry box.
    if (isEntryBoxVisible())
        entryBox->setVisible (false);
}

void FilmStripKnob::valueChanged()
{
    // Any change, including the commit in commitTypedValue, closes an open entry box, so it never
    // shows a value that is out of date.
    if (isEntryBoxVisible())
        entryBox->setVisible (false);
}

//==============================================================================
void FilmStripKnob::openEntryBox()
{
    if (entryBox == nullptr)
        return;

    // Stopping the timer keeps its next tick from closing the box that is about to open.
    hideBubble();
    stopTimer();

    const auto text = getTextFromValue (getValue());
    entryBox->setText (text, true);

    // Sized to fit the current text in the box's font.
    const auto size = Zem_TextBubble::contentSizeFor (text, entryBox->getFont());
    entryBox->setSize (size.x, size.y);
    // Centred over the knob, with its top at y − 1.2 × height. For a box 30 high on a knob at y =
    // 200, that is 164, so the box's bottom edge sits 6 pixels above the knob.
    entryBox->setTopLeftPosition (getX() + (getWidth() - size.x) / 2,
                                  (int) ((float) getY() - 1.2f * (float) size.y));
    entryBox->repaint();
    entryBox->setVisible (true);
    // The box is only brought to the front and given focus while it is on screen. Losing that
    // focus hides it.
    if (entryBox->isShowing())
        entryBox->toFront (true);
}

void FilmStripKnob::commitTypedValue()
{
    // The typed text is parsed by the parameter, then snapped as for a click.
    const auto typed = snapValue (getValueFromText (entryBox->getText()), notDragging);

    // Exact comparison. An unchanged value sends no notification and opens no host gesture.
    if (std::not_equal_to<double>() (typed, getValue()))
    {
        // One host gesture around the change: the panel begins and ends it.
        const ScopedDragNotification drag (*this);
        // Synchronous, so valueChanged has already hidden the box by the time the next lines run.
        setValue (typed, juce::sendNotificationSync);
    }

    // Still open (the typed value was the current one): show the value as the box
    // opened with it, in the parameter's own text.
    const auto valueText = getTextFromValue (getValue());
    // Replaces the typed text with the parameter's own formatting of the value, without sending a
    // change message.
    if (entryBox->getText() != valueText)
        entryBox->setText (valueText, false);
}

//==============================================================================
Zem_ColorKnob::Zem_ColorKnobLAF::Zem_ColorKnobLAF()
{
    // The highlighted item swaps the text and background colours.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xD92B302C));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xFFE8E0CB));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFFE8E0CB));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xD92B302C));
}

namespace
{
constexpr MenuDrawing colorKnobMenuDrawing { 1, 5.0f, 2.0f };
}

void Zem_ColorKnob::Zem_ColorKnobLAF::preparePopupMenuWindow (juce::Component& window)
{
    // Opaque, because drawPopupMenuBackground fills every pixel with a solid colour.
    window.setOpaque (true);
}

int Zem_ColorKnob::Zem_ColorKnobLAF::getMenuWindowFlags()
{
    // No window flags, so the menu window has no drop shadow.
    return 0;
}

void Zem_ColorKnob::Zem_ColorKnobLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The translucent menu colour as it shows over the panel, made opaque.
    g.fillAll (Palette::dark.overlaidWith (findColour (juce::PopupMenu::backgroundColourId)));
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.45f));
    // A 1-pixel border in the text colour at 45% opacity.
    g.drawRect (0, 0, width, height, 1);
}

void Zem_ColorKnob::Zem_ColorKnobLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                         bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                                         bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                                                         const juce::Drawable* icon, const juce::Colour* textColour)
{
    colorKnobMenuDrawing.drawItem (*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                   text, shortcutKeyText, icon, textColour);
}

juce::Font Zem_ColorKnob::Zem_ColorKnobLAF::getPopupMenuFont() { return juce::Font (34.0f); }

void Zem_ColorKnob::Zem_ColorKnobLAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion,
                                                        float, float, juce::Slider& slider)
{
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat();
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    // The outer disc fills the bounds in the knob colour.
    g.fillEllipse (bounds);

    g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
    // The inner disc's diameter scales with the value. With a width of 40, a proportion of 0.25
    // gives a 10-pixel disc at the centre; at 0 it vanishes, and at 1 it covers the knob.
    g.fillEllipse (juce::Rectangle<float> ((float) width * proportion, (float) height * proportion).withCentre (bounds.getCentre()));
}

Zem_ColorKnob::Zem_ColorKnob (juce::Colour knobColour, juce::Colour fillColour, Zem_NewFloatParameter& boundParameter)
    : Zem_LockableControl (boundParameter.getIndex()),
      parameter (boundParameter)
{
    // The lock menu is always on for this knob.
    lockMenuEnabled = true;
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knobLookAndFeel.setColour (juce::Slider::backgroundColourId, knobColour);
    knobLookAndFeel.setColour (juce::Slider::rotarySliderFillColourId, fillColour);
    // The destructor clears this look-and-feel before the knobLookAndFeel member it points to is
    // destroyed.
    setLookAndFeel (&knobLookAndFeel);
}

Zem_ColorKnob::~Zem_ColorKnob()
{
    setLookAndFeel (nullptr);
}

// The value shows at once; the timer's tick hides it again unless a drag over this knob is still
// held.
void Zem_ColorKnob::showValueForAWhile()
{
    showValue = true;
    startTimer (300);
}

void Zem_ColorKnob::mouseEnter (const juce::MouseEvent& e)
{
    if (! hovering)
    {
        hovering = true;
        // After 300 ms of hovering, timerCallback turns the value display on.
        startTimer (300);
    }
    juce::Slider::mouseEnter (e);
}

void Zem_ColorKnob::mouseExit (const juce::MouseEvent& e)
{
    if (hovering)
    {
        showValue = false;
        hovering = false;
    }
    juce::Slider::mouseExit (e);
}

void Zem_ColorKnob::mouseDown (const juce::MouseEvent& e)
{
    // Only the right button opens the lock menu here; the film-strip knob also accepts Ctrl and
    // the popup-menu modifier.
    if (e.mods.isRightButtonDown() && lockMenuEnabled)
    {
        showLockMenu (*this, knobLookAndFeel);
        return;
    }
    juce::Slider::mouseDown (e);
}

void Zem_ColorKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    juce::Slider::mouseWheelMove (e, wheel);
}

void Zem_ColorKnob::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);

    // Dark on both the knob colour and the light disc, whatever the value.
    if (locked)
        drawLockGlyph (g, getLocalBounds().toFloat().reduced ((float) getWidth() * 0.2f), Palette::dark);
}

void Zem_ColorKnob::timerCallback()
{
    if (showValue)
    {
        bool heldOverThis = false;
        // Every mouse source is checked, so touch and pen drags count as well as the mouse.
        for (const auto& source : juce::Desktop::getInstance().getMouseSources())
            if (source.isDragging() && source.getComponentUnderMouse() == this)
                heldOverThis = true;

        // The drag has ended or left this knob, so the value is hidden and the timer stops.
        if (! heldOverThis)
        {
            showValue = false;
            stopTimer();
            return;
        }
    }

    if (! hovering)
        return;

    // Still hovering when the delay ran out, so the value is shown and the timer stops.
    showValue = true;
    stopTimer();
}
