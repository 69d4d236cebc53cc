// Feeds arbitrary bytes to the host-state reader (and, as XML text, to the document
// applier) and checks that every parameter stays a finite normalised value.

#include "processor/PluginProcessor.h"
#include "common/Utf8.h"
#include "common/StorageFiles.h"
#include "support/FuzzSupport.h"

#include <cmath>
#include <cstdint>

namespace
{
// Drives one shared processor with each input twice: as raw host state through setStateInformation
// and, when the bytes are valid UTF-8 that parse as stored XML, as a state document through
// applyStateDocument. After each it traps if any parameter leaves the finite 0 to 1 range, then
// saves the state, so writing after such a load runs too. State carries over between inputs.
QuorvitAudioProcessor& processor()
{
    // Allocated once and never deleted, so no destructor runs at exit.
    static auto* instance = new QuorvitAudioProcessor();
    return *instance;
}

void checkParameters()
{
    for (auto* parameter : processor().getParameters())
    {
        const auto v = parameter->getValue();
        if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    tessaline::fuzz::initialiseEnvironment();
    processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = processor();
    p.setStateInformation (data, (int) size);
    checkParameters();

    const auto* text = reinterpret_cast<const char*> (data);
    if (! tessaline::isValidUtf8 (text, size))
        return 0;

    if (auto xml = tessaline::parseStoredXmlText (juce::String::fromUTF8 (text, (int) size)))
    {
        p.getStateDocument().applyStateDocument (*xml);
        checkParameters();
    }

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    return 0;
}
