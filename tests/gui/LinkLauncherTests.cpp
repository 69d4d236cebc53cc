// Opening web pages: the real launcher runs a stand-in "xdg-open" placed first on PATH,
// which records how it was called. Hostile addresses reach it as one argument of
// inert, encoded text and run nothing; other schemes never reach it; the launcher
// returns without waiting for it and leaves no child behind. The news bell and the
// logo menu both open their pages through it.

#include "editor/LinkLauncher.h"
#include "editor/NewsFeedComponent.h"
#include "news/NewsfeedProcessor.h"
#include "support/LocalHttpServer.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using tessaline::test::LocalHttpServer;

namespace
{
/** One run of the stand-in opener: its process id and its arguments. */
struct Call
{
    // Parsed from the suffix of the published call.<pid> folder, which the script names after its
    // own shell process id; the detached-session test looks this id up under /proc.
    int pid = 0;
    // Holds arg1 to argN in order, each loaded from its own file, so an argument holding quotes,
    // spaces or line breaks comes back exactly as printf '%s' wrote it.
    juce::StringArray arguments;
};

/** True when this process has no child at all, running or waiting to be reaped. */
bool hasNoChildProcess()
{
    int status = 0;
    // With -1 waitpid asks about any child and WNOHANG makes it return at once: a running child
    // gives 0 and an exited one gives its pid (and is reaped by this call), so only a process with
    // no children at all gets -1 with ECHILD.
    return ::waitpid (-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// Each test gets a fresh temporary folder with bin/ holding an xdg-open script and out/ where the
// script records its runs; SetUp puts bin/ first on PATH, and TearDown releases any held scripts,
// restores PATH and deletes the folder.
class StandInOpener : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // getNonexistentChildFile picks an unused name, so an earlier run's leftovers cannot add
        // to the counts in out/.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("opener", "", false);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // both folders.
        ASSERT_TRUE (bin().createDirectory());
        ASSERT_TRUE (out().createDirectory());

        // Records its arguments one file each (so any byte survives), publishes them with
        // one rename, then holds until the test releases it (bounded, should a launcher
        // wrongly wait for it).
        const auto script = bin().getChildFile ("xdg-open");
        // The script sets its own PATH so that mkdir, printf, mv and sleep come from system
        // folders even when a test leaves only bin/ on PATH. The hidden .call.<pid> name does not
        // match the "call.*" pattern, so a run becomes visible only once it is complete. The hold
        // polls every 0.1 s at most 300 times (about 30 s) and then touches finished.<pid>.
        ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\n"
                                             "PATH=/usr/bin:/bin\n"
                                             "out='"
                                                 + out().getFullPathName() + "'\n"
                                                                             "d=\"$out/.call.$$\"\n"
                                                                             "mkdir \"$d\" || exit 1\n"
                                                                             "printf '%s' \"$#\" > \"$d/argc\"\n"
                                                                             "i=0\n"
                                                                             "for a in \"$@\"; do\n"
                                                                             "    i=$((i + 1))\n"
                                                                             "    printf '%s' \"$a\" > \"$d/arg$i\"\n"
                                                                             "done\n"
                                                                             "mv \"$d\" \"$out/call.$$\"\n"
                                                                             "n=0\n"
                                                                             "while [ ! -e \"$out/release\" ] && [ \"$n\" -lt 300 ]; do\n"
                                                                             "    sleep 0.1\n"
                                                                             "    n=$((n + 1))\n"
                                                                             "done\n"
                                                                             ": > \"$out/finished.$$\"\n",
                                             false, false, "\n"));
        ASSERT_TRUE (script.setExecutePermission (true));

