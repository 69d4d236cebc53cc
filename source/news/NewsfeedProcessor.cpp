#include "news/NewsfeedProcessor.h"
#include "common/StorageFiles.h"

#include <algorithm>

namespace
{
/** Our cache is one level of elements below the root. JUCE's XML parser recurses per
    level, so a damaged or hostile file must not reach it much deeper. */
constexpr int maxCacheNesting = 8;

/** Element nesting of XML text, counted on the markup alone; stops once past the limit. */
int measureElementNesting (const juce::String& text)
{
    int depth = 0, deepest = 0;
    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        ++p;
        const auto first = *p;
        juce::juce_wchar previous = 0, quote = 0;

        // To the end of this tag, skipping quoted attribute values.
        while (! p.isEmpty() && (quote != 0 || *p != '>'))
        {
            const auto c = *p;
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;

            previous = c;
            ++p;
        }

        if (first == '/')
            --depth;
        else if (first != '?' && first != '!' && previous != '/')
            if ((deepest = std::max (deepest, ++depth)) > maxCacheNesting)
                return deepest;
    }

    return deepest;
}

/** The cache document, or nullptr when the file is missing, too large, not UTF-8,
    holds what JUCE's parser mishandles, nests too deeply or is not well-formed XML. */
std::unique_ptr<juce::XmlElement> parseCacheFile (const juce::File& file)
{
    const auto text = tessaline::readStoredTextFile (file, Zem_NewsfeedProcessor::maxCacheFileBytes);
    if (! text.has_value())
        return nullptr;

    const auto& document = *text;
    if (! tessaline::avoidsXmlParserTraps (document) || measureElementNesting (document) > maxCacheNesting)
        return nullptr;

    return juce::XmlDocument (document).getDocumentElement();
}

/** True when the text starts with '1', 't', 'T', 'y' or 'Y'. */
bool readBoolean (const juce::String& text)
{
    const auto c = text[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}
} // namespace

//==============================================================================
Zem_NewsfeedProcessor::Zem_NewsfeedProcessor() = default;

Zem_NewsfeedProcessor::~Zem_NewsfeedProcessor()
{
    stopTimer();
    // The thread member's destructor cancels a running request and joins at once.
}

void Zem_NewsfeedProcessor::setCacheFile (const juce::String& path) { cacheFile = path; }

void Zem_NewsfeedProcessor::setNewsTag (const juce::String& tag) { newsTag = tag; }

void Zem_NewsfeedProcessor::setEndpoint (const tessaline::news::Endpoint& endpoint)
{
    thread.setRequest (endpoint, newsTag);
}

void Zem_NewsfeedProcessor::start()
{
    thread.startThread();
    startTimer (500);
}

juce::File Zem_NewsfeedProcessor::getCacheFile() const
{
    // The path comes from the settings file: a relative one must not resolve against
    // the host's working folder.
    return tessaline::fileForStoredPath (cacheFile);
}

void Zem_NewsfeedProcessor::timerCallback()
{
    if (! thread.isFetchDone())
        return;

    items = thread.getItems();

    const auto file = getCacheFile();

    if (! file.existsAsFile())
    {
        const juce::ScopedLock sl (lock);
        writeCache (false);
    }

    loadReadStates();

    // Counted by id, so a list whose middle item was replaced still shows the new item
    // unread (and seeing the menu then marks it read).
    if (file.existsAsFile())
    {
        const juce::ScopedLock sl (lock);
        unreadCount = countUnreadItems();
        hasUnread = unreadCount > 0;
    }

    newsReady = true;
    stopTimer();
}

void Zem_NewsfeedProcessor::loadReadStates()
{
    const juce::ScopedLock sl (lock);

    const auto file = getCacheFile();
    if (! file.existsAsFile())
        return;

    readStates.clear();
    lastCacheDocument = parseCacheFile (file);

    // Tag names compare exactly (JUCE's hasTagName ignores case).
    if (lastCacheDocument == nullptr || lastCacheDocument->getTagName() != cacheRootTag)
        return;

    for (const auto* element : lastCacheDocument->getChildIterator())
    {
        if (element->getTagName() != cacheItemTag)
            continue;

        Zem_NewsReadState state;
        state.newsID = tessaline::parseStoredInteger (element->getStringAttribute ("newsID"));
        state.newsRead = readBoolean (element->getStringAttribute ("newsRead"));
        state.isForThisPlugin = readBoolean (element->getStringAttribute ("isForThisPlugin"));
        readStates.push_back (state);
    }
}

void Zem_NewsfeedProcessor::markAllNewsRead()
{
    if (! hasUnread)
        return;

    const juce::ScopedLock sl (lock);
    writeCache (true);
    hasUnread = false;
    loadReadStates();

    if (getCacheFile().existsAsFile())
    {
        unreadCount = countUnreadItems();
        hasUnread = unreadCount > 0;
    }
}

void Zem_NewsfeedProcessor::writeCache (bool markRead)
{
    // A folder of that name is never replaced.
    const auto file = getCacheFile();
    if (file == juce::File() || file.isDirectory())
        return;

    juce::XmlElement root (cacheRootTag);
    for (const auto& item : items)
    {
        auto* element = root.createNewChildElement (cacheItemTag);
        element->setAttribute ("newsID", item.id);
        element->setAttribute ("newsRead", markRead ? 1 : 0);
        element->setAttribute ("isForThisPlugin", item.isForThisPlugin ? 1 : 0);
    }

    // Written through a temporary file: another instance may read it at any time.
    // A failure (missing or read-only folder) is silent.
    root.writeTo (file);
}

int Zem_NewsfeedProcessor::countUnreadItems() const noexcept
{
    return (int) std::count_if (items.begin(), items.end(), [this] (const auto& item) { return ! isMarkedRead (item.id, readStates); });
}
