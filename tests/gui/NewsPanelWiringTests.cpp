// The news bell, the about overlay and the settings window inside the real editor:
// placed and shown as the feed and the logo menu say, fed by the panel refresh.

#include "GuiTestSupport.h"
#include "support/LocalHttpServer.h"
#include "unit/StorageTestSupport.h"

#include <gtest/gtest.h>

using namespace guitest;
using tessaline::test::LocalHttpServer;

namespace
{
class PanelNews : public ::testing::Test
{
protected:
    void SetUp() override { storagetest::removeStorageTree(); }

    void TearDown() override
    {
        // Any menu the bell test left open is dismissed and its pending messages are pumped before
        // the storage tree is removed, so nothing from the editor outlives the test's files.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpPending();
        storagetest::removeStorageTree();
    }

    /** Settings that point the feed at the local server (or switch it off). */
    void writeSettings (bool disabled)
    {
        // Both tests call this before building the EditorFixture, so the processor starts with
        // these settings. The disabled flag is written as 1 or 0, and the address is the local
        // server's own.
        storagetest::writeFile (storagetest::settingsFile(),
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SORPLG_1666470705_Plugin_Settings pluginName=\"Tessaline\" "
                                "settingsVersion=\"3\" newsfeedDisabled=\""
                                    + juce::String (disabled ? 1 : 0) + "\" newsfeedAddress=\""
                                    + juce::String (server.getAddress()) + "\" newsfeedPath=\"feed\"/>\n");
    }

    LocalHttpServer server;
};
} // namespace

TEST_F (PanelNews, BellSitsInTheTopBarAndTheRefreshHandsItTheNews)
{
    // Three items, all unread, with ids in descending order. The menu lists them in this order, so
    // its third entry is id 1.
    server.setAnswer ("/feed", { 200, R"([{"id":3,"title":"Three","url":"https://sorvelle.invalid/3","tags":"news"},
                                          {"id":2,"title":"Two","url":"https://sorvelle.invalid/2","tags":"tessaline"},
                                          {"id":1,"title":"One","url":"https://sorvelle.invalid/1","tags":"news"}])" });
    writeSettings (false);

    EditorFixture fixture;
    auto& panel = fixture.panel();
    ASSERT_NE (panel.newsBell, nullptr);
    auto& bell = *panel.newsBell;
    EXPECT_TRUE (bell.isVisible());
    // The bell is placed relative to the delete button: 20 px left of its right edge, 8 px above
    // the panel top, 80 × 80. The next check pins the same box in absolute numbers, which puts the
    // delete button's right edge at 1087.
    EXPECT_EQ (bell.getBounds(), juce::Rectangle<int> (panel.delButton.getRight() - 20, -8, 80, 80));
    EXPECT_EQ (bell.getBounds(), juce::Rectangle<int> (1067, -8, 80, 80));

    auto& store = fixture.processor.getNewsfeed();
    // The download gets up to 15 s. Handing the news to the bell happens later, on a panel
    // refresh.
    ASSERT_TRUE (pumpUntil ([&] { return store.isNewsReady(); }, 15000));
    // The editor's 50 ms refresh hands the stored news to the bell.
    ASSERT_TRUE (pumpUntil ([&] { return bell.getItems().size() == 3u; }, 2000));
    // Every item is unread, so the badge counts all three.
    EXPECT_EQ (bell.getBadge().count, 3);

    // The menu opens inside the panel; the third item opens its page.
    juce::StringArray opened;
    // The URL is recorded instead of being opened, so the test can read back what the menu item
    // would open.
    bell.openUrl = [&] (const juce::String& url) { opened.add (url); };
    bell.mouseDown (mouseEvent (bell, leftButton));
    auto* menu = openMenuIn (panel);
    ASSERT_NE (menu, nullptr);
    chooseMenuItem (*menu, 3);
    ASSERT_TRUE (pumpUntil ([&] { return ! opened.isEmpty(); }, 2000));
    // The third item is id 1, and its URL gets a tracking query appended before it is opened.
    EXPECT_TRUE (opened[0].startsWith ("https://sorvelle.invalid/1?utm_source=tessaline&"));

    // Two seconds after the click, with the pointer still there, the next refresh
    // marks everything read.
    ASSERT_TRUE (pumpUntil ([&] { return bell.isMenuSeen(); }, 3000));
    // Once the menu counts as seen, it takes an explicit refresh to apply the mark-read. The
    // result shows on the badge, in the store and in newsfeed.xml in the settings folder.
    panel.refreshFromProcessor();
    EXPECT_EQ (bell.getBadge().count, 0);
    EXPECT_EQ (store.getUnreadCount(), 0);
    EXPECT_TRUE (storagetest::settingsFolder().getChildFile ("newsfeed.xml").loadFileAsString().contains ("newsID=\"1\" newsRead=\"1\""));
}