        const char* path = std::getenv ("PATH");
        // getenv gives null when PATH is unset; an empty string is then saved and restored.
        savedPath = path != nullptr ? path : "";
        setPath (bin().getFullPathName() + ":" + savedPath);
    }

    void TearDown() override
    {
        // Releasing before the folder is deleted lets any script still polling finish now instead
        // of waiting out its 30 s bound.
        release();
        setPath (savedPath);
        folder.deleteRecursively();
    }

    // The overwrite flag of 1 replaces PATH for the whole process, which is the value the launcher
    // runs under.
    static void setPath (const juce::String& path) { ::setenv ("PATH", path.toRawUTF8(), 1); }

    juce::File bin() const { return folder.getChildFile ("bin"); }
    juce::File out() const { return folder.getChildFile ("out"); }
    // Markers live beside out/, not in it, so a file that a command embedded in an address creates
    // is never counted as a run or a finish.
    juce::File marker (const char* name) const { return folder.getChildFile (name); }
    // File::create leaves an existing file alone, so calling release again, as TearDown does,
    // changes nothing.
    void release() const { out().getChildFile ("release").create(); }

    int countFiles (const juce::String& pattern) const
    {
        // Counts both files and folders so one helper serves the call.* folders and the finished.*
        // files; the pattern is matched against each child's name.
        return out().getNumberOfChildFiles (juce::File::findFilesAndDirectories, pattern);
    }

    /** Waits (bounded) until the stand-in has recorded `count` runs; returns those found. */
    std::vector<Call> waitForCalls (int count) const
    {
        // On timeout the loop just stops, and the runs found so far are returned, so the caller's
        // size assertion reports the shortfall.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (15);
        while (countFiles ("call.*") < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        std::vector<Call> calls;
        // Searches only direct children that are folders; their order is not tied to launch order,
        // so callers search or sort the result.
        for (const auto& entry : out().findChildFiles (juce::File::findDirectories, false, "call.*"))
        {
            Call call;
            // For "call.1234" the extension is ".1234"; substring (1) drops the dot and
            // getIntValue gives 1234.
            call.pid = entry.getFileExtension().substring (1).getIntValue();
            // The argc file holds the script's $#; a missing file loads as empty and yields 0,
            // giving a run with no arguments.
            const auto argc = entry.getChildFile ("argc").loadFileAsString().getIntValue();
            for (int i = 1; i <= argc; ++i)
                call.arguments.add (entry.getChildFile ("arg" + juce::String (i)).loadFileAsString());
            calls.push_back (call);
        }
        return calls;
    }

    // Unlike waitForCalls this reports a timeout, letting tests assert that every run got past its
    // hold.
    bool waitForFinished (int count) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (15);
        while (countFiles ("finished.*") < count)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return true;
    }

    juce::File folder;
    juce::String savedPath;
};
} // namespace

TEST_F (StandInOpener, HostileAddressesArriveAsOneInertArgument)
{
    // Released up front so each run exits right after recording; this test only checks what
    // arrived.
    release();
    // Each marker path is absolute and lies inside the test folder, so a command that did run
    // would leave a file checked at the end.
    const auto m = [this] (const char* name) { return marker (name).getFullPathName(); };

    // Each row pairs an address with the exact single argument the opener must receive. Spaces,
    // quotes, backticks, dollar signs, angle and curly brackets and control characters are
    // percent-encoded, non-ASCII text is encoded byte by byte and the scheme is lowercased. A
    // valid %25 is kept while a % without two hex digits after it becomes %25, as in %zz giving
    // %25zz; the last row's reserved characters pass unchanged.
    const struct
    {
        juce::String address, expected;
    } cases[] = {
        { "https://example.org/$(touch$IFS~/pwned)", "https://example.org/%24(touch%24IFS~/pwned)" },
        { "https://example.org/`touch " + m ("m1") + "`", "https://example.org/%60touch%20" + m ("m1") + "%60" },
        { "https://example.org/\"; touch " + m ("m2") + "; \"", "https://example.org/%22;%20touch%20" + m ("m2") + ";%20%22" },
        { "https://example.org/it's'$(touch " + m ("m3") + ")'", "https://example.org/it%27s%27%24(touch%20" + m ("m3") + ")%27" },
        { "https://example.org/a b?q=c d", "https://example.org/a%20b?q=c%20d" },
        { "https://example.org/x\ntouch " + m ("m4") + "\r\n", "https://example.org/x%0Atouch%20" + m ("m4") + "%0D%0A" },
        { "https://example.org/" + juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9/\xe6\x97\xa5")), "https://example.org/caf%C3%A9/%E6%97%A5" },
        { "HTTPS://Example.org/<a>{b}|c\\d^e\t\x7f", "https://Example.org/%3Ca%3E%7Bb%7D%7Cc%5Cd%5Ee%09%7F" },
        { "http://example.org/50%25/%zz/%4", "http://example.org/50%25/%25zz/%254" },
        { "https://u@example.org:8443/a;b&c=d?e=f+g,h*!#frag[1]", "https://u@example.org:8443/a;b&c=d?e=f+g,h*!#frag[1]" },
    };

    // Every pass launches one more run, so the number of recorded runs expected grows with i.
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        EXPECT_EQ (tessaline::makeLauncherUrl (c.address), c.expected);

        ASSERT_TRUE (tessaline::openInBrowser (c.address)) << c.expected;
        // The launcher reaped what it started itself; the opener is not our child.
        EXPECT_TRUE (hasNoChildProcess()) << c.expected;

        // The count is cumulative, so waiting for i + 1 runs means this pass's run has arrived.
        const auto calls = waitForCalls ((int) i + 1);
        ASSERT_EQ (calls.size(), i + 1) << c.expected;
        // find_if is needed because folder order does not follow launch order; the next check then
        // demands that the match be the only argument.
        const auto call = std::find_if (calls.begin(), calls.end(), [&] (const Call& k) { return k.arguments.contains (c.expected); });
        ASSERT_NE (call, calls.end()) << c.expected;
        EXPECT_EQ (call->arguments, juce::StringArray (c.expected));
    }

    // Once every run has finished, any command carried in an address would have had its chance to
    // create its marker before the checks below.
    ASSERT_TRUE (waitForFinished ((int) std::size (cases)));
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The home file matches the path that the first address names with ~.
    for (const auto& file : { home.getChildFile ("pwned"), marker ("m1"), marker ("m2"), marker ("m3"), marker ("m4") })
        EXPECT_FALSE (file.exists()) << file.getFullPathName();
}

