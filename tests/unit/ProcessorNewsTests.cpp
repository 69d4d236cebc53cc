// The processor's news step: the feed starts from the settings file's endpoint and
// writes its cache beside the settings, "Disable Newsfeed" keeps it off, and
// destroying the processor never waits for the network.

#include "processor/PluginProcessor.h"
#include "support/LocalHttpServer.h"
#include "unit/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using tessaline::test::LocalHttpServer;
using namespace storagetest;

namespace
{
// Every test starts and ends without a storage tree, so a settings file exists only after
// writeSettings. Each test also gets its own local HTTP server.
class ProcessorNews : public ::testing::Test
{
protected:
    void SetUp() override { removeStorageTree(); }
    void TearDown() override { removeStorageTree(); }

    // Writes the settings file with extra attributes appended to its root element. It must run
    // before the processor is constructed, because the processor reads the settings at
    // construction.
    void writeSettings (const juce::String& extraAttributes)
    {
        writeFile (settingsFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SORPLG_1666470705_Plugin_Settings "
                                   "pluginName=\"Tessaline\" settingsVersion=\"3\" "
                                       + extraAttributes + "/>\n");
    }

    juce::String serverAttributes() const
    {
        // Points the feed at the local server's "/v2/feed" with credentials, so setAnswer on that
        // path decides what the fetch receives.
        return "newsfeedAddress=\"" + juce::String (server.getAddress()) + "\" newsfeedPath=\"v2/feed\" newsfeedCredentials=\"shop:s3cret\"";
    }

    // Polls every 5 ms and returns false at the deadline, so a fetch that never finishes fails the
    // ASSERT instead of hanging the test.
    static bool waitFor (const std::function<bool()>& condition, int timeoutMs = 15000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return true;
    }

    LocalHttpServer server;
};
} // namespace

TEST_F (ProcessorNews, FeedStartsFromTheSettingsAndCachesBesideThem)
{
    LocalHttpServer::Answer answer (200, R"([{"id":4,"title":"Hello","url":"https://sorvelle.invalid/4","tags":"tessaline"}])");
    // The server accepts only a request whose Authorization header matches this value, which is
    // built from newsfeedCredentials. The item arriving therefore shows the credentials were sent.
    answer.requiredAuthorization = "Basic c2hvcDpzM2NyZXQ=";
    server.setAnswer ("/v2/feed", answer);
    writeSettings (serverAttributes());

    QuorvitAudioProcessor processor;
    ASSERT_TRUE (processor.isNewsfeedEnabled());
    auto& store = processor.getNewsfeed();
    EXPECT_TRUE (store.isTimerRunning());
    EXPECT_EQ (store.getCacheFile(), settingsFolder().getChildFile ("newsfeed.xml"));

    // The fetch runs on the store's thread; only the timer callback moves its result into the
    // store, so it is called by hand once the thread is done.
    ASSERT_TRUE (waitFor ([&] { return store.getThread().isFetchDone(); }));
    store.timerCallback(); // the 500 ms poll, run here without a message loop
    ASSERT_TRUE (store.isNewsReady());
    ASSERT_EQ (store.getItems().size(), 1u);
    EXPECT_EQ (store.getItems()[0].title, "Hello");
    EXPECT_EQ (store.getUnreadCount(), 1);
    EXPECT_TRUE (settingsFolder().getChildFile ("newsfeed.xml").existsAsFile());
    // Exactly one request was made: the store did not retry or fetch twice.
    EXPECT_EQ (server.getRequests().size(), 1u);
}

TEST_F (ProcessorNews, DisabledFeedMakesNoRequestAndStartsNothing)
{
    server.setAnswer ("/v2/feed", { 200, "[]" });
    // The attribute disables the feed even though a working server and address are configured.
    writeSettings ("newsfeedDisabled=\"1\" " + serverAttributes());

    {
        QuorvitAudioProcessor processor;
        EXPECT_FALSE (processor.isNewsfeedEnabled());
        EXPECT_FALSE (processor.getNewsfeed().getThread().isThreadRunning());
        EXPECT_FALSE (processor.getNewsfeed().isTimerRunning());
        // Gives any fetch that had started time to reach the server before connections are
        // counted.
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }

    // Counted after the processor is destroyed, so nothing it started, or did at teardown, reached
    // the server.
    EXPECT_EQ (server.getConnectionCount(), 0);
    EXPECT_FALSE (settingsFolder().getChildFile ("newsfeed.xml").exists());
}

TEST_F (ProcessorNews, UnconfiguredFeedEndsAtOnceWithoutARequest)
{
    QuorvitAudioProcessor processor; // default settings: the reserved default address
    ASSERT_TRUE (processor.isNewsfeedEnabled());
    EXPECT_EQ (processor.getSettings().newsfeedAddress, "https://news.sorvelle.invalid");
    // With no settings file, the default address is used, and the fetch ends within 5 s with
    // status 0, meaning no HTTP answer.
    ASSERT_TRUE (waitFor ([&] { return processor.getNewsfeed().getThread().isFetchDone(); }, 5000));
    EXPECT_EQ (processor.getNewsfeed().getThread().getStatusCode(), 0);
}

TEST_F (ProcessorNews, DestroyingTheProcessorDuringAHungRequestDoesNotWait)
{
    LocalHttpServer::Answer never;
    // The server accepts the connection and request but never replies, leaving the fetch thread
    // blocked in it.
    never.neverAnswer = true;
    server.setAnswer ("/v2/feed", never);
    writeSettings (serverAttributes());

    auto processor = std::make_unique<QuorvitAudioProcessor>();
    // Waits until the request has reached the server, so destruction happens mid-request.
    ASSERT_TRUE (waitFor ([&] { return server.getRequests().size() == 1; }));

    const auto start = std::chrono::steady_clock::now();
    // Destruction must finish within 2 s, so the processor does not wait for the hung request to
    // end.
    processor.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (2));
}
