// The panel's layout: every control's place in panel coordinates and its component
// name, and the fonts the look-and-feel picks by component name.

#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace guitest;

namespace
{
struct Placement
{
    const char* control;
    std::function<juce::Component&(Zem_Quorvit_Window&)> find;
    const char* componentName;
    juce::Rectangle<int> bounds;
};

// clang-format off
const Placement placements[] = {
    { "input level knob",      [] (auto& p) -> juce::Component& { return p.inputLevelKnob; },      "inputLevelSlider",       { 241, 294, 121, 119 } },
    { "chorus intensity knob", [] (auto& p) -> juce::Component& { return p.chorusIntensityKnob; }, "chorusIntensitySlider",  { 506, 294, 121, 119 } },
    { "vibrato depth knob",    [] (auto& p) -> juce::Component& { return p.vibDepthKnob; },        "vibDepthSlider",         { 757, 294, 121, 119 } },
    { "vibrato rate knob",     [] (auto& p) -> juce::Component& { return p.vibRateKnob; },         "vibRateSlider",          { 954, 294, 121, 119 } },
    { "chorus LED",            [] (auto& p) -> juce::Component& { return p.chorusLed; },           "chorusLedAnimation",     { 498, 228, 29, 28 } },
    { "vibrato LED",           [] (auto& p) -> juce::Component& { return p.vibratoLed; },          "vibratoLedAnimation",    { 848, 228, 29, 28 } },
    { "level LED",             [] (auto& p) -> juce::Component& { return p.levelLed; },            "effectModeLedAnimation", { 235, 580, 71, 79 } },
    { "modulation LED",        [] (auto& p) -> juce::Component& { return p.modulationLed; },       "chorusVibLedAnimation",  { 1091, 580, 75, 79 } },
    { "power switch",          [] (auto& p) -> juce::Component& { return p.powerSwitch; },         "",                       { 1204, 268, 52, 170 } },
    { "impedance switch",      [] (auto& p) -> juce::Component& { return p.impedanceSwitch; },     "",                       { 147, 334, 90, 94 } },
    { "mode footswitch",       [] (auto& p) -> juce::Component& { return p.modeFootswitch; },      "",                       { 204, 832, 102, 93 } },
    { "chorus/vib footswitch", [] (auto& p) -> juce::Component& { return p.chorusVibFootswitch; }, "",                       { 1101, 832, 102, 93 } },
    { "IN knob",               [] (auto& p) -> juce::Component& { return p.inKnob; },              "",                       { 914, 1133, 34, 34 } },
    { "OUT knob",              [] (auto& p) -> juce::Component& { return p.outKnob; },             "",                       { 1025, 1133, 34, 34 } },
    { "MIX knob",              [] (auto& p) -> juce::Component& { return p.mixKnob; },             "",                       { 1136, 1133, 34, 34 } },
    { "SPREAD knob",           [] (auto& p) -> juce::Component& { return p.spreadKnob; },          "",                       { 1247, 1133, 34, 34 } },
    { "SYNC button",           [] (auto& p) -> juce::Component& { return p.syncButton; },          "",                       { 431, 1133, 34, 34 } },
    { "STEREO button",         [] (auto& p) -> juce::Component& { return p.stereoButton; },        "",                       { 320, 1130, 34, 34 } },
    { "CLEAN",                 [] (auto& p) -> juce::Component& { return p.cleanButton; },         "",                       { 532, 1130, 112, 40 } },
    { "MILD",                  [] (auto& p) -> juce::Component& { return p.mildButton; },          "",                       { 644, 1130, 112, 40 } },
    { "VINTAGE",               [] (auto& p) -> juce::Component& { return p.vintageButton; },       "",                       { 756, 1130, 112, 40 } },
    { "STEREO label",          [] (auto& p) -> juce::Component& { return p.stereoLabel; },         "",                       { 283, 1100, 111, 24 } },
    { "SYNC label",            [] (auto& p) -> juce::Component& { return p.syncLabel; },           "",                       { 394, 1100, 111, 24 } },
    { "VINTAGE MODE label",    [] (auto& p) -> juce::Component& { return p.vintageModeLabel; },    "",                       { 589, 1100, 222, 24 } },
    { "IN label",              [] (auto& p) -> juce::Component& { return p.inLabel; },             "",                       { 878, 1100, 111, 24 } },
    { "OUT label",             [] (auto& p) -> juce::Component& { return p.outLabel; },            "",                       { 989, 1100, 111, 24 } },
    { "MIX label",             [] (auto& p) -> juce::Component& { return p.mixLabel; },            "",                       { 1100, 1100, 111, 24 } },
    { "SPREAD label",          [] (auto& p) -> juce::Component& { return p.spreadLabel; },         "",                       { 1211, 1100, 111, 24 } },
    { "preset menu",           [] (auto& p) -> juce::Component& { return p.presetMenu; },          "presetMenu",             { 475, 6, 450, 54 } },
    { "previous preset",       [] (auto& p) -> juce::Component& { return p.prevButton; },          "prevButton",             { 421, 6, 54, 54 } },
    { "next preset",           [] (auto& p) -> juce::Component& { return p.nextButton; },          "nextButton",             { 925, 6, 54, 54 } },
    { "save preset",           [] (auto& p) -> juce::Component& { return p.saveButton; },          "saveButton",             { 979, 6, 54, 54 } },
    { "delete preset",         [] (auto& p) -> juce::Component& { return p.delButton; },           "delButton",              { 1033, 6, 54, 54 } },
    { "reset preset",          [] (auto& p) -> juce::Component& { return p.resetButton; },         "resetButton",            { 367, 6, 54, 54 } },
    { "randomise",             [] (auto& p) -> juce::Component& { return p.randButton; },          "randButton",             { 313, 6, 54, 54 } },
    { "HQ",                    [] (auto& p) -> juce::Component& { return p.hqButton; },            "hqButton",               { 259, 4, 54, 54 } },
    { "version label",         [] (auto& p) -> juce::Component& { return p.versionLabel; },        "pluginVersion",          { 452, 46, 496, 54 } },
    { "logo menu",             [] (auto& p) -> juce::Component& { return p.logoMenu; },            "logoMenu",               { 20, 16, 206, 60 } },
    { "Plugin BG",             [] (auto& p) -> juce::Component& { return p.pluginBackground; },    "Plugin BG",              { 7, 110, 1385, 980 } },
};
// clang-format on
} // namespace

