/*
 * Turns the control table into panel geometry and member lookups. Each row names a window member,
 * its binding, art, font and a Placement whose x and y are Coordinates measured from an anchor
 * control or from the panel. The builder helpers keep the table compact, and the lookup functions
 * map between rows, members and components. layOut walks the rows in order and asks a Resolver for
 * each box; the Resolver caches boxes and resolves anchors recursively on demand. A row may
 * therefore anchor on a later row, but anchors must not form a cycle.
 */
#include "editor/PanelControls.h"
#include "editor/MainPanel.h"

#include <optional>

using namespace tessaline;

namespace PanelControls
{
namespace
{
using W = Window;

// Binding builders: knob and flip leave plainValue at 0; choice carries the plain value a click
// writes, as the VINT mode buttons use 0, 1 and 2.
constexpr Binding knob (ParameterIndex index) { return { Binding::knob, index, 0 }; }
constexpr Binding flip (ParameterIndex index) { return { Binding::flip, index, 0 }; }
constexpr Binding choice (ParameterIndex index, int plainValue) { return { Binding::choice, index, plainValue }; }

// at and fromPanelEnd measure from the panel (empty anchor); fromPanelEnd uses the end rule with a
// negative offset, so fromPanelEnd (70) on the 1200-high base panel gives 1130.
constexpr Coordinate at (int position) { return { Coordinate::start, position, {} }; }
constexpr Coordinate fromPanelEnd (int distance) { return { Coordinate::end, -distance, {} }; }
constexpr Coordinate startOf (Widget anchor, int offset = 0) { return { Coordinate::start, offset, anchor }; }
constexpr Coordinate endOf (Widget anchor, int offset = 0) { return { Coordinate::end, offset, anchor }; }
// The control's far edge ends gap short of the anchor's start, so the control's own size is
// subtracted as well.
constexpr Coordinate before (Widget anchor, int gap = 0) { return { Coordinate::before, gap, anchor }; }
// With no anchor it centres on the panel; a positive inset moves the result towards the start.
constexpr Coordinate centredOn (Widget anchor = {}, int inset = 0) { return { Coordinate::centre, inset, anchor }; }

// atArtSize leaves both sizes as fromArt, so the Resolver asks artSize for them.
constexpr Placement fixed (int x, int y, int width, int height) { return { at (x), at (y), width, height }; }
constexpr Placement atArtSize (int x, int y) { return { at (x), at (y), Placement::fromArt, Placement::fromArt }; }

// regular is the only builder that takes a kerning factor; the legend font uses 0.1.
constexpr FontSpec regular (float height, float extraKerning = 0.0f) { return { FontSpec::regular, height, extraKerning }; }
constexpr FontSpec bold (float height) { return { FontSpec::bold, height, 0.0f }; }
constexpr FontSpec icons (float height) { return { FontSpec::icons, height, 0.0f }; }

// The top bar's buttons are square, chained outwards from the preset box at its height.
constexpr int barButton = 54;
// leftOf ends flush against the anchor's start and shares its top, shifted by dy; rightOf starts
// at the anchor's end. With the preset box centred on the 1400-wide panel at 700 − 225 = 475, the
// previous button lands at 421 and the next button at 925.
constexpr Placement leftOf (Widget anchor, int dy = 0) { return { before (anchor), startOf (anchor, dy), barButton, barButton }; }
constexpr Placement rightOf (Widget anchor) { return { endOf (anchor), startOf (anchor), barButton, barButton }; }

// Bottom row: legends on one line above their controls; the small knobs and
// switches are centred under their legend (nudged left by the inset) and on the
// mode buttons' middle height.
constexpr int legendY = 1100, legendWidth = 111, legendHeight = 24, small = 34;
constexpr int modeWidth = 112, modeHeight = 40;
// Every legend shares legendY; legendAfter starts gap past the anchor's end, and legendBefore ends
// gap short of its start.
constexpr Placement legendAfter (Widget anchor, int gap = 0) { return { endOf (anchor, gap), at (legendY), legendWidth, legendHeight }; }
constexpr Placement legendBefore (Widget anchor, int gap = 0) { return { before (anchor, gap), at (legendY), legendWidth, legendHeight }; }
// Worked through: the mild button sits at x 644, the vintage button at 756, so the IN legend
// starts at 868 + 10 = 878; its knob's x is 878 + 55.5 − 17 − 2 = 914.5, truncated to 914, and its
// y is 1130 + 20 − 17 = 1133.
constexpr Placement underLegend (Widget legend, int inset) { return { centredOn (legend, inset), centredOn (&W::mildButton), small, small }; }

constexpr FontSpec legendFont = regular (24.0f, 0.1f);

// clang-format off
const std::vector<Control> table {
    // Top bar
    { &W::logoMenu,      "logoMenu",      Kind::logoMenu,        {},           fixed (20, 16, 206, 60) },
    { &W::presetMenu,    "presetMenu",    Kind::presetMenu,      {},           { centredOn(), at (6), 450, 54 } },
    { &W::prevButton,    "prevButton",    Kind::presetBarButton, {},           leftOf (&W::presetMenu),  icons (36.0f), {}, u8"\uF0D9", "Previous Preset", &PresetLibrary::selectPreviousPreset },
    { &W::nextButton,    "nextButton",    Kind::presetBarButton, {},           rightOf (&W::presetMenu), icons (36.0f), {}, u8"\uF0DA", "Next Preset",     &PresetLibrary::selectNextPreset },
    { &W::saveButton,    "saveButton",    Kind::presetBarButton, {},           rightOf (&W::nextButton), icons (28.0f), {}, u8"\uF0C7", "Save Preset",     &PresetLibrary::savePresetAs },
    { &W::delButton,     "delButton",     Kind::presetBarButton, {},           rightOf (&W::saveButton), icons (28.0f), {}, u8"\uF00D", "Delete Preset",   &PresetLibrary::deleteCurrentPreset },
    { &W::resetButton,   "resetButton",   Kind::presetBarButton, {},           leftOf (&W::prevButton),  icons (24.0f), {}, u8"\uF01E", "Reset Preset",    &PresetLibrary::resetPreset },
    { &W::randButton,    "randButton",    Kind::presetBarButton, {},           leftOf (&W::resetButton), icons (24.0f), {}, u8"\uF074", "Randomize",       &PresetLibrary::randomizeParameters },
    { &W::hqButton,      "hqButton",      Kind::presetBarButton, flip (HQ),    leftOf (&W::randButton, -2), bold (24.0f), {}, "HQ",     "Oversampling" },
    // Overlaps the preset box's lower edge; it takes no clicks.
    { &W::versionLabel,  "pluginVersion", Kind::versionLabel,    {},           { centredOn(), startOf (&W::presetMenu, 40), 496, 54 } },

    // Pedal
    { &W::pluginBackground,    "Plugin BG",              Kind::pedalArt,    {},              { centredOn(), centredOn() } },
    { &W::chorusLed,           "chorusLedAnimation",     Kind::led,         {},              atArtSize (498, 228),  {}, { "led_chorus_png", nullptr, 2 } },
    { &W::vibratoLed,          "vibratoLedAnimation",    Kind::led,         {},              atArtSize (848, 228),  {}, { "led_vibrato_png", nullptr, 2 } },
    { &W::levelLed,            "effectModeLedAnimation", Kind::led,         {},              atArtSize (235, 580),  {}, { "led_level_strip_png", nullptr, 128 } },
    { &W::modulationLed,       "chorusVibLedAnimation",  Kind::led,         {},              atArtSize (1091, 580), {}, { "led_mod_strip_png", nullptr, 128 } },
    { &W::inputLevelKnob,      "inputLevelSlider",       Kind::pedalKnob,   knob (INLEV),    fixed (241, 294, 121, 119), {}, { "knob_strip_png" } },
    { &W::chorusIntensityKnob, "chorusIntensitySlider",  Kind::pedalKnob,   knob (CHINT),    fixed (506, 294, 121, 119), {}, { "knob_strip_png" } },
    { &W::vibDepthKnob,        "vibDepthSlider",         Kind::pedalKnob,   knob (VIBDEP),   fixed (757, 294, 121, 119), {}, { "knob_strip_png" } },
    { &W::vibRateKnob,         "vibRateSlider",          Kind::pedalKnob,   knob (VIBRATE),  fixed (954, 294, 121, 119), {}, { "knob_strip_png" } },
    { &W::powerSwitch,         "",                       Kind::pedalSwitch, flip (POWER),    atArtSize (1204, 268), bold (20.0f), { "power_off_png", "power_on_png" } },
    { &W::impedanceSwitch,     "",                       Kind::pedalSwitch, flip (INSW),     atArtSize (147, 334),  bold (20.0f), { "impedance_off_png", "impedance_on_png" } },
    { &W::modeFootswitch,      "",                       Kind::footswitch,  flip (FXMODE),   atArtSize (204, 832),  bold (20.0f), { "footswitch_mode_up_png", "footswitch_mode_down_png" } },
    { &W::chorusVibFootswitch, "",                       Kind::footswitch,  flip (CHVIB),    atArtSize (1101, 832), bold (20.0f), { "footswitch_chvib_up_png", "footswitch_chvib_down_png" } },

    // Bottom row: each legend before its control; the mode selector last.
    { &W::inLabel,          "", Kind::legend,     {},              legendAfter (&W::vintageButton, 10), legendFont, {}, "IN" },
    { &W::inKnob,           "", Kind::rowKnob,    knob (IGAIN),    underLegend (&W::inLabel, 2) },
    { &W::outLabel,         "", Kind::legend,     {},              legendAfter (&W::inLabel),           legendFont, {}, "OUT" },
    { &W::outKnob,          "", Kind::rowKnob,    knob (OGAIN),    underLegend (&W::outLabel, 2) },
    { &W::mixLabel,         "", Kind::legend,     {},              legendAfter (&W::outLabel),          legendFont, {}, "MIX" },
    { &W::mixKnob,          "", Kind::rowKnob,    knob (MIX),      underLegend (&W::mixLabel, 2) },
    { &W::spreadLabel,      "", Kind::legend,     {},              legendAfter (&W::mixLabel),          legendFont, {}, "SPREAD" },
    { &W::spreadKnob,       "", Kind::rowKnob,    knob (SPREAD),   underLegend (&W::spreadLabel, 2) },
    // SYNC's legend ends 27 short of CLEAN: CLEAN's x − 1.5 × 112 + 30.
    { &W::syncLabel,        "", Kind::legend,     {},              legendBefore (&W::cleanButton, 27),  legendFont, {}, "SYNC" },
    { &W::syncButton,       "", Kind::rowSwitch,  flip (SYNC),     underLegend (&W::syncLabel, 1) },
    { &W::stereoLabel,      "", Kind::legend,     {},              legendBefore (&W::syncLabel),        legendFont, {}, "STEREO" },
    // The one small control not on the mode buttons' height: 6 below its legend.
    { &W::stereoButton,     "", Kind::rowSwitch,  flip (STEREO),   { centredOn (&W::stereoLabel, 1), endOf (&W::stereoLabel, 6), small, small } },
    { &W::vintageModeLabel, "", Kind::legend,     {},              { centredOn (&W::mildButton), at (legendY), 2 * legendWidth, legendHeight }, legendFont, {}, "VINTAGE MODE" },
    { &W::cleanButton,      "", Kind::modeButton, choice (VINT, 0), { before (&W::mildButton), startOf (&W::mildButton), modeWidth, modeHeight },  bold (24.0f), {}, "CLEAN" },
    { &W::mildButton,       "", Kind::modeButton, choice (VINT, 1), { centredOn(), fromPanelEnd (70), modeWidth, modeHeight },                     bold (24.0f), {}, "MILD" },
    { &W::vintageButton,    "", Kind::modeButton, choice (VINT, 2), { endOf (&W::mildButton), startOf (&W::mildButton), modeWidth, modeHeight },   bold (24.0f), {}, "VINTAGE" },
};
// clang-format on

const juce::Component* constComponentOf (const Window& window, const Control& control)
{
    // The empty alternative names no member and yields null; every other alternative is a pointer
    // to a window member and yields that member's address as a Component.
    const auto address = [&window] (auto member) -> const juce::Component* {
        if constexpr (std::is_same_v<decltype (member), std::monostate>)
            return nullptr;
        else
            return &(window.*member);
    };
    return std::visit (address, control.widget);
}

// Linear search by variant equality, which compares both the alternative and the member pointer;
// the first matching row wins.
size_t indexOf (const Widget& widget)
{
    const auto& controls = all();
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].widget == widget)
            return i;

