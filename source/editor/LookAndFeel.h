#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The panel's palette and the embedded faces at the sizes the editor uses. */
namespace Palette
{
inline const juce::Colour dark { 0xFF3F3F3F };
inline const juce::Colour light { 0xFFF0E9DE };
/** Menus, bubbles and text boxes: dark, alpha 0xD9. */
inline const juce::Colour darkTranslucent { 0xD93F3F3F };
/** The drawn knobs and the SYNC/STEREO squares: light × 0.71428573 per channel, alpha 0xCC. */
juce::Colour knobColour();
/** The vintage-mode buttons' off text: dark lightened to 255 − (255 − c) × 0.71428573. */
juce::Colour modeButtonOffText();
} // namespace Palette

namespace EditorFonts
{
juce::Font regular (float height);
juce::Font bold (float height);
juce::Font icons (float height);
} // namespace EditorFonts

/** The bubble frame shared by every bubble of the editor: a rounded box (corner 6)
    filled with the bubble's background colour and outlined at 2 px; no arrow. */
void drawBubbleFrame (juce::Graphics&, juce::BubbleComponent&, const juce::Rectangle<float>& body);

/** The menu drawing shared by the plug-in's look-and-feel and the drawn knobs' one.
    itemInset and the tick dot's size/offset are the only differences between them. */
struct MenuDrawing
{
    int itemInset;
    float tickDotSize;
    float tickDotOffset;

    void drawBackground (juce::LookAndFeel&, juce::Graphics&, int width, int height) const;
    void drawItem (juce::LookAndFeel&, juce::Graphics&, const juce::Rectangle<int>& area,
                   bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                   const juce::String& text, const juce::String& shortcutKeyText,
                   const juce::Drawable* icon, const juce::Colour* textColour) const;
};

/** The plug-in's look-and-feel. The main panel creates one, owns it, installs it on
    itself and makes it the process-wide default; every component without a
    look-and-feel of its own draws with it. Fonts are picked by component name, menus
    open inside the owning panel (so they are drawn at the panel's scale), bubbles and
    text boxes are rounded boxes without arrows. Message thread only. */
class pluginLookAndFeel : public juce::LookAndFeel_V3
{
public:
    /** owner: the panel that creates this look-and-feel; menus open inside it. */
    explicit pluginLookAndFeel (juce::Component& owner);
    ~pluginLookAndFeel() override;

    /** Sets the panel palette on the colour IDs the panel overrides. */
    void applyPanelPalette();

    /** Makes this the process-wide default, and with it the embedded text face the
        default sans-serif of every font (menus, bubbles, dialogs, other windows). */
    void installAsDefault();
    /** When this is the process-wide default, hands that role to another live
        instance (another editor still open) or back to the framework's own. */
    void releaseDefault();

    /** The embedded faces for the default sans-serif (bold, and slanted for italic);
        other families as the framework finds them. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** Text boxes inside the owning panel (the knobs' typed-value box) get the
        panel's rounded dark box; any other text box (dialogs, the settings window)
        keeps the framework's light one, so its text stays readable. */
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip, const juce::Rectangle<float>& body) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    /** Menu windows open inside the panel, where they can be see-through whatever the
        desktop offers: the framework would mark them opaque without a compositing
        window manager and fill them white before the background is drawn. */
    void preparePopupMenuWindow (juce::Component&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    /** The box's text for nothing selected, in the box's own text colour at full
        strength: it must read as clearly as a preset name. */
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    /** The name rule (labelFontForName) for labels inside the owning panel; a label
        anywhere else (the settings window, dialogs) keeps its own font. */
    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;
    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    /** The font the label-font rule gives a component of this name. */
    static juce::Font labelFontForName (const juce::String& componentName);

    const juce::Colour cornerLight { 0xFFE8E0CB };
    const juce::Colour cornerDark { 0xFF2B302C };

private:
    juce::Component& owner;
    static constexpr MenuDrawing menuDrawing { 2, 10.0f, 4.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (pluginLookAndFeel)
};
