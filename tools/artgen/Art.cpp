/*
 * Paints the plug-in's bitmap art in software: the panel backdrop, the pedal face with its printed
 * legends, filmstrips for the knob and the LEDs, the two states of each switch, and the vector
 * logo. Small private helpers (metal gradients, screws, hex nuts, inner shadows, legend printing)
 * are shared by the public functions, which each return one finished image or path. Positions and
 * frame sizes come from the layout namespace, so the art and the editor agree on where each
 * control sits. Filmstrips stack their frames vertically and clip each frame to its own band while
 * drawing. renderAll gathers every image under a string key, and logoSvg turns the same logo path
 * into SVG markup.
 */
#include "Art.h"
#include "Layout.h"

#include "editor/Assets.h"

namespace art
{
namespace
{
using namespace juce;

// Light paint shared by the pedal face, its printed legends and the pointer mark on the knob
// skirt; panelDark is the flat band along the bottom of the backdrop.
const Colour panelLight (0xFFF0E9DE);
const Colour panelDark (0xFF3F3F3F);
constexpr float pi = MathConstants<float>::pi;

// A w by h ARGB image cleared to transparent, held in a software image so every layer can be drawn
// with alpha on top of nothing.
Image blank (int w, int h)
{
    return Image (Image::ARGB, w, h, true, SoftwareImageType());
}

// Bold or regular face from the editor's fonts at the given height; tracking is JUCE's extra
// kerning factor, a fraction of the height added between characters.
Font face (bool bold, float height, float tracking = 0.0f)
{
    Font f (bold ? Fonts::bold() : Fonts::regular());
    f.setHeight (height);
    f.setExtraKerningFactor (tracking);
    return f;
}

// Lays the text out on a single line whose baseline is at y = 0, so capitals extend upwards into
// negative y. Callers move the path into place afterwards.
Path textPath (const String& text, const Font& font)
{
    GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    Path p;
    glyphs.createPath (p);
    return p;
}

// Measures the ink height of a capital H in this font; printLegend and legendFace both rely on it
// to position and size legends by their capitals.
float capHeight (const Font& font)
{
    return textPath ("H", font).getBounds().getHeight();
}

/** A face whose capital letters are capHeight pixels tall. Legends are sized by
    their capitals, the height a reader sees: the smallest printed legend is
    16 px, 5.3 screen pixels on the smallest editor. */
Font legendFace (bool bold, float capHeightPx, float tracking = 0.0f)
{
    // Font height scales linearly with cap height, so one measurement at height 100 is enough: if
    // an H is 70 px tall at 100, a 16 px capital needs height 100 × 16 / 70, about 22.9.
    const auto reference = face (bold, 100.0f);
    return face (bold, 100.0f * capHeightPx / capHeight (reference), tracking);
}

// Cap height of the smallest legends; pedal() uses it for the switch positions, the LED names and
// the tagline under the product name.
constexpr float smallestLegend = 16.0f;

/** Prints a legend with its ink placed horizontally by `just` (left, centred or right
    of x) and its capital letters centred vertically on yCentre. */
Rectangle<float> printLegend (Graphics& g, const String& text, const Font& font, float x, float yCentre,
                              Justification just, Colour ink)
{
    // The ink bounds of the untransformed path set the horizontal anchor. By default its left edge
    // lands on x; centred puts its centre on x, right its right edge. Justification::centred
    // carries the horizontal centre flag, so it is handled as centred.
    auto p = textPath (text, font);
    const auto bounds = p.getBounds();
    float left = x - bounds.getX();
    if (just.testFlags (Justification::horizontallyCentred))
        left = x - bounds.getCentreX();
    else if (just.testFlags (Justification::right))
        left = x - bounds.getRight();
    // The path's baseline is at 0 and capitals rise one cap height above it, so putting the
    // baseline half a cap height below yCentre centres the capitals on yCentre. Descenders and
    // accents are ignored for this.
    const float baseline = yCentre + capHeight (font) * 0.5f;
    p.applyTransform (AffineTransform::translation (left, baseline));
    g.setColour (ink);
    g.fillPath (p);
    // Returned bounds are where the ink ended up, in the graphics context's coordinates.
    return p.getBounds();
}

Path circle (Point<float> c, float r)
{
    Path p;
    p.addEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    return p;
}

// Angle runs clockwise from twelve o'clock in screen coordinates (y grows downwards): 0 gives the
// point r above c, pi/2 the point r to its right.
Point<float> polar (Point<float> c, float r, float angleFromTop)
{
    return { c.x + r * std::sin (angleFromTop), c.y - r * std::cos (angleFromTop) };
}

/** Brushed chrome across a direction: bright band slightly above the middle. */
ColourGradient chrome (Point<float> from, Point<float> to, float gain = 1.0f)
{
    // Grey levels are scaled by gain and clamped to 0..1, so a gain above 1 brightens the whole
    // ramp without wrapping.
    auto shade = [gain] (uint8 v) { return Colour::greyLevel (jlimit (0.0f, 1.0f, (float) v / 255.0f * gain)); };
    // Linear ramp from `from` to `to`: bright near the start, a brighter band at 18 %, darkening
    // through the middle, a second light band at 75 %, then dark at the end.
    ColourGradient grad (shade (235), from, shade (70), to, false);
    grad.addColour (0.18, shade (250));
    grad.addColour (0.42, shade (150));
    grad.addColour (0.55, shade (110));
    grad.addColour (0.75, shade (175));
    return grad;
}

// Shades the inside of shape as if it were sunk into the surface, with the shadow falling inwards
// from its edges.
void innerShadow (Graphics& g, const Path& shape, Colour colour, int radius, Point<int> offset)
{
    Graphics::ScopedSaveState save (g);
    // Drawing is confined to the shape; the saved state restores the previous clip on return.
    g.reduceClipRegion (shape);
    Path inverse;
    // A frame whose hole is the shape: an outer rectangle plus the shape under the even-odd rule.
    // The margin of three radii plus 10 px keeps the blur of the rectangle's outer edge from
    // reaching into the clipped shape.
    inverse.addRectangle (shape.getBounds().expanded ((float) radius * 3.0f + 10.0f));
    inverse.addPath (shape);
    inverse.setUsingNonZeroWinding (false);
    DropShadow (colour, radius, offset).drawForPath (g, inverse);
}

// Six corners 60° apart on a circle of the given radius, the first one at angle (measured as in
// polar).
Path hexagon (Point<float> c, float radius, float angle)
{
    Path p;
    for (int i = 0; i < 6; ++i)
    {
        const auto pt = polar (c, radius, angle + (float) i * pi / 3.0f);
        if (i == 0)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
    }
    p.closeSubPath();
    return p;
}

// A domed screw head with a cross slot: drop shadow, chrome fill from top-left to bottom-right, a
// dark rim, then two slots at right angles.
void phillipsScrew (Graphics& g, Point<float> c, float r, float slotAngle)
{
    DropShadow (Colours::black.withAlpha (0.45f), 4, { 1, 2 }).drawForPath (g, circle (c, r));
    g.setGradientFill (chrome (c.translated (-r, -r), c.translated (r, r)));
    g.fillPath (circle (c, r));
    g.setColour (Colours::black.withAlpha (0.35f));
    g.strokePath (circle (c, r - 0.5f), PathStrokeType (1.0f));
    for (float a : { slotAngle, slotAngle + pi * 0.5f })
    {
        // Each slot runs through the centre, 0.62 r to either side. The light copy drawn first and
        // offset down-right shows as a bright lower edge under the dark slot.
        const auto p1 = polar (c, r * 0.62f, a), p2 = polar (c, r * 0.62f, a + pi);
        g.setColour (Colours::white.withAlpha (0.6f));
        g.drawLine ({ p1.translated (0.7f, 0.9f), p2.translated (0.7f, 0.9f) }, r * 0.26f);
        g.setColour (Colour (0xFF303030));
        g.drawLine ({ p1, p2 }, r * 0.26f);
    }
}

//==============================================================================
// Knob: a turned aluminium cap in a knurled steel skirt with an engraved pointer.
// Only the pointer and the knurling turn, the light stays put, so the frames share
// most pixels.
constexpr float knobRadius = 46.0f;
/** The knob's centre inside its frame: 2 px above the middle, room for its shadow. */
const Point<float> knobCentreInFrame { 60.5f, 57.5f };

/** A vertical light-to-shade ramp: the knob is lit from above, so its shading varies
    with height only, which keeps the 128 frames small as PNG. */
ColourGradient verticalMetal (Point<float> c, float r, float top, float mid, float bottom)
{
    // The ramp runs vertically across the circle of radius r, top to bottom, with the middle grey
    // at 45 % so the brightest part sits a little above the centre.
    ColourGradient grad (Colour::greyLevel (top), c.x, c.y - r, Colour::greyLevel (bottom), c.x, c.y + r, false);
    grad.addColour (0.45, Colour::greyLevel (mid));
    return grad;
}

// Draws one frame of the knob turned to angle (in the polar convention), centred on c; the layers
// are painted from the skirt outwards to the pointer.
void drawKnob (Graphics& g, Point<float> c, float angle)
{
    // The knob's shadow is printed on the pedal image: it never moves.
    const auto skirt = circle (c, knobRadius);

    g.setGradientFill (verticalMetal (c, knobRadius, 0.62f, 0.36f, 0.16f));
    g.fillPath (skirt);

    // Knurling: ridges lit by a fixed light from above.
    constexpr int ridges = 40;
    // Each ridge's position includes angle, so the ridges turn with the knob; its brightness
    // depends only on where it currently sits, so the lighting stays fixed.
    for (int k = 0; k < ridges; ++k)
    {
        const float a = angle + (float) k * 2.0f * pi / (float) ridges;
        // cos of the angle from the top is 1 at twelve o'clock and 0 or less across the lower
        // half, so alpha runs from 0.48 at the top down to 0.14 for every ridge below the
        // horizontal.
        const float facing = std::cos (a);
        g.setColour (Colours::white.withAlpha (0.14f + 0.34f * jmax (0.0f, facing)));
        g.drawLine ({ polar (c, knobRadius - 6.0f, a), polar (c, knobRadius - 1.0f, a) }, 2.0f);
    }
    // Dark outline just inside the skirt's edge separates the knob from the shadow printed beneath
    // it.
    g.setColour (Colours::black.withAlpha (0.7f));
    g.strokePath (circle (c, knobRadius - 0.5f), PathStrokeType (1.2f));

    // Cap with a chamfered rim.
    const float capR = 39.0f, faceR = 35.0f;
    // The cap (radius 39) and its face (radius 35) get separate ramps; the 4 px ring between them
    // reads as a chamfer because the cap's ramp is darker at the bottom than the face's.
    g.setGradientFill (verticalMetal (c, capR, 0.97f, 0.70f, 0.30f));
    g.fillPath (circle (c, capR));
    g.setGradientFill (verticalMetal (c, faceR, 0.90f, 0.80f, 0.58f));
    g.fillPath (circle (c, faceR));
    g.setColour (Colours::black.withAlpha (0.35f));
    g.strokePath (circle (c, faceR), PathStrokeType (1.0f));

    // Engraved pointer: dark groove with a light lower lip.
    const auto inner = polar (c, 9.0f, angle), outer = polar (c, faceR - 2.5f, angle);
    Path groove;
    groove.startNewSubPath (inner);
    groove.lineTo (outer);
    // The light stroke goes down 1.2 px first and the dark groove is stroked on top of it, so only
    // the lower lip of the light stroke stays visible.
    g.setColour (Colours::white.withAlpha (0.6f));
    g.strokePath (groove, PathStrokeType (4.6f, PathStrokeType::curved, PathStrokeType::rounded), AffineTransform::translation (0.0f, 1.2f));
    g.setColour (Colour (0xFF161616));
    g.strokePath (groove, PathStrokeType (4.6f, PathStrokeType::curved, PathStrokeType::rounded));
    // Pointer mark continued on the skirt, so the setting reads at a glance.
    Path mark;
    // Runs from just outside the cap to just inside the skirt's edge, in panel paint.
    mark.startNewSubPath (polar (c, capR + 1.5f, angle));
    mark.lineTo (polar (c, knobRadius - 1.5f, angle));
    g.setColour (panelLight);
    g.strokePath (mark, PathStrokeType (3.0f, PathStrokeType::curved, PathStrokeType::rounded));
}

//==============================================================================
// LEDs: a lens in a chrome bezel. `level` 0 is the dark lens, 1 fully lit.
struct LedTint
{
    // Three tones per LED colour: the unlit lens, the lit lens and the hot core blended in at the
    // centre.
    Colour dark, lit, core;
};

// Amber has its own tones; every other LedColour gets the red ones.
LedTint tint (LedColour c)
{
    if (c == LedColour::amber)
        return { Colour (0xFF4A2A08), Colour (0xFFFFA21E), Colour (0xFFFFF2C8) };
    return { Colour (0xFF4A0C0A), Colour (0xFFFF2A1A), Colour (0xFFFFD8CC) };
}

// Draws one LED state centred on c. level 0 is dark, 1 is fully lit, and values in between blend
// the lens tones; haloR is the glow's outer radius.
void drawLed (Graphics& g, Point<float> c, float bezelR, float lensR, float haloR, float level, LedColour colour)
{
    const auto t = tint (colour);
    // The glow around the bezel moves in 32 steps while the lens follows every
    // frame: neighbouring frames then share their glow pixels, which PNG exploits.
    const float glow = std::ceil (level * 32.0f) / 32.0f;

    // The halo is skipped when the LED is dark or when it would not reach past the bezel.
    if (level > 0.0f && haloR > bezelR)
    {
        // Radial glow from the centre out to haloR, fading to transparent, with alphas scaled by
        // the quantised glow: a level of 0.1 gives ceil (3.2) / 32 = 0.125.
        ColourGradient halo (t.lit.withAlpha (0.62f * glow), c, t.lit.withAlpha (0.0f), c.translated (haloR, 0.0f), true);
        halo.addColour (0.35, t.lit.withAlpha (0.30f * glow));
        g.setGradientFill (halo);
        g.fillEllipse (Rectangle<float> (2.0f * haloR, 2.0f * haloR).withCentre (c));
    }

    const auto bezel = circle (c, bezelR);
    DropShadow (Colours::black.withAlpha (0.5f), 3, { 1, 2 }).drawForPath (g, bezel);
    g.setGradientFill (chrome (c.translated (0, -bezelR), c.translated (0, bezelR)));
    g.fillPath (bezel);
    g.setColour (Colours::black.withAlpha (0.4f));
    g.strokePath (bezel, PathStrokeType (0.8f));
    g.setColour (Colour (0xFF141414));
    g.fillPath (circle (c, lensR + 1.0f));

    // The lens colour follows level exactly; its centre is pushed further towards the core tone
    // and its edge darkened less as level rises.
    const auto lensColour = t.dark.interpolatedWith (t.lit, level);
    ColourGradient lens (lensColour.interpolatedWith (t.core, 0.75f * level), c.translated (0, 0.1f * lensR),
                         lensColour.darker (0.6f - 0.3f * level), c.translated (0, lensR), true);
    lens.addColour (0.55, lensColour);
    g.setGradientFill (lens);
    g.fillPath (circle (c, lensR));
    // Specular highlight on the dome.
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.75f), c.translated (-0.3f * lensR, -0.45f * lensR),
                                       Colours::white.withAlpha (0.0f), c.translated (-0.3f * lensR + 0.45f * lensR, -0.45f * lensR), true));
    g.fillEllipse (Rectangle<float> (0.9f * lensR, 0.9f * lensR).withCentre (c.translated (-0.3f * lensR, -0.45f * lensR)));
}

