/*
 * Builds the about overlay: a rounded box holding a logo, the product name, version lines, a
 * description and a footer, with a close button that hides the box's parent, and a veil component
 * around it. The veil centres the box, and when the panel is drawn small it enlarges the box about
 * its centre. setDisplayScale stores the scale and reruns that layout, which first places the box
 * untransformed and only then applies the scale.
 */
#include "editor/panels/AboutPanel.h"
#include "editor/Assets.h"
#include "TessalineBuildInfo.h"

namespace
{
// Paragraphs are separated by \r\n pairs, which leaves a blank line between them in the label.
const char* const descriptionText = "Analog modeled chorus and vibrato pedal.\r\n"
                                    "\r\n"
                                    "Circuit modelling and design: the Sorvelle audio team.\r\n"
                                    "\r\n"
                                    "Questions or ideas? Write to support@sorvelle.audio and we will get back to you.";

const char* const footerText = "Sorvelle - handmade sound in software";

/** Left edge that centres inner in outer on whole pixels (each half rounded down,
    as the art was placed). */
int centredLeft (int outer, int inner) { return outer / 2 - inner / 2; }

// Each label gets a name, text and justification, editing is switched off and its text is white.
void setUpLabel (juce::Label& label, const char* name, const juce::String& text, juce::Justification justification)
{
    label.setName (name);
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
}
} // namespace

//==============================================================================
Zem_AboutGUI::Zem_AboutGUI()
{
    // The title is the plug-in's name from the build macros.
    setUpLabel (title, "about_title", JucePlugin_Name, juce::Justification::centred);
    title.setFont (juce::Font (24.0f, juce::Font::bold));
    setUpLabel (versionLabel, "about_versionLabel", getVersionText(), juce::Justification::centred);
    versionLabel.setFont (juce::Font (20.0f));
    setUpLabel (contentBox, "about_contentBox", descriptionText, juce::Justification::centredLeft);
    contentBox.setFont (juce::Font (20.0f));
    setUpLabel (footerLabel, "about_footerLabel", footerText, juce::Justification::centred);
    footerLabel.setFont (juce::Font (20.0f));

    for (auto* label : { &title, &versionLabel, &contentBox, &footerLabel })
        addAndMakeVisible (*label);

    // Both colours passed here go to the button's own look-and-feel as defaults.
    closeButton = std::make_unique<Zem_TextButton> (juce::Colours::transparentBlack, juce::Colours::white);
    closeButton->setButtonText ("x");
    closeButton->setName ("about_closeButton");
    // getTextButtonFont returns buttonFont, so this sets the size of the "x".
    closeButton->getButtonLookAndFeel().buttonFont = juce::Font (24.0f);
    // Colours set on the button take precedence over the look-and-feel defaults given above.
    closeButton->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    closeButton->setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    closeButton->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    closeButton->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    // Removed again in the destructor.
    closeButton->addListener (this);
    addAndMakeVisible (*closeButton);
}

Zem_AboutGUI::~Zem_AboutGUI()
{
    closeButton->removeListener (this);
}

juce::String Zem_AboutGUI::getVersionText()
{
    // The three parts are joined with \r\n, so they show on three lines.
    return juce::String ("v") + JucePlugin_VersionString
           + "\r\n(" + tessaline::build::pluginBuildId + ")"
           + "\r\nFramework version: " + tessaline::build::frameworkBuildId;
}

void Zem_AboutGUI::paint (juce::Graphics& g)
{
    // Inset by half a pixel so the 3 px white outline is not clipped at the edges.
    const auto area = juce::Rectangle<float> (0.5f, 0.5f,
                                              juce::jmax (0.0f, (float) getWidth() - 1.0f),
                                              juce::jmax (0.0f, (float) getHeight() - 1.0f));
    g.setColour (juce::Colour (0xFF393A3C));
    g.fillRoundedRectangle (area, 12.0f);
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (area, 12.0f, 3.0f);

    // Decoded once and kept in the image cache.
    const auto image = Assets::getImage ("about_logo_png");
    // Worked example: a 301-wide logo in the 570-wide box is placed at 285 − 150 = 135, 20 units
    // from the top.
    if (image.isValid())
        logoArt.draw (g, image, image.getBounds(),
                      image.getBounds().toFloat().withPosition ((float) centredLeft (getWidth(), image.getWidth()), 20.0f));
}

void Zem_AboutGUI::resized()
{
    const auto w = getWidth();
    // The version block starts 36 below the title, at 136; the footer ends at 670, inside the
    // 680-high box.
    title.setBounds (0, 100, w, 30);
    versionLabel.setBounds (0, title.getY() + 36, w, 60);
    contentBox.setBounds (10, 200, w - 10, 320);
    footerLabel.setBounds (0, 640, w, 30);
    // A 48-unit square 2 units in from the top-right corner.
    closeButton->setBounds (w - 50, 0, 48, 48);
}

void Zem_AboutGUI::buttonClicked (juce::Button* button)
{
    // Hides the parent, the veil, so the box and veil vanish together.
    if (button == closeButton.get())
        if (auto* parent = getParentComponent())
            parent->setVisible (false);
}

//==============================================================================
Zem_NewAboutComponent::Zem_NewAboutComponent()
{
    addAndMakeVisible (gui);
}

void Zem_NewAboutComponent::paint (juce::Graphics& g)
{
    // The veil is drawn over the whole panel, with the box on top of it.
    g.fillAll (juce::Colour (0x33000000));
}

void Zem_NewAboutComponent::resized()
{
    // Centred without the enlargement (centreWithSize works in the box's own,
    // transformed, coordinates), then enlarged about that centre.
    gui.setTransform ({});
    gui.centreWithSize (boxWidth, boxHeight);

    // Worked example: at scale 0.25 the factor is max(1, 0.5 / 0.25) = 2; at 0.75 it is 1; a scale
    // of zero or below also gives 1.
    const auto enlargement = displayScale > 0.0f ? juce::jmax (1.0f, minimumScreenScale / displayScale) : 1.0f;
    const auto centre = gui.getBounds().toFloat().getCentre();
    gui.setTransform (juce::AffineTransform::scale (enlargement, enlargement, centre.x, centre.y));
}

void Zem_NewAboutComponent::setDisplayScale (float panelScale)
{
    displayScale = panelScale;
    // Reruns the layout so the new factor takes effect at once.
    resized();
}
