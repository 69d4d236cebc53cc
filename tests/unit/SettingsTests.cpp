/*
 * Exercises the stored plug-in settings: where the storage base folder resolves, the exact file a
 * first run writes, round trips of every field, and the rules for reading a stored file. Those
 * rules cover when loading rewrites the file and when its bytes must stay untouched, and which
 * versions, tags and malformed inputs fall back to defaults. Further tests cover custom settings,
 * a moved settings path, failed writes, the processor's start-up preset, and the refusal of
 * non-regular files. The Settings fixture clears the storage tree before and after each test, so
 * each test begins as a first run; stored integers are checked separately against C's atoi rules
 * with saturation.
 */
#include "StorageTestSupport.h"

#include "processor/PluginProcessor.h"
#include "storage/PluginSettings.h"

#include <climits>
#include <cstdlib>

using namespace storagetest;

namespace
{
// Fixture whose SetUp and TearDown clear the storage tree, so no test sees another test's files.
class Settings : public ::testing::Test
{
protected:
    void SetUp() override { removeStorageTree(); }
    void TearDown() override { removeStorageTree(); }

    // Re-read on each call, so it follows XDG_DATA_HOME as it stands at that moment.
    static juce::String base() { return tessaline::getStorageBaseFolder(); }
};

/** The file a first run writes, in JUCE's default text format (declaration,
    CR LF, attributes wrapped at 60 columns). */
juce::String defaultFileText (const juce::String& base)
{
    // "<", the 33-character root tag and a space make 35 characters, the column where the wrapped
    // attributes continue.
    const auto indent = juce::String::repeatedString (" ", 35); // continuation lines align after the tag
    // Compared byte for byte, so a change to any default, to the attribute order, to the line ends
    // or to the wrapping fails the first-run and older-tag tests.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "\r\n"
           "<SORPLG_1666470705_Plugin_Settings pluginName=\"Tessaline\" settingsVersion=\"3\" presetsPath=\""
           + base + "/Sorvelle/Presets/Tessaline/\"\r\n"
           + indent + "samplesPath=\"" + base + "/Sorvelle/Samples/Tessaline/\"\r\n"
           + indent + "settingsPath=\"" + base + "/Sorvelle/Settings/\"\r\n"
           + indent + "irFilesPath=\"" + base + "/Sorvelle/IRs/Tessaline/\"\r\n"
           + indent + "newsfeedDisabled=\"0\" usingLegacyParameters=\"0\" guiSizeSaved=\"0\"\r\n"
           + indent + "savedWidth=\"960\" savedHeight=\"540\" newsfeedAddress=\"https://news.sorvelle.invalid\"\r\n"
           + indent + "newsfeedPath=\"v1/newsfeed\" newsfeedCredentials=\"tessaline:newsfeed\"/>\r\n";
}

// A one-element settings file with LF line ends and the given attributes, under the current root
// tag unless another is passed.
juce::String settingsDocument (const juce::String& attributes, const juce::String& tag = PluginSettings::rootTag)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + tag + " " + attributes + "/>\n";
}
} // namespace

TEST_F (Settings, FirstRunCreatesTheFolderAndWritesTheDefaults)
{
    PluginSettings settings;
    // With no file present, loading writes the defaults.
    settings.loadSettings();

    ASSERT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (settingsFile().loadFileAsString(), defaultFileText (base()));

    // Every folder path ends with a slash.
    EXPECT_EQ (settings.settingsPath, base() + "/Sorvelle/Settings/");
    EXPECT_EQ (settings.presetsPath, base() + "/Sorvelle/Presets/Tessaline/");
    EXPECT_EQ (settings.samplesPath, base() + "/Sorvelle/Samples/Tessaline/");
    EXPECT_EQ (settings.irFilesPath, base() + "/Sorvelle/IRs/Tessaline/");
    EXPECT_EQ (settings.savedWidth, 960);
    EXPECT_EQ (settings.savedHeight, 540);
    EXPECT_EQ (settings.settingsVersion, 3);
    EXPECT_FALSE (settings.guiSizeSaved || settings.newsfeedDisabled || settings.usingLegacyParameters);

    // Only the settings folder is created.
    EXPECT_FALSE (presetsFolder().exists());
    EXPECT_FALSE (storageRoot().getChildFile ("Samples").exists());
}