//==============================================================================
// Chrome bat lever on a hex nut; on = lever up.
void drawBatLever (Graphics& g, Point<float> pivot, float length, bool up, float nutR, float tipR, float baseWidth)
{
    // Hex nut with a flat top (rotated 30°), then a chrome washer on it with fine concentric rings
    // 2 px apart.
    const auto nut = hexagon (pivot, nutR, pi / 6.0f);
    DropShadow (Colours::black.withAlpha (0.55f), 5, { 1, 3 }).drawForPath (g, nut);
    g.setGradientFill (chrome (pivot.translated (-nutR, -nutR), pivot.translated (nutR, nutR)));
    g.fillPath (nut);
    g.setColour (Colours::black.withAlpha (0.45f));
    g.strokePath (nut, PathStrokeType (1.0f));
    const float washerR = nutR * 0.78f;
    g.setGradientFill (chrome (pivot.translated (0, -washerR), pivot.translated (0, washerR), 0.92f));
    g.fillPath (circle (pivot, washerR));
    g.setColour (Colours::black.withAlpha (0.3f));
    for (float r = washerR * 0.55f; r < washerR; r += 2.0f)
        g.strokePath (circle (pivot, r), PathStrokeType (0.8f));

    // Screen y grows downwards, so a raised lever has its tip length pixels above the pivot.
    const float dir = up ? -1.0f : 1.0f;
    const auto tip = pivot.translated (0.0f, dir * length);
    Path lever;
    const float tipW = baseWidth * 0.55f;
    // A trapezoid tapering from baseWidth at the pivot to 55 % of it at the tip, plus a disc at
    // the pivot and the ball at the tip, all in one path so a single shadow and fill cover them.
    lever.startNewSubPath (pivot.x - baseWidth * 0.5f, pivot.y);
    lever.lineTo (tip.x - tipW * 0.5f, tip.y);
    lever.lineTo (tip.x + tipW * 0.5f, tip.y);
    lever.lineTo (pivot.x + baseWidth * 0.5f, pivot.y);
    lever.closeSubPath();
    lever.addEllipse (pivot.x - baseWidth * 0.5f, pivot.y - baseWidth * 0.5f, baseWidth, baseWidth);
    lever.addEllipse (tip.x - tipR, tip.y - tipR, 2.0f * tipR, 2.0f * tipR);

    // The lever leans towards the viewer's light: shadow falls away from the tip.
    DropShadow (Colours::black.withAlpha (0.6f), 5, { 4, up ? 6 : 8 }).drawForPath (g, lever);
    // Both gradient points share y = 0, so the chrome ramp runs across the lever's width and is
    // the same along its length.
    g.setGradientFill (chrome ({ pivot.x - baseWidth * 0.5f, 0.0f }, { pivot.x + baseWidth * 0.5f, 0.0f }));
    g.fillPath (lever);
    // The ball tip: a small sphere.
    ColourGradient ball (Colours::white, tip.translated (-tipR * 0.35f, -tipR * 0.4f), Colour (0xFF3C3C3C), tip.translated (tipR, tipR), true);
    ball.addColour (0.45, Colour (0xFFB4B4B4));
    g.setGradientFill (ball);
    g.fillPath (circle (tip, tipR));
    g.setColour (Colours::black.withAlpha (0.4f));
    g.strokePath (lever, PathStrokeType (0.8f));
}

