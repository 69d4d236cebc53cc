#pragma once

#include "news/NewsItem.h"
#include "news/NewsfeedThread.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

/** The news store: owns the download thread, the items the news bell lists, the read
    states remembered in the cache file "newsfeed.xml", and the unread count.

    Life: the owner gives it the cache file, the news tag and the endpoint, then calls
    start(), which starts the download and a 500 ms poll. Once the download is done the
    poll reconciles the items with the cache once and stops; newsReady then stays true
    for the life of the store. Everything here runs on the message thread; the lock
    guards every write of the cache file and every change of the read states (all
    instances in the process share the file). */
class Zem_NewsfeedProcessor : public juce::Timer
{
public:
    Zem_NewsfeedProcessor();
    ~Zem_NewsfeedProcessor() override;

    //==============================================================================
    // Set-up, before start().
    /** The cache file's full path (settings folder + "newsfeed.xml"). A path that is
        not absolute gives no cache: nothing is read or written. */
    void setCacheFile (const juce::String& path);
    void setNewsTag (const juce::String& tag);
    void setEndpoint (const tessaline::news::Endpoint& endpoint);

    /** Starts the download thread and the 500 ms poll. Returns at once. */
    void start();

    //==============================================================================
    /** The poll: waits for the download, then reconciles the items with the cache
        (writing the cache on a first run), counts the unread items (those whose id
        has no read state marked read), sets newsReady and stops itself. */
    void timerCallback() override;

    /** Reads the cache file into the read states. A missing file leaves them as they
        are; a file that does not parse, or whose root is not NEWSFEED, gives none. */
    void loadReadStates();

    /** Once the news menu has been seen: when anything is unread, rewrites the cache
        with every current item read and recounts. */
    void markAllNewsRead();

    //==============================================================================
    // Read by the news bell (message thread).
    bool isNewsReady() const noexcept { return newsReady; }
    const std::vector<Zem_NewsItem>& getItems() const noexcept { return items; }
    const std::vector<Zem_NewsReadState>& getReadStates() const noexcept { return readStates; }
    int getUnreadCount() const noexcept { return unreadCount; }
    bool getHasUnread() const noexcept { return hasUnread; }
    juce::CriticalSection& getLock() noexcept { return lock; }

    Zem_NewsfeedThread& getThread() noexcept { return thread; }
    juce::File getCacheFile() const;

    static constexpr const char* cacheFileName = "newsfeed.xml";
    static constexpr const char* cacheRootTag = "NEWSFEED";
    static constexpr const char* cacheItemTag = "NEWS_ITEM";

    /** Largest cache file that is read: a cache of a hundred items is a few kilobytes. */
    static constexpr juce::int64 maxCacheFileBytes = juce::int64 { 1024 } * 1024;

private:
    /** Writes one NEWS_ITEM per item with the given read flag. Caller holds the lock. */
    void writeCache (bool markRead);
    /** Items whose id has no read state marked read. Caller holds the lock. */
    int countUnreadItems() const noexcept;

    juce::CriticalSection lock;
    Zem_NewsfeedThread thread;
    std::vector<Zem_NewsItem> items;
    std::vector<Zem_NewsReadState> readStates;
    juce::String cacheFile;
    juce::String newsTag;
    int unreadCount = 0;
    bool hasUnread = false;
    bool newsReady = false;
    std::unique_ptr<juce::XmlElement> lastCacheDocument;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_NewsfeedProcessor)
};
