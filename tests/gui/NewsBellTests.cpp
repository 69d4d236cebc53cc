// The news bell on a real window: badge, menu entries and icons, the help bubble, the
// menu-seen countdown and opening an item, fed by a real store and a local server.

#include "editor/NewsFeedComponent.h"
#include "news/NewsfeedProcessor.h"
#include "support/LocalHttpServer.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using tessaline::test::LocalHttpServer;

using guitest::pumpPending;
using guitest::pumpUntil;

namespace
{
// The colour given to the bell, which the layout test then looks for in the bell's own drawing.
const juce::Colour panelLight (0xFFF0E9DE);

// The event sits at (10, 10) in the component's own coordinates, with the component as both target
// and originator, one click and the main mouse source, for calling handlers directly.
juce::MouseEvent mouseEventFor (juce::Component& component)
{
    const juce::Point<float> position (10.0f, 10.0f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, false);
}

// Calls the predicate once per pixel, so a 26 x 26 badge costs 676 calls.
int countPixels (const juce::Image& image, std::function<bool (juce::Colour)> matches)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += matches (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

/** A 1400 x 1200 panel on the desktop with the bell at its top-bar place, fed by a
    store that has fetched from a local server. */
class NewsBellTest : public ::testing::Test
{
protected:
    // Only the folder is made here; the store, panel and bell come later from prepare, so each
    // test chooses its feed and cache.
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("news-bell", "", false);
        ASSERT_TRUE (folder.createDirectory());
        cacheFile = folder.getChildFile ("newsfeed.xml");
    }

    // Menus are dismissed and pending messages pumped while the bell still exists. Then the bell,
    // which was given the panel and the store, is destroyed before either of them.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpPending();
        bell.reset();
        panel.reset();
        store.reset();
        folder.deleteRecursively();
    }

    /** The store fetches `json` (cache as given, or none) and the bell takes it over. */
    void start (const std::string& json, const juce::String& cache = {})
    {
        prepare (json, cache);
        fetch();
    }

    /** The store and the bell on its panel, the download not started yet. */
    void prepare (const std::string& json, const juce::String& cache = {})
    {
        // The cache file is written before the store is made and pointed at it.
        if (cache.isNotEmpty())
        {
            ASSERT_TRUE (cacheFile.replaceWithText (cache));
        }

        server.setAnswer ("/v1/newsfeed", { 200, json });
        store = std::make_unique<Zem_NewsfeedProcessor>();
        store->setCacheFile (cacheFile.getFullPathName());
        store->setNewsTag ("tessaline");
        store->setEndpoint ({ server.getAddress(), "v1/newsfeed", "tessaline:newsfeed" });

        panel = std::make_unique<juce::Component>();
        // A 1400 x 1200 panel leaves room below the bell for the help bubble.
        panel->setSize (1400, 1200);
        bell = std::make_unique<Zem_NewsFeedComponent> (*store, *panel, panelLight);
        panel->addAndMakeVisible (*bell);
        // The bell is 80 x 80 at (1067, -8), just above the panel's top edge.
        bell->setBounds (1067, -8, 80, 80);
        // addToDesktop gives the panel a real window, which the bubble and snapshots are drawn in.
        panel->addToDesktop (0);
        panel->setVisible (true);
    }

    /** Starts the download; the store's 500 ms poll runs on the message loop. */
    void fetch()
    {
        store->start();
        // A fetch that is not ready within 15 s fails the test there.
        ASSERT_TRUE (pumpUntil ([this] { return store->isNewsReady(); }, 15000));
        // Called by hand so the badge and the items follow the fetched news before the test reads
        // them.
        bell->refreshStep();
    }

