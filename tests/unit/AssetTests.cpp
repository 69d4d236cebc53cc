// The embedded art and fonts: every image the panel lays out exists at the size its
// layout assumes, the film strips have whole frames that actually animate, and the
// fonts load as the typefaces the look-and-feel asks for.

#include "editor/Assets.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
struct ImageCase
{
    const char* resource;
    int width, height, frames;
};

// Sizes the panel's layout is built around (frames stacked top to bottom).
const ImageCase imageCases[] = {
    { "backdrop_png", 1400, 1200, 1 },
    { "pedal_png", 1385, 980, 1 },
    { "knob_strip_png", 121, 15232, 128 },
    { "led_chorus_png", 29, 56, 2 },
    { "led_vibrato_png", 29, 56, 2 },
    { "led_level_strip_png", 71, 10112, 128 },
    { "led_mod_strip_png", 75, 10112, 128 },
    { "power_off_png", 52, 170, 1 },
    { "power_on_png", 52, 170, 1 },
    { "impedance_off_png", 90, 94, 1 },
    { "impedance_on_png", 90, 94, 1 },
    { "footswitch_mode_up_png", 102, 93, 1 },
    { "footswitch_mode_down_png", 102, 93, 1 },
    { "footswitch_chvib_up_png", 102, 93, 1 },
    { "footswitch_chvib_down_png", 102, 93, 1 },
    { "about_logo_png", 165, 32, 1 },
};

juce::Image frameOf (const juce::Image& strip, int frames, int index)
{
    const auto h = strip.getHeight() / frames;
    return strip.getClippedImage ({ 0, index * h, strip.getWidth(), h });
}

/** Sum of the colour channels weighted by alpha: how much light a frame gives. */
double brightness (const juce::Image& img)
{
    double sum = 0.0;
    const juce::Image::BitmapData bits (img, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
        {
            const auto c = bits.getPixelColour (x, y);
            sum += (c.getRed() + c.getGreen() + c.getBlue()) * c.getFloatAlpha();
        }
    return sum;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData ba (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData bb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (ba.getPixelColour (x, y) != bb.getPixelColour (x, y))
                return false;
    return true;
}
} // namespace

TEST (Assets, EveryImageIsEmbeddedAtItsLayoutSize)
{
    for (const auto& c : imageCases)
    {
        SCOPED_TRACE (c.resource);
        const auto img = Assets::getImage (c.resource);
        ASSERT_TRUE (img.isValid());
        EXPECT_EQ (img.getWidth(), c.width);
        EXPECT_EQ (img.getHeight(), c.height);
        EXPECT_EQ (img.getHeight() % c.frames, 0) << "strip must hold whole frames";
    }
    EXPECT_FALSE (Assets::getImage ("no_such_png").isValid());
}

TEST (Assets, EveryEmbeddedResourceIsUsed)
{
    // Nothing but the listed images, the logo and the three fonts is compiled in.
    juce::StringArray expected { "logo_svg", "PTS55F_ttf", "PTS75F_ttf", "fontawesomewebfont_ttf" };
    for (const auto& c : imageCases)
        expected.add (c.resource);

    juce::StringArray embedded;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        embedded.add (BinaryData::namedResourceList[i]);

    expected.sort (false);
    embedded.sort (false);
    EXPECT_EQ (embedded, expected);
}

TEST (Assets, KnobPointerTurnsThroughEveryFrame)
{
    const auto strip = Assets::getImage ("knob_strip_png");
    ASSERT_TRUE (strip.isValid());
    for (int i = 1; i < 128; ++i)
        EXPECT_FALSE (samePixels (frameOf (strip, 128, i - 1), frameOf (strip, 128, i))) << "frame " << i;
}

TEST (Assets, LedStripsGetBrighterWithTheFrameIndex)
{
    for (const auto* name : { "led_chorus_png", "led_vibrato_png" })
    {
        SCOPED_TRACE (name);
        const auto strip = Assets::getImage (name);
        ASSERT_TRUE (strip.isValid());
        EXPECT_GT (brightness (frameOf (strip, 2, 1)), brightness (frameOf (strip, 2, 0)) * 1.2);
    }

    for (const auto* name : { "led_level_strip_png", "led_mod_strip_png" })
    {
        SCOPED_TRACE (name);
        const auto strip = Assets::getImage (name);
        ASSERT_TRUE (strip.isValid());
        double previous = -1.0;
        for (int i = 0; i < 128; ++i)
        {
            const auto b = brightness (frameOf (strip, 128, i));
            EXPECT_GT (b, previous) << "frame " << i;
            previous = b;
        }
        EXPECT_GT (previous, brightness (frameOf (strip, 128, 0)) * 1.2) << "lit frame clearly brighter than dark";
    }
}

TEST (Assets, LogoIsBlackArtworkThatParses)
{
    auto logo = Assets::createLogo();
    ASSERT_NE (logo, nullptr);
    EXPECT_FALSE (logo->getDrawableBounds().isEmpty());
    // The panel recolours the logo by replacing pure black; the artwork must use it.
    EXPECT_TRUE (logo->replaceColour (juce::Colours::black, juce::Colour (0xFFF0E9DE)));
}

TEST (Assets, FontsLoadOncePerProcessWithTheirFamilyNames)
{
    struct FontCase
    {
        juce::Typeface::Ptr (*get)();
        const char* family;
        const char* style;
    };
    const FontCase cases[] = {
        { Fonts::regular, "PT Sans", "Regular" },
        { Fonts::bold, "PT Sans", "Bold" },
        { Fonts::icons, "FontAwesome", "Regular" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.family);
        const auto face = c.get();
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getName(), c.family);
        EXPECT_EQ (face->getStyle(), c.style);
        EXPECT_EQ (c.get().get(), face.get()) << "one typeface per process";
    }

    // The icon font carries the glyphs the top bar and the news bell draw.
    juce::Font icons (Fonts::icons());
    for (const juce::juce_wchar code : { 0xF0D9, 0xF0DA, 0xF0C7, 0xF00D, 0xF01E, 0xF074, 0xF0A2 })
        EXPECT_GT (icons.getStringWidthFloat (juce::String::charToString (code)), 0.0f) << std::hex << (int) code;
}
