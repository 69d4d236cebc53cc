#pragma once

#include "editor/LinkLauncher.h"
#include "news/NewsItem.h"
#include "news/NewsfeedProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The news bell of the panel's top bar: a bell glyph with a red badge counting the
    unread items, a "News" help bubble after the pointer has rested on it for 500 ms,
    and on a click a menu of the items; choosing one opens its page in the browser.
    Once the menu has stayed up 2 s with the pointer on the bell, the next refresh
    step has the store mark everything read; a menu opened before the news were
    handed over listed none of them and counts for nothing.

    Message thread only. The panel runs refreshStep() from its periodic refresh while
    the news feed is enabled. */
class Zem_NewsFeedComponent : public juce::Component,
                              private juce::Timer
{
public:
    /** The unread badge: a red rounded box with the count in white, nothing at 0. */
    class notificationIcon : public juce::Component
    {
    public:
        notificationIcon();
        void paint (juce::Graphics&) override;

        int count = 0;
    };

    /** The help bubble: the help text in the tooltip text colour; the frame and
        background are the look-and-feel's. */
    class newsHelpPopupDisplayComponent : public juce::BubbleComponent
    {
    public:
        explicit newsHelpPopupDisplayComponent (Zem_NewsFeedComponent& ownerToUse);

        void getContentSize (int& width, int& height) override;
        void paintContent (juce::Graphics&, int width, int height) override;

        Zem_NewsFeedComponent& owner;
        juce::Font font { 24.0f };
        juce::String text;
    };

    /** What timerCallback does next. */
    enum TimerMode
    {
        idle = 0,
        countingMenuSeen = 1,
        waitingForBubble = 2
    };

    Zem_NewsFeedComponent (Zem_NewsfeedProcessor& storeToUse, juce::Component& bubbleParentToUse, juce::Colour bellColourToUse);
    ~Zem_NewsFeedComponent() override;

    /** Hands the store's items over once they are ready, and has the store mark
        everything read once the menu has been seen; each at most once per bell. */
    void refreshStep();

    /** The menu the bell shows: "No news to display" when there are no items, else
        one entry per item (ID = position + 1): grey text for a read general item, a
        star for this plug-in's items, a blue dot for unread general items. */
    juce::PopupMenu createNewsMenu() const;

    /** Opens items[result - 1] in the browser when that is an item with a web url;
        anything else (dismissed, "No news to display") does nothing. */
    void handleMenuResult (int result);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    //==============================================================================
    const std::vector<Zem_NewsItem>& getItems() const noexcept { return items; }
    const std::vector<Zem_NewsReadState>& getReadStates() const noexcept { return readStates; }
    const notificationIcon& getBadge() const noexcept { return badge; }
    newsHelpPopupDisplayComponent* getBubble() const noexcept { return bubble.get(); }
    bool isMenuSeen() const noexcept { return menuSeen; }
    int getTimerMode() const noexcept { return timerMode; }
    /** The delay of the step timerCallback will take, in ms; 0 when none is pending. */
    int getPendingDelayMs() const noexcept { return isTimerRunning() ? getTimerInterval() : 0; }

    /** Opens a url in the default browser (tessaline::openInBrowser: no shell, http and
        https only); replaceable so tests can watch it. */
    std::function<void (const juce::String&)> openUrl;

    static constexpr juce::juce_wchar bellGlyph = 0xF0A2;
    static constexpr int menuItemHeight = 40;
    static constexpr int bubbleDelayMs = 500;
    static constexpr int menuSeenDelayMs = 2000;

private:
    void timerCallback() override;
    void showNewsMenu();

    Zem_NewsfeedProcessor& store;
    std::vector<Zem_NewsItem> items;
    std::vector<Zem_NewsReadState> readStates;
    juce::Colour bellColour;
    int timerMode = idle;
    juce::String helpText { "News" };
    bool menuSeen = false;
    std::unique_ptr<newsHelpPopupDisplayComponent> bubble;
    juce::Component& bubbleParent;
    int bellFontHeight = 24;
    notificationIcon badge;

    bool newsHandedOver = false;
    bool newsStateSaved = false;
    /** Whether the menu shown last listed the handed-over news. */
    bool menuListedNews = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_NewsFeedComponent)
};
