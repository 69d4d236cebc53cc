#include "editor/Assets.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>

namespace Assets
{
juce::Image getImage (const char* resourceName)
{
    int size = 0;
    if (const auto* data = BinaryData::getNamedResource (resourceName, size))
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}

std::unique_ptr<juce::Drawable> createLogo()
{
    return juce::Drawable::createFromImageData (BinaryData::logo_svg, (size_t) BinaryData::logo_svgSize);
}

namespace
{
/** For each of outSize destination pixels, the run of source pixels it covers and
    the share of its area each one contributes (the shares add up to 1), flat: pixel
    o covers sources first[o] .. first[o] + count[o] - 1 with weights from
    weights[offset[o]]. */
struct BoxTaps
{
    BoxTaps (int inSize, int outSize)
        : first ((size_t) outSize), count ((size_t) outSize), offset ((size_t) outSize)
    {
        const auto ratio = (double) inSize / (double) outSize;

        for (int o = 0; o < outSize; ++o)
        {
            const auto start = (double) o * ratio;
            const auto end = (double) (o + 1) * ratio;
            first[(size_t) o] = (int) start;
            offset[(size_t) o] = (int) weights.size();

            for (auto i = (int) start; i < inSize && (double) i < end; ++i)
                weights.push_back ((float) ((std::min (end, (double) i + 1.0) - std::max (start, (double) i)) / ratio));

            count[(size_t) o] = (int) weights.size() - offset[(size_t) o];
        }
    }

    std::vector<int> first, count, offset;
    std::vector<float> weights;
};

juce::uint8 toChannel (float value)
{
    // Half up; below zero the limit gives 0 whichever way the sum is cut.
    return (juce::uint8) juce::jlimit (0, 255, (int) std::floor (value + 0.5f));
}
} // namespace

juce::Image areaAveraged (const juce::Image& sourceImage, juce::Rectangle<int> area, int width, int height)
{
    area = area.getIntersection (sourceImage.getBounds());
    width = juce::jmin (width, area.getWidth());
    height = juce::jmin (height, area.getHeight());
    if (area.isEmpty() || width <= 0 || height <= 0)
        return {};

    auto source = sourceImage.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData in (source, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                      juce::Image::BitmapData::readOnly);

    const BoxTaps columns (area.getWidth(), width);
    const BoxTaps rows (area.getHeight(), height);

    // Horizontal pass into premultiplied float ARGB, one source row at a time.
    std::vector<float> narrowed ((size_t) (area.getHeight() * width * 4), 0.0f);
    for (int y = 0; y < area.getHeight(); ++y)
    {
        const auto* line = in.getLinePointer (y);
        auto* out = narrowed.data() + (size_t) (y * width * 4);

        for (int x = 0; x < width; ++x, out += 4)
        {
            const auto* weight = columns.weights.data() + columns.offset[(size_t) x];
            const auto* pixel = line + (size_t) (columns.first[(size_t) x] * in.pixelStride);

            for (int k = columns.count[(size_t) x]; --k >= 0; ++weight, pixel += in.pixelStride)
            {
                const auto& argb = *reinterpret_cast<const juce::PixelARGB*> (pixel);
                out[0] += *weight * (float) argb.getAlpha();
                out[1] += *weight * (float) argb.getRed();
                out[2] += *weight * (float) argb.getGreen();
                out[3] += *weight * (float) argb.getBlue();
            }
        }
    }

    // Vertical pass, one destination row at a time.
    juce::Image result (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData outData (result, juce::Image::BitmapData::writeOnly);
    std::vector<float> sum ((size_t) (width * 4));

    for (int y = 0; y < height; ++y)
    {
        std::fill (sum.begin(), sum.end(), 0.0f);
        const auto* weight = rows.weights.data() + rows.offset[(size_t) y];

        for (int k = 0; k < rows.count[(size_t) y]; ++k)
        {
            const auto* row = narrowed.data() + (size_t) ((rows.first[(size_t) y] + k) * width * 4);
            for (size_t c = 0; c < sum.size(); ++c)
                sum[c] += weight[k] * row[c];
        }

        for (int x = 0; x < width; ++x)
        {
            // Premultiplied: no colour channel may exceed alpha.
            const auto* v = sum.data() + (size_t) x * 4;
            const auto alpha = toChannel (v[0]);
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (outData.getPixelPointer (x, y));
            pixel->setARGB (alpha, juce::jmin (alpha, toChannel (v[1])), juce::jmin (alpha, toChannel (v[2])),
                            juce::jmin (alpha, toChannel (v[3])));
        }
    }

    return result;
}
} // namespace Assets

//==============================================================================
void FilteredArt::draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, juce::Rectangle<float> destination)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty() || destination.isEmpty())
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = juce::roundToInt (destination.getWidth() * scale);
    const auto height = juce::roundToInt (destination.getHeight() * scale);

    const auto stretchTo = [&destination] (const juce::Image& picture) {
        return juce::AffineTransform::scale (destination.getWidth() / (float) picture.getWidth(),
                                             destination.getHeight() / (float) picture.getHeight())
            .translated (destination.getX(), destination.getY());
    };

    // Drawn at its size or larger (a high-density display): the plain image is right.
    if (width >= area.getWidth() || height >= area.getHeight() || width <= 0 || height <= 0)
    {
        const auto part = image.getClippedImage (area);
        g.drawImageTransformed (part, stretchTo (part));
        return;
    }

    // A new scale makes every copy stale; the cap bounds what a long session of
    // animated strips (one copy per frame shown) can hold.
    constexpr size_t maximumCopies = 256;
    if (! juce::approximatelyEqual (scale, copiesScale) || copies.size() >= maximumCopies)
    {
        copies.clear();
        copiesScale = scale;
    }

    auto found = std::find_if (copies.begin(), copies.end(), [&] (const Copy& copy) {
        return copy.source.getPixelData() == image.getPixelData() && copy.area == area;
    });

    if (found == copies.end())
    {
        copies.push_back ({ image, area, Assets::areaAveraged (image, area, width, height) });
        found = std::prev (copies.end());
    }

    g.drawImageTransformed (found->image, stretchTo (found->image));
}