//==============================================================================
// Pedal legends and print.

Path waveLine (Point<float> centre, float width, float amplitude, float periods)
{
    Path p;
    // 240 segments (241 points) keep the curve smooth at the widths used here.
    const int steps = 240;
    for (int i = 0; i <= steps; ++i)
    {
        const float u = (float) i / (float) steps;
        // Spans width centred on centre.x; subtracting the sine makes the wave rise first on
        // screen, completing `periods` full cycles across the width.
        const Point<float> pt { centre.x - width * 0.5f + width * u, centre.y - amplitude * std::sin (2.0f * pi * periods * u) };
        if (i == 0)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
    }
    return p;
}

// A knob's centre on the panel: its layout rectangle's top-left plus the centre used inside each
// filmstrip frame, so the printed scale and shadow line up with the rendered knob.
Point<float> knobCentre (const Rectangle<int>& knob)
{
    return knob.getPosition().toFloat() + knobCentreInFrame;
}

void knobScale (Graphics& g, const Rectangle<int>& knob, Colour ink)
{
    const auto c = knobCentre (knob);
    // Eleven ticks spread evenly from the knob's start angle to its end angle, the same sweep the
    // knob strip's frames cover.
    for (int i = 0; i <= 10; ++i)
    {
        const float a = layout::knobStartAngle + (layout::knobEndAngle - layout::knobStartAngle) * (float) i / 10.0f;
        // The end ticks and the middle one are major: they start 2 px further in, reach 3 px
        // further out and are thicker.
        const bool major = i == 0 || i == 5 || i == 10;
        const float r0 = major ? 60.0f : 62.0f, r1 = major ? 72.0f : 69.0f;
        Path tick;
        tick.startNewSubPath (polar (c, r0, a));
        tick.lineTo (polar (c, r1, a));
        g.setColour (ink);
        g.strokePath (tick, PathStrokeType (major ? 3.2f : 2.2f, PathStrokeType::curved, PathStrokeType::rounded));
    }
}
} // namespace