TEST_F (Settings, BaseFolderIsTheUsersDataFolder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    // Saved so the variable can be restored after the cases change it.
    const juce::String saved = std::getenv ("XDG_DATA_HOME");

    const struct
    {
        const char* xdgDataHome;
        juce::String expected;
    } cases[] = {
        { "/tmp/tessaline-xdg", "/tmp/tessaline-xdg" },
        { "relative/data", home + "/.local/share" }, // only an absolute path counts
        { "", home + "/.local/share" },
        { nullptr, home + "/.local/share" },
    };

    for (const auto& c : cases)
    {
        // A null entry stands for the variable being unset, not set to an empty value.
        if (c.xdgDataHome != nullptr)
            setenv ("XDG_DATA_HOME", c.xdgDataHome, 1);
        else
            unsetenv ("XDG_DATA_HOME");

        EXPECT_EQ (tessaline::getStorageBaseFolder(), c.expected) << (c.xdgDataHome ? c.xdgDataHome : "(unset)");
    }

    // Restores the saved value. If the variable was unset, it ends up set to an empty value, which
    // the cases above show resolves to the same folder.
    setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1);
}

// Loads first so settingsPath holds its default, then gives every field a value that tests the
// writer. The values include XML-special characters, non-ASCII UTF-8 and an empty string.
TEST_F (Settings, EverySettingRoundTrips)
{
    PluginSettings written;
    written.loadSettings();
    written.presetsPath = "/srv/presets/";
    written.samplesPath = "/srv/samples/ with spaces & \"quotes\" <>/";
    written.irFilesPath = juce::String::fromUTF8 ("/srv/ir/Kl\xc3\xa4nge/");
    written.savedWidth = 1050;
    written.savedHeight = 900;
    written.newsfeedDisabled = true;
    written.guiSizeSaved = true;
    written.usingLegacyParameters = true;
    written.newsfeedAddress = "https://news.example.test/";
    written.newsfeedPath = "";
    written.newsfeedCredentials = juce::String::fromUTF8 ("user:p\xc3\xa4ss \"word\"");
    // Each entry holds a name, a value and an index.
    written.customSettings = { { "a", 1.5, 0 }, { "b", 2.0, 1 } };
    // saveSettings reports whether the file was written.
    ASSERT_TRUE (written.saveSettings());

    PluginSettings read;
    read.loadSettings();
    EXPECT_EQ (read.presetsPath, written.presetsPath);
    EXPECT_EQ (read.samplesPath, written.samplesPath);
    // settingsPath keeps its default, so the second object reads the file the first one wrote.
    EXPECT_EQ (read.settingsPath, written.settingsPath);
    EXPECT_EQ (read.irFilesPath, written.irFilesPath);
    EXPECT_EQ (read.savedWidth, 1050);
    EXPECT_EQ (read.savedHeight, 900);
    EXPECT_TRUE (read.newsfeedDisabled);
    EXPECT_TRUE (read.guiSizeSaved);
    EXPECT_TRUE (read.usingLegacyParameters);
    EXPECT_EQ (read.newsfeedAddress, written.newsfeedAddress);
    // An attribute that is present but empty stays empty; only a missing attribute takes its
    // default (see the next test).
    EXPECT_EQ (read.newsfeedPath, ""); // present but empty stays empty
    EXPECT_EQ (read.newsfeedCredentials, written.newsfeedCredentials);
    ASSERT_EQ (read.customSettings.size(), 2u);
    EXPECT_EQ (read.customSettings[1].name, "b");
    EXPECT_EQ (read.customSettings[1].value, 2.0);
    EXPECT_EQ (read.customSettings[1].index, 1);
    // presetModified is never stored, so a fresh load always starts false.
    EXPECT_FALSE (read.presetModified); // never persisted
}

