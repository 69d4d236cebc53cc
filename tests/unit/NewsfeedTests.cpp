// The news feed: address rules, the answer parser, the download thread against a real
// HTTP server on 127.0.0.1, and the store's reconciliation with the cache file.

#include "news/NewsfeedProcessor.h"
#include "news/NewsfeedThread.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tessaline::news;
using tessaline::test::LocalHttpServer;

namespace
{
const juce::String tag = "tessaline";
const juce::String utm = "?utm_source=tessaline&utm_medium=newsfeed&utm_campaign=plugin_newsfeed";
const std::string feedPath = "/v1/newsfeed";
const juce::String credentials = "tessaline:newsfeed";
const std::string expectedAuthorization = "Basic dGVzc2FsaW5lOm5ld3NmZWVk";

const std::string threeObjects = R"([
    {"id": 7, "title": "A", "url": "https://sorvelle.invalid/a", "tags": "tessaline"},
    {"id": 8, "title": "B", "url": "https://sorvelle.invalid/b?x=1", "tags": "news"},
    {"id": 9, "title": "C", "url": "https://sorvelle.invalid/c", "tags": "other"}
])";

std::string feedOf (std::initializer_list<int> ids)
{
    std::string json = "[";
    for (auto id : ids)
        json += (json.size() > 1 ? "," : "") + std::string (R"({"id":)") + std::to_string (id)
                + R"(,"title":"T)" + std::to_string (id) + R"(","url":"https://sorvelle.invalid/)" + std::to_string (id)
                + R"(","tags":"news"})";
    return json + "]";
}

LocalHttpServer::Answer withAuthorization (LocalHttpServer::Answer answer, const std::string& authorization)
{
    answer.requiredAuthorization = authorization;
    return answer;
}

LocalHttpServer::Answer withoutLength (LocalHttpServer::Answer answer)
{
    answer.sendContentLength = false;
    return answer;
}

LocalHttpServer::Answer neverAnswering()
{
    LocalHttpServer::Answer answer;
    answer.neverAnswer = true;
    return answer;
}

std::vector<Zem_NewsItem> parse (const std::string& text)
{
    return parseNewsAnswer (text.data(), text.size(), tag);
}

/** Waits (bounded) until the download thread has finished its one attempt. */
bool waitForFetch (const Zem_NewsfeedThread& thread, int timeoutMs = 15000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! thread.isFetchDone())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}
} // namespace