TEST_F (StandInOpener, OtherSchemesNeverReachTheOpener)
{
    release();

    // These are refused: schemes other than http and https, leading dashes or spaces, bare paths,
    // a missing or empty host, one address longer than maxLauncherUrlBytes, and the empty string.
    const juce::String refused[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "mailto:someone@example.org",
        "ftp://example.org/",
        "--help",
        "-https://example.org/",
        " https://example.org/",
        "/usr/bin/xterm",
        "https:example.org",
        "https:/example.org",
        "https://",
        "https:///path",
        "https://user@/path",
        "https://:443/",
        "https://[]/",
        "https://example.org/" + juce::String::repeatedString ("a", tessaline::maxLauncherUrlBytes),
        "",
    };

    for (const auto& address : refused)
    {
        // Only the first 40 characters are printed, which keeps the message for the overlong
        // address short.
        EXPECT_TRUE (tessaline::makeLauncherUrl (address).isEmpty()) << address.substring (0, 40);
        EXPECT_FALSE (tessaline::openInBrowser (address)) << address.substring (0, 40);
    }

    // A last, proper address: its run is the only one the stand-in ever saw.
    ASSERT_TRUE (tessaline::openInBrowser ("https://example.org/last"));
    const auto calls = waitForCalls (1);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].arguments, juce::StringArray ("https://example.org/last"));
    EXPECT_TRUE (waitForFinished (1));
}

TEST_F (StandInOpener, ReturnsWhileTheOpenerStillRunsAndLeavesNoChild)
{
    ASSERT_TRUE (tessaline::openInBrowser ("https://example.org/held"));
    EXPECT_TRUE (hasNoChildProcess());

    const auto calls = waitForCalls (1);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].arguments, juce::StringArray ("https://example.org/held"));

    // The stand-in holds until released: the launcher returned without waiting for it,
    // and it runs in a session of its own, no longer below this process.
    EXPECT_EQ (countFiles ("finished.*"), 0);
    // The command name in /proc/<pid>/stat is in parentheses and may hold spaces, so the fields
    // are split only after the last ')': state, parent pid, process group and session come first,
    // in that order.
    const auto stat = juce::File ("/proc/" + juce::String (calls[0].pid) + "/stat").loadFileAsString();
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
    // Five fields keep the indexes below in range.
    ASSERT_GE (fields.size(), 5) << stat;
    EXPECT_NE (fields[1].getIntValue(), (int) ::getpid()); // parent
    // A process that has called setsid leads its own session, so its session id equals its pid.
    EXPECT_EQ (fields[3].getIntValue(), calls[0].pid);     // session leader

    release();
    EXPECT_TRUE (waitForFinished (1));
}

