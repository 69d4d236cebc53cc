#include "PngWriter.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace art
{
namespace
{
using namespace juce;

uint32 crc32 (const uint8* data, size_t size, uint32 crc = 0)
{
    static const auto table = [] {
        std::array<uint32, 256> t {};
        for (uint32 n = 0; n < 256; ++n)
        {
            uint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

void writeChunk (MemoryOutputStream& out, const char* type, const MemoryBlock& data)
{
    out.writeIntBigEndian ((int) data.getSize());
    MemoryBlock typed (type, 4);
    typed.append (data.getData(), data.getSize());
    out.write (typed.getData(), typed.getSize());
    out.writeIntBigEndian ((int) crc32 (static_cast<const uint8*> (typed.getData()), typed.getSize()));
}

int paeth (int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

/** True when no pixel has any transparency, so the alpha channel can be left out. */
bool isOpaque (const Image::BitmapData& bits)
{
    for (int y = 0; y < bits.height; ++y)
        for (int x = 0; x < bits.width; ++x)
            if (bits.getPixelColour (x, y).getAlpha() != 255)
                return false;
    return true;
}

/** The pixels row after row, channels bytes each (RGB, or RGBA when channels is 4),
    unpremultiplied; fully transparent pixels are all zero, so their colour leaves no
    residue to compress. */
std::vector<uint8> pixelRows (const Image::BitmapData& bits, size_t channels)
{
    std::vector<uint8> raw ((size_t) bits.width * channels * (size_t) bits.height);
    auto* p = raw.data();
    for (int y = 0; y < bits.height; ++y)
        for (int x = 0; x < bits.width; ++x, p += channels)
        {
            const auto c = bits.getPixelColour (x, y);
            const bool clear = c.getAlpha() == 0;
            p[0] = clear ? 0 : c.getRed();
            p[1] = clear ? 0 : c.getGreen();
            p[2] = clear ? 0 : c.getBlue();
            if (channels == 4)
                p[3] = c.getAlpha();
        }
    return raw;
}

/** What a PNG filter type (0 none, 1 sub, 2 up, 3 average, 4 Paeth) predicts a byte
    to be from its neighbours: a to the left, b above, c above and to the left. */
int predict (int type, int a, int b, int c)
{
    switch (type)
    {
        case 1: return a;
        case 2: return b;
        case 3: return (a + b) / 2;
        case 4: return paeth (a, b, c);
        default: return 0;
    }
}

/** Filters one row of stride bytes with the given type into out (stride bytes).
    up is the row above, or nullptr for the first row. Returns the residue's size: the
    sum of its bytes read as signed magnitudes, the smaller the better it deflates. */
long filterRow (const uint8* row, const uint8* up, size_t stride, size_t channels, int type, std::vector<uint8>& out)
{
    long score = 0;
    for (size_t i = 0; i < stride; ++i)
    {
        const int a = i >= channels ? row[i - channels] : 0;
        const int b = up != nullptr ? up[i] : 0;
        const int c = (i >= channels && up != nullptr) ? up[i - channels] : 0;
        const auto v = (uint8) (row[i] - predict (type, a, b, c));
        out[i] = v;
        score += v < 128 ? v : 256 - v;
    }
    return score;
}

/** The image data before compression: each row of raw behind its filter-type byte,
    filtered with the type that leaves the smallest residue (the lowest type on a tie). */
MemoryBlock filterRows (const std::vector<uint8>& raw, size_t stride, size_t channels, size_t height)
{
    MemoryOutputStream filtered;
    std::vector<uint8> candidate (stride), best (stride);
    for (size_t y = 0; y < height; ++y)
    {
        const uint8* row = &raw[y * stride];
        const uint8* up = y > 0 ? &raw[(y - 1) * stride] : nullptr;
        long bestScore = -1;
        int bestType = 0;
        for (int type = 0; type < 5; ++type)
        {
            const long score = filterRow (row, up, stride, channels, type, candidate);
            if (bestScore < 0 || score < bestScore)
            {
                bestScore = score;
                bestType = type;
                best = candidate;
            }
        }
        filtered.writeByte ((char) bestType);
        filtered.write (best.data(), best.size());
    }
    return filtered.getMemoryBlock();
}

/** The data as the zlib stream an IDAT chunk holds, at the highest compression level. */
MemoryBlock deflated (const MemoryBlock& data)
{
    MemoryOutputStream compressed;
    {
        GZIPCompressorOutputStream zip (compressed, 9);
        zip.write (data.getData(), data.getSize());
        zip.flush();
    }
    return compressed.getMemoryBlock();
}

/** The IHDR chunk's data: 8 bits per channel, RGB or RGBA, no interlacing. */
MemoryBlock imageHeader (int width, int height, bool opaque)
{
    MemoryOutputStream header;
    header.writeIntBigEndian (width);
    header.writeIntBigEndian (height);
    header.writeByte (8);              // bits per channel
    header.writeByte (opaque ? 2 : 6); // RGB or RGBA
    header.writeByte (0);              // deflate
    header.writeByte (0);              // adaptive filtering
    header.writeByte (0);              // not interlaced
    return header.getMemoryBlock();
}
} // namespace

MemoryBlock encodePng (const Image& image)
{
    const Image::BitmapData bits (image, Image::BitmapData::readOnly);
    const bool opaque = isOpaque (bits);
    const size_t channels = opaque ? 3 : 4;
    const auto raw = pixelRows (bits, channels);
    const auto idat = deflated (filterRows (raw, (size_t) bits.width * channels, channels, (size_t) bits.height));

    MemoryOutputStream out;
    const uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    out.write (signature, sizeof (signature));
    writeChunk (out, "IHDR", imageHeader (bits.width, bits.height, opaque));
    writeChunk (out, "IDAT", idat);
    writeChunk (out, "IEND", {});
    return out.getMemoryBlock();
}
} // namespace art
