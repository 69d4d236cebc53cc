#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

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

/** An item is read when a read state with its id is marked read; an id the cache does
    not know, or knows only as unread, is unread. The badge's count and the menu's grey
    entries both follow this rule. */
inline bool isMarkedRead (int newsID, const std::vector<Zem_NewsReadState>& readStates) noexcept
{
    return std::any_of (readStates.begin(), readStates.end(),
                        [newsID] (const Zem_NewsReadState& state) { return state.newsID == newsID && state.newsRead; });
}