TEST (PanelLayout, EveryControlSitsAtItsPlaceWithItsName)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();
    ASSERT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 1400, 1200));

    for (const auto& placement : placements)
    {
        SCOPED_TRACE (placement.control);
        auto& component = placement.find (panel);
        EXPECT_EQ (component.getParentComponent(), &panel);
        EXPECT_EQ (component.getName(), juce::String (placement.componentName));
        EXPECT_EQ (component.getBounds(), placement.bounds);
    }
}

TEST (PanelLayout, LogoFitsItsBoxAndStacksBelowTheLogoMenu)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();
    ASSERT_NE (panel.logo, nullptr);

    const auto own = panel.logo->getDrawableBounds();
    const juce::Rectangle<float> box (20.0f, 16.0f, 0.24f * own.getWidth(), 0.24f * own.getHeight());
    const auto drawn = panel.logo->getDrawableBounds().transformedBy (panel.logo->getTransform());
    EXPECT_TRUE (box.expanded (0.5f).contains (drawn)) << drawn.toString();
    EXPECT_LT (panel.getIndexOfChildComponent (panel.logo.get()), panel.getIndexOfChildComponent (&panel.logoMenu));
}

TEST (PanelLayout, KnobsAndParametersAreBoundInHostOrder)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();
    using namespace tessaline;

    const std::pair<Zem_LockableControl*, ParameterIndex> bindings[] = {
        { &panel.inputLevelKnob, INLEV }, { &panel.chorusIntensityKnob, CHINT }, { &panel.vibDepthKnob, VIBDEP },
        { &panel.vibRateKnob, VIBRATE }, { &panel.inKnob, IGAIN }, { &panel.outKnob, OGAIN },
        { &panel.mixKnob, MIX }, { &panel.spreadKnob, SPREAD },
    };
    for (const auto& [control, index] : bindings)
        EXPECT_EQ (control->parameterIndex, (int) index);

    EXPECT_EQ (panel.knobs.size(), 4);
    EXPECT_EQ (panel.colorKnobs.size(), 4);
}

