// Feeds arbitrary bytes to the news answer parser and, as the cache file, to the news
// store's cache reader; checks that only kept tags come out and every url carries the
// campaign text, and that the answer's shape check is never looser than JUCE's JSON
// parser: whatever it lets through, the parser reads in full and no deeper than the
// nesting limit. (The parser's stack overflow needs far longer inputs than a fuzzer
// writes, so the depth is checked directly rather than waited for as a crash.)

#include "news/NewsfeedProcessor.h"
#include "news/NewsfeedThread.h"
#include "common/Utf8.h"
#include "support/FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
const juce::String campaign = "?utm_source=tessaline&utm_medium=newsfeed&utm_campaign=plugin_newsfeed";

juce::File cacheFile()
{
    static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getNonexistentChildFile ("news-fuzz", ".xml", false);
    return file;
}

/** Levels of arrays and objects in a parsed value: the depth the parser recursed to. */
int depthOf (const juce::var& value)
{
    int inner = 0;
    if (const auto* array = value.getArray())
    {
        for (const auto& element : *array)
            inner = std::max (inner, depthOf (element));
    }
    else if (auto* object = value.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
            inner = std::max (inner, depthOf (property.value));
    }
    else
    {
        return 0;
    }

    return inner + 1;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    tessaline::fuzz::initialiseEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);

    for (const auto& item : tessaline::news::parseNewsAnswer (text, size, tessaline::news::newsTag))
    {
        if (item.tags != tessaline::news::newsTag && item.tags != "news")
            __builtin_trap();
        if (! item.url.endsWith (campaign) || item.read || item.isForThisPlugin != (item.tags == tessaline::news::newsTag))
            __builtin_trap();
    }

    // The parser is only ever given UTF-8 without zero bytes (parseNewsAnswer checks first).
    if (size > 0 && size <= tessaline::news::maxAnswerBytes && std::memchr (text, 0, size) == nullptr
        && tessaline::isValidUtf8 (text, size) && tessaline::news::hasParsableStructure (text, size))
    {
        juce::var parsed;
        CHECK (juce::JSON::parse (juce::String::fromUTF8 (text, (int) size), parsed).wasOk());
        CHECK (parsed.isArray() || parsed.isObject());
        CHECK (depthOf (parsed) <= tessaline::news::maxAnswerNesting);
    }

    if (! cacheFile().replaceWithData (data, size))
        return 0;

    Zem_NewsfeedProcessor store;
    store.setCacheFile (cacheFile().getFullPathName());
    store.loadReadStates();
    return 0;
}
