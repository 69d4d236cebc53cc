#pragma once

#include "processor/ParameterTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <variant>
#include <vector>

class Zem_Quorvit_Window;
class Zem_ComboBox;
class Zem_PresetMenu;
class Zem_TextButton;
class Zem_ScaledImage;
class Zem_Animation;
class FilmStripKnob;
class Zem_ImageButton;
class Zem_ResizableLabel;
class Zem_ColorKnob;
class Zem_ColorButton;
class PresetLibrary;

/** The main panel's controls as data: one row per control says which member it is,
    its component name, what it is, the parameter it is bound to, where it sits in
    the panel's 1400 × 1200 base space, its art, font and texts. The panel builds,
    places, looks up and refreshes its controls from these rows. Message thread only. */
namespace PanelControls
{
using Window = Zem_Quorvit_Window;

/** The panel member that holds a control; the alternative names its class.
    std::monostate stands for the panel itself (as an anchor, see Coordinate). */
using Widget = std::variant<std::monostate,
                            Zem_ComboBox Window::*,
                            Zem_PresetMenu Window::*,
                            Zem_TextButton Window::*,
                            juce::Label Window::*,
                            Zem_ScaledImage Window::*,
                            Zem_Animation Window::*,
                            FilmStripKnob Window::*,
                            Zem_ImageButton Window::*,
                            Zem_ResizableLabel Window::*,
                            Zem_ColorKnob Window::*,
                            Zem_ColorButton Window::*>;

/** What a control is: decides how it is set up and refreshed. */
enum class Kind
{
    logoMenu,        // the combo box over the logo
    presetMenu,      // the preset box
    presetBarButton, // icon (or text) button of the top bar, with a help bubble
    versionLabel,    // "v" and the version; its font comes from the look-and-feel by name
    pedalArt,        // the pedal image every pedal control lies on
    led,             // image-strip LED, sized to one frame
    pedalKnob,       // film-strip knob with value bubble, typed entry and lock menu
    pedalSwitch,     // two-image switch that stays where it is put
    footswitch,      // two-image switch that springs back
    legend,          // bottom-row label
    rowKnob,         // drawn knob centred under its legend (its x anchor), which shows
                     // the knob's value text while the knob moves
    rowSwitch,       // drawn square switch
    modeButton,      // one segment of the vintage-mode selector
};

/** The parameter a control writes, and how. */
struct Binding
{
    enum Type
    {
        none,
        knob,  // the control's value is the parameter's normalised value
        flip,  // a click flips the parameter between 0 and 1
        choice // a click sets the parameter's plain value to plainValue
    };

    Type type = none;
    tessaline::ParameterIndex parameter = tessaline::numParameters;
    int plainValue = 0;
};

/** How one coordinate (x or y) of a control is found, in base units, from a
    reference box: the anchor control's box, or the panel's own bounds when the
    anchor is std::monostate. An anchor is always placed before the controls that
    refer to it, whatever their order in the table. */
struct Coordinate
{
    enum Rule
    {
        start,  // the reference's start plus offset
        end,    // the reference's end plus offset
        before, // ends offset short of the reference's start
        centre  // centred on the reference, less offset, truncated towards zero
    };

    Rule rule = start;
    int offset = 0;
    Widget anchor {};
};

/** A control's place. A size of fromArt takes the control's art size: an LED's
    frame, a switch's image, the pedal image. */
struct Placement
{
    static constexpr int fromArt = -1;

    Coordinate x, y;
    int width = fromArt, height = fromArt;
};

/** A font the panel gives a control (button text, bubble or label font); `none`
    leaves it to the look-and-feel, which picks fonts by component name. */
struct FontSpec
{
    enum Face
    {
        none,
        regular,
        bold,
        icons
    };

    Face face = none;
    float height = 0.0f;
    float extraKerning = 0.0f;
};

/** Asset names from the embedded art, and an LED strip's frame count. */
struct Art
{
    const char* image = nullptr;
    const char* downImage = nullptr;
    int frames = 0;
};

struct Control
{
    Widget widget;
    const char* name = ""; // component name; empty for none
    Kind kind {};
    Binding binding {};
    Placement place {};
    FontSpec font {};
    Art art {};
    const char* text = "";                     // UTF-8: button text, legend text
    const char* help = "";                     // help-bubble text
    void (PresetLibrary::*action)() = nullptr; // what a click on an unbound button does
};

/** Every control of the panel, bottom first: the order they are added in is their
    stacking order. */
const std::vector<Control>& all();

/** The row of a member; every member a row names has one (asserted). */
const Control& rowFor (const Widget&);
/** The row whose member is the given component, or null. */
const Control* find (const Window&, const juce::Component*);

juce::Component& componentOf (Window&, const Control&);

/** The given member of the window, as its own class. */
template <typename Member>
Member& widgetAs (Window& window, const Control& control)
{
    return window.*std::get<Member Window::*> (control.widget);
}

juce::Font makeFont (const FontSpec&);

/** Places every control by its row, for the window's current size. */
void layOut (Window&);
} // namespace PanelControls