//==============================================================================
Image backdrop()
{
    // Draws the editor's full background: a dark panel, a flat band at the bottom, a top bar with
    // a divider and soft shadow, and the recessed window for the preset name.
    auto img = blank (layout::panelWidth, layout::panelHeight);
    Graphics g (img);

    // The panel: calm dark with a slight fall-off towards the bottom.
    g.setGradientFill (ColourGradient (Colour (0xFF444444), 0.0f, 100.0f, Colour (0xFF3A3A3A), 0.0f, 1200.0f, false));
    g.fillAll();
    // The bottom row band stays flat panel dark.
    g.setColour (panelDark);
    // A 20 px gradient just above this band blends the panel's gradient into the flat colour, so
    // there is no visible step.
    g.fillRect (0, 1090, 1400, 110);
    g.setGradientFill (ColourGradient (Colour (0xFF3D3D3D), 0.0f, 1070.0f, panelDark, 0.0f, 1090.0f, false));
    g.fillRect (0, 1070, 1400, 20);

    // Top bar carrying the preset controls.
    g.setGradientFill (ColourGradient (Colour (0xFF2C2C2C), 0.0f, 0.0f, Colour (0xFF232323), 0.0f, 100.0f, false));
    // The top bar ends at y = 100; the one-pixel dark line, the faint light line below it and the
    // 12 px fading shadow make it read as a raised ledge.
    g.fillRect (0, 0, 1400, 100);
    g.setColour (Colours::black.withAlpha (0.5f));
    g.fillRect (0, 100, 1400, 1);
    g.setColour (Colours::white.withAlpha (0.09f));
    g.fillRect (0, 101, 1400, 1);
    g.setGradientFill (ColourGradient (Colours::black.withAlpha (0.25f), 0.0f, 102.0f, Colours::transparentBlack, 0.0f, 114.0f, false));
    g.fillRect (0, 102, 1400, 12);

    // A recessed window behind the preset name.
    Path window;
    // The window is filled dark, then shaded inwards, then given a faint light outline shifted 1
    // px down as its lower lip.
    window.addRoundedRectangle (Rectangle<float> (475.0f, 9.0f, 450.0f, 48.0f), 9.0f);
    g.setColour (Colour (0xFF181818));
    g.fillPath (window);
    innerShadow (g, window, Colours::black.withAlpha (0.8f), 6, { 0, 2 });
    g.setColour (Colours::white.withAlpha (0.10f));
    g.strokePath (window, PathStrokeType (1.0f), AffineTransform::translation (0.0f, 1.0f));
    return img;
}