//==============================================================================
namespace Fonts
{
namespace
{
/** An upright face slanted to the right: the italic the embedded faces do not have.
    Metrics and glyph positions are the upright face's; only the outlines lean. */
class SlantedTypeface final : public juce::Typeface
{
public:
    explicit SlantedTypeface (juce::Typeface::Ptr uprightFace)
        : juce::Typeface (uprightFace->getName(), uprightFace->getStyle() == "Bold" ? "Bold Italic" : "Italic"),
          upright (std::move (uprightFace))
    {
    }

    float getAscent() const override { return upright->getAscent(); }
    float getDescent() const override { return upright->getDescent(); }
    float getHeightToPointsFactor() const override { return upright->getHeightToPointsFactor(); }
    float getStringWidth (const juce::String& text) override { return upright->getStringWidth (text); }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        upright->getGlyphPositions (text, glyphs, xOffsets);
    }

    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
    {
        if (! upright->getOutlineForGlyph (glyphNumber, path))
            return false;

        // Outlines run y-down from the baseline: shifting x by −0.2 y leans the
        // glyph right by atan 0.2, about 11 degrees.
        path.applyTransform (juce::AffineTransform::shear (-0.2f, 0.0f));
        return true;
    }

private:
    const juce::Typeface::Ptr upright;
};

/** Holds the typefaces for the life of the process. Built on first use under
    the singleton's lock; released with the framework's other singletons at shutdown
    (or when the plug-in is unloaded), so the typefaces' glyph caches go with it. */
class EmbeddedTypefaces final : private juce::DeletedAtShutdown
{
public:
    EmbeddedTypefaces() = default;
    ~EmbeddedTypefaces() override { clearSingletonInstance(); }

    const juce::Typeface::Ptr regular = fromData (BinaryData::PTS55F_ttf, BinaryData::PTS55F_ttfSize);
    const juce::Typeface::Ptr bold = fromData (BinaryData::PTS75F_ttf, BinaryData::PTS75F_ttfSize);
    const juce::Typeface::Ptr icons = fromData (BinaryData::fontawesomewebfont_ttf, BinaryData::fontawesomewebfont_ttfSize);
    const juce::Typeface::Ptr italic = new SlantedTypeface (regular);
    const juce::Typeface::Ptr boldItalic = new SlantedTypeface (bold);

    JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)

private:
    static juce::Typeface::Ptr fromData (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    JUCE_DECLARE_NON_COPYABLE (EmbeddedTypefaces)
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)
} // namespace

juce::Typeface::Ptr regular() { return EmbeddedTypefaces::getInstance()->regular; }
juce::Typeface::Ptr bold() { return EmbeddedTypefaces::getInstance()->bold; }
juce::Typeface::Ptr icons() { return EmbeddedTypefaces::getInstance()->icons; }

juce::Typeface::Ptr textFace (bool isBold, bool isItalic)
{
    auto* faces = EmbeddedTypefaces::getInstance();
    if (isItalic)
        return isBold ? faces->boldItalic : faces->italic;
    return isBold ? faces->bold : faces->regular;
}
} // namespace Fonts
