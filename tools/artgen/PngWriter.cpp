#include "PngWriter.h"

#include <array>
#include <cstdlib>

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
} // namespace

MemoryBlock encodePng (const Image& image)
{
    const int w = image.getWidth(), h = image.getHeight();
    const Image::BitmapData bits (image, Image::BitmapData::readOnly);

    bool opaque = true;
    for (int y = 0; y < h && opaque; ++y)
        for (int x = 0; x < w; ++x)
            if (bits.getPixelColour (x, y).getAlpha() != 255)
            {
                opaque = false;
                break;
            }
    const int channels = opaque ? 3 : 4;
    const int stride = w * channels;

    // Unpremultiplied rows; fully transparent pixels are all zero.
    std::vector<uint8> raw ((size_t) (stride * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto c = bits.getPixelColour (x, y);
            auto* p = &raw[(size_t) (y * stride + x * channels)];
            const bool clear = c.getAlpha() == 0;
            p[0] = clear ? 0 : c.getRed();
            p[1] = clear ? 0 : c.getGreen();
            p[2] = clear ? 0 : c.getBlue();
            if (channels == 4)
                p[3] = c.getAlpha();
        }

    MemoryOutputStream filtered;
    std::vector<uint8> candidate ((size_t) stride), best ((size_t) stride);
    for (int y = 0; y < h; ++y)
    {
        const uint8* row = &raw[(size_t) (y * stride)];
        const uint8* up = y > 0 ? &raw[(size_t) ((y - 1) * stride)] : nullptr;
        long bestScore = -1;
        int bestType = 0;
        for (int type = 0; type < 5; ++type)
        {
            long score = 0;
            for (int i = 0; i < stride; ++i)
            {
                const int a = i >= channels ? row[i - channels] : 0;
                const int b = up != nullptr ? up[i] : 0;
                const int c = (i >= channels && up != nullptr) ? up[i - channels] : 0;
                int predicted = 0;
                switch (type)
                {
                    case 1: predicted = a; break;
                    case 2: predicted = b; break;
                    case 3: predicted = (a + b) / 2; break;
                    case 4: predicted = paeth (a, b, c); break;
                    default: break;
                }
                const auto v = (uint8) (row[i] - predicted);
                candidate[(size_t) i] = v;
                score += v < 128 ? v : 256 - v;
            }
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

    MemoryOutputStream compressed;
    {
        GZIPCompressorOutputStream zip (compressed, 9);
        zip.write (filtered.getData(), filtered.getDataSize());
        zip.flush();
    }

    MemoryOutputStream out;
    const uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    out.write (signature, sizeof (signature));

    MemoryOutputStream header;
    header.writeIntBigEndian (w);
    header.writeIntBigEndian (h);
    header.writeByte (8);                    // bits per channel
    header.writeByte (opaque ? 2 : 6);       // RGB or RGBA
    header.writeByte (0);                    // deflate
    header.writeByte (0);                    // adaptive filtering
    header.writeByte (0);                    // not interlaced
    writeChunk (out, "IHDR", header.getMemoryBlock());
    writeChunk (out, "IDAT", compressed.getMemoryBlock());
    writeChunk (out, "IEND", {});
    return out.getMemoryBlock();
}
} // namespace art