Image pedal()
{
    auto img = blank (layout::pedalWidth, layout::pedalHeight);
    Graphics g (img);
    // The image covers only the pedal's area; shifting the origin lets everything below be drawn
    // in full panel coordinates, the same ones layout uses.
    g.addTransform (AffineTransform::translation ((float) -layout::pedalOrigin.x, (float) -layout::pedalOrigin.y));

    const Rectangle<float> body (24.0f, 120.0f, 1352.0f, 946.0f);
    const float corner = 30.0f;
    Path bodyPath;
    bodyPath.addRoundedRectangle (body, corner);
    DropShadow (Colours::black.withAlpha (0.75f), 14, { 0, 6 }).drawForPath (g, bodyPath);

    // Enclosure side wall showing below the face.
    g.setGradientFill (ColourGradient (Colour (0xFFC9BFAE), 0.0f, 1030.0f, Colour (0xFF9C9282), 0.0f, 1066.0f, false));
    // The whole body is filled with the side-wall colour first; the face drawn over it is 16 px
    // shorter, so only a 16 px strip of side wall shows at the bottom.
    g.fillPath (bodyPath);

    const auto top = body.withTrimmedBottom (16.0f);
    Path facePath;
    facePath.addRoundedRectangle (top, corner);
    ColourGradient paint (Colour (0xFFF6F0E6), 0.0f, top.getY(), Colour (0xFFE9E1D4), 0.0f, top.getBottom(), false);
    paint.addColour (0.35, panelLight);
    g.setGradientFill (paint);
    g.fillPath (facePath);
    // Rounded edges of the casting: light on top, shade at the bottom.
    ColourGradient edge (Colours::white.withAlpha (0.9f), 0.0f, top.getY(), Colours::black.withAlpha (0.28f), 0.0f, top.getBottom(), false);
    edge.addColour (0.12, Colours::white.withAlpha (0.0f));
    edge.addColour (0.88, Colours::black.withAlpha (0.0f));
    g.setGradientFill (edge);
    // A 5 px stroke on the face's outline, white at the top and dark at the bottom with
    // transparent stops in between, so only the upper and lower edges catch light and shade.
    g.strokePath (facePath, PathStrokeType (5.0f), AffineTransform());
    g.setColour (Colours::black.withAlpha (0.45f));
    g.strokePath (bodyPath, PathStrokeType (1.2f));

    // Screws holding the face.
    phillipsScrew (g, { 50.0f, 146.0f }, 10.0f, 0.3f);
    phillipsScrew (g, { 1350.0f, 146.0f }, 10.0f, 1.1f);
    phillipsScrew (g, { 50.0f, 1022.0f }, 10.0f, 0.7f);
    phillipsScrew (g, { 1350.0f, 1022.0f }, 10.0f, 0.1f);

    // The printed control panel.
    const Rectangle<float> band (56.0f, 190.0f, 1288.0f, 290.0f);
    // The dark printed panel behind the knobs, with a thin light frame inset 7 px from its edge.
    Path bandPath;
    bandPath.addRoundedRectangle (band, 14.0f);
    g.setGradientFill (ColourGradient (Colour (0xFF454545), 0.0f, band.getY(), Colour (0xFF363636), 0.0f, band.getBottom(), false));
    g.fillPath (bandPath);
    g.setColour (panelLight.withAlpha (0.55f));
    g.strokePath ([&] {
        Path p;
        p.addRoundedRectangle (band.reduced (7.0f), 9.0f);
        return p;
    }(),
                  PathStrokeType (1.5f));

    // Legends by capital height (legendFace): headings 19, knob names 17, the rest 16.
    const auto heading = legendFace (true, 19.0f, 0.12f);
    const auto legend = legendFace (true, 17.0f, 0.08f);
    const auto small = legendFace (true, smallestLegend, 0.04f);
    const auto cream = panelLight;

    // Section headings, on the LEDs' row.
    const float headY = (float) layout::ledChorus.getCentreY();
    // Headings share the vertical centre of the chorus LED. CHORUS and VIBRATO start 10 px right
    // of their LEDs; INPUT and POWER are centred on their x.
    printLegend (g, "INPUT", heading, 246.75f, headY, Justification::centred, cream);
    printLegend (g, "CHORUS", heading, (float) layout::ledChorus.getRight() + 10.0f, headY, Justification::left, cream);
    printLegend (g, "VIBRATO", heading, (float) layout::ledVibrato.getRight() + 10.0f, headY, Justification::left, cream);
    printLegend (g, "POWER", heading, (float) layout::powerSwitch.getCentreX(), headY, Justification::centred, cream);

    // Knob scales and names.
    const float legendY = 448.0f;
    // For each knob: its scale, a soft shadow at the knob's centre (the filmstrip frames carry no
    // shadow), and its name centred under it at y = 448.
    for (const auto& [knob, name] : { std::pair { layout::knobInputLevel, "INPUT LEVEL" },
                                      std::pair { layout::knobChorusIntensity, "INTENSITY" },
                                      std::pair { layout::knobVibDepth, "DEPTH" },
                                      std::pair { layout::knobVibRate, "RATE" } })
    {
        knobScale (g, knob, cream);
        DropShadow (Colours::black.withAlpha (0.75f), 10, { 0, 5 }).drawForPath (g, circle (knobCentre (knob), knobRadius));
        printLegend (g, name, legend, knob.toFloat().getCentreX(), legendY, Justification::centred, cream);
    }

    // Impedance selector, its positions to the left of the slide, level with the
    // slider's two places: up is Normal, down is Preamp (as the power switch's ON/OFF).
    const float impRight = (float) layout::impedanceSwitch.getX() + 20.0f;
    // Labels are right-aligned at 20 px right of the switch's left edge and sit 16 px above and
    // below its centre line at y + 46, which is where the slide's two positions are drawn.
    const float impMiddle = (float) layout::impedanceSwitch.getY() + 46.0f;
    printLegend (g, "Normal", small, impRight, impMiddle - 16.0f, Justification::right, cream);
    printLegend (g, "Preamp", small, impRight, impMiddle + 16.0f, Justification::right, cream);

    // Power switch positions, level with the lever's tip.
    const float powerLabelX = (float) layout::powerSwitch.getX() - 8.0f;
    // ON sits 18 px below the switch's top and OFF 18 px above its bottom, right-aligned 8 px left
    // of the switch.
    printLegend (g, "ON", small, powerLabelX, (float) layout::powerSwitch.getY() + 18.0f, Justification::right, cream);
    printLegend (g, "OFF", small, powerLabelX, (float) layout::powerSwitch.getBottom() - 18.0f, Justification::right, cream);

    // Lower field: a printed frame, the product name, footswitch functions.
    const auto ink = Colour (0xFF2E2E2E);
    g.setColour (ink.withAlpha (0.75f));
    g.strokePath ([&] {
        Path p;
        // A dark printed frame around the lower field, which holds the LED names, footswitch
        // functions, product name and maker's mark.
        p.addRoundedRectangle (Rectangle<float> (72.0f, 506.0f, 1256.0f, 520.0f), 12.0f);
        return p;
    }(),
                  PathStrokeType (2.0f));

    printLegend (g, "LEVEL", small, (float) layout::ledLevel.getCentreX(), (float) layout::ledLevel.getBottom() + 16.0f, Justification::centred, ink);
    printLegend (g, "MOD", small, (float) layout::ledMod.getCentreX(), (float) layout::ledMod.getBottom() + 16.0f, Justification::centred, ink);
    const float fsY = (float) layout::footswitchMode.getBottom() + 30.0f;
    printLegend (g, "EFFECT / NORMAL", small, (float) layout::footswitchMode.getCentreX(), fsY, Justification::centred, ink);
    printLegend (g, "CHORUS / VIBRATO", small, (float) layout::footswitchChVib.getCentreX(), fsY, Justification::centred, ink);

    printLegend (g, "Tessaline", face (true, 150.0f, 0.01f), 700.0f, 668.0f, Justification::centred, ink);
    g.setColour (ink);
    g.strokePath (waveLine ({ 700.0f, 770.0f }, 520.0f, 10.0f, 3.0f), PathStrokeType (3.5f, PathStrokeType::curved, PathStrokeType::rounded));
    // The tagline is given as UTF-8 bytes so the centred dot between its two words is read
    // correctly.
    printLegend (g, String (CharPointer_UTF8 ("ANALOG CHORUS  \xc2\xb7  VIBRATO")), legendFace (true, smallestLegend, 0.30f), 700.0f, 824.0f, Justification::centred, ink);

    // Maker's mark.
    auto mark = logoPath();
    // Tall enough for the name's capitals to reach the smallest legend's 16 px.
    mark.applyTransform (mark.getTransformToScaleToFit (Rectangle<float> (0, 0, 240.0f, 62.0f).withCentre ({ 700.0f, 966.0f }), true));
    g.setColour (ink);
    g.fillPath (mark);
    return img;
}