    /** Clicks the bell and keeps the pointer on it until the 2 s countdown has run out;
        returns whether that counted as seeing the menu. */
    bool viewMenu()
    {
        // The click starts the countdown; pumpUntil allows it 4 s to return to idle.
        bell->mouseDown (mouseEventFor (*bell));
        const bool countedDown = pumpUntil ([this] { return bell->getTimerMode() == Zem_NewsFeedComponent::idle; }, 4000);
        juce::PopupMenu::dismissAllActiveMenus();
        bell->refreshStep();
        // Both must hold: the countdown ran out and the bell recorded the menu as seen.
        return countedDown && bell->isMenuSeen();
    }

    static std::string feed (const std::vector<std::pair<int, const char*>>& items)
    {
        std::string json = "[";
        for (const auto& [id, tags] : items)
            json += (json.size() > 1 ? "," : "") + std::string (R"({"id":)") + std::to_string (id)
                    + R"(,"title":"Item )" + std::to_string (id) + R"(","url":"https://sorvelle.invalid/)" + std::to_string (id)
                    + R"(","tags":")" + tags + "\"}";
        return json + "]";
    }

    // The server lives as long as the fixture; the others are pointers so prepare can create them
    // late and TearDown can destroy them in order.
    LocalHttpServer server;
    juce::File folder, cacheFile;
    std::unique_ptr<Zem_NewsfeedProcessor> store;
    std::unique_ptr<juce::Component> panel;
    std::unique_ptr<Zem_NewsFeedComponent> bell;
};
} // namespace

