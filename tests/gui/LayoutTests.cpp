// The panel's layout as the user meets it: every control inside the panel and clear
// of the others, each parameter written by exactly one control, fixed points of the
// panel's description where the editor really draws them, and the fonts the
// look-and-feel picks by component name.

#include "editor/PanelControls.h"
#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace guitest;
using namespace tessaline;

namespace
{
/** Why two controls may overlap, or null when they must not. */
const char* whyTheyMayOverlap (Zem_Quorvit_Window& panel, const juce::Component& a, const juce::Component& b)
{
    // The background may overlap anything; the test then checks that it is a lower child than the
    // control, so it is painted underneath.
    if (&a == &panel.pluginBackground || &b == &panel.pluginBackground)
        return "the pedal art is the ground the pedal's controls stand on";
    // The version label may overlap too; the test then checks that it takes no mouse clicks.
    if (&a == &panel.versionLabel || &b == &panel.versionLabel)
        return "the version label reaches under the preset bar but takes no clicks";
    return nullptr;
}
} // namespace

TEST (PanelLayout, EveryControlLiesInsideThePanelAndClearOfTheOthers)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();
    // Checked first because every bounds check below is in the panel's unscaled 1400 x 1200
    // coordinates.
    ASSERT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 1400, 1200));

    std::vector<juce::Component*> controls;
    std::set<juce::String> names;
    for (const auto& control : PanelControls::all())
    {
        auto& component = PanelControls::componentOf (panel, control);
        SCOPED_TRACE (component.getName() + " " + component.getBounds().toString());
        // Only direct children of the panel, so each control's bounds are in panel coordinates and
        // compare with one another.
        EXPECT_EQ (component.getParentComponent(), &panel);
        EXPECT_FALSE (component.getBounds().isEmpty());
        EXPECT_TRUE (panel.getLocalBounds().contains (component.getBounds()));
        // The look-and-feel picks fonts by name: a name must say one control.
        if (component.getName().isNotEmpty())
        {
            // insert returns false as its second member when the name is already taken, which
            // catches two controls sharing one font rule; unnamed controls are exempt.
            EXPECT_TRUE (names.insert (component.getName()).second);
        }
        controls.push_back (&component);
    }

    // Each unordered pair is tested once, since j starts after i.
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
        {
            auto& a = *controls[i];
            auto& b = *controls[j];
            if (! a.getBounds().intersects (b.getBounds()))
                continue;

            // An overlap with no reason stops the test at once and prints both names and bounds.
            const auto* reason = whyTheyMayOverlap (panel, a, b);
            ASSERT_NE (reason, nullptr) << a.getName() << " " << a.getBounds().toString() << " overlaps "
                                        << b.getName() << " " << b.getBounds().toString();
            if (&a == &panel.pluginBackground || &b == &panel.pluginBackground)
            {
                auto& control = &a == &panel.pluginBackground ? b : a;
                // A lower child index is painted earlier, so the art lies beneath the control it
                // overlaps.
                EXPECT_LT (panel.getIndexOfChildComponent (&panel.pluginBackground), panel.getIndexOfChildComponent (&control)) << reason;
            }
            else
            {
                bool takesClicks = true, childrenTakeClicks = true;
                // The label must refuse clicks both for itself and for its children, so clicks in
                // the overlap go to the controls below it.
                panel.versionLabel.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
                EXPECT_FALSE (takesClicks || childrenTakeClicks) << reason;
            }
        }
}

