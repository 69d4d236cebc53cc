#pragma once

#include "news/NewsItem.h"
#include "news/NewsfeedDefaults.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace tessaline::news
{

/** Where the news come from: the server's base address, the request path below it and
    the "user:password" text of the basic authentication. Kept in the settings file;
    the credentials are never logged or shown. */
struct Endpoint
{
    juce::String address;
    juce::String path;
    juce::String credentials;
};

/** Largest answer that is read; the feed is a few kilobytes. A longer answer is
    abandoned and gives no items. */
inline constexpr std::size_t maxAnswerBytes = std::size_t { 1024 } * 1024;

/** Deepest nesting of arrays and objects accepted in an answer. The feed needs 2; the
    JSON parser recurses per level, so a hostile answer must not reach it deeper. */
inline constexpr int maxAnswerNesting = 16;

/** Time allowed to connect (DNS, TCP and TLS), and for the whole request. */
inline constexpr int connectTimeoutMs = 4000;
inline constexpr int requestTimeoutMs = 10000;

/** The request address: base address and path with exactly one "/" between them. */
juce::String joinAddress (const juce::String& address, const juce::String& path);

/** True when the address may be requested: https, or plain http to a loopback host
    (127.0.0.0/8, localhost, [::1]). Userinfo in the address is refused (the
    credentials travel in the Authorization header only), and so are names under the
    reserved ".invalid" domain. */
bool isAllowedRequestAddress (const juce::String& address);

/** True for an item url that may be handed to the browser: http or https only. */
bool isOpenableItemUrl (const juce::String& url);

/** True when JUCE's JSON parser may be given the text: it is one array or object, read
    with that parser's own grammar (strings in either quote, its escapes, its numbers,
    trailing commas, no comments), nested at most maxAnswerNesting deep, with no
    integer part over 18 digits and no exponent over 9 digits (the parser accumulates
    both without an overflow check), and nothing but blanks after it. Never looser
    than the parser: whatever passes here the parser reads in full, and it recurses no
    deeper than counted here. Expects UTF-8 without zero bytes (parseNewsAnswer checks
    both first). Reads without recursion; any thread; no allocation. */
bool hasParsableStructure (const char* data, std::size_t size) noexcept;

/** Turns the body of a 200 answer into the kept items: a JSON array whose elements
    give "id", "title", "url" and "tags" (an element that is not an object gives empty
    values); items tagged exactly with `tag` are kept as this plug-in's own, items
    tagged exactly "news" as general news, the rest are dropped. Each url gets
    "?utm_source=" + tag + "&utm_medium=newsfeed&utm_campaign=plugin_newsfeed"
    appended, even when it already holds a "?".

    Defensive: a body larger than maxAnswerBytes, not UTF-8, holding a zero byte,
    failing hasParsableStructure (too deep, numbers too long, not JSON as JUCE's
    parser reads it) or not an array gives no items.
    Any thread; allocates. */
std::vector<Zem_NewsItem> parseNewsAnswer (const char* data, std::size_t size, const juce::String& tag);

} // namespace tessaline::news

//==============================================================================
/** Downloads the news once, in the background: one GET of the endpoint with a JSON
    content type and basic authentication, then the answer parsed into items.

    The owner sets the endpoint and tag, then starts the thread; it reads the items
    only after isFetchDone() has returned true (the flag is stored with release
    ordering after the list is complete, and the thread never touches the list
    again). Destroying the object cancels a running request at once: the thread is
    asked to exit and its wait on the network is woken, so the destructor returns
    within milliseconds even when the server never answers (the 14 s limit of the
    join is only a backstop). */
class Zem_NewsfeedThread : public juce::Thread
{
public:
    Zem_NewsfeedThread();
    ~Zem_NewsfeedThread() override;

    /** Call before startThread(). */
    void setRequest (const tessaline::news::Endpoint& endpointToUse, const juce::String& tag);

    void run() override;

    /** True once the one attempt has ended, whatever its outcome. Any thread. */
    bool isFetchDone() const noexcept { return fetchDone.load (std::memory_order_acquire); }

    /** The kept items; read only after isFetchDone() returned true. */
    const std::vector<Zem_NewsItem>& getItems() const noexcept;

    /** The HTTP status of the answer, or 0 when none arrived. Valid after isFetchDone(). */
    int getStatusCode() const noexcept { return statusCode; }

    /** Asks the thread to exit and wakes a request that is waiting on the network.
        Any thread; returns at once. */
    void cancel();

private:
    /** Performs the request; returns the body of a 200 answer within the size limit,
        or nothing. */
    bool fetch (std::string& body);
    /** Runs a configured request (curl multi and easy handles) until it ends or the
        thread is told to exit, where a cancel can wake it; returns curl's result code
        for it (aborted when cut short). */
    int performRequest (void* multiHandle, void* easyHandle);

    tessaline::news::Endpoint endpoint;
    juce::String newsTag;
    std::vector<Zem_NewsItem> items;
    int statusCode = 0;
    std::atomic<bool> fetchDone { false };

    /** Guards activeRequest, the transfer a cancel has to wake. */
    std::mutex requestLock;
    void* activeRequest = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_NewsfeedThread)
};
