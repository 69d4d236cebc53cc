/*
 * Implements the news bell: the bell glyph with its unread badge, a help bubble, and a menu that
 * lists the store's items. One timer serves two jobs, chosen by timerMode: showing the bubble
 * after the pointer rests on the bell, and counting the menu as seen after it has stayed up.
 * refreshStep, driven by the panel, copies items and read states from the store once they are
 * ready. It asks the store to mark everything read once menuSeen is set, and each of these happens
 * at most once per bell. Chosen items reach the browser only through openUrl, and only when
 * isOpenableItemUrl accepts their url.
 */
#include "editor/NewsFeedComponent.h"
#include "news/NewsfeedThread.h"
#include "editor/Assets.h"
#include "editor/LinkLauncher.h"

#include <cmath>

namespace
{
// A 15 px five-pointed star with inner radius 3 px and outer radius 6.75 px, centred at 7.5 px. It
// is built fresh on each call and marks items for this plug-in.
juce::Image createStarIcon()
{
    constexpr int size = 15;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    juce::Path star;
    star.addStar ({ size * 0.5f, size * 0.5f }, 5, 0.2f * size, 0.45f * size, 0.0f);
    g.setColour (juce::Colour (0xFFC8C842));
    g.fillPath (star);
    return image;
}

// An 8 px filled circle that marks general items not yet read.
juce::Image createDotIcon()
{
    constexpr int size = 8;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xFF42A2C8));
    g.fillEllipse (0.0f, 0.0f, (float) size, (float) size);
    return image;
}
} // namespace

//==============================================================================
Zem_NewsFeedComponent::notificationIcon::notificationIcon()
{
    // The badge sits on the bell; the pointer over it is still over the bell.
    setInterceptsMouseClicks (false, false);
}

void Zem_NewsFeedComponent::notificationIcon::paint (juce::Graphics& g)
{
    if (count <= 0)
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (juce::Colour (0xFFB22C2C));
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f), 4.0f);

    // The text is inset 3 px on each side; below 7 px an empty area is used so the inset never
    // gives a zero or negative size.
    const auto textArea = (getWidth() < 7 || getHeight() < 7) ? juce::Rectangle<int>()
                                                              : juce::Rectangle<int> (3, 3, getWidth() - 6, getHeight() - 6);
    g.setColour (juce::Colours::white);
    g.drawFittedText (juce::String (count), textArea, juce::Justification::centred, 1);
}

//==============================================================================
Zem_NewsFeedComponent::newsHelpPopupDisplayComponent::newsHelpPopupDisplayComponent (Zem_NewsFeedComponent& ownerToUse)
    : owner (ownerToUse)
{
}

void Zem_NewsFeedComponent::newsHelpPopupDisplayComponent::getContentSize (int& width, int& height)
{
    // Text width plus 18 px of padding. The height is 1.6 × the font height, so the 24 px font
    // gives 38 px.
    width = (int) std::ceil (font.getStringWidthFloat (text)) + 18;
    height = (int) (font.getHeight() * 1.6f);
}

void Zem_NewsFeedComponent::newsHelpPopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId, true));
    g.setFont (font);
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

//==============================================================================
Zem_NewsFeedComponent::Zem_NewsFeedComponent (Zem_NewsfeedProcessor& storeToUse, juce::Component& bubbleParentToUse, juce::Colour bellColourToUse)
    : store (storeToUse), bellColour (bellColourToUse), bubbleParent (bubbleParentToUse)
{
    openUrl = [] (const juce::String& url) { tessaline::openInBrowser (url); };
    addAndMakeVisible (badge);
}

Zem_NewsFeedComponent::~Zem_NewsFeedComponent()
{
    stopTimer();
    bubble.reset();
}

void Zem_NewsFeedComponent::refreshStep()
{
    // The items are copied only once; later changes in the store are not picked up by this bell.
    if (! newsHandedOver && store.isNewsReady())
    {
        items = store.getItems();
        badge.count = store.getUnreadCount();
        repaint();
        badge.repaint();
        readStates = store.getReadStates();
        newsHandedOver = true;
    }

    if (! newsStateSaved && menuSeen)
    {
        // Here the store is asked to mark everything read, after which the badge count is re-read
        // from the store instead of being set to zero here.
        store.markAllNewsRead();
        badge.count = store.getUnreadCount();
        repaint();
        badge.repaint();
        readStates = store.getReadStates();
        newsStateSaved = true;

        // The parent is repainted as well, since the change of count shows on the panel.
        if (auto* panel = getParentComponent())
            panel->repaint();
    }
}

