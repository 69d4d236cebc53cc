#include "StorageTestSupport.h"

#include "engine/SyncDivisions.h"
#include "presetgen/FactoryBank.h"
#include "processor/PluginProcessor.h"
#include "storage/PresetScan.h"

#include <cstdlib>
#include <set>

using namespace storagetest;
using namespace tessaline;

namespace
{
juce::File committedBank()
{
    return juce::File (TESSALINE_SOURCE_DIR).getChildFile ("presets/Factory");
}

class FactoryBank : public ::testing::Test
{
protected:
    void SetUp() override { removeStorageTree(); }
    void TearDown() override { removeStorageTree(); }
};
} // namespace

// The committed files are exactly what the plug-in's own writer produces for the
// bank's table: regenerate them with tessaline_presetgen presets/Factory.
TEST_F (FactoryBank, CommittedFilesMatchTheGenerator)
{
    juce::TemporaryFile scratch;
    const auto generated = scratch.getFile();
    {
        QuorvitAudioProcessor processor;
        ASSERT_TRUE (writeFactoryBank (processor, generated));
    }

    const auto names = [] (const juce::File& folder) {
        juce::StringArray list;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            list.add (f.getFileName());
        list.sort (false);
        return list;
    };
    ASSERT_EQ (names (committedBank()), names (generated));

    for (const auto& name : names (generated))
        EXPECT_EQ (bytesOf (committedBank().getChildFile (name)), bytesOf (generated.getChildFile (name))) << name;

    generated.deleteRecursively();
}

TEST_F (FactoryBank, CoversTheVoicingsAndStartsWithInit)
{
    const auto& bank = getFactoryBank();
    ASSERT_GE (bank.size(), 16u);
    EXPECT_STREQ (bank.front().name, "00 - INIT");
    EXPECT_TRUE (bank.front().plainValues.empty());

    QuorvitAudioProcessor processor;
    std::set<juce::String> seen;

    for (const auto& preset : bank)
    {
        SCOPED_TRACE (preset.name);
        const auto file = committedBank().getChildFile (juce::String (preset.name) + ".svp");
        ASSERT_TRUE (file.existsAsFile());

        processor.getStateDocument().loadPresetFile (file);
        EXPECT_EQ (processor.getSession().getCurrentPresetName(), preset.name);

        const auto value = [&] (ParameterIndex i) { return processor.getParameter (i).getValue(); };
        const auto plain = [&] (ParameterIndex i) { return processor.getParameter (i).getPlainValue(); };

        for (const auto& [index, expected] : preset.plainValues)
            EXPECT_NEAR (plain (index), expected, 1.0e-4f) << parameterTable[(size_t) index].id;
        for (int i = 0; i < numParameters; ++i)
        {
            bool overridden = false;
            for (const auto& entry : preset.plainValues)
                overridden = overridden || entry.first == i;
            if (! overridden)
            {
                EXPECT_EQ (processor.getParameter ((ParameterIndex) i).getValue(),
                           processor.getParameter ((ParameterIndex) i).getDefaultValue())
                    << parameterTable[(size_t) i].id;
            }
        }

        const bool synced = value (SYNC) > 0.5f;
        const bool chorus = value (CHVIB) > 0.5f;
        seen.insert (chorus ? "chorus" : "vibrato");
        seen.insert ("vintage " + juce::String (juce::roundToInt (plain (VINT))));
        if (value (INSW) <= 0.5f)
            seen.insert ("preamp impedance");
        if (value (STEREO) > 0.5f)
            seen.insert (value (SPREAD) > 0.5f ? "stereo mixed" : "stereo split");
        if (synced)
        {
            seen.insert ("sync");
            // A synced rate lies in the middle of its division's slot.
            const float rate = value (chorus ? CHINT : VIBRATE);
            const float slot = rate * 26.0f - (float) syncDivisionIndexFor (rate);
            EXPECT_NEAR (slot, 0.5f, 1.0e-3f);
        }
    }

    for (const auto* wanted : { "chorus", "vibrato", "vintage 0", "vintage 1", "vintage 2",
                                "preamp impedance", "stereo mixed", "stereo split", "sync" })
        EXPECT_EQ (seen.count (wanted), 1u) << wanted;
}

// The README's install step: Factory is replaced, everything else is the user's.
TEST_F (FactoryBank, InstallReplacesOnlyTheFactoryFolderAndInitIsAppliedAtStartup)
{
    writeFile (presetsFolder().getChildFile ("User/Mine.svp"), "mine");
    writeFile (presetsFolder().getChildFile ("Factory/Old Factory Preset.svp"), "old");
    writeFile (presetsFolder().getChildFile ("Live Set/Song.svp"), "song");

    const auto script = juce::File (TESSALINE_SOURCE_DIR).getChildFile ("scripts/install-presets.sh");
    const auto command = "'" + script.getFullPathName() + "' > /dev/null";
    ASSERT_EQ (std::system (command.toRawUTF8()), 0);

    EXPECT_EQ (presetsFolder().getChildFile ("User/Mine.svp").loadFileAsString(), "mine");
    EXPECT_EQ (presetsFolder().getChildFile ("Live Set/Song.svp").loadFileAsString(), "song");
    EXPECT_FALSE (presetsFolder().getChildFile ("Factory/Old Factory Preset.svp").exists());
    EXPECT_EQ (presetsFolder().getChildFile ("Factory").findChildFiles (juce::File::findFiles, false, "*.svp").size(),
               (int) getFactoryBank().size());
    EXPECT_FALSE (presetsFolder().getChildFile (".Factory.installing").exists());

    QuorvitAudioProcessor processor;
    EXPECT_EQ (processor.getSettings().startupPresetFile, presetsFolder().getChildFile ("Factory/00 - INIT.svp").getFullPathName());
    EXPECT_EQ (processor.getSession().getCurrentPresetName(), "00 - INIT");

    const auto scan = scanPresetTree (presetsFolder(), 0);
    EXPECT_EQ (scan.names[0], "00 - INIT");
    EXPECT_EQ (scan.getCount(), (int) getFactoryBank().size() + 2);
}