Image knobStrip()
{
    using namespace layout;
    // One image with every frame stacked vertically: frame i occupies rows i × knobFrameHeight up
    // to the next frame.
    auto img = blank (knobFrameWidth, knobFrameHeight * knobFrames);
    Graphics g (img);
    for (int i = 0; i < knobFrames; ++i)
    {
        // Frames divide the sweep evenly, first at the start angle and last at the end angle; with
        // 128 frames frame 64 lies 64/127 of the way. This needs at least two frames.
        const float angle = knobStartAngle + (knobEndAngle - knobStartAngle) * (float) i / (float) (knobFrames - 1);
        Graphics::ScopedSaveState save (g);
        // The clip keeps each knob inside its own band, so nothing drawn for one frame spills into
        // its neighbour.
        g.reduceClipRegion (0, i * knobFrameHeight, knobFrameWidth, knobFrameHeight);
        drawKnob (g, knobCentreInFrame.translated (0.0f, (float) (i * knobFrameHeight)), angle);
    }
    return img;
}

Image smallLedStrip (LedColour colour)
{
    using namespace layout;
    // Small LEDs use one fixed size (bezel 11, lens 7.5, halo 14) and a strip of ledSmallFrames
    // frames stacked vertically.
    auto img = blank (ledSmallWidth, ledSmallHeight * ledSmallFrames);
    Graphics g (img);
    for (int i = 0; i < ledSmallFrames; ++i)
    {
        Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (0, i * ledSmallHeight, ledSmallWidth, ledSmallHeight);
        // Frame i is drawn with level i, centred horizontally and half a pixel above the middle of
        // its band.
        drawLed (g, { ledSmallWidth * 0.5f, (float) (i * ledSmallHeight) + ledSmallHeight * 0.5f - 0.5f }, 11.0f, 7.5f, 14.0f, (float) i, colour);
    }
    return img;
}

