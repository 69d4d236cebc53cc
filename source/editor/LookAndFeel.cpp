/*
 * Supplies the editor's look-and-feel: colours, fonts and the drawing of menus, bubbles, text
 * editors, combo boxes, labels, the corner resizer and image buttons. Each pluginLookAndFeel
 * belongs to one panel (owner), and most overrides draw in the panel's style only for components
 * inside that panel, handing any other component to LookAndFeel_V3. Every instance joins a shared
 * list of live editors when built and leaves it when destroyed; installAsDefault and
 * releaseDefault move the process-wide default among that list. Popup menus open as children of
 * the owner panel, so their translucent, rounded background needs no window manager.
 */
#include "editor/LookAndFeel.h"
#include "editor/Assets.h"
#include "editor/Widgets.h"

namespace
{
constexpr float paletteScale = 0.71428573f; // 5 / 7, as single precision

// Truncates toward zero, e.g. 255 × 5/7 = 182.14 gives 182.
juce::uint8 scaled (juce::uint8 channel) { return (juce::uint8) (int) ((float) channel * paletteScale); }
// Moves the channel 5/7 of the way back from white, truncated: 0 gives 255 − 182.14 = 72.86, so
// 72.
juce::uint8 lightened (juce::uint8 channel) { return (juce::uint8) (int) (255.0f - (float) (255 - channel) * paletteScale); }

/** Editors that are open right now, oldest first; the default look-and-feel role
    moves among them as they close. Message thread only. */
juce::Array<pluginLookAndFeel*>& liveLookAndFeels()
{
    // Filled by the constructor and emptied by the destructor; only releaseDefault reads it.
    static juce::Array<pluginLookAndFeel*> instances;
    return instances;
}
} // namespace

namespace Palette
{
juce::Colour knobColour()
{
    // The light colour darkened by 5/7 per channel, at alpha 0xCC.
    return juce::Colour (scaled (light.getRed()), scaled (light.getGreen()), scaled (light.getBlue()), (juce::uint8) 0xCC);
}

juce::Colour modeButtonOffText()
{
    // The dark colour lightened toward white by the same factor, fully opaque.
    return juce::Colour (lightened (dark.getRed()), lightened (dark.getGreen()), lightened (dark.getBlue()), (juce::uint8) 0xFF);
}
} // namespace Palette

namespace EditorFonts
{
juce::Font regular (float height) { return juce::Font (Fonts::regular()).withHeight (height); }
juce::Font bold (float height) { return juce::Font (Fonts::bold()).withHeight (height); }
juce::Font icons (float height) { return juce::Font (Fonts::icons()).withHeight (height); }
} // namespace EditorFonts

// Tip position is not used: the bubble is a plain rounded box, filled then outlined with the
// bubble's own colour ids.
void drawBubbleFrame (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Rectangle<float>& body)
{
    juce::Path path;
    path.addRoundedRectangle (body, 6.0f);

    g.setColour (bubble.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillPath (path);

    g.setColour (bubble.findColour (juce::BubbleComponent::outlineColourId));
    g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
void MenuDrawing::drawBackground (juce::LookAndFeel& lf, juce::Graphics& g, int width, int height) const
{
    g.setColour (lf.findColour (juce::PopupMenu::backgroundColourId));
    // Inset by half a pixel so the edge falls on pixel centres; sizes are clamped at zero so a
    // degenerate window draws nothing negative.
    g.fillRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0), 8.0f);
}