TEST_F (Settings, NewsServerAttributesDefaultWhenMissing)
{
    // A current-version file that lacks the news-server address and credentials and has only a
    // path.
    writeFile (settingsFile(), settingsDocument (R"(pluginName="Tessaline" settingsVersion="3" newsfeedPath="feed")"));
    const auto before = bytesOf (settingsFile());

    PluginSettings settings;
    settings.loadSettings();
    EXPECT_EQ (settings.newsfeedAddress, "https://news.sorvelle.invalid");
    EXPECT_EQ (settings.newsfeedPath, "feed");
    EXPECT_EQ (settings.newsfeedCredentials, "tessaline:newsfeed");
    // Filling in missing defaults does not rewrite a current-version file.
    EXPECT_EQ (bytesOf (settingsFile()), before);
}

// How one stored file is read. "rewritten" is whether loading writes the file
// again; otherwise it must keep its exact bytes.
TEST_F (Settings, ReadingRules)
{
    const auto defaults = base() + "/Sorvelle/Presets/Tessaline/";
    // 6000 repeats of a 17-character folder name give a path of 102001 characters. That is still
    // under the size limit that the 300 KiB case below exceeds.
    const juce::String longPath = "/" + juce::String::repeatedString ("very-long-folder/", 6000);

    // Files without a version or with version 2 are read and then rewritten; a newer version is
    // read but left alone. Integer fields follow atoi rules with saturation, so "abc" gives 0, "
    // -12px" gives -12 and an overflow gives INT_MAX. Switches count " yes" and "True" as on, and
    // "no", "0" and empty as off. A different or case-changed plugin name or root tag, unreadable
    // XML, entities, processing instructions, deep nesting and oversized files all give the
    // defaults, and the file keeps its bytes.
    const struct
    {
        const char* what;
        juce::String fileText;
        bool rewritten;
        juce::String presetsPath;
        int savedWidth;
        bool guiSizeSaved;
    } cases[] = {
        { "current version", settingsDocument (R"(pluginName="Tessaline" settingsVersion="3" presetsPath="/p/" savedWidth="700" guiSizeSaved="1")"), false, "/p/", 700, true },
        { "no settingsVersion: read, then rewritten", settingsDocument (R"(pluginName="Tessaline" presetsPath="/p/" savedWidth="700")"), true, "/p/", 700, false },
        { "version 2", settingsDocument (R"(pluginName="Tessaline" settingsVersion="2" savedWidth="701")"), true, defaults, 701, false },
        { "newer version is read, not rewritten", settingsDocument (R"(pluginName="Tessaline" settingsVersion="4" savedWidth="702")"), false, defaults, 702, false },
        { "empty path stays empty", settingsDocument (R"(pluginName="Tessaline" settingsVersion="3" presetsPath="")"), false, "", 960, false },
        { "very long path", settingsDocument (R"(pluginName="Tessaline" settingsVersion="3" presetsPath=")" + longPath + "\""), false, longPath, 960, false },
        { "width abc", settingsDocument (R"(pluginName="Tessaline" settingsVersion="3" savedWidth="abc")"), false, defaults, 0, false },
        { "width with blanks, sign and suffix", settingsDocument (R"(pluginName="Tessaline" settingsVersion="3" savedWidth="  -12px")"), false, defaults, -12, false },
        { "width beyond int", settingsDocument (R"(pluginName="Tessaline" settingsVersion="3" savedWidth="99999999999999999999")"), false, defaults, INT_MAX, false },
        { "switch yes", settingsDocument (R"(pluginName="Tessaline" settingsVersion="3" guiSizeSaved=" yes")"), false, defaults, 960, true },
        { "switch True", settingsDocument (R"(pluginName="Tessaline" settingsVersion="3" guiSizeSaved="True")"), false, defaults, 960, true },
        { "switch no", settingsDocument (R"(pluginName="Tessaline" settingsVersion="3" guiSizeSaved="no")"), false, defaults, 960, false },
        { "switch 0", settingsDocument (R"(pluginName="Tessaline" settingsVersion="3" guiSizeSaved="0")"), false, defaults, 960, false },
        { "switch empty", settingsDocument (R"(pluginName="Tessaline" settingsVersion="3" guiSizeSaved="")"), false, defaults, 960, false },
        { "foreign pluginName", settingsDocument (R"(pluginName="Other" presetsPath="/p/" savedWidth="1")"), false, defaults, 960, false },
        { "pluginName differs in case", settingsDocument (R"(pluginName="tessaline" presetsPath="/p/")"), false, defaults, 960, false },
        { "no pluginName", settingsDocument (R"(presetsPath="/p/")"), false, defaults, 960, false },
        { "other root tag", settingsDocument (R"(pluginName="Tessaline" presetsPath="/p/")", "Something_Else"), false, defaults, 960, false },
        { "root tag differs in case", settingsDocument (R"(pluginName="Tessaline" settingsVersion="3" presetsPath="/p/")", juce::String (PluginSettings::rootTag).toLowerCase()), false, defaults, 960, false },
        { "older root tag differs in case", settingsDocument (R"(pluginName="Tessaline" presetsPath="/p/")", juce::String (PluginSettings::olderRootTag).toUpperCase()), false, defaults, 960, false },
        { "empty file", "", false, defaults, 960, false },
        { "truncated", settingsDocument (R"(pluginName="Tessaline" presetsPath="/p/")").substring (0, 70), false, defaults, 960, false },
        { "not XML", "presetsPath=/p/\nsavedWidth=1\n", false, defaults, 960, false },
        { "external entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY e SYSTEM \"/etc/passwd\">]>\n"
                             "<SORPLG_1666470705_Plugin_Settings pluginName=\"Tessaline\" settingsVersion=\"3\" presetsPath=\"&e;\"/>",
          false, defaults, 960, false },
        { "processing instruction inside", "<SORPLG_1666470705_Plugin_Settings pluginName=\"Tessaline\" settingsVersion=\"3\" presetsPath=\"/p/\"><?pi?>x</SORPLG_1666470705_Plugin_Settings>",
          false, defaults, 960, false },
        { "deeply nested", "<a>" + juce::String::repeatedString ("<b>", 100000), false, defaults, 960, false },
        { "larger than any settings file", settingsDocument (R"(pluginName="Tessaline" settingsVersion="3" presetsPath="/)" + juce::String::repeatedString ("x", 300 * 1024) + "/\""), false, defaults, 960, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty tree, so a file rewritten by one case cannot affect the
        // next.
        removeStorageTree();
        writeFile (settingsFile(), c.fileText);
        const auto before = bytesOf (settingsFile());

        PluginSettings settings;
        settings.loadSettings();

        EXPECT_EQ (settings.presetsPath, c.presetsPath);
        EXPECT_EQ (settings.savedWidth, c.savedWidth);
        EXPECT_EQ (settings.guiSizeSaved, c.guiSizeSaved);

        const auto after = bytesOf (settingsFile());
        if (c.rewritten)
        {
            EXPECT_NE (after, before);
            // A rewritten file must parse, carry version 3, and keep the values just read from the
            // old file.
            const auto rewritten = juce::parseXML (settingsFile());
            ASSERT_NE (rewritten, nullptr);
            EXPECT_EQ (rewritten->getStringAttribute ("settingsVersion"), "3");
            EXPECT_EQ (rewritten->getStringAttribute ("presetsPath"), c.presetsPath);
            EXPECT_EQ (rewritten->getIntAttribute ("savedWidth"), c.savedWidth);
        }
        else
        {
            // Any case that is not rewritten, refused files included, must leave the stored bytes
            // exactly as they were.
            EXPECT_EQ (after, before);
        }
    }
}