Image bigLedStrip (int width, LedColour colour)
{
    using namespace layout;
    // Big LED strips take their width from the LED's layout rectangle and use larger bezel, lens
    // and halo radii than the small ones.
    auto img = blank (width, ledFrameHeight * ledBigFrames);
    Graphics g (img);
    for (int i = 0; i < ledBigFrames; ++i)
    {
        Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (0, i * ledFrameHeight, width, ledFrameHeight);
        // Levels run from 0 in the first frame to 1 in the last, evenly spaced, so the editor can
        // pick a frame from a brightness.
        const float level = (float) i / (float) (ledBigFrames - 1);
        drawLed (g, { (float) width * 0.5f, (float) (i * ledFrameHeight) + ledFrameHeight * 0.5f }, 18.0f, 13.0f, 35.0f, level, colour);
    }
    return img;
}

Image powerSwitch (bool on)
{
    auto img = blank (layout::powerSwitch.getWidth(), layout::powerSwitch.getHeight());
    Graphics g (img);
    // The pivot sits at (26, 85) in the switch's image and the lever is 64 px long, so the tip is
    // 64 px above the pivot when on and below it when off.
    drawBatLever (g, { 26.0f, 85.0f }, 64.0f, on, 22.0f, 8.0f, 11.0f);
    return img;
}

Image impedanceSwitch (bool on)
{
    // A slide selector in a chrome frame; the slider sits up for Normal (on).
    auto img = blank (layout::impedanceSwitch.getWidth(), layout::impedanceSwitch.getHeight());
    Graphics g (img);
    // The plate, its two screws and the slot are the same in both states; only the slider moves.
    const Point<float> c { 45.0f, 46.0f };
    Path plate;
    plate.addRoundedRectangle (Rectangle<float> (40.0f, 84.0f).withCentre (c), 7.0f);
    DropShadow (Colours::black.withAlpha (0.6f), 5, { 1, 3 }).drawForPath (g, plate);
    g.setGradientFill (chrome (c.translated (-20, 0), c.translated (20, 0)));
    g.fillPath (plate);
    g.setColour (Colours::black.withAlpha (0.45f));
    g.strokePath (plate, PathStrokeType (1.0f));
    phillipsScrew (g, c.translated (0, -34), 4.5f, 0.4f);
    phillipsScrew (g, c.translated (0, 34), 4.5f, 1.2f);

    Path slot;
    slot.addRoundedRectangle (Rectangle<float> (16.0f, 46.0f).withCentre (c), 4.0f);
    g.setColour (Colour (0xFF111111));
    g.fillPath (slot);
    innerShadow (g, slot, Colours::black, 4, { 0, 2 });

    // The slider sits 11 px above the slot's centre when on and 11 px below when off, within the
    // 46 px slot.
    const auto sliderCentre = c.translated (0.0f, on ? -11.0f : 11.0f);
    Path slider;
    slider.addRoundedRectangle (Rectangle<float> (22.0f, 22.0f).withCentre (sliderCentre), 4.0f);
    DropShadow (Colours::black.withAlpha (0.7f), 4, { 0, 3 }).drawForPath (g, slider);
    g.setGradientFill (ColourGradient (Colour (0xFF5A5A5A), sliderCentre.translated (0, -11), Colour (0xFF161616), sliderCentre.translated (0, 11), false));
    g.fillPath (slider);
    for (int k = -2; k <= 2; ++k)
    {
        const float y = sliderCentre.y + (float) k * 4.0f;
        g.setColour (Colours::black.withAlpha (0.7f));
        g.drawLine (sliderCentre.x - 8.0f, y, sliderCentre.x + 8.0f, y, 1.4f);
        g.setColour (Colours::white.withAlpha (0.22f));
        g.drawLine (sliderCentre.x - 8.0f, y + 1.3f, sliderCentre.x + 8.0f, y + 1.3f, 1.0f);
    }
    g.setColour (Colours::white.withAlpha (0.25f));
    g.strokePath (slider, PathStrokeType (1.0f));
    return img;
}

Image footswitch (bool down, float nutAngle)
{
    auto img = blank (layout::footswitchMode.getWidth(), layout::footswitchMode.getHeight());
    Graphics g (img);
    const Point<float> c { 51.0f, 45.0f };

    // nutAngle rotates the hex nut, so the two footswitches are not identical; renderAll gives
    // each switch the same angle in both states so its nut does not jump when pressed.
    const auto nut = hexagon (c, 41.0f, nutAngle);
    DropShadow (Colours::black.withAlpha (0.65f), 6, { 1, 4 }).drawForPath (g, nut);
    g.setGradientFill (chrome (c.translated (-30, -34), c.translated (30, 36)));
    g.fillPath (nut);
    g.setColour (Colours::black.withAlpha (0.5f));
    g.strokePath (nut, PathStrokeType (1.0f));
    // Chamfered top face of the nut.
    g.setGradientFill (chrome (c.translated (-26, -28), c.translated (26, 28), 1.04f));
    g.fillPath (circle (c, 34.5f));
    g.setColour (Colours::black.withAlpha (0.25f));
    g.strokePath (circle (c, 34.5f), PathStrokeType (1.0f));

    // Threaded bushing.
    g.setGradientFill (ColourGradient (Colour (0xFF6A6A6A), c.translated (-20, -20), Colour (0xFF262626), c.translated (20, 22), false));
    g.fillPath (circle (c, 27.0f));
    g.setColour (Colours::white.withAlpha (0.14f));
    for (float r = 22.5f; r < 27.0f; r += 1.6f)
        g.strokePath (circle (c, r), PathStrokeType (0.7f));
    g.setColour (Colour (0xFF0E0E0E));
    g.fillPath (circle (c, 22.0f));

    // The stomp button: raised and bright, or pressed down into the bushing.
    const float capR = down ? 18.5f : 20.0f;
    // Pressed, the button is 1.5 px smaller and sits 2.5 px lower than when raised, and it casts
    // no drop shadow.
    const auto capC = c.translated (0.0f, down ? 1.5f : -1.0f);
    const auto cap = circle (capC, capR);
    if (! down)
        DropShadow (Colours::black.withAlpha (0.85f), 5, { 1, 4 }).drawForPath (g, cap);
    ColourGradient dome (Colours::white, capC.translated (-capR * 0.35f, -capR * 0.45f), Colour (0xFF303030), capC.translated (capR * 0.7f, capR * 0.85f), true);
    dome.addColour (0.3, Colour (0xFFDADADA));
    dome.addColour (0.62, Colour (0xFF8A8A8A));
    if (down)
        dome.multiplyOpacity (1.0f);
    g.setGradientFill (dome);
    g.fillPath (cap);
    // Pressed, a dark translucent fill over the dome dims it, and its inner highlight ring is
    // fainter.
    if (down)
    {
        g.setColour (Colours::black.withAlpha (0.32f));
        g.fillPath (cap);
    }
    g.setColour (Colours::black.withAlpha (0.55f));
    g.strokePath (cap, PathStrokeType (1.0f));
    g.setColour (Colours::white.withAlpha (down ? 0.25f : 0.6f));
    g.strokePath (circle (capC, capR - 3.0f), PathStrokeType (1.0f));
    return img;
}

