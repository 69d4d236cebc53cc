// The about overlay: its box, labels and version text, and the close button.

#include "editor/panels/AboutPanel.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <regex>

using guitest::pumpUntil;

namespace
{
/** The overlay over a panel of the base size, the panel inside a window shown at
    half scale, as in an editor of its default 700 x 600 pixels. */
struct AboutOverlayOnPanel
{
    // Puts a Zem_NewAboutComponent over a 1400 x 1200 panel that is scaled by half into a 700 x
    // 600 window on the desktop, so snapshots and coordinate mappings pass through the transform
    // an editor applies. The overlay is added hidden and covers the whole panel; each test shows
    // it itself, while the label tests use a bare Zem_AboutGUI and the last test a full editor.
    AboutOverlayOnPanel()
    {
        window.setSize (700, 600);
        panel.setBounds (0, 0, 1400, 1200);
        panel.setTransform (juce::AffineTransform::scale (0.5f));
        window.addAndMakeVisible (panel);
        panel.addChildComponent (about);
        about.setBounds (panel.getLocalBounds());
        window.addToDesktop (0);
        window.setVisible (true);
    }

    juce::Component window, panel;
    Zem_NewAboutComponent about;
};
} // namespace

TEST (AboutPanel, BoxSitsInTheMiddleOfTheVeilAtHalfScale)
{
    AboutOverlayOnPanel fixture;
    auto& about = fixture.about;
    about.setVisible (true);

    // The 570 x 680 box is centred in the 1400 x 1200 panel: (1400 - 570) / 2 = 415 and (1200 -
    // 680) / 2 = 260.
    EXPECT_EQ (about.gui.getBounds(), juce::Rectangle<int> (415, 260, 570, 680));
    const auto onScreen = fixture.window.getLocalArea (&about.gui, about.gui.getLocalBounds().toFloat());
    // Through the half-scale transform every figure halves in window pixels: 415 becomes 207.5,
    // 680 becomes 340.
    EXPECT_EQ (onScreen, juce::Rectangle<float> (207.5f, 130.0f, 285.0f, 340.0f));

    // Veil: black at alpha 0x33 over whatever lies below.
    const auto veil = about.createComponentSnapshot ({ 0, 0, 10, 10 }, false, 1.0f);
    EXPECT_EQ (veil.getPixelAt (5, 5).getAlpha(), 0x33);
    // Forcing full alpha compares only the colour channels, which must be pure black.
    EXPECT_EQ (veil.getPixelAt (5, 5).withAlpha ((juce::uint8) 0xFF), juce::Colours::black);

    // Box: 0xFF393A3C inside a white outline, the logo centred near the top.
    const auto box = about.gui.createComponentSnapshot (about.gui.getLocalBounds(), false, 1.0f);
    EXPECT_EQ (box.getPixelAt (20, 300), juce::Colour (0xFF393A3C));
    // Pixel (285, 1) is the middle of the 570-wide box's top edge, where the outline runs.
    EXPECT_EQ (box.getPixelAt (285, 1), juce::Colours::white);
    EXPECT_EQ (box.getPixelAt (0, 0).getAlpha(), 0); // outside the rounded corner
}

TEST (AboutPanel, LabelsAreNamedPlacedAndFilled)
{
    Zem_AboutGUI gui;
    gui.setSize (570, 680);

    // Each row gives a label, its component name, its bounds inside the box and its justification;
    // the loop also holds every label to white text, no editing and non-empty text.
    const struct
    {
        juce::Label* label;
        const char* name;
        juce::Rectangle<int> bounds;
        juce::Justification justification;
    } labels[] = {
        { &gui.title, "about_title", { 0, 100, 570, 30 }, juce::Justification::centred },
        { &gui.versionLabel, "about_versionLabel", { 0, 136, 570, 60 }, juce::Justification::centred },
        { &gui.contentBox, "about_contentBox", { 10, 200, 560, 320 }, juce::Justification::centredLeft },
        { &gui.footerLabel, "about_footerLabel", { 0, 640, 570, 30 }, juce::Justification::centred },
    };

    for (const auto& l : labels)
    {
        EXPECT_EQ (l.label->getName(), l.name);
        EXPECT_EQ (l.label->getBounds(), l.bounds) << l.name;
        EXPECT_EQ (l.label->getJustificationType(), l.justification) << l.name;
        EXPECT_EQ (l.label->findColour (juce::Label::textColourId), juce::Colours::white) << l.name;
        EXPECT_FALSE (l.label->isEditable()) << l.name;
        EXPECT_TRUE (l.label->getText().isNotEmpty()) << l.name;
    }

    EXPECT_EQ (gui.title.getText(), "Tessaline");
    EXPECT_TRUE (gui.contentBox.getText().startsWith ("Analog modeled chorus and vibrato pedal.\r\n\r\n"));
    EXPECT_EQ (gui.closeButton->getName(), "about_closeButton");
    EXPECT_EQ (gui.closeButton->getButtonText(), "x");
    EXPECT_EQ (gui.closeButton->getBounds(), juce::Rectangle<int> (520, 0, 48, 48));
}

