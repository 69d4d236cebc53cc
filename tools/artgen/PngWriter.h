#pragma once

#include <juce_graphics/juce_graphics.h>

namespace art
{
/** Encodes an image as PNG, smaller than the framework's writer: RGB when the image
    is opaque, RGBA otherwise (unpremultiplied), each row with the filter that leaves
    the smallest residue, deflated at the highest level. Readable by any PNG decoder. */
juce::MemoryBlock encodePng (const juce::Image& image);
} // namespace art