TEST_F (Settings, MalformedUtf8IsNotRead)
{
    // The bytes \xe2\x82 start a three-byte UTF-8 sequence that the following '/' cuts short.
    const char bytes[] = "<SORPLG_1666470705_Plugin_Settings pluginName=\"Tessaline\" settingsVersion=\"3\" presetsPath=\"/p\xe2\x82/\"/>";
    ASSERT_TRUE (settingsFolder().createDirectory());
    // sizeof minus one leaves out the string's terminating NUL.
    ASSERT_TRUE (settingsFile().replaceWithData (bytes, sizeof (bytes) - 1));

    PluginSettings settings;
    settings.loadSettings();
    // The whole file is refused, not just the bad attribute, and the file is not rewritten.
    EXPECT_EQ (settings.presetsPath, base() + "/Sorvelle/Presets/Tessaline/");
    EXPECT_EQ (bytesOf (settingsFile()), std::string (bytes, sizeof (bytes) - 1));
}

TEST_F (Settings, OlderRootTagIsReplacedByTheDefaults)
{
    // A file under the older root tag; its values are discarded.
    writeFile (settingsFile(), settingsDocument (R"(pluginName="Tessaline" presetsPath="/old/" savedWidth="1")", PluginSettings::olderRootTag));

    PluginSettings settings;
    settings.loadSettings();

    EXPECT_EQ (settings.presetsPath, base() + "/Sorvelle/Presets/Tessaline/");
    EXPECT_EQ (settings.savedWidth, 960);
    // The replacement is byte-identical to a first-run file.
    EXPECT_EQ (settingsFile().loadFileAsString(), defaultFileText (base()));
}

