// tessaline-artgen: draws the panel art and writes it into the assets folder, and
// renders review sheets of the art as it lies on disk.
//
//   tessaline-artgen --out <assets dir>
//   tessaline-artgen --contact-sheet <file.png> --assets <assets dir>
//   tessaline-artgen --preview <file.png> --assets <assets dir> [--scale 0.5]

#include "Art.h"
#include "Layout.h"
#include "PngWriter.h"

#include "editor/Assets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
using namespace juce;

// panelLight colours the recoloured logo, the top-bar text and the lit bottom-row parts. panelDark
// fills unselected mode buttons and labels the selected one.
const Colour panelLight (0xFFF0E9DE);
const Colour panelDark (0xFF3F3F3F);

// Creates the parent folder first so an output path into a new directory still works. The bytes
// come from art::encodePng. The return value is replaceWithData's result, which callers turn into
// exit code 1 on false.
bool writePng (const Image& image, const File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    const auto data = art::encodePng (image);
    return file.replaceWithData (data.getData(), data.getSize());
}

// Renders the whole set and writes each image as images/<name>.png under assetDir, in std::map key
// order. It stops at the first failed write with 1, then writes logo.svg at the top of assetDir.
// Returns 0 only if everything was written.
int writeAll (const File& assetDir)
{
    int64 total = 0;
    for (const auto& [name, image] : art::renderAll())
    {
        const auto file = assetDir.getChildFile ("images").getChildFile (name + ".png");
        if (! writePng (image, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        // The running total counts bytes on disk after PNG encoding, not pixel data.
        total += file.getSize();
        std::cout << file.getFileName() << "  " << image.getWidth() << " x " << image.getHeight() << "  " << file.getSize() << " bytes\n";
    }
    const auto svg = assetDir.getChildFile ("logo.svg");
    // The two false arguments write plain 8-bit text with no byte-order mark, and "\n" forces LF
    // line endings on every platform.
    if (! svg.replaceWithText (art::logoSvg(), false, false, "\n"))
    {
        std::cerr << "cannot write " << svg.getFullPathName() << "\n";
        return 1;
    }
    total += svg.getSize();
    std::cout << "logo.svg  " << svg.getSize() << " bytes\ntotal " << total << " bytes\n";
    return 0;
}

//==============================================================================
struct AssetSet
{
    // Reads the art back from the assets folder rather than rendering it, so previews show exactly
    // what lies on disk. A missing or unreadable PNG gives an invalid Image instead of an error.
    explicit AssetSet (const File& folder) : dir (folder) {}

    Image image (const String& name) const
    {
        return ImageFileFormat::loadFrom (dir.getChildFile ("images").getChildFile (name + ".png"));
    }

    // Returns nullptr when the SVG cannot be loaded; composite then simply skips the logo.
    std::unique_ptr<Drawable> logo() const
    {
        return Drawable::createFromSVGFile (dir.getChildFile ("logo.svg"));
    }

    File dir;
};

// Strips stack their frames vertically: frame height is strip height / frames, and the index is
// (frames - 1) * value, truncated. For 128 frames, value 0.5 gives 63.5, so frame 63; value 1
// gives 127, the last frame. Values are 0 to 1 throughout this file.
Image frameOf (const Image& strip, int frames, float value)
{
    const int h = strip.getHeight() / frames;
    const int index = (int) ((float) (frames - 1) * value);
    return strip.getClippedImage ({ 0, index * h, strip.getWidth(), h });
}

Font textFont (bool bold, float height, float kerning = 0.0f)
{
    Font f (bold ? Fonts::bold() : Fonts::regular());
    f.setHeight (height);
    f.setExtraKerningFactor (kerning);
    return f;
}

// Default-constructed ({}) this is the state that preview and the left panel of the contact sheet
// show. Floats pick strip frames through frameOf, and booleans pick one of two images.
struct PanelState
{
    float inputLevel = 1.0f, intensity = 0.5f, depth = 0.5f, rate = 0.5f;
    bool chorusLit = true, vibratoLit = false;
    float levelLed = 0.7f, modLed = 0.85f;
    bool power = true, normalImpedance = true, modeDown = false, chvibDown = false;
};

/** The whole 1400 x 1200 panel as the editor shows it: art at its places and a
    sketch of the coded parts (top bar texts and icons, bottom row). */
Image composite (const AssetSet& assets, const PanelState& s)
{
    // Draw order matters: backdrop, then the pedal at pedalOrigin, then every control on top,
    // since later draws cover earlier ones.
    Image img (Image::ARGB, layout::panelWidth, layout::panelHeight, true, SoftwareImageType());
    Graphics g (img);
    g.drawImageAt (assets.image ("backdrop"), 0, 0);
    g.drawImageAt (assets.image ("pedal"), layout::pedalOrigin.x, layout::pedalOrigin.y);

    // Each image is scaled into its layout rectangle. Knob frames are 121 x 119, the same size as
    // the knob rectangles.
    auto put = [&g] (const Image& im, Rectangle<int> r) { g.drawImage (im, r.toFloat()); };
    const auto knobs = assets.image ("knob_strip");
    // The literal frame counts here (128 and 2) must stay in step with layout::knobFrames,
    // ledBigFrames and ledSmallFrames.
    put (frameOf (knobs, 128, s.inputLevel), layout::knobInputLevel);
    put (frameOf (knobs, 128, s.intensity), layout::knobChorusIntensity);
    put (frameOf (knobs, 128, s.depth), layout::knobVibDepth);
    put (frameOf (knobs, 128, s.rate), layout::knobVibRate);
    put (frameOf (assets.image ("led_chorus"), 2, s.chorusLit ? 1.0f : 0.0f), layout::ledChorus);
    put (frameOf (assets.image ("led_vibrato"), 2, s.vibratoLit ? 1.0f : 0.0f), layout::ledVibrato);
    put (frameOf (assets.image ("led_level_strip"), 128, s.levelLed), layout::ledLevel);
    put (frameOf (assets.image ("led_mod_strip"), 128, s.modLed), layout::ledMod);
    put (assets.image (s.power ? "power_on" : "power_off"), layout::powerSwitch);
    put (assets.image (s.normalImpedance ? "impedance_on" : "impedance_off"), layout::impedanceSwitch);
    put (assets.image (s.modeDown ? "footswitch_mode_down" : "footswitch_mode_up"), layout::footswitchMode);
    put (assets.image (s.chvibDown ? "footswitch_chvib_down" : "footswitch_chvib_up"), layout::footswitchChVib);

    // The logo's black artwork is recoloured and scaled by logoScale from its own bounds. With 858
    // x 250 bounds the box is 205.92 x 60 at (20, 16), matching the top bar slot.
    if (auto logo = assets.logo())
    {
        logo->replaceColour (Colours::black, panelLight);
        const auto own = logo->getDrawableBounds();
        const auto box = Rectangle<float> (20.0f, 16.0f, own.getWidth() * layout::logoScale, own.getHeight() * layout::logoScale);
        logo->drawWithin (g, box, RectanglePlacement::centred, 1.0f);
    }

    // Top bar sketch: icon buttons, preset name, version, bell.
    g.setColour (panelLight);
    // Draws one glyph of the icon font by code point, centred in r, in the colour set just before.
    auto icon = [&g] (juce_wchar code, float size, Rectangle<int> r) {
        g.setFont (Font (Fonts::icons()).withHeight (size));
        g.drawText (String::charToString (code), r, Justification::centred);
    };
    icon (0xF074, 24, { 313, 6, 54, 54 });
    icon (0xF01E, 24, { 367, 6, 54, 54 });
    icon (0xF0D9, 36, { 421, 6, 54, 54 });
    icon (0xF0DA, 36, { 925, 6, 54, 54 });
    icon (0xF0C7, 28, { 979, 6, 54, 54 });
    icon (0xF00D, 28, { 1033, 6, 54, 54 });
    icon (0xF0A2, 24, { 1067, -8, 80, 80 });
    g.setFont (textFont (true, 24));
    g.drawText ("HQ", Rectangle<int> (259, 4, 54, 54), Justification::centred);
    g.setFont (textFont (false, 28));
    g.drawText ("00 - INIT", Rectangle<int> (475, 6, 450, 54), Justification::centred);
    g.setFont (textFont (false, 18));
    g.drawText ("v1.1.1", Rectangle<int> (452, 46, 496, 54), Justification::centred);

    // Bottom row sketch, as the look-and-feel draws it.
    g.setFont (textFont (false, 24, 0.1f));
    // Labels sit on one line at y 1100. Each slot is 111 wide, and VINTAGE MODE spans two (222).
    for (const auto& [text, x, w] : { std::tuple { "STEREO", 283, 111 }, { "SYNC", 394, 111 }, { "VINTAGE MODE", 589, 222 }, { "IN", 878, 111 }, { "OUT", 989, 111 }, { "MIX", 1100, 111 }, { "SPREAD", 1211, 111 } })
        g.drawText (text, Rectangle<int> (x, 1100, w, 24), Justification::centred);
    const Colour knobColour (0xCCABA69E);
    // Small knobs show their value as the size of the inner disc: a 34 px ring at (x, 1133) with a
    // disc 34 * v wide. For example, v 0.3 gives a 10.2 px disc and v 1.0 fills the ring.
    for (const auto& [x, v] : { std::pair { 914, 0.5f }, { 1025, 0.5f }, { 1136, 1.0f }, { 1247, 0.3f } })
    {
        g.setColour (knobColour);
        g.fillEllipse (Rectangle<float> ((float) x, 1133.0f, 34.0f, 34.0f));
        g.setColour (panelLight);
        g.fillEllipse (Rectangle<float> (34.0f * v, 34.0f * v).withCentre ({ (float) x + 17.0f, 1150.0f }));
    }
    // Two toggle squares; on selects the light fill and the orange centre dot, off the grey fill
    // and dark dot.
    for (const auto& [x, y, on] : { std::tuple { 431, 1133, false }, { 320, 1130, true } })
    {
        const Rectangle<float> square ((float) x + 0.5f, (float) y + 0.5f, 33.0f, 33.0f);
        g.setColour (on ? panelLight : knobColour);
        g.fillRoundedRectangle (square, 12.0f);
        g.setColour (Colour (0xFF8E989B));
        g.drawRoundedRectangle (square, 12.0f, 2.0f);
        g.setColour (on ? Colour (0xFFFFA21E) : Colour (0xFF2A2A2A));
        g.fillEllipse (Rectangle<float> (12.5f, 12.5f).withCentre (square.getCentre()));
    }
    // Three adjacent 112 px mode buttons (532, 644, 756); the selected one is filled light with
    // dark text.
    for (const auto& [text, x, on] : { std::tuple { "CLEAN", 532, false }, { "MILD", 644, false }, { "VINTAGE", 756, true } })
    {
        const Rectangle<float> r ((float) x, 1130.0f, 112.0f, 40.0f);
        g.setColour (panelLight);
        g.drawRect (r, 1.5f);
        g.setColour (on ? panelLight : panelDark);
        g.fillRect (r.reduced (1.5f));
        g.setColour (on ? panelDark : Colour (0xFF757575));
        g.setFont (textFont (true, 24));
        g.drawText (text, r, Justification::centred);
    }
    return img;
}

// Output size is rounded, so 1400 x 1200 at 0.5 gives 700 x 600. High-quality resampling keeps
// downscaled text and edges smooth.
Image scaled (const Image& src, float scale)
{
    const int w = roundToInt ((float) src.getWidth() * scale), h = roundToInt ((float) src.getHeight() * scale);
    Image out (Image::ARGB, w, h, true, SoftwareImageType());
    Graphics g (out);
    g.setImageResamplingQuality (Graphics::highResamplingQuality);
    g.drawImageTransformed (src, AffineTransform::scale (scale));
    return out;
}

// Always renders the default PanelState. The exit code is 0 on success and 1 if the PNG could not
// be written.
int preview (const AssetSet& assets, const File& outFile, float scale)
{
    return writePng (scaled (composite (assets, {}), scale), outFile) ? 0 : 1;
}

/** Every asset on one sheet: the strips as rows of sample frames, the panel at the
    editor's default size in two states. */
int contactSheet (const AssetSet& assets, const File& outFile)
{
    // 2400 is a generous height; the sheet is cropped to the height actually used before writing.
    // The checkerboard lets transparent areas of the art show.
    const int width = 1500;
    Image sheet (Image::ARGB, width, 2400, true, SoftwareImageType());
    Graphics g (sheet);
    g.fillCheckerBoard (sheet.getBounds().toFloat(), 16.0f, 16.0f, Colour (0xFF9A9A9A), Colour (0xFF8A8A8A));

    int y = 10;
    // Each caption draws at the current y and moves y down 26 px, so the section below starts
    // clear of it.
    auto caption = [&g, &y] (const String& text) {
        g.setColour (Colours::black);
        g.setFont (textFont (true, 18));
        g.drawText (text, 10, y, 1400, 22, Justification::left);
        y += 26;
    };

    // Every boolean is flipped from its default and the knobs are spread across their range, so
    // the right-hand panel differs from the left everywhere.
    PanelState off;
    off.power = false;
    off.chorusLit = off.vibratoLit = false;
    off.levelLed = off.modLed = 0.0f;
    off.normalImpedance = false;
    off.modeDown = off.chvibDown = true;
    off.inputLevel = 0.0f;
    off.intensity = 0.25f;
    off.depth = 1.0f;
    off.rate = 0.75f;
    caption ("Panel at 700 x 600: defaults, power on (left); power off, Preamp, footswitches held, knobs at 0 / 0.25 / 1 / 0.75 (right)");
    g.drawImageAt (scaled (composite (assets, {}), 0.5f), 10, y);
    g.drawImageAt (scaled (composite (assets, off), 0.5f), 730, y);
    // 600 px of half-scale panel plus a 10 px gap.
    y += 610;

    caption ("knob_strip: frames 0, 16, 32, ... 112, 127");
    for (int k = 0; k <= 8; ++k)
    {
        // Samples every 16th frame for k 0 to 7 (0 to 112) and forces the last sample to 127. The
        // +1.0e-4 keeps float rounding in index / 127 * 127 from truncating to index - 1 inside
        // frameOf.
        const int index = k == 8 ? 127 : k * 16;
        g.drawImageAt (frameOf (assets.image ("knob_strip"), 128, (float) index / 127.0f + 1.0e-4f), 10 + k * 130, y);
    }
    y += 130;

    for (const auto* name : { "led_level_strip", "led_mod_strip" })
    {
        caption (String (name) + ": frames 0, 16, 32, ... 112, 127");
        for (int k = 0; k <= 8; ++k)
        {
            const int index = k == 8 ? 127 : k * 16;
            g.drawImageAt (frameOf (assets.image (name), 128, (float) index / 127.0f + 1.0e-4f), 10 + k * 90, y);
        }
        y += 90;
    }

    caption ("led_chorus, led_vibrato (dark, lit), power off/on, impedance off/on, footswitches mode up/down, chvib up/down, about_logo");
    int x = 10;
    for (const auto* name : { "led_chorus", "led_vibrato" })
        for (int f = 0; f < 2; ++f)
        {
            // f is 0 or 1, giving frame 0 (dark) and frame 1 (lit) of the two-frame strip.
            g.drawImageAt (frameOf (assets.image (name), 2, (float) f), x, y);
            x += 40;
        }
    for (const auto* name : { "power_off", "power_on", "impedance_off", "impedance_on", "footswitch_mode_up", "footswitch_mode_down",
                              "footswitch_chvib_up", "footswitch_chvib_down" })
    {
        const auto im = assets.image (name);
        g.drawImageAt (im, x, y);
        // Each image advances x by its own width plus a 12 px gap, so the row fits images of any
        // size.
        x += im.getWidth() + 12;
    }
    // A dark box 185 x 52 holds the 165 x 32 about logo with a 10 px margin on every side.
    g.setColour (Colour (0xFF393A3C));
    g.fillRect (x, y, 185, 52);
    g.drawImageAt (assets.image ("about_logo"), x + 10, y + 10);
    y += 185;

    caption ("Full-size details: pedal top-left quarter and the right-hand controls");
    const auto full = composite (assets, {});
    // Both crops start at y 110, the pedal's top. The first takes x 0 to 720 and the second x 680
    // to 1400, the panel's right edge, each at full size.
    g.drawImage (full, 10, y, 720, 560, 0, 110, 720, 560);
    g.drawImage (full, 740, y, 720, 560, 680, 110, 720, 560);
    y += 570;

    // Only the used height is kept; the rest of the 2400 px canvas is dropped.
    return writePng (sheet.getClippedImage ({ 0, 0, width, y }), outFile) ? 0 : 1;
}

int usage()
{
    // Exit code 2 marks bad arguments, apart from the 1 used for write failures.
    std::cerr << "usage: tessaline-artgen --out <assets dir>\n"
                 "       tessaline-artgen --contact-sheet <file.png> --assets <assets dir>\n"
                 "       tessaline-artgen --preview <file.png> --assets <assets dir> [--scale 0.5]\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    // Sets up the JUCE GUI subsystems that fonts, images and drawables use, for as long as main
    // runs.
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Returns the argument after the first occurrence of name. A missing flag, or a flag given
    // last with no value, yields an empty string, which is treated as absent.
    auto option = [&args] (const juce::String& name) {
        const int i = args.indexOf (name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : juce::String();
    };
    auto file = [] (const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); };

    // --out wins over every other option, and it needs no --assets because it renders rather than
    // reading from disk.
    if (const auto out = option ("--out"); out.isNotEmpty())
        return writeAll (file (out));

    const auto assetsDir = option ("--assets");
    if (assetsDir.isEmpty())
        return usage();
    // Relative paths resolve against the current working directory; absolute paths are used as
    // given.
    const AssetSet assets (file (assetsDir));

    // When both are given, --contact-sheet is chosen over --preview.
    if (const auto sheet = option ("--contact-sheet"); sheet.isNotEmpty())
        return contactSheet (assets, file (sheet));

    if (const auto pv = option ("--preview"); pv.isNotEmpty())
    {
        const auto scaleText = option ("--scale");
        // Without --scale the preview is half size.
        return preview (assets, file (pv), scaleText.isEmpty() ? 0.5f : scaleText.getFloatValue());
    }
    return usage();
}