void MenuDrawing::drawItem (juce::LookAndFeel& lf, juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColourToUse) const
{
    // A separator is an engraved groove: a dark 1-pixel line with a light one under it, near
    // mid-height; a 10-pixel row skips 4 pixels and draws at 4 and 5.
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        r.removeFromTop (juce::jmin (r.getHeight() / 2 - 1, r.getHeight()));
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66FFFFFF));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // A caller's colour is used only while the item is not highlighted; highlighting overrides it
    // below.
    auto textColour = textColourToUse != nullptr ? *textColourToUse : lf.findColour (juce::PopupMenu::textColourId);
    // The inset is capped at half of each side so a small area never turns inside out.
    auto r = area.reduced (juce::jmin (itemInset, area.getWidth() / 2), juce::jmin (itemInset, area.getHeight() / 2));

    if (isHighlighted)
    {
        g.setColour (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        textColour = lf.findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (textColour.withMultipliedAlpha (isActive ? 1.0f : 0.3f));

    const auto baseFont = lf.getPopupMenuFont();
    auto font = baseFont;
    // Caps the font so the row keeps some margin: the 34-point menu font in a 26-pixel row becomes
    // 20.
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // A square-ish slot on the left, 5/4 of the row height wide, for the icon or tick dot; the
    // text starts after it either way.
    auto iconArea = r.removeFromLeft ((r.getHeight() * 5) / 4).reduced (3).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto centre = iconArea.getCentre();
        g.fillEllipse (centre.x - tickDotOffset, centre.y - tickDotOffset, tickDotSize, tickDotSize);
    }

    if (hasSubMenu)
    {
        // Sized from the uncapped font, so the arrow does not shrink with a capped row.
        const auto arrowSize = 0.6f * baseFont.getAscent();
        const auto strip = r.removeFromRight ((int) arrowSize);
        const auto x = (float) strip.getX();
        const auto cy = (float) r.getCentreY();

        juce::Path arrow;
        // A right-pointing triangle at the left of the strip cut from the right side, 0.6 as wide
        // as it is tall.
        arrow.addTriangle (x, cy - arrowSize * 0.5f, x, cy + arrowSize * 0.5f, x + arrowSize * 0.6f, cy);
        g.fillPath (arrow);
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        // Drawn right-aligned in the same area as the label text, smaller and slightly narrowed.
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

//==============================================================================
pluginLookAndFeel::pluginLookAndFeel (juce::Component& ownerPanel)
    : owner (ownerPanel)
{
    // Colours in use until applyPanelPalette replaces them.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFFE8E0CB));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xE62B302C));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xE62B302C));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xFFE8E0CB));
    setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xD525251D));
    setColour (juce::BubbleComponent::outlineColourId, juce::Colour (0xD5EEECE7));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xD5EEECE7));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFFDEDDDD));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFF313030));

    // Registers this editor so releaseDefault can hand the default role to it later.
    liveLookAndFeels().add (this);
}

pluginLookAndFeel::~pluginLookAndFeel()
{
    // Must run before destruction so the framework's default never points at a destroyed object.
    releaseDefault();
    liveLookAndFeels().removeAllInstancesOf (this);
}

void pluginLookAndFeel::applyPanelPalette()
{
    // Besides the menu, bubble and tooltip colours, sets the Slider text-box ids that
    // fillTextEditorBackground reads for the panel's own editors.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::light);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::darkTranslucent);
    setColour (juce::PopupMenu::backgroundColourId, Palette::darkTranslucent);
    setColour (juce::PopupMenu::textColourId, Palette::light);
    setColour (juce::PopupMenu::headerTextColourId, Palette::light);
    setColour (juce::BubbleComponent::backgroundColourId, Palette::darkTranslucent);
    setColour (juce::BubbleComponent::outlineColourId, Palette::light);
    setColour (juce::TooltipWindow::textColourId, Palette::light);
    setColour (juce::Slider::textBoxBackgroundColourId, Palette::darkTranslucent);
    setColour (juce::Slider::textBoxOutlineColourId, Palette::light);
    setColour (juce::Slider::textBoxHighlightColourId, Palette::light);
    setColour (juce::Slider::textBoxTextColourId, Palette::light);
}

void pluginLookAndFeel::installAsDefault()
{
    juce::LookAndFeel::setDefaultLookAndFeel (this);
    // The framework caches the face it found for each family and style; the
    // default sans-serif must be looked up again through this look-and-feel.
    juce::Typeface::clearTypefaceCache();
}

void pluginLookAndFeel::releaseDefault()
{
    if (&juce::LookAndFeel::getDefaultLookAndFeel() != this)
        return;

    // Picks the newest other live editor, since the loop keeps the last match; with none left the
    // default is set to null.
    pluginLookAndFeel* successor = nullptr;
    for (auto* other : liveLookAndFeels())
        if (other != this)
            successor = other;

    juce::LookAndFeel::setDefaultLookAndFeel (successor);
    juce::Typeface::clearTypefaceCache();
}

juce::Typeface::Ptr pluginLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only the default sans-serif family is swapped for the bundled face, matching bold and
    // italic; named families go through LookAndFeel_V3.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return Fonts::textFace (font.isBold(), font.isItalic());
    return juce::LookAndFeel_V3::getTypefaceForFont (font);
}

//==============================================================================
void pluginLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // isParentOf checks ancestors at any depth, so any editor nested in the owner panel gets the
    // panel's rounded box.
    if (! owner.isParentOf (&editor))
    {
        juce::LookAndFeel_V3::fillTextEditorBackground (g, width, height, editor);
        return;
    }

    juce::Path path;
    path.addRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 6.0f);

    g.setColour (editor.findColour (juce::Slider::textBoxBackgroundColourId));
    g.fillPath (path);
    g.setColour (editor.findColour (juce::Slider::textBoxOutlineColourId));
    g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void pluginLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The panel's own editors get no separate outline: fillTextEditorBackground already strokes
    // one.
    if (! owner.isParentOf (&editor))
        juce::LookAndFeel_V3::drawTextEditorOutline (g, width, height, editor);
}

void pluginLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>&, const juce::Rectangle<float>& body)
{
    drawBubbleFrame (g, bubble, body);
}

void pluginLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    menuDrawing.drawBackground (*this, g, width, height);
}

void pluginLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    menuDrawing.drawItem (*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                          text, shortcutKeyText, icon, textColour);
}

juce::Font pluginLookAndFeel::getPopupMenuFont() { return juce::Font (34.0f); }

juce::Component* pluginLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options&)
{
    // Menus open inside the owner panel instead of as desktop windows, which is what lets
    // preparePopupMenuWindow make them non-opaque.
    return &owner;
}

void pluginLookAndFeel::preparePopupMenuWindow (juce::Component& window)
{
    // A child component's transparency never depends on the window manager, so
    // the rounded, translucent background looks the same on every desktop.
    if (window.getParentComponent() != nullptr)
        window.setOpaque (false);
}

void pluginLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    // The last step draws the 1-pixel outline in every case, so a focused box shows the outline
    // colour on its outermost pixel and the button colour on the pixel inside it.
    if (box.isEnabled() && box.hasKeyboardFocus (false))
    {
        g.setColour (box.findColour (juce::ComboBox::buttonColourId));
        g.drawRect (0, 0, width, height, 2);
    }
    else
    {
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRect (0, 0, width, height, 1);
    }

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

juce::Font pluginLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    if (box.getName() == "presetMenu")
        return EditorFonts::regular (24.0f);
    return juce::Font (28.0f);
}

juce::Label* pluginLookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    // Naming the label after its box lets getLabelFont pick the font by name, e.g. "presetMenu"
    // gives regular 28.
    return new juce::Label (box.getName(), {});
}

void pluginLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 0, box.getWidth() - 1, box.getHeight() - 1);
    // Inside the owner panel getLabelFont picks by name instead, so this font shows only when the
    // label is drawn outside it.
    label.setFont (getComboBoxFont (box));
}

juce::Font pluginLookAndFeel::labelFontForName (const juce::String& name)
{
    if (name == "presetMenu")
        return EditorFonts::regular (28.0f);
    if (name == "pluginVersion")
        return EditorFonts::regular (18.0f);
    if (name == "about_title")
        return EditorFonts::bold (24.0f);
    if (name == "about_contentBox" || name == "about_versionLabel" || name == "about_footerLabel")
        return EditorFonts::regular (20.0f);
    return EditorFonts::bold (24.0f);
}

void pluginLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    const auto font = label.getLookAndFeel().getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getBounds());

    g.setColour (box.findColour (juce::ComboBox::textColourId));
    g.setFont (font);
    // As many lines as fit, never fewer than one: a 60-pixel area with a 28-point font allows 2.
    g.drawFittedText (box.getTextWhenNothingSelected(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

juce::Font pluginLookAndFeel::getLabelFont (juce::Label& label)
{
    // Labels outside the owner panel keep their own font.
    if (! owner.isParentOf (&label))
        return label.getFont();
    return labelFontForName (label.getName());
}

juce::Font pluginLookAndFeel::getSliderPopupFont (juce::Slider&) { return EditorFonts::bold (24.0f); }
int pluginLookAndFeel::getSliderPopupPlacement (juce::Slider&) { return juce::BubbleComponent::above; }

void pluginLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    const auto width = (float) w;
    const auto height = (float) h;
    // Line thickness is 7.5% of the shorter side, e.g. 1.5 on a 20-pixel corner.
    const auto t = juce::jmin (width, height) * 0.075f;

    // Steps 0, 0.3, 0.6 and 0.9 give four pairs of diagonals from the bottom edge to the right
    // edge, each light line shadowed by a dark one offset by the thickness.
    for (float k = 0.0f; k < 1.0f; k += 0.3f)
    {
        g.setColour (cornerLight);
        g.drawLine (width * k, height + 1.0f, width + 1.0f, height * k, t);
        g.setColour (cornerDark);
        g.drawLine (width * k + t, height + 1.0f, width + 1.0f, height * k + t, t);
    }
}

// Draws nothing, so a resizable window shows no frame of its own.
void pluginLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) {}

void pluginLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW, int imageH,
                                         const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton& button)
{
    // The panel's switches: the same drawing, from copies filtered to the screen's pixels.
    auto* artButton = dynamic_cast<Zem_ImageButton*> (&button);
    if (artButton != nullptr && image != nullptr && overlayColour.isTransparent())
    {
        // A disabled switch draws at 30% of the requested opacity.
        g.setOpacity (button.isEnabled() ? imageOpacity : imageOpacity * 0.3f);
        artButton->art.draw (g, *image, image->getBounds(), juce::Rectangle<int> (imageX, imageY, imageW, imageH).toFloat());
        return;
    }

    // Other buttons, a missing image or a tinting overlay fall back to the LookAndFeel_V3 drawing.
    juce::LookAndFeel_V3::drawImageButton (g, image, imageX, imageY, imageW, imageH, overlayColour, imageOpacity, button);
}