//==============================================================================
Path logoPath()
{
    // Emblem: a ring around a modulated wave, as tall as the logo; then the maker's
    // name, reaching the right edge, so the drawable's bounds are the whole logo box.
    const float h = layout::logoHeight;
    // The emblem's circle is centred in an h by h square at the left of the logo box.
    const Point<float> c { h * 0.5f, h * 0.5f };
    Path logo;
    Path ring;
    const float ringStroke = 22.0f;
    // The ellipse's diameter is h minus the stroke width and the stroke straddles it, so the
    // ring's outer edge is exactly h across.
    ring.addEllipse (Rectangle<float> (h - ringStroke, h - ringStroke).withCentre (c));
    // The ring and the wave are converted to filled outlines, so the whole logo is one fillable
    // path with no strokes.
    PathStrokeType (ringStroke).createStrokedPath (logo, ring);

    Path waveOutline;
    PathStrokeType (20.0f, PathStrokeType::curved, PathStrokeType::rounded).createStrokedPath (waveOutline, waveLine (c, 136.0f, 34.0f, 1.5f));
    logo.addPath (waveOutline);

    // The name is scaled, keeping its proportions, to fit the space from 36 px right of the emblem
    // to the logo's right edge, centred in it.
    auto name = textPath ("SORVELLE", face (true, 160.0f, 0.10f));
    const float left = h + 36.0f;
    name.applyTransform (name.getTransformToScaleToFit (Rectangle<float> (left, 0.0f, layout::logoWidth - left, h), true, Justification::centred));
    logo.addPath (name);
    return logo;
}

String logoSvg()
{
    String d;
    // Two decimals with trailing zeros and then any trailing point removed: 12.50 becomes "12.5"
    // and 3.00 becomes "3".
    auto num = [] (float v) { return String (v, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); };
    const auto logo = logoPath();
    Path::Iterator it (logo);
    // Each path element becomes the matching SVG command with absolute coordinates, so the markup
    // reproduces the same outline as the drawn logo.
    while (it.next())
    {
        switch (it.elementType)
        {
            case Path::Iterator::startNewSubPath: d << "M" << num (it.x1) << " " << num (it.y1); break;
            case Path::Iterator::lineTo: d << "L" << num (it.x1) << " " << num (it.y1); break;
            case Path::Iterator::quadraticTo: d << "Q" << num (it.x1) << " " << num (it.y1) << " " << num (it.x2) << " " << num (it.y2); break;
            case Path::Iterator::cubicTo:
                d << "C" << num (it.x1) << " " << num (it.y1) << " " << num (it.x2) << " " << num (it.y2) << " " << num (it.x3) << " " << num (it.y3);
                break;
            case Path::Iterator::closePath: d << "Z"; break;
            default: break;
        }
    }
    // Width, height and viewBox all use the logo's own size, so the path's coordinates map onto
    // the SVG one to one.
    const auto w = num (layout::logoWidth), h = num (layout::logoHeight);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h
           + "\">\n<path fill=\"#000000\" d=\"" + d + "\"/>\n</svg>\n";
}

Image aboutLogo()
{
    auto img = blank (layout::aboutLogoWidth, layout::aboutLogoHeight);
    Graphics g (img);
    auto p = logoPath();
    // Scales the logo, proportions kept, to fit 163 by 30 px placed one pixel in from the image's
    // top-left, and fills it in white.
    p.applyTransform (p.getTransformToScaleToFit (Rectangle<float> (1.0f, 1.0f, 163.0f, 30.0f), true));
    g.setColour (Colours::white);
    g.fillPath (p);
    return img;
}

std::map<String, Image> renderAll()
{
    // Each image is stored under the key it is saved with; the switches get one entry per state
    // and the footswitches one per position.
    std::map<String, Image> set;
    set["backdrop"] = backdrop();
    set["pedal"] = pedal();
    set["knob_strip"] = knobStrip();
    set["led_chorus"] = smallLedStrip (LedColour::amber);
    set["led_vibrato"] = smallLedStrip (LedColour::red);
    set["led_level_strip"] = bigLedStrip (layout::ledLevel.getWidth(), LedColour::red);
    set["led_mod_strip"] = bigLedStrip (layout::ledMod.getWidth(), LedColour::amber);
    set["power_off"] = powerSwitch (false);
    set["power_on"] = powerSwitch (true);
    set["impedance_off"] = impedanceSwitch (false);
    set["impedance_on"] = impedanceSwitch (true);
    set["footswitch_mode_up"] = footswitch (false, 0.12f);
    set["footswitch_mode_down"] = footswitch (true, 0.12f);
    set["footswitch_chvib_up"] = footswitch (false, 0.47f);
    set["footswitch_chvib_down"] = footswitch (true, 0.47f);
    set["about_logo"] = aboutLogo();
    return set;
}
} // namespace art