TEST_F (PanelNews, DisabledFeedShowsNoBell)
{
    // With the feed disabled, the bell is still built but stays hidden. A refresh starts no
    // download, so the server sees zero connections.
    writeSettings (true);

    EditorFixture fixture;
    auto& panel = fixture.panel();
    EXPECT_FALSE (fixture.processor.isNewsfeedEnabled());
    ASSERT_NE (panel.newsBell, nullptr);
    EXPECT_FALSE (panel.newsBell->isVisible());

    panel.refreshFromProcessor();
    EXPECT_FALSE (fixture.processor.getNewsfeed().isNewsReady());
    EXPECT_EQ (server.getConnectionCount(), 0);
}

TEST_F (PanelNews, LogoMenuOpensTheAboutOverlayAndTheSettingsWindow)
{
    // No settings file is written here, so the editor starts from default settings.
    EditorFixture fixture;
    auto& panel = fixture.panel();
    ASSERT_NE (panel.aboutPanel, nullptr);
    ASSERT_NE (panel.settingsWindow, nullptr);

    auto& about = *panel.aboutPanel;
    EXPECT_FALSE (about.isVisible());
    // The overlay is hidden at first and covers the whole panel. The settings window is not on the
    // desktop until the menu asks for it.
    EXPECT_EQ (about.getBounds(), panel.getLocalBounds());
    EXPECT_FALSE (panel.settingsWindow->window.isOnDesktop());

    panel.handleLogoMenuItem (Zem_Quorvit_Window::aboutItem);
    EXPECT_TRUE (about.isVisible());
    // It takes the clicks meant for the controls below it.
    for (auto* control : { (juce::Component*) &panel.inputLevelKnob, (juce::Component*) &panel.presetMenu, (juce::Component*) &panel.mixKnob })
    {
        // Hit-testing at each control's centre must land on the overlay or one of its children.
        // This shows that the overlay lies above the controls and catches their clicks.
        auto* hit = panel.getComponentAt (control->getBounds().getCentre());
        EXPECT_TRUE (hit == &about || about.isParentOf (hit)) << control->getName();
    }
    EXPECT_EQ (about.gui.versionLabel.getName(), "about_versionLabel");

    about.gui.closeButton->triggerClick();
    // The close button hides the overlay through the message loop, hence the wait.
    ASSERT_TRUE (pumpUntil ([&] { return ! about.isVisible(); }, 2000));

    panel.handleLogoMenuItem (Zem_Quorvit_Window::settingsItem);
    auto& window = panel.settingsWindow->window;
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isAlwaysOnTop());
    EXPECT_EQ (window.getContentComponent(), &panel.settingsWindow->content);
    // The presets row opens showing the processor's current presets path.
    EXPECT_EQ (panel.settingsWindow->content.presetsRow.path, fixture.processor.getSettings().presetsPath);

    panel.settingsWindow->content.cancelButton.triggerClick();
    // Cancel hides the window, again only after pending messages run.
    ASSERT_TRUE (pumpUntil ([&] { return ! window.isVisible(); }, 2000));
}
