// The panel's art drawn through the editor's scale: from copies filtered down to the
// screen's pixels, made once per scale.

#include "editor/Assets.h"

#include <gtest/gtest.h>

namespace
{
/** A 30 x 30 transparent image with one opaque white stroke, 1 px wide, down column 10. */
juce::Image thinStroke()
{
    juce::Image image (juce::Image::ARGB, 30, 30, true, juce::SoftwareImageType());
    for (int y = 0; y < 30; ++y)
        image.setPixelAt (10, y, juce::Colours::white);
    return image;
}

juce::Image drawnAt (FilteredArt& art, const juce::Image& source, float scale)
{
    juce::Image target (juce::Image::ARGB, 30, 30, true, juce::SoftwareImageType());
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (scale));
    art.draw (g, source, source.getBounds(), source.getBounds().toFloat());
    return target;
}
} // namespace

TEST (ArtScaling, AThinStrokeShrunkThreeToOneKeepsItsInkInEveryRow)
{
    const auto stroke = thinStroke();
    FilteredArt art;

    // At a third, the 1 px stroke covers a third of one column of screen pixels: a
    // point-sampled drawing keeps all of it or none of it, a filtered one a third.
    const auto shown = drawnAt (art, stroke, 1.0f / 3.0f);
    for (int y = 0; y < 10; ++y)
    {
        int ink = 0;
        for (int x = 0; x < 10; ++x)
            ink += shown.getPixelAt (x, y).getAlpha();
        EXPECT_NEAR (ink, 255 / 3, 6) << "row " << y;
    }

    // Painting again at the same scale reuses the copy; a new scale replaces it.
    EXPECT_EQ (art.getNumCopies(), 1u);
    drawnAt (art, stroke, 1.0f / 3.0f);
    EXPECT_EQ (art.getNumCopies(), 1u);
    drawnAt (art, stroke, 0.5f);
    EXPECT_EQ (art.getNumCopies(), 1u);

    // Drawn at its own size or larger: the image itself, nothing copied.
    FilteredArt unscaled;
    const auto full = drawnAt (unscaled, stroke, 1.0f);
    EXPECT_EQ (full.getPixelAt (10, 5), juce::Colours::white);
    EXPECT_EQ (full.getPixelAt (11, 5).getAlpha(), 0);
    EXPECT_EQ (unscaled.getNumCopies(), 0u);
}
