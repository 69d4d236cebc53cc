#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

// Draws every image of the panel art with juce::Graphics. Each function returns a
// freshly rendered ARGB software image at the size the panel's layout expects.
namespace art
{
juce::Image backdrop();
juce::Image pedal();
juce::Image knobStrip();

enum class LedColour
{
    amber,
    red
};
juce::Image smallLedStrip (LedColour);          ///< 2 frames: dark, lit
juce::Image bigLedStrip (int width, LedColour); ///< 128 frames, brightness rising

juce::Image powerSwitch (bool on);
juce::Image impedanceSwitch (bool on);
juce::Image footswitch (bool down, float nutAngle);

/** The maker's logo as one path (black artwork), in a logoWidth x logoHeight box. */
juce::Path logoPath();
/** The logo path as SVG text. */
juce::String logoSvg();
juce::Image aboutLogo();

/** Every PNG of the set, by file name without extension ("backdrop", "knob_strip", ...). */
std::map<juce::String, juce::Image> renderAll();
} // namespace art
