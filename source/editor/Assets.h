#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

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
} // namespace Assets

/** The embedded typefaces. They are created from their TrueType data once per
    process, on first use (thread-safe), and kept until the framework shuts down. */
namespace Fonts
{
juce::Typeface::Ptr regular(); ///< sans text face, regular weight
juce::Typeface::Ptr bold();    ///< sans text face, bold weight
juce::Typeface::Ptr icons();   ///< icon font with the Font Awesome 4.7 code points
} // namespace Fonts
