#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaline
{

/** True when the bytes up to numBytes, or up to the first zero byte, are well-formed
    UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF, no sequence cut
    short). JUCE's string and XML classes assume valid UTF-8 and read past the end of
    malformed text, so every byte sequence from outside (host state, files) is checked
    with this before it becomes a juce::String. */
inline bool isValidUtf8 (const char* text, size_t numBytes) noexcept
{
    const auto* bytes = reinterpret_cast<const uint8_t*> (text);
    size_t i = 0;

    while (i < numBytes && bytes[i] != 0)
    {
        const uint8_t lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        uint32_t minimum = 0, codePoint = 0;
        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            minimum = 0x80;
            codePoint = lead & 0x1fu;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            minimum = 0x800;
            codePoint = lead & 0x0fu;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            minimum = 0x10000;
            codePoint = lead & 0x07u;
        }
        else
            return false;

        if (numBytes - i <= extra)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            const uint8_t next = bytes[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extra + 1;
    }

    return true;
}

} // namespace tessaline