TEST (AboutPanel, VersionLabelShowsThreeLines)
{
    Zem_AboutGUI gui;
    juce::StringArray lines;
    // Splitting at either of the characters \r and \n leaves an empty token inside each pair,
    // which removeEmptyStrings drops, so three lines remain.
    lines.addTokens (gui.versionLabel.getText(), "\r\n", {});
    lines.removeEmptyStrings();

    ASSERT_EQ (lines.size(), 3) << gui.versionLabel.getText();
    EXPECT_EQ (lines[0], "v1.1.1");
    // The second line is a bracketed b, four digits, a point and seven lowercase hexadecimal
    // digits; the third repeats that form after its prefix.
    EXPECT_TRUE (std::regex_match (lines[1].toStdString(), std::regex (R"(\(b[0-9]{4}\.[0-9a-f]{7}\))"))) << lines[1];
    EXPECT_TRUE (std::regex_match (lines[2].toStdString(), std::regex (R"(Framework version: b[0-9]{4}\.[0-9a-f]{7})"))) << lines[2];
    // The split above would accept any line breaks; this pins the one between the bracketed line
    // and the framework line to \r\n.
    EXPECT_TRUE (gui.versionLabel.getText().contains (")\r\nFramework"));
}

TEST (AboutPanel, CloseButtonHidesTheOverlayAndAboutShowsItUnchanged)
{
    AboutOverlayOnPanel fixture;
    auto& about = fixture.about;
    about.setVisible (true);
    const auto boxBefore = about.gui.getBounds();
    const auto textBefore = about.gui.versionLabel.getText();

    // triggerClick delivers the click through the message loop, so the hiding is waited for, up to
    // 2000 ms.
    about.gui.closeButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! about.isVisible(); }, 2000));
    // Only the overlay hides; the panel under it stays shown.
    EXPECT_TRUE (fixture.panel.isVisible());

    // Shown again, it keeps the box bounds and version text it had before.
    about.setVisible (true);
    EXPECT_EQ (about.gui.getBounds(), boxBefore);
    EXPECT_EQ (about.gui.versionLabel.getText(), textBefore);

    // Another button of the box does nothing.
    juce::TextButton other;
    // Called directly with a button that is not the close button, buttonClicked must leave the
    // overlay shown.
    about.gui.buttonClicked (&other);
    EXPECT_TRUE (about.isVisible());
}

// On the smallest editor the panel is drawn at a third; the box is enlarged so that
// its texts stay legible, and it still fits the editor and answers its close button.
TEST (AboutPanel, TextsStayLegibleOnTheSmallestEditor)
{
    // 466 x 400 is the smallest editor; against the 1400-wide panel that is a scale of about 0.33.
    QuorvitAudioProcessor processor;
    processor.getSession().setEditorSize (466, 400);
    QuorvitAudioProcessorEditor editor (processor);
    editor.setVisible (true);
    auto& panel = editor.getPanel();
    panel.showAboutPanel();
    auto& gui = panel.aboutPanel->gui;

    for (auto* label : { &gui.title, &gui.versionLabel, &gui.contentBox, &gui.footerLabel })
    {
        // The label's font height times the accumulated scale gives its height in screen pixels,
        // which must reach 9: a font of 27 drawn at a third gives exactly 9.
        const auto onScreen = label->getLookAndFeel().getLabelFont (*label).getHeight()
                              * juce::Component::getApproximateScaleFactorForComponent (label);
        EXPECT_GE (onScreen, 9.0f) << label->getName();
    }

    // The box mapped into editor coordinates must lie wholly inside the editor.
    const auto box = editor.getLocalArea (&gui, gui.getLocalBounds());
    EXPECT_TRUE (editor.getLocalBounds().contains (box)) << box.toString();

    auto& close = *gui.closeButton;
    // Hit-testing the close button's centre from the editor must find the button itself, so
    // nothing on top of it takes the click.
    const auto closeCentre = editor.getLocalPoint (&close, close.getLocalBounds().getCentre());
    EXPECT_EQ (editor.getComponentAt (closeCentre), &close);
}