    // Release builds fall back to row 0.
    jassertfalse; // a member without a row
    return 0;
}

/** The size a control's art gives it. */
juce::Point<int> artSize (Window& window, const Control& control)
{
    // An LED takes the size of one frame of its strip, not of the whole image.
    if (control.kind == Kind::led)
    {
        // widgetAs uses std::get, so a row whose kind and member class disagree throws
        // std::bad_variant_access.
        const auto& led = widgetAs<Zem_Animation> (window, control);
        return { led.getFrameWidth(), led.getFrameHeight() };
    }
    // Switches take the size of their normal image.
    if (control.kind == Kind::pedalSwitch || control.kind == Kind::footswitch)
    {
        const auto image = widgetAs<Zem_ImageButton> (window, control).getNormalImage();
        return { image.getWidth(), image.getHeight() };
    }
    if (control.kind == Kind::pedalArt)
    {
        const auto& art = widgetAs<Zem_ScaledImage> (window, control);
        return { art.image.getWidth(), art.image.getHeight() };
    }

    // In release builds any other kind gets an empty size, and so a zero-sized box.
    jassertfalse; // this kind has no art of a fixed size
    return {};
}

/** Finds each control's bounds once, placing anchors before the controls that
    refer to them. */
class Resolver
{
public:
    // Both vectors hold one slot per table row: placed caches a row's box once it is resolved, and
    // visiting marks rows whose resolution has begun.
    explicit Resolver (Window& w) : window (w), placed (all().size()), visiting (all().size(), false) {}

