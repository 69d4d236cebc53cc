#include "editor/Assets.h"

#include <BinaryData.h>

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
} // namespace Assets

namespace Fonts
{
namespace
{
/** Holds the three typefaces for the life of the process. Built on first use under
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
} // namespace Fonts