TEST (PanelLayout, EachParameterIsWrittenByExactlyOneControl)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();

    // Each bound control is worked as a user would; exactly its own parameter must move.
    std::map<int, int> writers;  // parameter index -> number of controls that wrote it
    // Collected so that the end of the test can check that the three mode buttons cover the plain
    // values 0, 1 and 2.
    std::set<int> vintageValues; // the plain VINT values the mode buttons chose
    for (const auto& control : PanelControls::all())
    {
        const auto& binding = control.binding;
        if (binding.type == PanelControls::Binding::none)
            continue;

        auto& component = PanelControls::componentOf (panel, control);
        SCOPED_TRACE (juce::String (control.text) + " " + component.getName() + " " + component.getBounds().toString());
        if (binding.type == PanelControls::Binding::choice)
        {
            // A choice button sets one plain value, so the parameter is first moved off it
            // (normalized 1 when that value is 0, else 0) and the panel refreshed, so that the
            // click surely changes it.
            fixture.parameter (binding.parameter).setValueNotifyingHost (binding.plainValue == 0 ? 1.0f : 0.0f);
            panel.refreshFromProcessor();
        }

        // A snapshot of every parameter's normalized value, so a stray write by the control shows
        // up as a second moved parameter.
        float before[numParameters];
        for (int i = 0; i < numParameters; ++i)
            before[i] = fixture.parameter ((ParameterIndex) i).getValue();

        if (auto* slider = dynamic_cast<juce::Slider*> (&component))
        {
            // Moves the slider far from where it stands (below 0.5 to 0.9, else to 0.1), and
            // notifies synchronously so the parameter is written before the check.
            slider->setValue (slider->getValue() < 0.5 ? 0.9 : 0.1, juce::sendNotificationSync);
            if (auto* lockable = dynamic_cast<Zem_LockableControl*> (&component))
            {
                // A lockable knob also names a parameter index for its lock, which must match its
                // binding.
                EXPECT_EQ (lockable->parameterIndex, (int) binding.parameter) << "its lock would guard another parameter";
            }
        }
        else
        {
            click (component);
        }

        std::vector<int> moved;
        for (int i = 0; i < numParameters; ++i)
            if (fixture.parameter ((ParameterIndex) i).getValue() != before[i])
                moved.push_back (i);

        // An exact vector match: one parameter moved, and it is the bound one.
        ASSERT_EQ (moved, std::vector<int> { (int) binding.parameter });
        ++writers[binding.parameter];
        if (binding.type == PanelControls::Binding::choice)
        {
            // After the click the parameter must sit exactly on the button's own plain value.
            EXPECT_FLOAT_EQ (fixture.parameter (binding.parameter).getPlainValue(), (float) binding.plainValue);
            vintageValues.insert (binding.plainValue);
        }
    }

    // The circuit type has no control on the panel; VINT has one button per value.
    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE (fixture.parameter ((ParameterIndex) i).paramID);
        // MODS expects no writer, VINT three (one per mode button), every other parameter one;
        // operator[] yields 0 for an index never written.
        EXPECT_EQ (writers[i], i == MODS ? 0 : i == VINT ? 3
                                                         : 1);
    }
    EXPECT_EQ (vintageValues, (std::set<int> { 0, 1, 2 }));
}

TEST (PanelLayout, FixedPointsOfThePanelDescriptionAtTwoEditorSizes)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();

    // Base units, one from each kind of placement: chained along the preset bar (both
    // ends), sized by its art, and placed from the bottom row's mode buttons.
    const std::pair<juce::Component*, juce::Rectangle<float>> points[] = {
        { &panel.hqButton, { 259, 4, 54, 54 } },
        { &panel.delButton, { 1033, 6, 54, 54 } },
        { &panel.chorusLed, { 498, 228, 29, 28 } },
        { &panel.powerSwitch, { 1204, 268, 52, 170 } },
        { &panel.syncButton, { 431, 1133, 34, 34 } },
        { &panel.spreadKnob, { 1247, 1133, 34, 34 } },
    };

    for (const auto size : { juce::Point<int> (700, 600), juce::Point<int> (1050, 900) })
    {
        fixture.editor.setSize (size.x, size.y);
        // Base rectangles are in panel units, so the expected editor rectangle is base times width
        // / 1400; hqButton at 700 wide is (129.5, 2, 27, 27).
        const auto scale = (float) size.x / 1400.0f;

        for (const auto& [component, base] : points)
        {
            // getLocalArea maps through the panel's transform, giving where the control really
            // appears in the editor.
            const auto drawn = fixture.editor.getLocalArea (component, component->getLocalBounds().toFloat());
            const auto expected = base * scale;
            SCOPED_TRACE (size.toString() + " " + expected.toString() + " drawn at " + drawn.toString());
            // The 1e-3 tolerance only absorbs float rounding; any real shift in layout or scaling
            // fails.
            EXPECT_NEAR (drawn.getX(), expected.getX(), 1.0e-3f);
            EXPECT_NEAR (drawn.getY(), expected.getY(), 1.0e-3f);
            EXPECT_NEAR (drawn.getWidth(), expected.getWidth(), 1.0e-3f);
            EXPECT_NEAR (drawn.getHeight(), expected.getHeight(), 1.0e-3f);
        }
    }
}

TEST (PanelLayout, LogoFitsItsBoxAndStacksBelowTheLogoMenu)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();
    ASSERT_NE (panel.logo, nullptr);

    const auto own = panel.logo->getDrawableBounds();
    // The box sits at (20, 16) and is 0.24 times the drawable's own size.
    const juce::Rectangle<float> box (20.0f, 16.0f, 0.24f * own.getWidth(), 0.24f * own.getHeight());
    const auto drawn = panel.logo->getDrawableBounds().transformedBy (panel.logo->getTransform());
    // Half a unit of slack around the box allows for rounding in the transform.
    EXPECT_TRUE (box.expanded (0.5f).contains (drawn)) << drawn.toString();
    // The logo is a lower child than the logo menu, so the menu is drawn above it.
    EXPECT_LT (panel.getIndexOfChildComponent (panel.logo.get()), panel.getIndexOfChildComponent (&panel.logoMenu));
}