TEST (NewsBadge, DrawsNothingAtZeroAndARedBoxWithTheCountAbove)
{
    Zem_NewsFeedComponent::notificationIcon badge;
    badge.setSize (26, 26);

    // At count 0 the whole snapshot must be transparent.
    const auto empty = badge.createComponentSnapshot (badge.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (countPixels (empty, [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);

    // A two-digit count, so the text is wider than one digit.
    badge.count = 12;
    const auto twelve = badge.createComponentSnapshot (badge.getLocalBounds(), true, 1.0f);
    const juce::Colour red (0xFFB22C2C);
    EXPECT_EQ (twelve.getPixelAt (0, 0).getAlpha(), 0); // outside the rounded box
    EXPECT_EQ (twelve.getPixelAt (3, 12), red);         // inside it, left of the text
    EXPECT_EQ (twelve.getPixelAt (22, 12), red);
    // More than 10 near-white pixels show that the count's text was drawn.
    EXPECT_GT (countPixels (twelve, [] (juce::Colour c) { return c.getRed() > 230 && c.getGreen() > 230 && c.getBlue() > 230; }), 10);
}

TEST_F (NewsBellTest, BadgeAndLayoutFollowTheStore)
{
    start (feed ({ { 1, "news" }, { 2, "tessaline" } }));
    // Without a cache, both fetched items are unread.
    EXPECT_EQ (store->getUnreadCount(), 2);
    EXPECT_EQ (bell->getBadge().count, 2);
    EXPECT_EQ (bell->getBadge().getBounds(), juce::Rectangle<int> (40, 4, 26, 26));
    EXPECT_EQ (bell->getItems().size(), 2u);
    bool clicks = true, childClicks = true;
    // The badge must not take clicks, so they go to the bell beneath it.
    bell->getBadge().getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    // The bell glyph is drawn in the panel's light colour.
    const auto snapshot = bell->createComponentSnapshot (bell->getLocalBounds(), false, 1.0f);
    EXPECT_GT (countPixels (snapshot, [] (juce::Colour c) { return c == panelLight; }), 50);
}

TEST_F (NewsBellTest, MenuMarksItemsByOwnerAndReadState)
{
    // The cache has 7 read and for this plug-in, 8 read and general, 9 unread and general; 10 is
    // not in it.
    start (feed ({ { 7, "tessaline" }, { 8, "news" }, { 9, "news" }, { 10, "news" } }),
           "<NEWSFEED><NEWS_ITEM newsID=\"7\" newsRead=\"1\" isForThisPlugin=\"1\"/>"
           "<NEWS_ITEM newsID=\"8\" newsRead=\"1\" isForThisPlugin=\"0\"/>"
           "<NEWS_ITEM newsID=\"9\" newsRead=\"0\" isForThisPlugin=\"0\"/></NEWSFEED>");

    struct Expected
    {
        int id;
        const char* text;
        bool grey;
        int iconSize;
        juce::uint32 iconColour;
    };
    const Expected expected[] = {
        { 1, "Item 7", false, 15, 0xFFC8C842 }, // this plug-in's item, read: still a star
        { 2, "Item 8", true, 0, 0 },            // read general news: grey, no icon
        { 3, "Item 9", false, 8, 0xFF42A2C8 },  // unread general news: blue dot
        { 4, "Item 10", false, 8, 0xFF42A2C8 }, // not in the cache: blue dot
    };

    auto menu = bell->createNewsMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    for (const auto& e : expected)
    {
        ASSERT_TRUE (it.next());
        const auto& item = it.getItem();
        // Menu ids run 1 to 4 in feed order, not the news ids.
        EXPECT_EQ (item.itemID, e.id);
        EXPECT_EQ (item.text, e.text);
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked);
        // Only read general news gets the grey; every other item keeps the default colour.
        EXPECT_EQ (item.colour, e.grey ? juce::Colour (0xFFACACAC) : juce::Colour()) << e.text;

        if (e.iconSize == 0)
        {
            EXPECT_EQ (item.image, nullptr) << e.text;
            continue;
        }

        auto* drawable = dynamic_cast<juce::DrawableImage*> (item.image.get());
        ASSERT_NE (drawable, nullptr) << e.text;
        const auto image = drawable->getImage();
        EXPECT_EQ (image.getWidth(), e.iconSize);
        EXPECT_EQ (image.getHeight(), e.iconSize);
        // The centre pixel carries the icon colour and the top-left corner is transparent, for
        // both the star and the dot.
        EXPECT_EQ (image.getPixelAt (e.iconSize / 2, e.iconSize / 2), juce::Colour (e.iconColour)) << e.text;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << e.text;
        if (e.iconSize == 15)
        {
            EXPECT_EQ (image.getPixelAt (7, 2), juce::Colour (e.iconColour)) << "a point straight up";
            EXPECT_EQ (image.getPixelAt (7, 12).getAlpha(), 0) << "a notch straight down";
        }
    }
    EXPECT_FALSE (it.next());
}

TEST_F (NewsBellTest, EmptyFeedOffersOneEntryThatDoesNothing)
{
    start ("[]");
    auto menu = bell->createNewsMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, 1);
    EXPECT_EQ (it.getItem().text, "No news to display");
    EXPECT_TRUE (it.getItem().isEnabled);
    EXPECT_FALSE (it.next());

    int opened = 0;
    bell->openUrl = [&] (const juce::String&) { ++opened; };
    // Both the placeholder's id 1 and the dismissal result 0 must open nothing.
    bell->handleMenuResult (1);
    bell->handleMenuResult (0);
    EXPECT_EQ (opened, 0);
}

TEST_F (NewsBellTest, ChoosingAnItemOpensItsWebPageOnly)
{
    start (R"([{"id":1,"title":"A","url":"https://sorvelle.invalid/a","tags":"news"},
               {"id":2,"title":"B","url":"file:///etc/passwd","tags":"news"},
               {"id":3,"title":"C","url":"https://sorvelle.invalid/c?x=1","tags":"tessaline"}])");

    juce::StringArray opened;
    bell->openUrl = [&] (const juce::String& url) { opened.add (url); };

    // 3 is the https item, 2 has a file address, 0 is a dismissal and 4 and -1 lie outside the
    // menu; only 3 opens.
    for (int result : { 3, 2, 0, 4, -1 })
        bell->handleMenuResult (result);

    // Expected: the item's address followed directly by the bell's tracking query.
    EXPECT_EQ (opened, juce::StringArray ("https://sorvelle.invalid/c?x=1?utm_source=tessaline&utm_medium=newsfeed&utm_campaign=plugin_newsfeed"));
}

