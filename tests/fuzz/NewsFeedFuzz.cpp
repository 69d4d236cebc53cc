// Feeds arbitrary bytes to the news answer parser and, as the cache file, to the news
// store's cache reader; checks that only kept tags come out and every url carries the
// campaign text.

#include "news/NewsfeedProcessor.h"
#include "news/NewsfeedThread.h"
#include "support/FuzzSupport.h"

#include <cstdint>

namespace
{
const juce::String campaign = "?utm_source=tessaline&utm_medium=newsfeed&utm_campaign=plugin_newsfeed";

juce::File cacheFile()
{
    static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getNonexistentChildFile ("news-fuzz", ".xml", false);
    return file;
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

    if (! cacheFile().replaceWithData (data, size))
        return 0;

    Zem_NewsfeedProcessor store;
    store.setCacheFile (cacheFile().getFullPathName());
    store.loadReadStates();
    return 0;
}
