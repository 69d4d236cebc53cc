/*
 * Implements the panel's small widgets: a text bubble sized from its font, two buttons that pop up
 * a bubble after a hover delay, an LED slider that paints one frame of an image strip, an image
 * drawn at a scale, and three look-and-feels for text buttons, colour buttons and labels. Both
 * bubble buttons follow one path: entering starts a timer, the timer callback replaces the bubble
 * through rebuildBubble and places it through pointBubbleAt, and exiting destroys it. A component
 * that installs its own look-and-feel clears it again in its destructor.
 */
#include "editor/Widgets.h"
#include "editor/LookAndFeel.h"

#include <cmath>

//==============================================================================
Zem_TextBubble::Zem_TextBubble (juce::Component& ownerComponent)
    : owner (ownerComponent)
{
    // Keeps the bubble above its sibling components so the button it points at never covers it.
    setAlwaysOnTop (true);
}

juce::Point<int> Zem_TextBubble::contentSizeFor (const juce::String& text, const juce::Font& font)
{
    // Worked example: text 100.3 px wide in a 15 px font gives ceil(100.3) + 18 = 119 wide and 15
    // × 1.6 = 24 high.
    return { (int) std::ceil (font.getStringWidthFloat (text)) + 18, (int) (font.getHeight() * 1.6f) };
}

void Zem_TextBubble::getContentSize (int& width, int& height)
{
    // BubbleComponent asks for this size when it is positioned, so the text and font must already
    // be set by then.
    const auto size = contentSizeFor (text, font);
    width = size.x;
    height = size.y;
}

void Zem_TextBubble::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    // The colour comes from the owner, not from the bubble, so the owner's colour settings decide
    // it.
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId));
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
}

namespace
{
/** Replaces the bubble with a fresh one, added hidden to parent (or to the desktop
    without one) and then shown. */
void rebuildBubble (std::unique_ptr<Zem_TextBubble>& bubble, juce::Component& owner, juce::LookAndFeel& lookAndFeel,
                    int placement, const juce::Font& font, juce::Component* parent)
{
    // The new bubble is fully set up before the old one goes, and the old one is destroyed only by
    // the assignment below.
    auto fresh = std::make_unique<Zem_TextBubble> (owner);
    fresh->setLookAndFeel (&lookAndFeel);
    fresh->setAllowedPlacement (placement);
    fresh->setFont (font);

    // addChildComponent adds it hidden, so it shows only after it is stored and made visible
    // below.
    if (parent != nullptr)
        parent->addChildComponent (*fresh);
    else
        fresh->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks);

    // Moving in the new bubble deletes the previous one, if any.
    bubble = std::move (fresh);
    bubble->setVisible (true);
}

void pointBubbleAt (Zem_TextBubble& bubble, const juce::String& text, juce::Component& target)
{
    bubble.setText (text);
    // setPosition measures the content through getContentSize, which is why the text is set first;
    // 15 is the distance from the target and 10 the arrow length, on the side chosen by
    // setAllowedPlacement.
    bubble.setPosition (&target, 15, 10);
    bubble.repaint();
}
} // namespace

//==============================================================================
Zem_ImageButton::Zem_ImageButton()
{
    // Starts with no images, set to rescale with the button and keep their proportions; the zero
    // alpha threshold makes the whole bounds clickable.
    setImages (false, true, true, {}, 1.0f, {}, {}, 1.0f, {}, {}, 1.0f, {}, 0.0f);
    // The listener's keyPressed always returns false, so it consumes no key.
    addKeyListener (this);
    setWantsKeyboardFocus (true);
}

Zem_ImageButton::~Zem_ImageButton()
{
    removeKeyListener (this);
    // The bubble was given this button's look-and-feel, so it is cleared before the bubble member
    // is destroyed.
    if (bubble != nullptr)
        bubble->setLookAndFeel (nullptr);
}