TEST_F (Settings, CustomSettingsSurviveEverySave)
{
    // Two CUSTOM_SETTINGS elements; only the first is read, and each of its attributes becomes one
    // entry, indexed in order.
    writeFile (settingsFile(), "<SORPLG_1666470705_Plugin_Settings pluginName=\"Tessaline\" settingsVersion=\"3\">"
                               "<CUSTOM_SETTINGS a=\"1.5\" b=\"2\"/><CUSTOM_SETTINGS c=\"9\"/>"
                               "</SORPLG_1666470705_Plugin_Settings>");

    PluginSettings settings;
    settings.loadSettings();
    ASSERT_EQ (settings.customSettings.size(), 2u); // the first element only
    EXPECT_EQ (settings.customSettings[0].name, "a");
    EXPECT_EQ (settings.customSettings[0].value, 1.5);
    EXPECT_EQ (settings.customSettings[0].index, 0);
    EXPECT_EQ (settings.customSettings[1].name, "b");
    EXPECT_EQ (settings.customSettings[1].value, 2.0);

    // Two saves in a row show that repeated saves do not add a second element.
    for (int save = 0; save < 2; ++save)
    {
        settings.savedWidth = 1000 + save;
        ASSERT_TRUE (settings.saveSettings());
        const auto xml = juce::parseXML (settingsFile());
        const auto* custom = xml->getChildByName ("CUSTOM_SETTINGS");
        ASSERT_NE (custom, nullptr);
        EXPECT_EQ (custom->getNumAttributes(), 2);
        EXPECT_EQ (custom->getDoubleAttribute ("a"), 1.5);
        EXPECT_EQ (custom->getDoubleAttribute ("b"), 2.0);
        // Exactly one child after saving: the second element from the original file is gone.
        EXPECT_EQ (xml->getNumChildElements(), 1);
    }

    settings.customSettings.clear();
    ASSERT_TRUE (settings.saveSettings());
    // An empty list writes no element at all.
    EXPECT_EQ (juce::parseXML (settingsFile())->getNumChildElements(), 0);
}