TEST_F (NewsBellTest, HelpBubbleAppearsAfterHalfASecondBelowTheBellAndGoesOnExit)
{
    start ("[]");
    bell->mouseEnter (mouseEventFor (*bell));
    EXPECT_EQ (bell->getTimerMode(), Zem_NewsFeedComponent::waitingForBubble);

    EXPECT_EQ (bell->getPendingDelayMs(), Zem_NewsFeedComponent::bubbleDelayMs);
    EXPECT_EQ (bell->getBubble(), nullptr);

    ASSERT_TRUE (pumpUntil ([this] { return bell->getBubble() != nullptr; }, 2000));
    auto* bubble = bell->getBubble();
    EXPECT_EQ (bubble->text, "News");
    // The bubble's parent is the panel, not the bell, so it can sit below the bell's bounds.
    EXPECT_EQ (bubble->getParentComponent(), panel.get());
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_TRUE (bubble->isAlwaysOnTop());
    EXPECT_GT (bubble->getBounds().getCentreY(), bell->getBottom());
    EXPECT_EQ (bubble->getBounds().getCentreX(), bell->getBounds().getCentreX());
    EXPECT_EQ (bell->getTimerMode(), Zem_NewsFeedComponent::idle);

    int width = 0, height = 0;
    bubble->getContentSize (width, height);
    // The width is the text width rounded up plus 18; the height is 24 × 1.6 = 38.4, truncated to
    // 38.
    EXPECT_EQ (width, (int) std::ceil (bubble->font.getStringWidthFloat ("News")) + 18);
    EXPECT_EQ (height, (int) (24.0f * 1.6f));

    bell->mouseExit (mouseEventFor (*bell));
    EXPECT_EQ (bell->getBubble(), nullptr);
    // Only the bell remains: leaving removed the bubble from the panel.
    EXPECT_EQ (panel->getNumChildComponents(), 1);
}

TEST_F (NewsBellTest, MenuSeenForTwoSecondsMarksEverythingRead)
{
    start (feed ({ { 2, "news" }, { 1, "tessaline" } }));
    ASSERT_EQ (bell->getBadge().count, 2);

    bell->mouseDown (mouseEventFor (*bell));
    EXPECT_EQ (bell->getTimerMode(), Zem_NewsFeedComponent::countingMenuSeen);
    EXPECT_EQ (bell->getPendingDelayMs(), Zem_NewsFeedComponent::menuSeenDelayMs);
    EXPECT_FALSE (bell->isMenuSeen());

    // The 2 s countdown is allowed 5 s.
    ASSERT_TRUE (pumpUntil ([this] { return bell->isMenuSeen(); }, 5000));
    bell->refreshStep();

    EXPECT_EQ (bell->getBadge().count, 0);
    EXPECT_EQ (store->getUnreadCount(), 0);
    ASSERT_EQ (bell->getReadStates().size(), 2u);
    EXPECT_TRUE (bell->getReadStates()[0].newsRead);
    // The read state has reached the cache file as well as the store.
    EXPECT_TRUE (cacheFile.loadFileAsString().contains ("newsID=\"1\" newsRead=\"1\""));
}