void Zem_ImageButton::mouseEnter (const juce::MouseEvent& e)
{
    // With bubbles on, the base class never sees the entry; the bubble comes from timerCallback
    // 500 ms later.
    if (bubbleEnabled)
        startTimer (500);
    else
        juce::ImageButton::mouseEnter (e);
}

void Zem_ImageButton::mouseExit (const juce::MouseEvent& e)
{
    if (bubbleEnabled)
    {
        // Stopping the timer as well keeps a pending show from firing after the pointer has left.
        bubble.reset();
        stopTimer();
    }
    juce::ImageButton::mouseExit (e);
}

void Zem_ImageButton::mouseDown (const juce::MouseEvent& e) { juce::ImageButton::mouseDown (e); }
void Zem_ImageButton::mouseDrag (const juce::MouseEvent& e) { juce::ImageButton::mouseDrag (e); }

void Zem_ImageButton::mouseUp (const juce::MouseEvent& e)
{
    // A bubble exists only after a timer callback with bubbles enabled; it is rebuilt 100 ms after
    // the release.
    if (bubble != nullptr)
        startTimer (100);
    juce::ImageButton::mouseUp (e);
}

// Left empty, so wheel events end here instead of going on to the parent as Component's default
// would.
void Zem_ImageButton::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

void Zem_ImageButton::timerCallback()
{
    // Each callback builds a fresh bubble above the button in popupFont; if bubbles are off but
    // one still exists, only its text and position are refreshed.
    if (bubbleEnabled)
        rebuildBubble (bubble, *this, getLookAndFeel(), juce::BubbleComponent::above, popupFont, popupParent);

    if (bubble != nullptr)
        pointBubbleAt (*bubble, popupText, *this);

    // The timer acts as a one-shot delay: each start leads to at most one callback.
    stopTimer();
}

//==============================================================================
Zem_Animation::Zem_Animation (juce::Image stripImage, int numFrames)
    : frameCount (numFrames),
      strip (std::move (stripImage)),
      frameWidth (strip.isValid() ? strip.getWidth() : 0),
      frameHeight (strip.isValid() && numFrames > 0 ? strip.getHeight() / numFrames : 0)
{
    addKeyListener (this);
    setWantsKeyboardFocus (true);
}

Zem_Animation::~Zem_Animation() { removeKeyListener (this); }

int Zem_Animation::getFrameIndex()
{
    // Worked example: 5 frames at proportion 0.6 gives (int) (4 × 0.6) = 2; only the range's
    // maximum reaches the last frame, 4.
    const auto proportion = (float) valueToProportionOfLength (getValue());
    return (int) ((float) (frameCount - 1) * proportion);
}

void Zem_Animation::paint (juce::Graphics& g)
{
    // An invalid strip or a frame count of zero or less leaves a size of zero, and nothing is
    // drawn.
    if (frameWidth <= 0 || frameHeight <= 0)
        return;

    const auto frame = getFrameIndex();
    // horizontal is always false, so frames are stacked top to bottom: frame 2 of 60-high frames
    // starts at y = 120.
    const auto sourceX = horizontal ? frame * frameWidth : 0;
    const auto sourceY = horizontal ? 0 : frame * frameHeight;
    // The frame's rectangle of the strip goes to art.draw with the component's whole bounds as the
    // destination.
    art.draw (g, strip, { sourceX, sourceY, frameWidth, frameHeight }, getLocalBounds().toFloat());
}

//==============================================================================
Zem_ScaledImage::Zem_ScaledImage()
{
    // Its keyPressed returns false, so no key is consumed here.
    addKeyListener (this);
}

Zem_ScaledImage::~Zem_ScaledImage() { removeKeyListener (this); }

void Zem_ScaledImage::paint (juce::Graphics& g)
{
    // The destination is anchored at the origin and sized by scale, not by the component: a 200 ×
    // 100 image at 0.5 covers 100 × 50.
    if (image.isValid() && ! g.getClipBounds().isEmpty())
        art.draw (g, image, image.getBounds(),
                  { 0.0f, 0.0f, (float) image.getWidth() * scale, (float) image.getHeight() * scale });
}