TEST_F (Settings, AMovedSettingsPathTakesTheNextWriteButNotTheNextLoad)
{
    const auto elsewhere = storageRoot().getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());

    PluginSettings settings;
    settings.loadSettings();
    settings.settingsPath = elsewhere.getFullPathName() + "/";
    settings.savedWidth = 1234;
    // The save goes to the new folder, as Tessaline.svs.
    ASSERT_TRUE (settings.saveSettings());

    EXPECT_TRUE (elsewhere.getChildFile ("Tessaline.svs").existsAsFile());
    // The file in the default folder still holds the first-run width.
    EXPECT_EQ (juce::parseXML (settingsFile())->getIntAttribute ("savedWidth"), 960);

    PluginSettings next;
    next.loadSettings();
    // Loading always reads from the default folder, not from a settingsPath stored elsewhere.
    EXPECT_EQ (next.savedWidth, 960); // read from the default folder
    EXPECT_EQ (next.settingsPath, base() + "/Sorvelle/Settings/");
}

TEST_F (Settings, UserPresetFolderIsTheUserSubFolderWhenThereIsOne)
{
    PluginSettings settings;
    settings.loadSettings();
    // Without a User sub-folder this is the presets folder itself, with no trailing slash.
    EXPECT_EQ (settings.userPresetFolder, base() + "/Sorvelle/Presets/Tessaline");

    ASSERT_TRUE (presetsFolder().getChildFile ("User").createDirectory());
    // Each load works the user folder out again.
    settings.loadSettings();
    EXPECT_EQ (settings.userPresetFolder, base() + "/Sorvelle/Presets/Tessaline/User");

    // A relative or empty presets path never resolves against the working folder.
    writeFile (settingsFile(), settingsDocument (R"(pluginName="Tessaline" settingsVersion="3" presetsPath="relative/")"));
    settings.loadSettings();
    EXPECT_EQ (settings.presetsPath, "relative/");
    // A relative presets path is kept as written, but it yields no user folder.
    EXPECT_EQ (settings.userPresetFolder, "");
}

TEST_F (Settings, WritesThatCannotHappenFailSilentlyAndKeepTheOldFile)
{
    // A settings path below a file, one whose parent is missing, and a relative one.
    writeFile (storageRoot().getChildFile ("plain-file"), "x");
    // A path below a regular file, one whose parent is missing, a relative one and an empty one.
    for (const auto& path : { storageRoot().getChildFile ("plain-file").getFullPathName() + "/sub/",
                              storageRoot().getChildFile ("missing/parent").getFullPathName() + "/",
                              juce::String ("relative/"),
                              juce::String() })
    {
        PluginSettings settings;
        // No load first; only the target folder is set.
        settings.settingsPath = path;
        EXPECT_FALSE (settings.saveSettings()) << path;
    }
    // A failed save creates no missing parent folders.
    EXPECT_FALSE (storageRoot().getChildFile ("missing").exists());
    // A relative or empty path is never resolved against the working folder.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("relative").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("Tessaline.svs").exists());

    // An older file in a read-only folder: read, the rewrite fails, the file is intact.
    writeFile (settingsFile(), settingsDocument (R"(pluginName="Tessaline" presetsPath="/p/" savedWidth="800")"));
    const auto before = bytesOf (settingsFile());

    withReadOnlyFolder (settingsFolder(), [&] {
        PluginSettings settings;
        settings.loadSettings();
        EXPECT_EQ (settings.presetsPath, "/p/");
        EXPECT_EQ (settings.savedWidth, 800);

        settings.savedWidth = 1;
        // An explicit save into the read-only folder fails too.
        EXPECT_FALSE (settings.saveSettings());
    });

    EXPECT_EQ (bytesOf (settingsFile()), before);
    // Exactly one entry: a failed write leaves no temporary file behind.
    EXPECT_EQ (settingsFolder().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1) << "no temporary file left behind";
}