void Zem_NewsFeedComponent::paint (juce::Graphics& g)
{
    g.setColour (bellColour);
    g.setFont (juce::Font (Fonts::icons()).withHeight ((float) bellFontHeight));
    g.drawFittedText (juce::String::charToString (bellGlyph), getLocalBounds(), juce::Justification::centred, 1);
}

void Zem_NewsFeedComponent::resized()
{
    const auto third = getWidth() / 3;
    // The badge is a square a third of the bell's width, starting at its horizontal centre 4 px
    // down. For example, a 60 px bell gets a 20 × 20 badge at (30, 4).
    badge.setBounds (getWidth() / 2, 4, third, third);
}

void Zem_NewsFeedComponent::mouseEnter (const juce::MouseEvent&)
{
    timerMode = waitingForBubble;
    startTimer (bubbleDelayMs);
}

void Zem_NewsFeedComponent::mouseExit (const juce::MouseEvent&)
{
    // Leaving the bell drops the bubble and cancels any pending step, including the 2 s menu
    // count.
    bubble.reset();
    stopTimer();
}

void Zem_NewsFeedComponent::mouseDown (const juce::MouseEvent&)
{
    showNewsMenu();
}

void Zem_NewsFeedComponent::timerCallback()
{
    if (timerMode == waitingForBubble)
    {
        // A new bubble replaces any earlier one. It is added to bubbleParent rather than to the
        // bell so that it can extend beyond the bell's bounds.
        bubble = std::make_unique<newsHelpPopupDisplayComponent> (*this);
        bubble->setAlwaysOnTop (true);
        bubble->setAllowedPlacement (juce::BubbleComponent::below);
        bubble->setLookAndFeel (&getLookAndFeel());
        bubbleParent.addChildComponent (*bubble);
        bubble->setVisible (true);

        bubble->text = helpText;
        bubble->setPosition (this);
        bubble->repaint();
    }
    else if (timerMode == countingMenuSeen)
    {
        // A menu shown before the news were handed over listed none of them: seeing it
        // must not use up the one save of the read state this bell makes.
        if (menuListedNews)
            menuSeen = true;
    }

    // Each step runs once: the timer is stopped after every callback.
    timerMode = idle;
    stopTimer();
}

juce::PopupMenu Zem_NewsFeedComponent::createNewsMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    if (items.empty())
    {
        menu.addItem (1, "No news to display", true, false);
        return menu;
    }

    for (size_t position = 0; position < items.size(); ++position)
    {
        const auto& item = items[position];
        // IDs start at 1 because the menu reports 0 when it is dismissed.
        const auto id = (int) position + 1;

        // Only general items are greyed when read; items for this plug-in keep their star whatever
        // their state.
        const bool isReadGeneralNews = isMarkedRead (item.id, readStates) && ! item.isForThisPlugin;

        if (isReadGeneralNews)
            menu.addColouredItem (id, item.title, juce::Colour (0xFFACACAC), true, false);
        else
            menu.addItem (id, item.title, true, false, item.isForThisPlugin ? createStarIcon() : createDotIcon());
    }

    return menu;
}

void Zem_NewsFeedComponent::showNewsMenu()
{
    bubble.reset();

    auto menu = createNewsMenu();
    // This is recorded when the menu is shown, so news handed over while it is open do not count
    // for it.
    menuListedNews = newsHandedOver;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withStandardItemHeight (menuItemHeight),
                        [safeThis = juce::Component::SafePointer<Zem_NewsFeedComponent> (this)] (int result) {
                            if (safeThis != nullptr)
                                safeThis->handleMenuResult (result);
                        });

    timerMode = countingMenuSeen;
    startTimer (menuSeenDelayMs);
}

void Zem_NewsFeedComponent::handleMenuResult (int result)
{
    // This rejects dismissal (0), the "No news to display" entry when there are no items, and any
    // ID beyond the list.
    if (result <= 0 || items.empty() || result > (int) items.size())
        return;

    // Only web pages: the text comes from the network and must never start a program
    // or open a local file.
    const auto& url = items[(size_t) result - 1].url;
    if (tessaline::news::isOpenableItemUrl (url) && openUrl != nullptr)
        openUrl (url);
}