//==============================================================================
Zem_TextButton::Zem_TextButtonLAF::Zem_TextButtonLAF (juce::Colour textOff, juce::Colour textOn)
{
    // These are only defaults: colours a button sets on itself take precedence over these.
    setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
    setColour (juce::TextButton::textColourOffId, textOff);
    setColour (juce::TextButton::textColourOnId, textOn);
}

void Zem_TextButton::Zem_TextButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                              const juce::Colour& backgroundColour,
                                                              bool isHighlighted, bool isDown)
{
    // Keyboard focus raises saturation to 1.3 (else 0.9); disabled buttons drop to half alpha
    // (enabled 0.9).
    auto base = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                    .withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);

    // Pressing contrasts the body by 0.2 and hovering by 0.1.
    if (isDown || isHighlighted)
        base = base.contrasting (isDown ? 0.2f : 0.1f);

    const auto w = (float) button.getWidth() - 1.0f;
    const auto h = (float) button.getHeight() - 1.0f;
    if (w <= 0.0f || h <= 0.0f)
        return;

    // Worked example: a 100 × 30 button gives w = 99, h = 29, corner min(15, 13.05) = 13.05 and
    // frame thickness t ≈ 1.3.
    const auto cornerSize = juce::jmin (15.0f, juce::jmin (w, h) * 0.45f);
    const auto t = cornerSize * 0.1f;

    if (drawFrame)
    {
        g.setColour (frameColour);
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight()), t);
    }

    g.setColour (base);
    // The body is inset by half the frame thickness plus half a pixel, so it sits inside the
    // frame's stroke.
    g.fillRect (juce::Rectangle<float> (0.5f + t * 0.5f, 0.5f + t * 0.5f, w - t, h - t));
}

juce::Font Zem_TextButton::Zem_TextButtonLAF::getTextButtonFont (juce::TextButton&, int)
{
    // The same font whatever the button's height.
    return buttonFont;
}

void Zem_TextButton::Zem_TextButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Toggled buttons use the on text colour; disabled ones draw at half alpha.
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    // The text box is 98 % of the button from its top-left corner, with an ellipsis when the text
    // is too long.
    g.drawText (button.getButtonText(),
                juce::Rectangle<int> (0, 0, (int) ((float) button.getWidth() * 0.98f), (int) ((float) button.getHeight() * 0.98f)),
                juce::Justification::centred, true);
}

void Zem_TextButton::Zem_TextButtonLAF::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble,
                                                    const juce::Point<float>&, const juce::Rectangle<float>& body)
{
    // Only the body rectangle is passed on; the tip point is not used.
    drawBubbleFrame (g, bubble, body);
}

Zem_TextButton::Zem_TextButton (juce::Colour textOffColour, juce::Colour textOnColour)
    : lookAndFeel (textOffColour, textOnColour)
{
    // The look-and-feel is a member, so it must stay installed only while this button lives.
    setLookAndFeel (&lookAndFeel);
}

Zem_TextButton::~Zem_TextButton()
{
    // The bubble uses this look-and-feel, so it goes first, then the look-and-feel is removed from
    // the button.
    helpBubble.reset();
    setLookAndFeel (nullptr);
}

void Zem_TextButton::mouseEnter (const juce::MouseEvent&)
{
    // The framework's hover state is left alone on entry: the highlight shows only after a press.
    if (bubbleEnabled)
        startTimer (500);
}

void Zem_TextButton::mouseExit (const juce::MouseEvent& e)
{
    if (bubbleEnabled)
    {
        // Dropping the bubble and the pending timer together keeps a late callback from bringing
        // it back.
        helpBubble.reset();
        stopTimer();
    }
    juce::TextButton::mouseExit (e);
}

