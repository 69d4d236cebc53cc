// A small stand-in for libFuzzer in builds without it: runs a fuzz target over its
// seed files, then over a bounded number of deterministic mutations of them
// (bit flips, byte changes, insertions, truncations and splices).
//
// Usage: <target> [-runs=N] [-seed=S] <seed file or folder>...

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
// Weak, so the address is null when the target defines no initializer; main checks this before
// calling it.
extern "C" __attribute__ ((weak)) int LLVMFuzzerInitialize (int* argc, char*** argv);

namespace
{
using Bytes = std::vector<uint8_t>;

// An empty input is passed as a null pointer with size zero, as libFuzzer does. The target's
// return value is ignored.
void run (const Bytes& input)
{
    LLVMFuzzerTestOneInput (input.empty() ? nullptr : input.data(), input.size());
}

// Needs at least one seed, which main guarantees. It copies a random seed and applies 1 to 8
// random edits. The size is re-read before each edit, because insertions and truncations change
// it.
Bytes mutate (const std::vector<Bytes>& seeds, juce::Random& random)
{
    Bytes out = seeds[(size_t) random.nextInt ((int) seeds.size())];
    const int edits = 1 + random.nextInt (8);

    for (int e = 0; e < edits; ++e)
    {
        const auto size = (int) out.size();
        switch (random.nextInt (6))
        {
            case 0:
                if (size > 0)
                    out[(size_t) random.nextInt (size)] ^= (uint8_t) (1u << random.nextInt (8));
                break;
            case 1:
                if (size > 0)
                    out[(size_t) random.nextInt (size)] = (uint8_t) random.nextInt (256);
                break;
            // Inserts between 1 and 16 copies of one random byte, at any position from the start
            // to the end inclusive.
            case 2: out.insert (out.begin() + random.nextInt (size + 1), (size_t) (1 + random.nextInt (16)), (uint8_t) random.nextInt (256)); break;
            case 3:
                if (size > 0)
                    out.resize ((size_t) random.nextInt (size));
                break;
            case 4:
            {
                // The other seed may be the same one. Its tail from a random offset is spliced in
                // at a random position.
                const auto& other = seeds[(size_t) random.nextInt ((int) seeds.size())];
                if (! other.empty())
                {
                    const auto from = (size_t) random.nextInt ((int) other.size());
                    out.insert (out.begin() + random.nextInt (size + 1), other.begin() + (long) from, other.end());
                }
                break;
            }
            default:
            {
                // Interesting numbers, as text, somewhere in the input.
                static const char* const tokens[] = { "0", "-1", "1e308", "nan", "inf", "-5", "2147483648", "\"", "<", "/>", "=", "abc" };
                const juce::String token (tokens[random.nextInt ((int) (sizeof (tokens) / sizeof (tokens[0])))]);
                out.insert (out.begin() + random.nextInt (size + 1), token.toRawUTF8(), token.toRawUTF8() + token.getNumBytesAsUTF8());
                break;
            }
        }
    }
    return out;
}
} // namespace

int main (int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize (&argc, &argv);

    // Defaults: 2000 mutated runs with seed 1, so repeated runs feed identical inputs.
    int runs = 2000;
    juce::int64 seed = 1;
    std::vector<Bytes> seeds;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg.startsWith ("-runs="))
            runs = arg.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        else if (arg.startsWith ("-seed="))
            seed = arg.fromFirstOccurrenceOf ("=", false, false).getLargeIntValue();
        else if (arg.startsWith ("-"))
            continue; // libFuzzer options this driver does not need
        else
        {
            // Paths are resolved against the working directory. A folder contributes only its
            // direct files, and a path that does not exist is skipped silently.
            const juce::File path (juce::File::getCurrentWorkingDirectory().getChildFile (arg));
            juce::Array<juce::File> files;
            if (path.isDirectory())
                files = path.findChildFiles (juce::File::findFiles, false);
            else if (path.existsAsFile())
                files.add (path);

            // Sorted so that seed order, and with it the mutation sequence, does not depend on
            // directory listing order.
            files.sort();
            for (const auto& file : files)
            {
                juce::MemoryBlock block;
                file.loadFileAsData (block);
                const auto* begin = static_cast<const uint8_t*> (block.getData());
                seeds.emplace_back (begin, begin + block.getSize());
            }
        }
    }

    // With no seeds given, one empty input is used, so mutate always has something to pick from.
    if (seeds.empty())
        seeds.emplace_back();

    // Every seed is run unmodified first.
    for (const auto& input : seeds)
        run (input);

    juce::Random random (seed);
    for (int i = 0; i < runs; ++i)
        run (mutate (seeds, random));

    // Return values are never checked, so a failing input has to end the process itself; reaching
    // this line only means none did.
    std::printf ("%d seeds, %d mutated inputs: no failure\n", (int) seeds.size(), runs);
    return 0;
}