TEST_F (StandInOpener, OpenerComesOnlyFromAbsolutePathFolders)
{
    release();
    const auto previousFolder = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (folder.setAsCurrentWorkingDirectory());

    // ":bin" begins with an empty entry, which POSIX reads as the current folder; "./bin:" adds a
    // trailing empty entry.
    for (const auto* path : { "bin", ":bin", "./bin:" })
    {
        setPath (path);
        EXPECT_FALSE (tessaline::openInBrowser ("https://example.org/relative")) << path;
    }

    previousFolder.setAsCurrentWorkingDirectory();
    // Only bin/ is on PATH here; the script still works because it sets its own PATH.
    setPath (bin().getFullPathName());
    ASSERT_TRUE (tessaline::openInBrowser ("https://example.org/absolute"));
    const auto calls = waitForCalls (1);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].arguments, juce::StringArray ("https://example.org/absolute"));
    EXPECT_TRUE (waitForFinished (1));
}

//==============================================================================
TEST_F (StandInOpener, NewsBellOpensItsItemsThroughTheLauncher)
{
    release();

    LocalHttpServer server;
    // The item's address carries shell syntax; the bell must hand it to the launcher, which
    // encodes it.
    server.setAnswer ("/v1/newsfeed", { 200, R"([{"id":1,"title":"A","url":"https://example.org/$(touch$IFS~/pwned)`id`","tags":"news"}])" });

    Zem_NewsfeedProcessor store;
    store.setCacheFile (folder.getChildFile ("newsfeed.xml").getFullPathName());
    store.setNewsTag ("tessaline");
    store.setEndpoint ({ server.getAddress(), "v1/newsfeed", "tessaline:newsfeed" });
    store.start();

    juce::Component panel;
    Zem_NewsFeedComponent bell (store, panel, juce::Colours::white);
    // Pumps the message loop for up to 15 s, since the store's progress is driven from it.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return store.isNewsReady(); }, 15000));
    bell.refreshStep();
    ASSERT_EQ (bell.getItems().size(), 1u);

    // Menu ids count items from 1 in feed order, so 1 chooses the only item.
    bell.handleMenuResult (1);

    const auto calls = waitForCalls (1);
    ASSERT_EQ (calls.size(), 1u);
    // The stored address reaches the opener encoded, with the bell's tracking query added, as one
    // argument.
    EXPECT_EQ (calls[0].arguments, juce::StringArray ("https://example.org/%24(touch%24IFS~/pwned)%60id%60"
                                                      "?utm_source=tessaline&utm_medium=newsfeed&utm_campaign=plugin_newsfeed"));
    EXPECT_TRUE (waitForFinished (1));
    EXPECT_FALSE (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("pwned").exists());
}

TEST_F (StandInOpener, LogoMenuLinksOpenThroughTheLauncher)
{
    release();

    guitest::EditorFixture fixture;
    auto& panel = fixture.panel();

    // The six menu entries that each open a web page; addressForItem gives the page each should
    // open.
    const int links[] = { Zem_Quorvit_Window::websiteItem, Zem_Quorvit_Window::manualItem, Zem_Quorvit_Window::youTubeItem,
                          Zem_Quorvit_Window::facebookPageItem, Zem_Quorvit_Window::facebookGroupItem, Zem_Quorvit_Window::userAreaItem };

    juce::StringArray expected;
    for (size_t i = 0; i < std::size (links); ++i)
    {
        panel.handleLogoMenuItem (links[i]);
        expected.add (Zem_Quorvit_Window::addressForItem (links[i]));

        // Runs accumulate across passes, so pass i expects i + 1 of them.
        const auto calls = waitForCalls ((int) i + 1);
        ASSERT_EQ (calls.size(), i + 1);
        juce::StringArray seen;
        for (const auto& call : calls)
        {
            ASSERT_EQ (call.arguments.size(), 1);
            seen.add (call.arguments[0]);
        }
        // Both lists are sorted because folder order does not follow the order in which items were
        // chosen.
        seen.sort (false);
        auto sortedExpected = expected;
        sortedExpected.sort (false);
        EXPECT_EQ (seen, sortedExpected);
    }

    // All six runs must get past the hold, which was released at the start.
    EXPECT_TRUE (waitForFinished ((int) std::size (links)));
}
