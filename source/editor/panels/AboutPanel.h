#pragma once

#include "editor/Widgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The box of the about overlay: logo, product name, version and build identifiers,
    description, footer and a close button. Its labels are named so that the
    look-and-feel picks their fonts. */
class Zem_AboutGUI : public juce::Component,
                     public juce::Button::Listener
{
public:
    Zem_AboutGUI();
    ~Zem_AboutGUI() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** "v1.1.1", the plug-in's build identifier in parentheses and the framework's,
        on three lines. */
    static juce::String getVersionText();

    juce::Label contentBox, title, versionLabel, footerLabel;
    std::unique_ptr<Zem_TextButton> closeButton;

private:
    FilteredArt logoArt;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_AboutGUI)
};

//==============================================================================
/** The about overlay: a translucent veil over the whole panel with the 570 x 680 box
    in its middle. Built hidden with the panel; shown by the logo menu's "About",
    hidden by the box's close button. While shown it takes every click on the panel. */
class Zem_NewAboutComponent : public juce::Component
{
public:
    Zem_NewAboutComponent();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The scale the panel is drawn at. Below minimumScreenScale the box is enlarged
        about its centre so that it still shows at that scale: its 20-unit texts stay
        at least 10 screen pixels high on the smallest editor. */
    void setDisplayScale (float panelScale);
    static constexpr float minimumScreenScale = 0.5f;

    Zem_AboutGUI gui;
    int boxWidth = 570;
    int boxHeight = 680;

private:
    float displayScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zem_NewAboutComponent)
};
