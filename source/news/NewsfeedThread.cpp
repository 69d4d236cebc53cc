/*
 * Builds, checks and sends the one news request, then turns the answer into the items the bell
 * lists. The address is joined from the endpoint's parts and parsed once with curl's own URL
 * parser. It must use https, or http to a loopback host; it must hold no credentials and lie
 * outside ".invalid". curl is then given that same parsed handle. run() makes a single attempt on
 * the download thread: fetch drives an easy handle through a multi handle, so cancel() on another
 * thread can wake its poll through the activeRequest pointer that requestLock guards.
 */
#include "news/NewsfeedThread.h"
#include "news/JsonShapeReader.h"
#include "common/Utf8.h"

#include <curl/curl.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace tessaline::news
{

juce::String joinAddress (const juce::String& address, const juce::String& path)
{
    auto base = address;
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);

    auto tail = path;
    while (tail.startsWithChar ('/'))
        tail = tail.substring (1);

    return tail.isEmpty() ? base + "/" : base + "/" + tail;
}

namespace
{
struct CurlUrlDeleter
{
    void operator() (CURLU* handle) const noexcept { curl_url_cleanup (handle); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

struct CurlStringDeleter
{
    void operator() (char* text) const noexcept { curl_free (text); }
};

// Empty text when curl lacks the part or fails; fromUTF8 copies curl's string before the owning
// pointer releases it with curl_free.
juce::String getUrlPart (CURLU* handle, CURLUPart part)
{
    char* raw = nullptr;
    if (curl_url_get (handle, part, &raw, 0) != CURLUE_OK || raw == nullptr)
        return {};
    std::unique_ptr<char, CurlStringDeleter> owned (raw);
    return juce::String::fromUTF8 (raw);
}

bool isLoopbackHost (const juce::String& host)
{
    if (host.equalsIgnoreCase ("localhost") || host == "[::1]")
        return true;

    juce::StringArray parts;
    parts.addTokens (host, ".", {});
    if (parts.size() != 4)
        return false;

    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 3 || ! part.containsOnly ("0123456789") || part.getIntValue() > 255)
            return false;

    return parts[0].getIntValue() == 127;
}

/** Parses an absolute address with curl's own parser, so the host checked here is
    the host curl connects to. Returns the scheme in lower case, or nothing. */
CurlUrl parseAddress (const juce::String& address, juce::String& scheme, juce::String& host)
{
    // Control characters, blanks and backslashes are where URL parsers disagree.
    for (auto c : address)
        if (c <= ' ' || c == 0x7f || c == '\\')
            return {};

    // A null handle from curl_url() and an address curl cannot parse both give an empty result.
    CurlUrl handle (curl_url());
    if (handle == nullptr || curl_url_set (handle.get(), CURLUPART_URL, address.toRawUTF8(), 0) != CURLUE_OK)
        return {};

    scheme = getUrlPart (handle.get(), CURLUPART_SCHEME).toLowerCase();
    host = getUrlPart (handle.get(), CURLUPART_HOST);

    // An address with a user or password is refused, so credentials travel only in the
    // Authorization header that fetch builds.
    if (host.isEmpty()
        || getUrlPart (handle.get(), CURLUPART_USER).isNotEmpty()
        || getUrlPart (handle.get(), CURLUPART_PASSWORD).isNotEmpty())
        return {};

    return handle;
}

bool isAllowedScheme (const juce::String& scheme, const juce::String& host)
{
    return scheme == "https" || (scheme == "http" && isLoopbackHost (host));
}

/** Names under the reserved ".invalid" domain can never exist: no lookup is spent on them. */
bool isReservedInvalidHost (const juce::String& host)
{
    // Lower-cased, with trailing dots trimmed, so "News.Example.INVALID." is caught as well.
    const auto name = host.trimCharactersAtEnd (".").toLowerCase();
    return name == "invalid" || name.endsWith (".invalid");
}

/** The parsed address when it may be requested, else nothing; curl is handed this very
    handle, so it connects to the host that was checked. */
CurlUrl parseRequestAddress (const juce::String& address, bool& isHttps)
{
    juce::String scheme, host;
    auto handle = parseAddress (address, scheme, host);
    if (handle == nullptr || ! isAllowedScheme (scheme, host) || isReservedInvalidHost (host))
        return {};

    // isHttps later picks the only protocol curl may use and whether any proxy is bypassed.
    isHttps = scheme == "https";
    return handle;
}

// Ints and bools pass through unchanged. Int64 and double values are truncated toward zero and
// clamped to int's range, so 3.9 gives 3 and 1e12 gives the largest int; strings, objects,
// infinities and NaN give 0.
int toItemId (const juce::var& value) noexcept
{
    if (value.isInt() || value.isBool())
        return (int) value;

    double number = 0.0;
    if (value.isInt64())
        number = (double) (juce::int64) value;
    else if (value.isDouble())
        number = (double) value;
    else
        return 0;

    // Out-of-range numbers must not reach an integer conversion (undefined behaviour).
    if (! std::isfinite (number))
        return 0;
    number = std::trunc (number);
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), number);
}