    juce::Rectangle<int> boundsOf (size_t index)
    {
        // Each row is computed once per Resolver, however many controls anchor on it.
        if (placed[index].has_value())
            return *placed[index];

        // visiting is never cleared; because a finished row returns from the cache above, this
        // fires only when a row's anchors lead back to itself.
        jassert (! visiting[index]); // anchors must not go round in a circle
        visiting[index] = true;

        const auto& control = all()[index];
        const auto& place = control.place;
        // Art is queried only when a dimension needs it, since artSize asserts for kinds without
        // art.
        const auto art = place.width == Placement::fromArt || place.height == Placement::fromArt ? artSize (window, control)
                                                                                                 : juce::Point<int>();
        const auto width = place.width == Placement::fromArt ? art.x : place.width;
        const auto height = place.height == Placement::fromArt ? art.y : place.height;

        // Both coordinates may recurse into anchors; the unspecified evaluation order of the
        // constructor's arguments does not matter because results are cached.
        placed[index] = juce::Rectangle<int> (coordinate (place.x, width, true), coordinate (place.y, height, false), width, height);
        return *placed[index];
    }

private:
    // The reference is the anchor's resolved box, or the window's local bounds, whose origin is
    // always 0, 0.
    int coordinate (const Coordinate& c, int size, bool horizontal)
    {
        const auto reference = std::holds_alternative<std::monostate> (c.anchor) ? window.getLocalBounds()
                                                                                 : boundsOf (indexOf (c.anchor));
        const auto from = horizontal ? reference.getX() : reference.getY();
        const auto length = horizontal ? reference.getWidth() : reference.getHeight();

        switch (c.rule)
        {
            case Coordinate::start: return from + c.offset;
            // The control's own size is ignored, so with offset 0 the control starts where the
            // reference ends.
            case Coordinate::end: return from + length + c.offset;
            // For example, the clean button before the mild button at 644: 644 − 0 − 112 = 532.
            case Coordinate::before: return from - c.offset - size;
            // A centre can fall on a half unit (an odd difference, a legend's 55.5):
            // truncated towards zero, in double precision so every size rounds alike.
            case Coordinate::centre: return (int) ((double) from + length / 2.0 - size / 2.0 - c.offset);
        }
        // Reached only for a rule value outside the enum.
        return from;
    }