//==============================================================================
namespace
{
struct ExpectedFont
{
    const char* componentName;
    const char* style; // "Regular" or "Bold"
    float height;
};

void expectFont (const juce::Font& font, const char* style, float height)
{
    EXPECT_EQ (font.getTypefaceName(), "PT Sans");
    EXPECT_EQ (font.getTypefaceStyle(), style);
    EXPECT_FLOAT_EQ (font.getHeight(), height);
}
} // namespace

TEST (PanelFonts, LabelFontsFollowTheComponentName)
{
    const ExpectedFont table[] = {
        { "presetMenu", "Regular", 28.0f },       { "pluginVersion", "Regular", 18.0f },
        { "about_title", "Bold", 24.0f },         { "about_contentBox", "Regular", 20.0f },
        { "about_versionLabel", "Regular", 20.0f }, { "about_footerLabel", "Regular", 20.0f },
        { "anything else", "Bold", 24.0f },       { "", "Bold", 24.0f },
    };

    for (const auto& entry : table)
    {
        SCOPED_TRACE (entry.componentName);
        expectFont (pluginLookAndFeel::labelFontForName (entry.componentName), entry.style, entry.height);
    }
}

TEST (PanelFonts, PanelComponentsGetTheirFontsByName)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();
    auto& lookAndFeel = panel.getPluginLookAndFeel();

    // The version label's own font property is not consulted.
    panel.versionLabel.setFont (juce::Font (20.0f));
    expectFont (lookAndFeel.getLabelFont (panel.versionLabel), "Regular", 18.0f);

    expectFont (lookAndFeel.getComboBoxFont (panel.presetMenu), "Regular", 24.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (panel.logoMenu).getHeight(), 28.0f);

    // The combo boxes' text labels carry their box's name, so the label rule applies to them.
    for (auto* box : { static_cast<juce::ComboBox*> (&panel.presetMenu), static_cast<juce::ComboBox*> (&panel.logoMenu) })
        for (auto* child : box->getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child))
            {
                EXPECT_EQ (label->getName(), box->getName());
            }
        }

    expectFont (lookAndFeel.getSliderPopupFont (panel.inputLevelKnob), "Bold", 24.0f);
    EXPECT_EQ (lookAndFeel.getSliderPopupPlacement (panel.inputLevelKnob), (int) juce::BubbleComponent::above);
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 34.0f);

    expectFont (panel.inLabel.getFont(), "Regular", 24.0f);
    EXPECT_FLOAT_EQ (panel.inLabel.getFont().getExtraKerningFactor(), 0.1f);
    expectFont (panel.cleanButton.getButtonLookAndFeel().getTextButtonFont (panel.cleanButton, 40), "Bold", 24.0f);
    expectFont (panel.powerSwitch.popupFont, "Bold", 20.0f);
}

TEST (PanelFonts, TopBarButtonsUseTheIconFontAtTheirSizes)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();

    struct Icon
    {
        Zem_TextButton& button;
        juce::juce_wchar glyph;
        float height;
        const char* help;
    };

    const Icon icons[] = {
        { panel.prevButton, 0xF0D9, 36.0f, "Previous Preset" }, { panel.nextButton, 0xF0DA, 36.0f, "Next Preset" },
        { panel.saveButton, 0xF0C7, 28.0f, "Save Preset" },     { panel.delButton, 0xF00D, 28.0f, "Delete Preset" },
        { panel.resetButton, 0xF01E, 24.0f, "Reset Preset" },   { panel.randButton, 0xF074, 24.0f, "Randomize" },
    };

    for (const auto& icon : icons)
    {
        SCOPED_TRACE (icon.help);
        const auto font = icon.button.getButtonLookAndFeel().getTextButtonFont (icon.button, 54);
        EXPECT_EQ (font.getTypefaceName(), "FontAwesome");
        EXPECT_FLOAT_EQ (font.getHeight(), icon.height);
        EXPECT_EQ (icon.button.getButtonText(), juce::String::charToString (icon.glyph));
        EXPECT_EQ (icon.button.helpText, icon.help);
    }

    expectFont (panel.hqButton.getButtonLookAndFeel().getTextButtonFont (panel.hqButton, 54), "Bold", 24.0f);
    EXPECT_EQ (panel.hqButton.getButtonText(), "HQ");
    EXPECT_EQ (panel.hqButton.helpText, "Oversampling");
    EXPECT_EQ (panel.versionLabel.getText(), "v1.1.1");
}