// Strings and numbers become their text; bools, arrays, objects and void give empty text.
juce::String toItemText (const juce::var& value)
{
    if (value.isString() || value.isInt() || value.isInt64() || value.isDouble())
        return value.toString();
    return {};
}
} // namespace

bool isAllowedRequestAddress (const juce::String& address)
{
    bool isHttps = false;
    return parseRequestAddress (address, isHttps) != nullptr;
}

bool isOpenableItemUrl (const juce::String& url)
{
    juce::String scheme, host;
    return parseAddress (url, scheme, host) != nullptr && (scheme == "https" || scheme == "http");
}

bool hasParsableStructure (const char* data, std::size_t size) noexcept
{
    return data != nullptr && JsonShapeReader<maxAnswerNesting> (data, size).isReadable();
}

// Every screen runs before JUCE's parser sees the text. The size cap, a zero byte (which the
// parser takes for the end of the text), invalid UTF-8 or a shape the parser cannot take within
// maxAnswerNesting each yield an empty list. So does a top-level value that is not an array.
std::vector<Zem_NewsItem> parseNewsAnswer (const char* data, std::size_t size, const juce::String& tag)
{
    std::vector<Zem_NewsItem> kept;

    if (data == nullptr || size == 0 || size > maxAnswerBytes
        || std::memchr (data, 0, size) != nullptr
        || ! isValidUtf8 (data, size)
        || ! hasParsableStructure (data, size))
        return kept;

    juce::var answer;
    if (juce::JSON::parse (juce::String::fromUTF8 (data, (int) size), answer).failed())
        return kept;

    const auto* array = answer.getArray();
    if (array == nullptr)
        return kept;

    // With tag "tessaline", every url gets
    // "?utm_source=tessaline&utm_medium=newsfeed&utm_campaign=plugin_newsfeed" appended.
    const juce::String campaign = "?utm_source=" + tag + "&utm_medium=newsfeed&utm_campaign=plugin_newsfeed";

    for (const auto& element : *array)
    {
        Zem_NewsItem item;

        if (element.isObject())
        {
            item.id = toItemId (element["id"]);
            item.title = toItemText (element["title"]);
            item.url = toItemText (element["url"]);
            item.tags = toItemText (element["tags"]);
        }

        item.url += campaign;
        item.read = false;
        // Tags compare as whole strings: "tessaline" and "news" are kept, while "tessaline,news"
        // matches neither and is dropped.
        item.isForThisPlugin = (item.tags == tag);

        if (item.isForThisPlugin || item.tags == "news")
            kept.push_back (std::move (item));
    }

    return kept;
}

} // namespace tessaline::news

//==============================================================================
using namespace tessaline::news;

namespace
{
void initialiseCurlOnce()
{
    // curl_global_init is thread-safe in the libcurl this links (7.84 and later),
    // but is run once all the same; it is never undone while the process lives.
    static std::once_flag once;
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}

struct Transfer
{
    std::string body;
    bool tooLarge = false;
};

// curl calls this for each received chunk. Returning anything but the chunk's byte count makes
// curl end the transfer with an error, and tooLarge records that the cap was the reason.
size_t writeAnswer (char* data, size_t size, size_t count, void* userData)
{
    auto& transfer = *static_cast<Transfer*> (userData);
    const auto bytes = size * count;

    if (transfer.body.size() + bytes > maxAnswerBytes)
    {
        transfer.tooLarge = true;
        return 0; // aborts the transfer
    }

    transfer.body.append (data, bytes);
    return bytes;
}

struct EasyDeleter
{
    void operator() (CURL* handle) const noexcept { curl_easy_cleanup (handle); }
};
struct MultiDeleter
{
    void operator() (CURLM* handle) const noexcept { curl_multi_cleanup (handle); }
};
struct ListDeleter
{
    void operator() (curl_slist* list) const noexcept { curl_slist_free_all (list); }
};

/** Sets every option of the one GET request; false when curl refuses any. */
bool configureRequest (CURL* handle, CURLU* url, bool isHttps, curl_slist* headers, Transfer* transfer)
{
    // The chain stops at the first option curl refuses. The protocol list holds only the checked
    // scheme, and redirects are not followed, so a 3xx answer later fails the status check.
    // NOSIGNAL keeps curl from using signals on this thread, and the file-size limit lets curl
    // refuse an announced oversize body early.
    bool configured = curl_easy_setopt (handle, CURLOPT_CURLU, url) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_PROTOCOLS_STR, isHttps ? "https" : "http") == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_HTTPGET, 1L) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_HTTPHEADER, headers) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT_MS, (long) connectTimeoutMs) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_TIMEOUT_MS, (long) requestTimeoutMs) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) maxAnswerBytes) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, writeAnswer) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_WRITEDATA, transfer) == CURLE_OK
                      && curl_easy_setopt (handle, CURLOPT_USERAGENT, "Tessaline/" JucePlugin_VersionString) == CURLE_OK;

