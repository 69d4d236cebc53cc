#pragma once

#include <juce_core/juce_core.h>

/** One news item as the news server sent it and the bell lists it. */
struct Zem_NewsItem
{
    int id = 0;
    juce::String title;
    /** The server's url with the campaign text appended (see parseNewsAnswer). */
    juce::String url;
    juce::String tags;
    /** Always false when fetched; read state lives in the cache file. */
    bool read = false;
    bool isForThisPlugin = false;
};

/** What the cache file "newsfeed.xml" remembers about one item. */
struct Zem_NewsReadState
{
    int newsID = 0;
    bool newsRead = false;
    bool isForThisPlugin = false;
};