//==============================================================================
TEST (NewsfeedAddress, OnlyHttpsOrLoopbackHttpIsRequested)
{
    const struct
    {
        const char* address;
        bool allowed;
    } cases[] = {
        { "https://news.sorvelle.audio/v1/newsfeed", true },
        { "https://10.1.2.3:8443/feed", true },
        { "https://news.sorvelle.invalid/v1/newsfeed", false }, // the unconfigured default
        { "https://news.sorvelle.INVALID./feed", false },
        { "http://127.0.0.1:8080/feed", true },
        { "http://127.12.0.1/feed", true },
        { "http://localhost:9/feed", true },
        { "http://[::1]:9/feed", true },
        { "HTTP://127.0.0.1/feed", true },
        { "http://news.sorvelle.audio/feed", false },
        { "http://10.0.0.1/feed", false },
        { "http://127.0.0.1.example.com/feed", false },
        // Other spellings of 127.0.0.1, as the resolver reads them: still loopback.
        { "http://0x7f.0.0.1/feed", true },
        { "http://2130706433/feed", true },
        { "http://0x7f000002/feed", true },
        { "http://0x0a000001/feed", false },
        { "https://user:secret@news.sorvelle.audio/", false },
        { "https://news.sorvelle.audio /feed", false },
        { "http://127.0.0.1\\@evil.invalid/", false },
        { "ftp://127.0.0.1/feed", false },
        { "file:///etc/passwd", false },
        { "news.sorvelle.audio/feed", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isAllowedRequestAddress (c.address), c.allowed) << c.address;
}

TEST (NewsfeedAddress, AddressAndPathJoinWithOneSlash)
{
    EXPECT_EQ (joinAddress ("https://a.invalid", "v1/feed"), "https://a.invalid/v1/feed");
    EXPECT_EQ (joinAddress ("https://a.invalid/", "/v1/feed"), "https://a.invalid/v1/feed");
    EXPECT_EQ (joinAddress ("https://a.invalid//", ""), "https://a.invalid/");
}

TEST (NewsfeedAddress, OnlyWebUrlsAreOpenable)
{
    EXPECT_TRUE (isOpenableItemUrl ("https://sorvelle.invalid/a" + utm));
    EXPECT_TRUE (isOpenableItemUrl ("http://sorvelle.invalid/a?b=1" + utm));
    EXPECT_FALSE (isOpenableItemUrl ("javascript:alert(1)" + utm));
    EXPECT_FALSE (isOpenableItemUrl ("file:///etc/passwd" + utm));
    EXPECT_FALSE (isOpenableItemUrl ("mailto:someone@sorvelle.invalid"));
    EXPECT_FALSE (isOpenableItemUrl ("/usr/bin/xterm" + utm));
    EXPECT_FALSE (isOpenableItemUrl (utm));
}

//==============================================================================
TEST (NewsfeedAnswer, KeepsOwnAndGeneralNewsInOrderWithCampaignText)
{
    const auto items = parse (threeObjects);
    ASSERT_EQ (items.size(), 2u);

    EXPECT_EQ (items[0].id, 7);
    EXPECT_EQ (items[0].title, "A");
    EXPECT_EQ (items[0].url, "https://sorvelle.invalid/a" + utm);
    EXPECT_TRUE (items[0].isForThisPlugin);
    EXPECT_FALSE (items[0].read);

    EXPECT_EQ (items[1].id, 8);
    EXPECT_EQ (items[1].title, "B");
    // A url that already holds a "?" still gets the text with its own "?".
    EXPECT_EQ (items[1].url, "https://sorvelle.invalid/b?x=1" + utm);
    EXPECT_FALSE (items[1].isForThisPlugin);
}

TEST (NewsfeedAnswer, FieldsAndTagsAreReadStrictly)
{
    const struct
    {
        const char* json;
        int expectedCount;
        int firstId;
        const char* firstTitle;
    } cases[] = {
        { R"([{"id":"7","title":"A","url":"u","tags":"news"}])", 1, 0, "A" }, // a text id is no number
        { R"([{"id":7.9,"title":"A","url":"u","tags":"news"}])", 1, 7, "A" },
        { R"([{"id":1e300,"title":"A","url":"u","tags":"news"}])", 1, 2147483647, "A" },
        { R"([{"id":-1e300,"title":"A","url":"u","tags":"news"}])", 1, -2147483647 - 1, "A" },
        { R"([{"id":99999999999,"title":"A","url":"u","tags":"news"}])", 1, 2147483647, "A" },
        { R"([{"id":999999999999999999,"title":"A","url":"u","tags":"news"}])", 1, 2147483647, "A" },
        { R"([{"id":0.1234567890123456789012,"title":"A","url":"u","tags":"news"}])", 1, 0, "A" },
        { R"([{"title":{"x":1},"tags":"news"}])", 1, 0, "" }, // missing id, object title
        { R"([{"id":1,"tags":"News"}])", 0, 0, "" },          // case-sensitive
        { R"([{"id":1,"tags":"featured"}])", 0, 0, "" },
        { R"([{"id":1,"tags":"news "}])", 0, 0, "" },
        { R"([1, "news", ["news"], null])", 0, 0, "" }, // not objects: empty, dropped
        { R"([])", 0, 0, "" },
    };

    for (const auto& c : cases)
    {
        const auto items = parse (c.json);
        ASSERT_EQ ((int) items.size(), c.expectedCount) << c.json;
        if (c.expectedCount > 0)
        {
            EXPECT_EQ (items[0].id, c.firstId) << c.json;
            EXPECT_EQ (items[0].title, c.firstTitle) << c.json;
        }
    }

    // A missing url still carries the campaign text (what the browser would be asked to open).
    const auto noUrl = parse (R"([{"id":3,"tags":"news"}])");
    ASSERT_EQ (noUrl.size(), 1u);
    EXPECT_EQ (noUrl[0].url, utm);
}

TEST (NewsfeedAnswer, HostileOrBrokenAnswersGiveNoItems)
{
    const std::string valid = R"([{"id":1,"title":"A","url":"u","tags":"news"}])";

    std::string deep (100000, '[');
    std::string deepInObject = "[{\"id\":1,\"tags\":\"news\",\"x\":" + std::string (20, '[') + std::string (20, ']') + "}]";
    std::string withZero = valid;
    withZero.insert (5, 1, '\0');
    std::string badUtf8 = R"([{"id":1,"title":")" + std::string ("\xC3\x28") + R"(","tags":"news"}])";
    std::string huge = "[" + std::string (maxAnswerBytes, ' ') + valid.substr (1);
    // JUCE's parser would overflow a signed 64-bit value reading it.
    std::string longInteger = R"([{"id":1,"tags":"news","x":-)" + std::string (19, '3') + "}]";

    const std::string cases[] = {
        "",
        "not json",
        "{\"id\":1,\"tags\":\"news\"}",
        "42",
        "\"news\"",
        valid.substr (0, valid.size() - 1),
        deep,
        deepInObject,
        withZero,
        badUtf8,
        huge,
        longInteger,
    };

    for (const auto& text : cases)
        EXPECT_TRUE (parse (text).empty()) << text.substr (0, 60);

    // Nesting inside strings does not count.
    EXPECT_EQ (parse (R"([{"id":1,"title":")" + std::string (100, '[') + R"(","tags":"news"}])").size(), 1u);
}

TEST (NewsfeedAnswer, NestingIsCountedWithTheJsonParsersOwnGrammar)
{
    // Each answer holds one kept item when JUCE's parser may read it, so 1 means
    // "parsed", 0 "refused before the parser". Brackets inside any string form of the
    // parser do not count; brackets the parser would recurse into always do.
    const auto item = [] (const std::string& extra) { return R"({"id":1,"tags":"news")" + extra + "}"; };
    const auto nest = [] (int levels) { return std::string ((size_t) levels, '[') + std::string ((size_t) levels, ']'); };
    const std::string huge = std::string (60000, '[') + std::string (60000, ']');

    const struct
    {
        std::string json;
        int items;
    } cases[] = {
        // Single-quoted strings are strings to the parser, with either quote inside.
        { "[" + item (R"(,"t":'[[[["{{{{')") + "]", 1 },
        { "['\"'," + item ("") + "]", 1 },
        { "['\"'," + huge + "]", 0 }, // the quote hides nothing
        { "[\"'\"," + huge + "]", 0 },
        // Escapes of both quotes, and an escaped backslash that ends the string.
        { "[" + item (R"(,"t":"a\"[[[[\"'\'")") + "]", 1 },
        { "[" + item (R"(,"t":'it\'s [[[[ \"')") + "]", 1 },
        { "[" + item (R"(,"t":"a\\")") + "," + huge + "]", 0 },
        { "[" + item (R"(,"t":'a\\')") + "," + huge + "]", 0 },
        { "[" + item (R"(,"t":"\u005B\/\x")") + "]", 1 },
        { "[" + item (R"(,"t":"\u00")") + "]", 0 },
        { "[" + item (R"(,"t":"\u0000")") + "]", 0 },
        // A '-' makes the parser take the next character as a digit, a quote included.
        { "[-\"," + huge + "]", 0 },
        { "[-'," + huge + "]", 0 },
        { "[- 5," + item ("") + "]", 1 },
        // The parser has no comments.
        { "[" + item ("") + "/* [[[[ */]", 0 },
        { "[" + item ("") + "// [[[[\n]", 0 },
        // What else the parser takes, and what it does not.
        { "[" + item (",") + ",]", 1 },        // trailing commas
        { "[" + item (R"(,'t':1)") + "]", 0 }, // keys only in double quotes
        { "[" + item (R"(,"":1)") + "]", 0 },  // no empty key
        { "[" + item ("") + "] [", 0 },        // nothing after the array
        { "[" + item ("") + "]\r\n\t ", 1 },
        { "[" + item (",\"x\":tru") + "]", 0 },
        // Numbers: the integer part and the exponent are read without overflow checks.
        { "[" + item (",\"x\":-" + std::string (18, '9')) + "]", 1 },
        { "[" + item (",\"x\":" + std::string (19, '9') + ".5") + "]", 0 },
        { "[" + item (",\"x\":1." + std::string (40, '9') + "e-5") + "]", 1 },
        { "[" + item (",\"x\":1e" + std::string (9, '9')) + "]", 1 },
        { "[" + item (",\"x\":1e" + std::string (10, '9')) + "]", 0 },
        { "[" + item (",\"x\":1e+") + "]", 0 },
        // Depth: the array and the item are two levels, the limit is 16.
        { "[" + item (",\"x\":" + nest (maxAnswerNesting - 2)) + "]", 1 },
        { "[" + item (",\"x\":" + nest (maxAnswerNesting - 1)) + "]", 0 },
        { "[" + item (",\"x\":[{\"y\":" + nest (maxAnswerNesting - 4) + "}]") + "]", 1 },
        { "[" + item (",\"x\":[{\"y\":" + nest (maxAnswerNesting - 3) + "}]") + "]", 0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ ((int) parse (c.json).size(), c.items) << c.json.substr (0, 80);
        EXPECT_EQ (hasParsableStructure (c.json.data(), c.json.size()), c.items == 1) << c.json.substr (0, 80);
    }
}

//==============================================================================
TEST (NewsfeedThread, SendsOneAuthenticatedGetAndParsesTheAnswer)
{
    LocalHttpServer server;
    server.setAnswer (feedPath, withAuthorization ({ 200, threeObjects }, expectedAuthorization));

    Zem_NewsfeedThread thread;
    EXPECT_EQ (thread.getThreadName(), "Newsfeed Thread");
    thread.setRequest ({ server.getAddress() + "/", "/v1/newsfeed", credentials }, tag);
    thread.startThread();
    ASSERT_TRUE (waitForFetch (thread));

    EXPECT_EQ (thread.getStatusCode(), 200);
    ASSERT_EQ (thread.getItems().size(), 2u);
    EXPECT_EQ (thread.getItems()[0].id, 7);

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].path, feedPath);
    EXPECT_EQ (requests[0].headers.at ("content-type"), "application/json");
    EXPECT_EQ (requests[0].headers.at ("authorization"), expectedAuthorization);
}

TEST (NewsfeedThread, FailedAnswersEndTheAttemptWithNoItems)
{
    LocalHttpServer server;
    const std::string oversized = "[" + std::string (maxAnswerBytes + 10, ' ') + "]";

    const struct
    {
        const char* name;
        LocalHttpServer::Answer answer;
        juce::String credentials;
    } cases[] = {
        { "wrong password", withAuthorization ({ 200, threeObjects }, expectedAuthorization), "tessaline:wrong" },
        { "not found", { 404, threeObjects }, credentials },
        { "server error", { 500, threeObjects }, credentials },
        { "not JSON", { 200, "<html>news</html>" }, credentials },
        { "huge with length", { 200, oversized }, credentials },
        { "huge until close", withoutLength ({ 200, oversized }), credentials },
    };

    for (const auto& c : cases)
    {
        server.setAnswer (feedPath, c.answer);

        Zem_NewsfeedThread thread;
        thread.setRequest ({ server.getAddress(), feedPath, c.credentials }, tag);
        thread.startThread();
        ASSERT_TRUE (waitForFetch (thread)) << c.name;
        EXPECT_TRUE (thread.getItems().empty()) << c.name;
    }

    // Nothing listening, and an address that is refused without a request.
    for (const auto* address : { "http://127.0.0.1:1", "http://news.sorvelle.invalid" })
    {
        const auto before = server.getRequests().size();
        Zem_NewsfeedThread thread;
        thread.setRequest ({ address, feedPath, credentials }, tag);
        thread.startThread();
        ASSERT_TRUE (waitForFetch (thread)) << address;
        EXPECT_TRUE (thread.getItems().empty()) << address;
        EXPECT_EQ (thread.getStatusCode(), 0) << address;
        EXPECT_EQ (server.getRequests().size(), before);
    }
}

TEST (NewsfeedThread, DestroyingItWhileTheServerNeverAnswersReturnsPromptly)
{
    LocalHttpServer server;
    server.setAnswer (feedPath, neverAnswering());

    auto thread = std::make_unique<Zem_NewsfeedThread>();
    thread->setRequest ({ server.getAddress(), feedPath, credentials }, tag);
    thread->startThread();

    // Wait until the request is in flight.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (server.getRequests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    ASSERT_EQ (server.getRequests().size(), 1u);
    EXPECT_FALSE (thread->isFetchDone());

    // The bound only tells a cancelled request from one left to time out (4 s to
    // connect, 10 s in all); the figure itself is measured by the benchmark.
    const auto start = std::chrono::steady_clock::now();
    thread.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (2));
}

//==============================================================================
namespace
{
/** A store run against the local server, reconciled as the 500 ms poll would do it. */
class NewsfeedStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("news-store", "", false);
        ASSERT_TRUE (folder.createDirectory());
        cacheFile = folder.getChildFile ("newsfeed.xml");
    }

    void TearDown() override { folder.deleteRecursively(); }

    std::unique_ptr<Zem_NewsfeedProcessor> run (LocalHttpServer::Answer answer, juce::File cache = {})
    {
        server.setAnswer (feedPath, std::move (answer));
        auto store = std::make_unique<Zem_NewsfeedProcessor>();
        store->setCacheFile ((cache == juce::File() ? cacheFile : cache).getFullPathName());
        store->setNewsTag (tag);
        store->setEndpoint ({ server.getAddress(), feedPath, credentials });
        store->start();

        EXPECT_TRUE (waitForFetch (store->getThread()));
        EXPECT_FALSE (store->isNewsReady());
        store->timerCallback();
        EXPECT_TRUE (store->isNewsReady());
        EXPECT_FALSE (store->isTimerRunning());
        return store;
    }

    LocalHttpServer::Answer feed (std::initializer_list<int> ids) { return { 200, feedOf (ids) }; }

    /** The cache as (newsID, newsRead, isForThisPlugin) triples, in file order. */
    std::vector<std::tuple<int, bool, bool>> cacheEntries() const
    {
        std::vector<std::tuple<int, bool, bool>> entries;
        auto xml = juce::parseXML (cacheFile);
        if (xml == nullptr)
            return entries;
        EXPECT_TRUE (xml->hasTagName ("NEWSFEED"));
        for (auto* e : xml->getChildIterator())
        {
            EXPECT_TRUE (e->hasTagName ("NEWS_ITEM"));
            entries.emplace_back (e->getIntAttribute ("newsID"), e->getBoolAttribute ("newsRead"), e->getBoolAttribute ("isForThisPlugin"));
        }
        return entries;
    }

    LocalHttpServer server;
    juce::File folder, cacheFile;
};

using Entry = std::tuple<int, bool, bool>;
} // namespace

TEST_F (NewsfeedStoreTest, FirstRunWritesEveryItemUnreadAndMarkingReadRewritesIt)
{
    auto store = run ({ 200, threeObjects });
    EXPECT_EQ (store->getItems().size(), 2u);
    EXPECT_EQ (store->getUnreadCount(), 2);
    EXPECT_TRUE (store->getHasUnread());
    EXPECT_EQ (cacheEntries(), (std::vector<Entry> { { 7, false, true }, { 8, false, false } }));

    const auto text = cacheFile.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("<NEWS_ITEM newsID=\"7\" newsRead=\"0\" isForThisPlugin=\"1\"/>"));

    store->markAllNewsRead();
    EXPECT_EQ (store->getUnreadCount(), 0);
    EXPECT_FALSE (store->getHasUnread());
    EXPECT_EQ (cacheEntries(), (std::vector<Entry> { { 7, true, true }, { 8, true, false } }));
    ASSERT_EQ (store->getReadStates().size(), 2u);
    EXPECT_TRUE (store->getReadStates()[1].newsRead);
}

TEST_F (NewsfeedStoreTest, LaterRunsCountWhatTheCacheDoesNotKnow)
{
    const struct
    {
        const char* name;
        std::initializer_list<int> ids;
        int unread;
    } cases[] = {
        { "same items", { 2, 1 }, 0 },
        { "a new item first", { 3, 2, 1 }, 1 },
        { "one item fewer", { 2 }, 0 },
        { "same count, new first", { 3, 1 }, 1 },
    };

    for (const auto& c : cases)
    {
        cacheFile.deleteFile();
        run (feed ({ 2, 1 }))->markAllNewsRead();
        ASSERT_EQ (cacheEntries(), (std::vector<Entry> { { 2, true, false }, { 1, true, false } })) << c.name;

        auto store = run (feed (c.ids));
        EXPECT_EQ (store->getItems().size(), c.ids.size()) << c.name;
        EXPECT_EQ (store->getUnreadCount(), c.unread) << c.name;
        EXPECT_EQ (store->getHasUnread(), c.unread > 0) << c.name;
        // A changed list is not written back until the menu has been seen.
        EXPECT_EQ (cacheEntries().size(), 2u) << c.name;
    }
}

TEST_F (NewsfeedStoreTest, UnseenItemsStayUnreadAcrossRuns)
{
    run (feed ({ 5, 4 }));
    EXPECT_EQ (run (feed ({ 5, 4 }))->getUnreadCount(), 2);
    // Known to the cache but never seen: still unread beside the new one.
    EXPECT_EQ (run (feed ({ 6, 5, 4 }))->getUnreadCount(), 3);
}

TEST_F (NewsfeedStoreTest, ReplacedMiddleItemIsUnreadUntilSeen)
{
    run (feed ({ 3, 2, 1 }))->markAllNewsRead();

    // Same first item, same count: only the ids tell the new item apart.
    auto store = run (feed ({ 3, 5, 1 }));
    EXPECT_EQ (store->getUnreadCount(), 1);
    EXPECT_TRUE (store->getHasUnread());

    store->markAllNewsRead();
    EXPECT_EQ (store->getUnreadCount(), 0);
    EXPECT_EQ (cacheEntries(), (std::vector<Entry> { { 3, true, false }, { 5, true, false }, { 1, true, false } }));
    EXPECT_EQ (run (feed ({ 3, 5, 1 }))->getUnreadCount(), 0);
}

TEST_F (NewsfeedStoreTest, FailedDownloadWithACacheGivesNothingUnread)
{
    run (feed ({ 2, 1 }));

    auto store = run ({ 404, "" });
    EXPECT_TRUE (store->getItems().empty());
    EXPECT_EQ (store->getUnreadCount(), 0);
    EXPECT_FALSE (store->getHasUnread());
    EXPECT_EQ (cacheEntries().size(), 2u);

    // Nothing unread: marking read leaves the cache alone.
    store->markAllNewsRead();
    EXPECT_EQ (cacheEntries(), (std::vector<Entry> { { 2, false, false }, { 1, false, false } }));
}

TEST_F (NewsfeedStoreTest, FailedFirstRunWritesAnEmptyCache)
{
    auto store = run ({ 404, "" });
    EXPECT_TRUE (cacheFile.existsAsFile());
    EXPECT_TRUE (cacheEntries().empty());
    EXPECT_EQ (store->getUnreadCount(), 0);
}

TEST_F (NewsfeedStoreTest, UnreadableCacheHoldsNoReadStates)
{
    const juce::String contents[] = {
        "",
        "not xml at all",
        "<NEWSFEED><NEWS_ITEM newsID=\"2\" newsRead=\"1\"",
        "<OTHER><NEWS_ITEM newsID=\"2\" newsRead=\"1\" isForThisPlugin=\"0\"/></OTHER>",
        "<newsfeed><NEWS_ITEM newsID=\"2\" newsRead=\"1\" isForThisPlugin=\"0\"/></newsfeed>",
        "<!DOCTYPE NEWSFEED [<!ENTITY x SYSTEM \"/etc/passwd\">]><NEWSFEED><NEWS_ITEM newsID=\"2\" newsRead=\"1\"/></NEWSFEED>",
        "<NEWSFEED>" + juce::String::repeatedString ("<a>", 5000) + "</NEWSFEED>",
        "<?xml version=\"1.0\"?><NEWSFEED><NEWS_ITEM newsID=\"2\" newsRead=\"1\"/><?pi?>text</NEWSFEED>",
    };

    for (const auto& content : contents)
    {
        ASSERT_TRUE (cacheFile.replaceWithText (content));
        auto store = run (feed ({ 2, 1 }));
        EXPECT_TRUE (store->getReadStates().empty()) << content.substring (0, 40);
        EXPECT_EQ (store->getUnreadCount(), 2) << content.substring (0, 40);

        // Seeing the menu replaces it with a proper cache.
        store->markAllNewsRead();
        EXPECT_EQ (cacheEntries(), (std::vector<Entry> { { 2, true, false }, { 1, true, false } }));
    }
}

TEST_F (NewsfeedStoreTest, ReadStatesFollowTheFileLoosely)
{
    ASSERT_TRUE (cacheFile.replaceWithText ("<NEWSFEED><NEWS_ITEM newsID=\" 2x\" newsRead=\"yes\" isForThisPlugin=\"T\"/>"
                                            "<OTHER newsID=\"9\"/><news_item newsID=\"9\"/><NEWS_ITEM/></NEWSFEED>"));
    auto store = run (feed ({ 2, 0 }));
    ASSERT_EQ (store->getReadStates().size(), 2u);
    EXPECT_EQ (store->getReadStates()[0].newsID, 2);
    EXPECT_TRUE (store->getReadStates()[0].newsRead);
    EXPECT_TRUE (store->getReadStates()[0].isForThisPlugin);
    EXPECT_EQ (store->getReadStates()[1].newsID, 0);
    EXPECT_FALSE (store->getReadStates()[1].newsRead);
    EXPECT_EQ (store->getUnreadCount(), 1); // id 0 is known only as unread
}

TEST_F (NewsfeedStoreTest, CacheThatCannotBeWrittenLeavesTheCountAtZero)
{
    const auto missingFolder = folder.getChildFile ("missing/newsfeed.xml");
    auto store = run (feed ({ 2, 1 }), missingFolder);
    EXPECT_EQ (store->getItems().size(), 2u);
    EXPECT_TRUE (store->getReadStates().empty());
    EXPECT_EQ (store->getUnreadCount(), 0);
    EXPECT_FALSE (missingFolder.exists());

    // A folder in the cache file's place is never replaced.
    ASSERT_TRUE (cacheFile.createDirectory());
    auto second = run (feed ({ 2, 1 }));
    EXPECT_TRUE (cacheFile.isDirectory());
    EXPECT_EQ (second->getUnreadCount(), 0);
}

TEST (NewsfeedStore, DestroyingTheStoreWhileTheServerNeverAnswersReturnsPromptly)
{
    LocalHttpServer server;
    server.setAnswer (feedPath, neverAnswering());

    auto store = std::make_unique<Zem_NewsfeedProcessor>();
    store->setNewsTag (tag);
    store->setEndpoint ({ server.getAddress(), feedPath, credentials });
    store->start();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (server.getRequests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    ASSERT_EQ (server.getRequests().size(), 1u);

    const auto start = std::chrono::steady_clock::now();
    store.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (2));
}