    Window& window;
    std::vector<std::optional<juce::Rectangle<int>>> placed;
    std::vector<bool> visiting;
};
} // namespace

// A single static table, so row addresses stay stable and find can return pointers into it.
const std::vector<Control>& all() { return table; }

// Inherits indexOf's fallback to row 0 when the member has no row.
const Control& rowFor (const Widget& widget) { return all()[indexOf (widget)]; }

// Compares each row's member address in the given window against the component, in table order;
// null when none matches.
const Control* find (const Window& window, const juce::Component* component)
{
    for (const auto& control : all())
        if (constComponentOf (window, control) == component)
            return &control;
    return nullptr;
}

// The row must name a real member: for the empty alternative the pointer is null and is
// dereferenced. Casting away const is well-defined because the window itself is non-const.
juce::Component& componentOf (Window& window, const Control& control)
{
    return *const_cast<juce::Component*> (constComponentOf (window, control));
}

// The font starts as a default juce::Font; the none face asserts and returns that default.
juce::Font makeFont (const FontSpec& spec)
{
    juce::Font font;
    switch (spec.face)
    {
        case FontSpec::regular: font = EditorFonts::regular (spec.height); break;
        case FontSpec::bold: font = EditorFonts::bold (spec.height); break;
        case FontSpec::icons: font = EditorFonts::icons (spec.height); break;
        case FontSpec::none: jassertfalse; break;
    }
    // A zero kerning returns the font unchanged.
    return spec.extraKerning != 0.0f ? font.withExtraKerningFactor (spec.extraKerning) : font;
}

// A fresh Resolver per call, so every box is recomputed against the window's current local bounds.
void layOut (Window& window)
{
    Resolver resolver (window);
    const auto& controls = all();
    // Rows are set in table order, while their anchors are resolved first on demand; each
    // component gets its bounds once per call.
    for (size_t i = 0; i < controls.size(); ++i)
        componentOf (window, controls[i]).setBounds (resolver.boundsOf (i));
}
} // namespace PanelControls