TEST (PanelLayout, KnobsAndParametersAreBoundInHostOrder)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();
    using namespace tessaline;

    const std::pair<Zem_LockableControl*, ParameterIndex> bindings[] = {
        { &panel.inputLevelKnob, INLEV },
        { &panel.chorusIntensityKnob, CHINT },
        { &panel.vibDepthKnob, VIBDEP },
        { &panel.vibRateKnob, VIBRATE },
        { &panel.inKnob, IGAIN },
        { &panel.outKnob, OGAIN },
        { &panel.mixKnob, MIX },
        { &panel.spreadKnob, SPREAD },
    };
    for (const auto& [control, index] : bindings)
        EXPECT_EQ (control->parameterIndex, (int) index);

    // Each of the two knob groups must hold exactly four knobs.
    EXPECT_EQ (panel.knobs.size(), 4);
    EXPECT_EQ (panel.colorKnobs.size(), 4);
}

//==============================================================================
namespace
{
// One row of the font table: the component name looked up, and the style and height the rule must
// give.
struct ExpectedFont
{
    const char* componentName;
    const char* style; // "Regular" or "Bold"
    float height;
};

void expectFont (const juce::Font& font, const char* style, float height)
{
    // Every font checked through this helper uses the same typeface; only style and height vary.
    EXPECT_EQ (font.getTypefaceName(), "PT Sans");
    EXPECT_EQ (font.getTypefaceStyle(), style);
    EXPECT_FLOAT_EQ (font.getHeight(), height);
}
} // namespace

TEST (PanelFonts, LabelFontsFollowTheComponentName)
{
    // Names not listed, including the empty one, fall to the bold 24 default.
    const ExpectedFont table[] = {
        { "presetMenu", "Regular", 28.0f },
        { "pluginVersion", "Regular", 18.0f },
        { "about_title", "Bold", 24.0f },
        { "about_contentBox", "Regular", 20.0f },
        { "about_versionLabel", "Regular", 20.0f },
        { "about_footerLabel", "Regular", 20.0f },
        { "anything else", "Bold", 24.0f },
        { "", "Bold", 24.0f },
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
    // The label was just given a 20-high font, yet 18 comes back: the look-and-feel picks by name
    // alone.
    expectFont (lookAndFeel.getLabelFont (panel.versionLabel), "Regular", 18.0f);

    // The same name gives different fonts by kind: presetMenu is 24 as a combo box but 28 through
    // the label rule.
    expectFont (lookAndFeel.getComboBoxFont (panel.presetMenu), "Regular", 24.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (panel.logoMenu).getHeight(), 28.0f);

    // The combo boxes' text labels carry their box's name, so the label rule applies to them.
    for (auto* box : { static_cast<juce::ComboBox*> (&panel.presetMenu), static_cast<juce::ComboBox*> (&panel.logoMenu) })
        for (auto* child : box->getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child))
            {
                // The box's text label carries the box's name, so the label rule sets the size of
                // the text shown in the box.
                EXPECT_EQ (label->getName(), box->getName());
            }
        }

    expectFont (lookAndFeel.getSliderPopupFont (panel.inputLevelKnob), "Bold", 24.0f);
    // The value bubble for a knob is placed above it.
    EXPECT_EQ (lookAndFeel.getSliderPopupPlacement (panel.inputLevelKnob), (int) juce::BubbleComponent::above);
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 34.0f);

    expectFont (panel.inLabel.getFont(), "Regular", 24.0f);
    // The in label adds extra letter spacing of 0.1 on top of the regular 24 font.
    EXPECT_FLOAT_EQ (panel.inLabel.getFont().getExtraKerningFactor(), 0.1f);
    // The 40 passed as the button height does not change the result, which stays bold 24.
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

    // Each icon pairs a button with its glyph, height and help text: prev and next 36, save and
    // delete 28, reset and randomize 24.
    const Icon icons[] = {
        { panel.prevButton, 0xF0D9, 36.0f, "Previous Preset" },
        { panel.nextButton, 0xF0DA, 36.0f, "Next Preset" },
        { panel.saveButton, 0xF0C7, 28.0f, "Save Preset" },
        { panel.delButton, 0xF00D, 28.0f, "Delete Preset" },
        { panel.resetButton, 0xF01E, 24.0f, "Reset Preset" },
        { panel.randButton, 0xF074, 24.0f, "Randomize" },
    };

    for (const auto& icon : icons)
    {
        SCOPED_TRACE (icon.help);
        // All buttons are asked at the same height of 54, yet the font heights differ, so each
        // button's size comes from its own rule.
        const auto font = icon.button.getButtonLookAndFeel().getTextButtonFont (icon.button, 54);
        EXPECT_EQ (font.getTypefaceName(), "FontAwesome");
        EXPECT_FLOAT_EQ (font.getHeight(), icon.height);
        // The button text is the single glyph character.
        EXPECT_EQ (icon.button.getButtonText(), juce::String::charToString (icon.glyph));
        EXPECT_EQ (icon.button.helpText, icon.help);
    }

    // HQ is shown as text rather than a glyph, so it takes the bold 24 text rule.
    expectFont (panel.hqButton.getButtonLookAndFeel().getTextButtonFont (panel.hqButton, 54), "Bold", 24.0f);
    EXPECT_EQ (panel.hqButton.getButtonText(), "HQ");
    EXPECT_EQ (panel.hqButton.helpText, "Oversampling");
    EXPECT_EQ (panel.versionLabel.getText(), "v1.1.1");
}