#if LIBCURL_VERSION_NUM >= 0x075700
    // A cancelled request must not wait for a name lookup still running in
    // curl's resolver thread.
    configured = configured && curl_easy_setopt (handle, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
#endif

    // A loopback address never goes through a proxy from the environment.
    if (configured && ! isHttps)
        configured = curl_easy_setopt (handle, CURLOPT_NOPROXY, "*") == CURLE_OK;

    return configured;
}
} // namespace

Zem_NewsfeedThread::Zem_NewsfeedThread() : juce::Thread ("Newsfeed Thread") {}

// Cancelling first wakes a running poll, so stopThread's wait of up to 14 seconds normally ends as
// soon as the current curl call returns.
Zem_NewsfeedThread::~Zem_NewsfeedThread()
{
    cancel();
    stopThread (14000);
}

// run() reads endpoint and newsTag without a lock, so they may only change before the thread
// starts.
void Zem_NewsfeedThread::setRequest (const Endpoint& endpointToUse, const juce::String& tag)
{
    jassert (! isThreadRunning());
    endpoint = endpointToUse;
    newsTag = tag;
}

const std::vector<Zem_NewsItem>& Zem_NewsfeedThread::getItems() const noexcept
{
    jassert (isFetchDone());
    return items;
}

// The exit flag is set before the wakeup, so the woken loop sees it. The wakeup happens under
// requestLock, and performRequest clears activeRequest under the same lock before fetch can
// destroy the multi handle, so a handle that is gone is never woken.
void Zem_NewsfeedThread::cancel()
{
    signalThreadShouldExit();

    const std::lock_guard<std::mutex> lock (requestLock);
    if (activeRequest != nullptr)
        curl_multi_wakeup (static_cast<CURLM*> (activeRequest));
}

void Zem_NewsfeedThread::run()
{
    // One attempt per instance, whatever its outcome: no retry.
    if (! threadShouldExit())
    {
        std::string body;
        if (fetch (body) && ! threadShouldExit())
            items = parseNewsAnswer (body.data(), body.size(), newsTag);
    }

    // Stored last with release order: a reader that loads true with acquire order also sees the
    // items written above.
    fetchDone.store (true, std::memory_order_release);
}

// curl_multi_perform advances the transfer, and curl_multi_poll waits up to 1000 ms or until
// cancel() wakes it; the exit flag is checked each round.
int Zem_NewsfeedThread::performRequest (void* multiHandle, void* easyHandle)
{
    auto* multi = static_cast<CURLM*> (multiHandle);
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        activeRequest = multi;
    }

    int running = 1;
    while (running > 0 && ! threadShouldExit())
    {
        if (curl_multi_perform (multi, &running) != CURLM_OK)
            break;

        if (running > 0 && curl_multi_poll (multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
            break;
    }

    {
        const std::lock_guard<std::mutex> lock (requestLock);
        activeRequest = nullptr;
    }

    // A transfer that never reports done (cancelled, or a multi call failing) keeps the aborted
    // code, so fetch treats it as a failure.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    int messagesLeft = 0;
    while (auto* message = curl_multi_info_read (multi, &messagesLeft))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easyHandle)
            result = message->data.result;
    return (int) result;
}

bool Zem_NewsfeedThread::fetch (std::string& body)
{
    const auto address = joinAddress (endpoint.address, endpoint.path);

    initialiseCurlOnce();

    bool isHttps = false;
    const auto url = parseRequestAddress (address, isHttps);
    if (url == nullptr)
        return false;

    std::unique_ptr<CURL, EasyDeleter> easy (curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi (curl_multi_init());
    if (easy == nullptr || multi == nullptr)
        return false;

    // Base64 of the credentials' UTF-8 bytes, as basic authentication sends "user:password".
    const auto authorization = "Authorization: Basic "
                               + juce::Base64::toBase64 (endpoint.credentials.toRawUTF8(), endpoint.credentials.getNumBytesAsUTF8());
    std::unique_ptr<curl_slist, ListDeleter> headers (curl_slist_append (nullptr, "Content-Type: application/json"));
    // Appending to an existing list returns null on failure; the list the deleter owns stays valid
    // either way.
    if (headers == nullptr || curl_slist_append (headers.get(), authorization.toRawUTF8()) == nullptr)
        return false;

    Transfer transfer;
    auto* handle = easy.get();
    const bool configured = configureRequest (handle, url.get(), isHttps, headers.get(), &transfer);
    if (! configured || curl_multi_add_handle (multi.get(), handle) != CURLM_OK)
        return false;

    const auto result = (CURLcode) performRequest (multi.get(), handle);

    long status = 0;
    curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status);
    // Recorded even when the request failed; it stays 0 when no response arrived.
    statusCode = (int) status;

    // Removed from the multi handle before the unique_ptrs free the easy and multi handles at
    // scope end.
    curl_multi_remove_handle (multi.get(), handle);

    // Any status other than 200, a redirect included, discards the body.
    if (result != CURLE_OK || transfer.tooLarge || status != 200)
        return false;

    body = std::move (transfer.body);
    return true;
}