//==============================================================================
TEST_F (Settings, ProcessorCreatesTheSettingsFileAndAppliesTheStartupPreset)
{
    {
        QuorvitAudioProcessor processor;
        EXPECT_TRUE (settingsFile().existsAsFile());
        EXPECT_EQ (processor.getSettings().savedWidth, 960);
        EXPECT_EQ (processor.getSettings().startupPresetFile, "");
        EXPECT_EQ (processor.getSession().getCurrentPresetName(), "");
        // Without a start-up preset, no state counts as loaded before the first prepare.
        EXPECT_FALSE (processor.getStateDocument().wasStateLoadedBeforeFirstPrepare());
    }

    // Presets that are not where the start-up search looks: the presets folder
    // itself and a folder two levels down.
    const auto writePreset = [] (const juce::File& file, float mix) {
        juce::XmlElement preset (tessaline::StateDocument::tag);
        preset.setAttribute ("presetName", file.getFileNameWithoutExtension());
        preset.setAttribute ("Mix", (double) mix);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (preset.writeTo (file));
    };
    // Three preset files outside the start-up search: one in the presets folder itself, one two
    // levels down, and one with the wrong extension.
    writePreset (presetsFolder().getChildFile ("00 - INIT.svp"), 0.1f);
    writePreset (presetsFolder().getChildFile ("A/Deeper/00 - INIT.svp"), 0.2f);
    writePreset (presetsFolder().getChildFile ("B/00 - INIT.txt"), 0.3f);
    {
        QuorvitAudioProcessor processor;
        EXPECT_EQ (processor.getSettings().startupPresetFile, "");
        // Mix keeps its default normalised value, so none of those three files was applied.
        EXPECT_EQ (processor.getParameter (tessaline::MIX).getValue(), 1.0f);
    }

    // Both Factory and User hold an INIT preset. The check below shows the Factory one is chosen,
    // since Mix becomes 0.25 and not 0.75.
    writePreset (presetsFolder().getChildFile ("Factory/00 - INIT.svp"), 0.25f);
    writePreset (presetsFolder().getChildFile ("User/00 - INIT.svp"), 0.75f);
    {
        QuorvitAudioProcessor processor;
        EXPECT_EQ (processor.getSettings().startupPresetFile, presetsFolder().getChildFile ("Factory/00 - INIT.svp").getFullPathName());
        EXPECT_EQ (processor.getSession().getCurrentPresetName(), "00 - INIT");
        EXPECT_EQ (processor.getParameter (tessaline::MIX).getValue(), 0.25f);
        EXPECT_TRUE (processor.getStateDocument().wasStateLoadedBeforeFirstPrepare());

        processor.prepareToPlay (48000.0, 256);
        // The first prepare keeps the preset's values instead of resetting the parameters.
        EXPECT_EQ (processor.getParameter (tessaline::MIX).getValue(), 0.25f) << "the first prepare keeps the preset";

        // The host state of an instance that started from the start-up preset still
        // carries HQ and the editor size.
        processor.getParameter (tessaline::HQ).setValueNotifyingHost (1.0f);
        processor.getSession().setEditorSize (933, 800);
        juce::MemoryBlock state;
        // The host state is taken after HQ and the editor size were changed.
        processor.getStateInformation (state);

        QuorvitAudioProcessor reopened;
        // The host state overrides whatever the new instance started with, so HQ and the editor
        // size come back from the saved blob.
        reopened.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (reopened.getParameter (tessaline::HQ).getValue(), 1.0f);
        EXPECT_EQ (reopened.getSession().getEditorWidth(), 933);
        EXPECT_EQ (reopened.getParameter (tessaline::MIX).getValue(), 0.25f);
    }
}

