// Feeds arbitrary bytes to the preset reader as a preset file. Checks that every
// parameter stays a finite normalised value, that the host-only state (editor size,
// HQ) is never taken from a preset, and that a preset saved afterwards loads back
// to the same values and name.

#include "processor/PluginProcessor.h"
#include "common/StorageFiles.h"
#include "support/FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
QuorvitAudioProcessor& processor()
{
    static auto* instance = new QuorvitAudioProcessor();
    return *instance;
}

std::vector<float> values()
{
    std::vector<float> result;
    for (auto* parameter : processor().getParameters())
    {
        const auto v = parameter->getValue();
        CHECK (std::isfinite (v) && v >= 0.0f && v <= 1.0f);
        result.push_back (v);
    }
    return result;
}

juce::File scratchFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("fuzz-presets");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    tessaline::fuzz::initialiseEnvironment();
    processor();
    scratchFolder().createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = processor();
    const auto input = scratchFolder().getChildFile ("input.svp");
    // replaceWithData deletes the file for empty data; an empty file is an input too.
    CHECK (input.deleteFile() && input.create() && (size == 0 || input.appendData (data, size)));

    p.getSession().setEditorSize (700, 600);
    const auto hq = p.getParameter (tessaline::HQ).getValue();

    p.getStateDocument().loadPresetFile (input);
    const auto loaded = values();
    CHECK (p.getSession().getEditorWidth() == 700 && p.getSession().getEditorHeight() == 600);
    CHECK (p.getParameter (tessaline::HQ).getValue() == hq);

    // Saved the way the preset bar saves, then loaded again.
    juce::XmlElement document (tessaline::StateDocument::tag);
    p.getStateDocument().setSavingPresetFile (true);
    p.getStateDocument().writeStateDocument (document);
    p.getStateDocument().setSavingPresetFile (false);
    const auto saved = scratchFolder().getChildFile ("saved.svp");
    CHECK (document.writeTo (saved));

    const auto name = p.getSession().getCurrentPresetName();
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    p.getSession().setCurrentPresetName ({});

    CHECK (tessaline::parseStoredXmlFile (saved) != nullptr);
    p.getStateDocument().loadPresetFile (saved);
    CHECK (values() == loaded);
    CHECK (p.getSession().getCurrentPresetName() == name);
    return 0;
}