TEST_F (NewsBellTest, LeavingTheBellWithinTwoSecondsKeepsItemsUnread)
{
    start (feed ({ { 2, "news" }, { 1, "news" } }));

    bell->mouseDown (mouseEventFor (*bell));
    EXPECT_EQ (bell->getPendingDelayMs(), Zem_NewsFeedComponent::menuSeenDelayMs);
    // Leaving before the countdown ends cancels it, so no delay stays pending.
    bell->mouseExit (mouseEventFor (*bell));
    // Nothing left pending that could mark the menu seen later.
    EXPECT_EQ (bell->getPendingDelayMs(), 0);
    // Runs anything already queued; a countdown still armed would have had its chance to fire
    // here.
    pumpPending();

    EXPECT_FALSE (bell->isMenuSeen());
    bell->refreshStep();
    EXPECT_EQ (bell->getBadge().count, 2);
    EXPECT_EQ (store->getUnreadCount(), 2);
    EXPECT_TRUE (cacheFile.loadFileAsString().contains ("newsID=\"1\" newsRead=\"0\""));

    // Re-entering after the click replaces the countdown by the bubble.
    bell->mouseDown (mouseEventFor (*bell));
    // Entering right after a click switches the bell to waiting for the bubble, dropping the
    // countdown.
    bell->mouseEnter (mouseEventFor (*bell));
    EXPECT_EQ (bell->getTimerMode(), Zem_NewsFeedComponent::waitingForBubble);
    ASSERT_TRUE (pumpUntil ([this] { return bell->getBubble() != nullptr; }, 2000));
    EXPECT_FALSE (bell->isMenuSeen());
    EXPECT_EQ (bell->getPendingDelayMs(), 0);
}

TEST_F (NewsBellTest, MenuSeenBeforeTheNewsArriveLeavesTheLaterBadgeClearable)
{
    // The store is not started, so the first menu lists no news.
    prepare (feed ({ { 2, "news" }, { 1, "tessaline" } }));

    // Clicked while the download has not finished: the menu lists no news.
    EXPECT_FALSE (viewMenu());
    EXPECT_EQ (bell->getBadge().count, 0);

    fetch();
    EXPECT_EQ (bell->getBadge().count, 2);
    EXPECT_EQ (store->getUnreadCount(), 2);

    // Seeing the menu that lists them clears the badge and stores them read.
    EXPECT_TRUE (viewMenu());
    EXPECT_EQ (bell->getBadge().count, 0);
    EXPECT_EQ (store->getUnreadCount(), 0);
    EXPECT_TRUE (cacheFile.loadFileAsString().contains ("newsID=\"2\" newsRead=\"1\""));
    EXPECT_TRUE (cacheFile.loadFileAsString().contains ("newsID=\"1\" newsRead=\"1\""));
}

TEST_F (NewsBellTest, ReplacedMiddleItemIsUnreadUntilTheMenuIsSeen)
{
    start (feed ({ { 7, "news" }, { 10, "news" }, { 9, "news" } }),
           "<NEWSFEED><NEWS_ITEM newsID=\"7\" newsRead=\"1\" isForThisPlugin=\"0\"/>"
           "<NEWS_ITEM newsID=\"8\" newsRead=\"1\" isForThisPlugin=\"0\"/>"
           "<NEWS_ITEM newsID=\"9\" newsRead=\"1\" isForThisPlugin=\"0\"/></NEWSFEED>");
    // Item 10 is missing from the cache, so it alone is unread and the badge shows 1.
    EXPECT_EQ (bell->getBadge().count, 1);

    // Gives each menu item's colour, in menu order.
    const auto colours = [this] {
        juce::Array<juce::Colour> result;
        auto menu = bell->createNewsMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            result.add (it.getItem().colour);
        return result;
    };
    const juce::Colour grey (0xFFACACAC);
    // The new middle item keeps the default colour while 7 and 9 are grey.
    EXPECT_EQ (colours(), (juce::Array<juce::Colour> { grey, juce::Colour(), grey }));

    EXPECT_TRUE (viewMenu());
    EXPECT_EQ (bell->getBadge().count, 0);
    EXPECT_EQ (store->getUnreadCount(), 0);
    EXPECT_TRUE (cacheFile.loadFileAsString().contains ("newsID=\"10\" newsRead=\"1\""));
    // After the menu has been seen, item 10 turns grey like the others.
    EXPECT_EQ (colours(), (juce::Array<juce::Colour> { grey, grey, grey }));
}