void Zem_TextButton::timerCallback()
{
    if (bubbleEnabled)
        rebuildBubble (helpBubble, *this, lookAndFeel, juce::BubbleComponent::below, juce::Font (24.0f), popupParent);

    if (helpBubble != nullptr)
        pointBubbleAt (*helpBubble, helpText, *this);

    stopTimer();
}

//==============================================================================
void Zem_ColorButton::Zem_ColorButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                const juce::Colour& backgroundColour,
                                                                bool isHighlighted, bool isDown)
{
    // Inset by half a pixel so the 2 px outline is not cut off; jmax keeps a tiny button at size
    // zero instead of negative.
    const juce::Rectangle<float> bounds (0.5f, 0.5f,
                                         (float) juce::jmax (button.getWidth() - 1, 0),
                                         (float) juce::jmax (button.getHeight() - 1, 0));
    constexpr float cornerSize = 12.0f;

    // Same focus rule as the text buttons, but enabled buttons keep full alpha.
    auto base = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                    .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    // Pressing contrasts the body by 0.2, hovering only by 0.05.
    if (isDown)
        base = base.contrasting (0.2f);
    else if (isHighlighted)
        base = base.contrasting (0.05f);

    g.setColour (base);
    g.fillRoundedRectangle (bounds, cornerSize);
    g.setColour (button.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (bounds, cornerSize, 2.0f);

    // The state at a glance: the two body colours alone are too close to tell apart.
    const auto lamp = juce::Rectangle<float> (bounds.getWidth() * 0.38f, bounds.getHeight() * 0.38f).withCentre (bounds.getCentre());
    if (button.getToggleState())
    {
        const juce::Colour lit (0xFFFFA21E);
        // A radial gradient, from the first colour at the lamp's centre to lit at its top-left
        // corner.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFFFF2C8), lamp.getCentre(), lit, lamp.getTopLeft(), true));
        g.fillEllipse (lamp);
        g.setColour (lit.darker (0.5f));
        g.drawEllipse (lamp, 1.0f);
    }
    else
    {
        g.setColour (juce::Colour (0xFF2A2A2A));
        g.fillEllipse (lamp);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawEllipse (lamp, 1.0f);
    }
}

Zem_ColorButton::Zem_ColorButton (juce::Colour buttonColour, juce::Colour buttonOnColour)
{
    // The colours go on the look-and-feel rather than on the button, so they act as its defaults.
    lookAndFeel.setColour (juce::TextButton::buttonColourId, buttonColour);
    lookAndFeel.setColour (juce::TextButton::buttonOnColourId, buttonOnColour);
    setLookAndFeel (&lookAndFeel);
}

Zem_ColorButton::~Zem_ColorButton() { setLookAndFeel (nullptr); }

//==============================================================================
void Zem_ResizableLabel::Zem_ResizableLabelLAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A transparent background colour makes this fill leave the parent's drawing visible.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    juce::Colour frameColour;

    // While the label is being edited, its editor shows the text, so only the frame is drawn here.
    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        g.setFont (label.getFont());
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        // The text goes inside the label's border and wraps to at most 2 lines.
        g.drawFittedText (label.getText(), label.getBorderSize().subtractedFrom (label.getLocalBounds()),
                          label.getJustificationType(), 2);
        frameColour = label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha);
    }
    else if (label.isEnabled())
    {
        // A disabled label under edit keeps the default Colour, which is transparent, so its frame
        // does not show.
        frameColour = label.findColour (juce::Label::outlineColourId);
    }

    g.setColour (frameColour);
    g.drawRect (label.getLocalBounds());
}

void Zem_ResizableLabel::paint (juce::Graphics& g)
{
    // The label's own look-and-feel instance is called directly, bypassing getLookAndFeel, so no
    // parent's look-and-feel can change how it draws.
    labelLookAndFeel.drawLabel (g, *this);
}
