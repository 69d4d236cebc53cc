#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The art compiled into the plug-in (BinaryData): the panel images, the logo and the
    three embedded fonts. Message thread only, unless said otherwise. */
namespace Assets
{
/** An embedded image by its resource name, e.g. "backdrop_png" or "knob_strip_png"
    (the file name with the dot replaced by an underscore). Decoded on first use and
    kept in juce::ImageCache, so repeated calls are cheap. Returns an invalid image
    when there is no such resource. */
juce::Image getImage (const char* resourceName);

/** A new drawable of the logo. Its artwork is pure black so the caller can recolour
    it (Drawable::replaceColour). Null only if the embedded SVG failed to parse. */
std::unique_ptr<juce::Drawable> createLogo();

/** The area of `source` scaled to width x height by averaging every source pixel
    over the share of it each destination pixel covers (a box filter): the copy a
    shrunk image should be drawn from, so no stroke is skipped. Only shrinks; the
    result is premultiplied ARGB. Any thread; allocates. */
juce::Image areaAveraged (const juce::Image& source, juce::Rectangle<int> area, int width, int height);
} // namespace Assets

/** Draws art at the resolution it lands on screen. The panel is drawn through a
    scale transform (a third to three quarters of its pixels); drawing an image
    through it point-samples the source and breaks up fine strokes. An instance
    keeps, for each source area it has drawn, a copy area-averaged down to the
    device pixels it covers. A copy is made on the first paint at a scale and reused
    until the scale changes, so steady painting does no resampling. One instance per
    component that draws art; message thread only (it is used from paint). */
class FilteredArt
{
public:
    /** Draws `area` of image stretched over destination (in g's coordinates), with
        g's current opacity. */
    void draw (juce::Graphics&, const juce::Image& image, juce::Rectangle<int> area, juce::Rectangle<float> destination);

    /** The copies held now (tests). */
    size_t getNumCopies() const noexcept { return copies.size(); }

private:
    struct Copy
    {
        juce::Image source; // held, so its pixel data cannot be replaced at the same address
        juce::Rectangle<int> area;
        juce::Image image;
    };

    float copiesScale = 0.0f;
    std::vector<Copy> copies;
};

/** The embedded typefaces. They are created from their TrueType data once per
    process, on first use (thread-safe), and kept until the framework shuts down. */
namespace Fonts
{
juce::Typeface::Ptr regular(); ///< sans text face, regular weight
juce::Typeface::Ptr bold();    ///< sans text face, bold weight
juce::Typeface::Ptr icons();   ///< icon font with the Font Awesome 4.7 code points
/** The text face for a style. The faces carry no italic of their own: an italic
    style gets the upright face slanted by 11 degrees. */
juce::Typeface::Ptr textFace (bool isBold, bool isItalic);
} // namespace Fonts