//==============================================================================
// Opening a FIFO for reading waits for a writer that never comes, and a device may
// never end: every stored-file reader takes regular files only, without waiting.
TEST_F (Settings, OnlyRegularFilesAreRead)
{
    ASSERT_TRUE (settingsFolder().createDirectory());
    const auto fifo = settingsFolder().getChildFile ("fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto regular = settingsFolder().getChildFile ("regular.txt");
    writeFile (regular, "text");
    // A link to a regular file counts as regular; a link to a FIFO does not.
    ASSERT_TRUE (fifo.createSymbolicLink (settingsFolder().getChildFile ("link to fifo"), true));
    ASSERT_TRUE (regular.createSymbolicLink (settingsFolder().getChildFile ("link to regular"), true));

    const struct
    {
        juce::File file;
        bool read;
    } cases[] = {
        { regular, true },
        { settingsFolder().getChildFile ("link to regular"), true },
        { fifo, false },
        { settingsFolder().getChildFile ("link to fifo"), false },
        { settingsFolder(), false },
        { juce::File ("/dev/zero"), false },
        { juce::File ("/dev/null"), false },
        { settingsFolder().getChildFile ("missing"), false },
    };
    for (const auto& c : cases)
    {
        // The type check and the reader must agree on every case, so the reader never opens what
        // the check refuses.
        EXPECT_EQ (tessaline::isRegularFile (c.file), c.read) << c.file.getFullPathName();
        // If the reader opened the FIFO and waited, this call would block the whole test run.
        EXPECT_EQ (tessaline::readStoredTextFile (c.file, 1024).has_value(), c.read) << c.file.getFullPathName();
    }
}

TEST_F (Settings, AProcessorStartsWhenItsFilesAreFifos)
{
    ASSERT_TRUE (settingsFolder().createDirectory());
    // The settings file, the Factory start-up preset and newsfeed.xml are all made FIFOs, so the
    // constructor below would block if it opened any of them and waited.
    ASSERT_EQ (::mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (presetsFolder().getChildFile ("Factory").createDirectory());
    ASSERT_EQ (::mkfifo (presetsFolder().getChildFile ("Factory/00 - INIT.svp").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::mkfifo (settingsFolder().getChildFile ("newsfeed.xml").getFullPathName().toRawUTF8(), 0600), 0);

    QuorvitAudioProcessor processor;
    // The FIFO start-up preset is not applied.
    EXPECT_EQ (processor.getSession().getCurrentPresetName(), "");
    EXPECT_FALSE (processor.getStateDocument().loadPresetFile (presetsFolder().getChildFile ("Factory/00 - INIT.svp")));
    // Loading does not replace the FIFO with a fresh settings file.
    EXPECT_FALSE (tessaline::isRegularFile (settingsFile())) << "left as it was";
}

// Every stored format (state documents, settings, the news cache) reads its
// integers through one reader: C atoi's rules, saturating at the int range.
TEST (StoredIntegers, ReadAsAtoiButSaturate)
{
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {
        { "42", 42 },
        { "  \t-7", -7 },
        { "+9", 9 },
        { "12abc", 12 },
        { "3.9", 3 },
        { "abc", 0 },
        { "", 0 },
        { "-", 0 },
        { "0x10", 0 },
        { "2147483647", INT_MAX },
        { "2147483648", INT_MAX },
        { "-2147483648", INT_MIN },
        { "-2147483649", INT_MIN },
        { "99999999999999999999999", INT_MAX },
        { "-99999999999999999999999", INT_MIN },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (tessaline::parseStoredInteger (c.text), c.expected) << c.text;
        // Cross-checks each case against strtoll in base 10, clamped to the int range, which
        // states the same rule independently of the table.
        EXPECT_EQ (tessaline::parseStoredInteger (c.text), (int) juce::jlimit ((long long) INT_MIN, (long long) INT_MAX, std::strtoll (c.text, nullptr, 10))) << c.text;
    }
}
