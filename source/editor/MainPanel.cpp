#include "editor/MainPanel.h"
#include "editor/Assets.h"
#include "processor/PluginProcessor.h"

#include <cmath>

using namespace tessaline;

namespace
{
juce::String glyph (juce::juce_wchar codePoint) { return juce::String::charToString (codePoint); }

juce::String versionText() { return juce::String ("v") + JucePlugin_VersionString; }

/** The value-bubble text of a switch: the parameter's text for fully on or fully off. */
juce::String switchText (const Zem_NewFloatParameter& parameter)
{
    return parameter.getText (parameter.isOn() ? 1.0f : 0.0f, 256);
}
} // namespace

//==============================================================================
Zem_Quorvit_Window::Zem_Quorvit_Window (QuorvitAudioProcessor& p, std::unique_ptr<PresetDialogs> presetDialogs)
    : processor (p),
      presetMenu (p, std::move (presetDialogs)),
      prevButton (Palette::light, Palette::light),
      nextButton (Palette::light, Palette::light),
      saveButton (Palette::light, Palette::light),
      delButton (Palette::light, Palette::light),
      resetButton (Palette::light, Palette::light),
      randButton (Palette::light, Palette::light),
      hqButton (Palette::light, Palette::light),
      chorusLed (Assets::getImage ("led_chorus_png"), 2),
      vibratoLed (Assets::getImage ("led_vibrato_png"), 2),
      levelLed (Assets::getImage ("led_level_strip_png"), 128),
      modulationLed (Assets::getImage ("led_mod_strip_png"), 128),
      inputLevelKnob (Assets::getImage ("knob_strip_png"), p.getParameter (INLEV)),
      chorusIntensityKnob (Assets::getImage ("knob_strip_png"), p.getParameter (CHINT)),
      vibDepthKnob (Assets::getImage ("knob_strip_png"), p.getParameter (VIBDEP)),
      vibRateKnob (Assets::getImage ("knob_strip_png"), p.getParameter (VIBRATE)),
      inKnob (Palette::knobColour(), Palette::light, p.getParameter (IGAIN)),
      outKnob (Palette::knobColour(), Palette::light, p.getParameter (OGAIN)),
      mixKnob (Palette::knobColour(), Palette::light, p.getParameter (MIX)),
      spreadKnob (Palette::knobColour(), Palette::light, p.getParameter (SPREAD)),
      syncButton (Palette::knobColour(), Palette::light),
      stereoButton (Palette::knobColour(), Palette::light),
      cleanButton (Palette::modeButtonOffText(), Palette::light),
      mildButton (Palette::modeButtonOffText(), Palette::light),
      vintageButton (Palette::modeButtonOffText(), Palette::light)
{
    urlLauncher = [] (const juce::URL& url) { tessaline::openInBrowser (url.toString (true)); };
    presetMenuSyncPending = ! processor.getStateDocument().hasReceivedHostState();

    lookAndFeel = std::make_unique<pluginLookAndFeel> (*this);
    lookAndFeel->applyPanelPalette();
    lookAndFeel->installAsDefault();
    setLookAndFeel (lookAndFeel.get());

    settingsWindow = std::make_unique<Zem_SettingsWindow> (*this, processor.getSettings());

    setUpTopBar();

    newsBell = std::make_unique<Zem_NewsFeedComponent> (processor.getNewsfeed(), *this, Palette::light);
    addChildComponent (*newsBell);
    newsBell->setVisible (processor.isNewsfeedEnabled());

    backdrop = Assets::getImage ("backdrop_png");
    pedal = Assets::getImage ("pedal_png");
    pluginBackground.setName ("Plugin BG");
    addAndMakeVisible (pluginBackground);

    setUpPedal();
    setUpBottomRow();

    aboutPanel = std::make_unique<Zem_NewAboutComponent>();
    addChildComponent (*aboutPanel);

    for (auto* knob : knobs)
        knob->locked = processor.getSession().isParameterLocked (knob->parameterIndex);
    for (auto* knob : colorKnobs)
        knob->locked = processor.getSession().isParameterLocked (knob->parameterIndex);

    // The controls show the parameters from the first paint, not only after the first refresh.
    writeControlsFromParameters();

    setSize (baseWidth, baseHeight);
}

Zem_Quorvit_Window::~Zem_Quorvit_Window()
{
    // Menu windows are deleted asynchronously after they close; they must let go of
    // the look-and-feels that are about to go.
    juce::PopupMenu::dismissAllActiveMenus();
    for (auto* child : getChildren())
        if (child->getName() == "menu")
            child->setLookAndFeel (nullptr);
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->getName() == "menu")
            window->setLookAndFeel (nullptr);

    lookAndFeel->releaseDefault();
    setLookAndFeel (nullptr);
}

//==============================================================================
void Zem_Quorvit_Window::setUpTopBar()
{
    if ((logo = Assets::createLogo()) != nullptr)
    {
        addAndMakeVisible (*logo);
        logo->replaceColour (juce::Colours::black, Palette::light);
    }

    logoMenu.setName ("logoMenu");
    addAndMakeVisible (logoMenu);
    logoMenu.addListener (this);
    logoMenu.setEditableText (false);
    logoMenu.setLookAndFeel (lookAndFeel.get());
    for (auto id : { juce::ComboBox::backgroundColourId, juce::ComboBox::outlineColourId,
                     juce::ComboBox::buttonColourId, juce::ComboBox::arrowColourId })
        logoMenu.setColour (id, juce::Colours::transparentBlack);
    logoMenu.setColour (juce::ComboBox::textColourId, Palette::light);

    logoMenu.addItem ("Visit Sorvelle Website", websiteItem);
    logoMenu.addItem ("Open Online Manual", manualItem);
    logoMenu.addSeparator();
    {
        juce::PopupMenu online;
        online.addItem (youTubeItem, "Sorvelle YouTube");
        online.addItem (facebookPageItem, "Facebook Page");
        online.addItem (facebookGroupItem, "Facebook User Group");
        online.addItem (userAreaItem, "Sorvelle User Area");
        logoMenu.getRootMenu()->addSubMenu ("Sorvelle Online", online);
    }
    logoMenu.addSeparator();
    logoMenu.addItem ("About", aboutItem);
    logoMenu.addSeparator();
    logoMenu.addItem ("Settings", settingsItem);
    logoMenu.addSeparator();
    {
        juce::PopupMenu size;
        size.addItem (sizeSmallItem, "Small");
        size.addItem (sizeDefaultItem, "Default");
        size.addItem (sizeBigItem, "Big");
        logoMenu.getRootMenu()->addSubMenu ("Size", size);
    }

    // The box lists the presets folder and selects the current preset as it is built.
    presetMenu.setName ("presetMenu");
    addAndMakeVisible (presetMenu);
    presetMenu.addListener (this);
    presetMenu.setEditableText (false);
    presetMenu.setJustificationType (juce::Justification::centred);
    presetMenu.setLookAndFeel (lookAndFeel.get());
    for (auto id : { juce::ComboBox::backgroundColourId, juce::ComboBox::outlineColourId, juce::ComboBox::buttonColourId })
        presetMenu.setColour (id, juce::Colours::transparentBlack);
    presetMenu.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xFFECECEC));
    presetMenu.setColour (juce::ComboBox::textColourId, Palette::light);
    presetMenu.setTextWhenNothingSelected ("Default");

    struct TopButton
    {
        Zem_TextButton& button;
        const char* name;
        juce::String text;
        const char* help;
        juce::Font font;
    };

    const TopButton topButtons[] = {
        { prevButton, "prevButton", glyph (0xF0D9), "Previous Preset", EditorFonts::icons (36.0f) },
        { nextButton, "nextButton", glyph (0xF0DA), "Next Preset", EditorFonts::icons (36.0f) },
        { saveButton, "saveButton", glyph (0xF0C7), "Save Preset", EditorFonts::icons (28.0f) },
        { delButton, "delButton", glyph (0xF00D), "Delete Preset", EditorFonts::icons (28.0f) },
        { resetButton, "resetButton", glyph (0xF01E), "Reset Preset", EditorFonts::icons (24.0f) },
        { randButton, "randButton", glyph (0xF074), "Randomize", EditorFonts::icons (24.0f) },
        { hqButton, "hqButton", "HQ", "Oversampling", EditorFonts::bold (15.0f) },
    };

    for (const auto& entry : topButtons)
    {
        auto& button = entry.button;
        addAndMakeVisible (button);
        button.setName (entry.name);
        button.setButtonText (entry.text);
        button.getButtonLookAndFeel().buttonFont = entry.font;
        button.addListener (this);
        button.setClickingTogglesState (true);
        button.bubbleEnabled = true;
        button.popupParent = this;
        button.helpText = entry.help;

        auto& buttonLookAndFeel = button.getButtonLookAndFeel();
        buttonLookAndFeel.setColour (juce::BubbleComponent::backgroundColourId, Palette::darkTranslucent);
        buttonLookAndFeel.setColour (juce::BubbleComponent::outlineColourId, Palette::light.withAlpha ((juce::uint8) 0xD9));
        buttonLookAndFeel.setColour (juce::TooltipWindow::textColourId, Palette::light.withAlpha ((juce::uint8) 0xD9));
    }

    hqButton.setToggleState (processor.getParameter (HQ).isOn(), juce::dontSendNotification);
    hqButton.setColour (juce::TextButton::textColourOnId, Palette::light);
    hqButton.setColour (juce::TextButton::textColourOffId, Palette::light.withAlpha ((juce::uint8) 0x80));

    versionLabel.setName ("pluginVersion");
    versionLabel.setText (versionText(), juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setLookAndFeel (lookAndFeel.get());
    versionLabel.setColour (juce::Label::textColourId, Palette::light);
    // The label overlaps the lower edge of the preset box; clicks there belong to the box.
    versionLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (versionLabel);
}

void Zem_Quorvit_Window::setUpPedal()
{
    const std::pair<Zem_Animation*, const char*> leds[] = {
        { &chorusLed, "chorusLedAnimation" },
        { &vibratoLed, "vibratoLedAnimation" },
        { &levelLed, "effectModeLedAnimation" },
        { &modulationLed, "chorusVibLedAnimation" },
    };

    for (const auto& [led, name] : leds)
    {
        addAndMakeVisible (*led);
        led->setName (name);
        led->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        led->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        led->setRange (0.0, 1.0);
    }

    const std::pair<FilmStripKnob*, const char*> filmStripKnobs[] = {
        { &inputLevelKnob, "inputLevelSlider" },
        { &chorusIntensityKnob, "chorusIntensitySlider" },
        { &vibDepthKnob, "vibDepthSlider" },
        { &vibRateKnob, "vibRateSlider" },
    };

    for (const auto& [knob, name] : filmStripKnobs)
    {
        addAndMakeVisible (*knob);
        knob->setName (name);
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob->setLookAndFeel (lookAndFeel.get());
        knob->setUpPopups (*this);
        knob->addListener (this);
        knob->setRange (0.0, 1.0);
        knob->setDoubleClickReturnValue (true, knob->getParameter().getDefaultValue());
        knob->lockMenuEnabled = true;
        knobs.add (knob);
    }

    struct SwitchArt
    {
        Zem_ImageButton& button;
        const char* normal;
        const char* down;
        bool toggles;
    };

    const SwitchArt switches[] = {
        { powerSwitch, "power_off_png", "power_on_png", true },
        { impedanceSwitch, "impedance_off_png", "impedance_on_png", true },
        { modeFootswitch, "footswitch_mode_up_png", "footswitch_mode_down_png", false },
        { chorusVibFootswitch, "footswitch_chvib_up_png", "footswitch_chvib_down_png", false },
    };

    for (const auto& entry : switches)
    {
        auto& button = entry.button;
        button.setImages (true, true, true,
                          Assets::getImage (entry.normal), 1.0f, juce::Colours::transparentBlack,
                          {}, 1.0f, juce::Colours::transparentBlack,
                          Assets::getImage (entry.down), 1.0f, juce::Colours::transparentBlack,
                          0.0f);
        addAndMakeVisible (button);
        button.addListener (this);
        button.bubbleEnabled = true;
        button.popupParent = this;
        button.popupFont = EditorFonts::bold (20.0f);
        button.setClickingTogglesState (entry.toggles);
    }

    powerSwitch.setToggleState (processor.getParameter (POWER).isOn(), juce::dontSendNotification);
    impedanceSwitch.setToggleState (processor.getParameter (INSW).isOn(), juce::dontSendNotification);
}

void Zem_Quorvit_Window::setUpBottomRow()
{
    const auto setUpLabel = [this] (Zem_ResizableLabel& label, const char* text)
    {
        addAndMakeVisible (label);
        label.setText (text, juce::dontSendNotification);
        label.setFont (EditorFonts::regular (24.0f).withExtraKerningFactor (0.1f));
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, Palette::light);
    };

    const auto setUpColorKnob = [this] (Zem_ColorKnob& knob)
    {
        addAndMakeVisible (knob);
        knob.addListener (this);
        knob.setRange (0.0, 1.0);
        knob.setDoubleClickReturnValue (true, knob.getParameter().getDefaultValue());
        knob.lockMenuEnabled = false;
        auto& knobLookAndFeel = knob.getKnobLookAndFeel();
        knobLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, Palette::darkTranslucent);
        knobLookAndFeel.setColour (juce::PopupMenu::textColourId, Palette::light);
        knobLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::light);
        knobLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, Palette::darkTranslucent);
        knob.lockMenuEnabled = true;
        colorKnobs.add (&knob);
    };

    const auto setUpColorButton = [this] (Zem_ColorButton& button, ParameterIndex index)
    {
        addAndMakeVisible (button);
        button.addListener (this);
        button.setButtonText ({});
        button.setClickingTogglesState (true);
        button.setToggleState (processor.getParameter (index).isOn(), juce::dontSendNotification);
    };

    setUpLabel (inLabel, "IN");
    setUpColorKnob (inKnob);
    setUpLabel (outLabel, "OUT");
    setUpColorKnob (outKnob);
    setUpLabel (mixLabel, "MIX");
    setUpColorKnob (mixKnob);
    setUpLabel (spreadLabel, "SPREAD");
    setUpColorKnob (spreadKnob);
    setUpLabel (syncLabel, "SYNC");
    setUpColorButton (syncButton, SYNC);
    setUpLabel (stereoLabel, "STEREO");
    setUpColorButton (stereoButton, STEREO);
    setUpLabel (vintageModeLabel, "VINTAGE MODE");

    const std::pair<Zem_TextButton*, const char*> modeButtons[] = {
        { &cleanButton, "CLEAN" }, { &mildButton, "MILD" }, { &vintageButton, "VINTAGE" }
    };

    for (int i = 0; i < 3; ++i)
    {
        auto& button = *modeButtons[i].first;
        addAndMakeVisible (button);
        button.addListener (this);
        button.setClickingTogglesState (true);
        button.setRadioGroupId (vintageRadioGroup, juce::dontSendNotification);
        button.getButtonLookAndFeel().drawFrame = true;
        button.getButtonLookAndFeel().frameColour = Palette::light;
        button.getButtonLookAndFeel().buttonFont = EditorFonts::bold (24.0f);
        // The chosen segment is filled light with dark text: selected at a glance.
        button.setColour (juce::TextButton::buttonColourId, Palette::dark);
        button.setColour (juce::TextButton::buttonOnColourId, Palette::light);
        button.setColour (juce::TextButton::textColourOnId, Palette::dark);
        button.setButtonText (modeButtons[i].second);
        button.onClick = [this, plain = (float) i] { setVintageMode (plain); };
    }
}

//==============================================================================
void Zem_Quorvit_Window::paint (juce::Graphics& g)
{
    if (backdrop.isValid() && ! g.getClipBounds().isEmpty())
        backdropArt.draw (g, backdrop, backdrop.getBounds(), backdrop.getBounds().toFloat());
}

void Zem_Quorvit_Window::setDisplayScale (float scale)
{
    if (aboutPanel != nullptr)
        aboutPanel->setDisplayScale (scale);
}

void Zem_Quorvit_Window::resized()
{
    if (aboutPanel != nullptr)
        aboutPanel->setBounds (getLocalBounds());

    if (logo != nullptr)
    {
        const auto own = logo->getDrawableBounds();
        logo->setTransformToFit ({ 20.0f, 16.0f, 0.24f * own.getWidth(), 0.24f * own.getHeight() },
                                 juce::RectanglePlacement::centred);
    }
    logoMenu.setBounds (20, 16, 206, 60);

    const auto menuY = 6;
    presetMenu.setBounds ((int) ((float) getWidth() * 0.5f - 225.0f), menuY, 450, 54);
    prevButton.setBounds (presetMenu.getX() - 54, menuY, 54, 54);
    nextButton.setBounds (presetMenu.getRight(), menuY, 54, 54);
    saveButton.setBounds (nextButton.getRight(), menuY, 54, 54);
    delButton.setBounds (saveButton.getRight(), menuY, 54, 54);
    resetButton.setBounds (prevButton.getX() - 54, menuY, 54, 54);
    randButton.setBounds (resetButton.getX() - 54, menuY, 54, 54);
    hqButton.setBounds (randButton.getX() - 54, menuY - 2, 54, 54);
    hqButton.getButtonLookAndFeel().buttonFont = EditorFonts::bold (24.0f);

    if (newsBell != nullptr && processor.isNewsfeedEnabled())
        newsBell->setBounds (delButton.getRight() - 20, -8, 80, 80);

    versionLabel.setSize (496, 54);
    versionLabel.setTopLeftPosition ((getWidth() - versionLabel.getWidth()) / 2, menuY + 40);

    pluginBackground.image = pedal;
    pluginBackground.scale = 1.0f;
    pluginBackground.setSize (pedal.getWidth(), pedal.getHeight());
    pluginBackground.setTopLeftPosition ((getWidth() - pedal.getWidth()) / 2, (getHeight() - pedal.getHeight()) / 2);
    pluginBackground.repaint();

    const auto placeAtFrame = [] (Zem_Animation& led, int x, int y) { led.setBounds (x, y, led.getFrameWidth(), led.getFrameHeight()); };
    placeAtFrame (chorusLed, 498, 228);
    placeAtFrame (vibratoLed, 848, 228);
    placeAtFrame (levelLed, 235, 580);
    placeAtFrame (modulationLed, 1091, 580);

    inputLevelKnob.setBounds (241, 294, 121, 119);
    chorusIntensityKnob.setBounds (506, 294, 121, 119);
    vibDepthKnob.setBounds (757, 294, 121, 119);
    vibRateKnob.setBounds (954, 294, 121, 119);

    powerSwitch.setTopLeftPosition (1204, 268);
    impedanceSwitch.setTopLeftPosition (147, 334);
    modeFootswitch.setTopLeftPosition (204, 832);
    chorusVibFootswitch.setTopLeftPosition (1101, 832);

    layOutBottomRow();
}

void Zem_Quorvit_Window::layOutBottomRow()
{
    constexpr int modeWidth = 112, modeHeight = 40;
    constexpr int labelWidth = 111, labelHeight = 24, labelY = 1100;

    mildButton.setBounds ((getWidth() - modeWidth) / 2, getHeight() - 70, modeWidth, modeHeight);
    cleanButton.setBounds (mildButton.getX() - modeWidth, mildButton.getY(), modeWidth, modeHeight);
    vintageButton.setBounds (mildButton.getRight(), mildButton.getY(), modeWidth, modeHeight);

    inLabel.setBounds (vintageButton.getRight() + 10, labelY, labelWidth, labelHeight);
    outLabel.setBounds (inLabel.getRight(), labelY, labelWidth, labelHeight);
    mixLabel.setBounds (outLabel.getRight(), labelY, labelWidth, labelHeight);
    spreadLabel.setBounds (mixLabel.getRight(), labelY, labelWidth, labelHeight);
    syncLabel.setBounds ((int) ((double) cleanButton.getX() - 1.5 * modeWidth + 30.0), labelY, labelWidth, labelHeight);
    stereoLabel.setBounds (syncLabel.getX() - labelWidth, labelY, labelWidth, labelHeight);
    vintageModeLabel.setBounds (mildButton.getX() + (modeWidth - 222) / 2, labelY, 222, labelHeight);

    const auto centredOnModeButtons = mildButton.getY() + modeHeight / 2 - 17;
    const auto placeUnder = [&] (juce::Component& control, const juce::Label& label, double inset, bool centreOnModeButtons)
    {
        const auto x = (int) (label.getX() + 55.5 - inset - 17.0);
        const auto y = centreOnModeButtons ? centredOnModeButtons : label.getBottom() + 6;
        control.setBounds (x, y, 34, 34);
    };

    placeUnder (inKnob, inLabel, 2.0, true);
    placeUnder (outKnob, outLabel, 2.0, true);
    placeUnder (mixKnob, mixLabel, 2.0, true);
    placeUnder (spreadKnob, spreadLabel, 2.0, true);
    placeUnder (syncButton, syncLabel, 1.0, true);
    placeUnder (stereoButton, stereoLabel, 1.0, false);
}

//==============================================================================
Zem_NewFloatParameter* Zem_Quorvit_Window::parameterFor (juce::Slider* slider) const
{
    if (auto* knob = dynamic_cast<FilmStripKnob*> (slider))
        return &knob->getParameter();
    if (auto* knob = dynamic_cast<Zem_ColorKnob*> (slider))
        return &knob->getParameter();
    return nullptr;
}

Zem_NewFloatParameter* Zem_Quorvit_Window::parameterFor (juce::Button* button) const
{
    const std::pair<const juce::Button*, ParameterIndex> toggles[] = {
        { &powerSwitch, POWER }, { &impedanceSwitch, INSW }, { &modeFootswitch, FXMODE },
        { &chorusVibFootswitch, CHVIB }, { &hqButton, HQ }, { &syncButton, SYNC }, { &stereoButton, STEREO },
    };

    for (const auto& [candidate, index] : toggles)
        if (candidate == button)
            return &processor.getParameter (index);
    return nullptr;
}

void Zem_Quorvit_Window::sliderValueChanged (juce::Slider* slider)
{
    if (auto* parameter = parameterFor (slider))
        parameter->setValueNotifyingHost ((float) slider->getValue());

    if (auto* knob = dynamic_cast<Zem_ColorKnob*> (slider))
        knob->showValueForAWhile();
}

void Zem_Quorvit_Window::sliderDragStarted (juce::Slider* slider)
{
    if (auto* parameter = parameterFor (slider))
        parameter->beginChangeGesture();

    if (auto* knob = dynamic_cast<Zem_ColorKnob*> (slider))
        knob->showValueForAWhile();

    presets().markPresetModified();
}

void Zem_Quorvit_Window::sliderDragEnded (juce::Slider* slider)
{
    if (auto* parameter = parameterFor (slider))
        parameter->endChangeGesture();
}

void Zem_Quorvit_Window::flipParameter (Zem_NewFloatParameter& parameter)
{
    const auto newValue = parameter.isOn() ? 0.0f : 1.0f;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (newValue);
    parameter.endChangeGesture();
}

void Zem_Quorvit_Window::setVintageMode (float plainValue)
{
    auto& parameter = processor.getParameter (VINT);
    parameter.beginChangeGesture();
    parameter.setPlainValueNotifyingHost (plainValue);
    parameter.endChangeGesture();
}

void Zem_Quorvit_Window::buttonClicked (juce::Button* button)
{
    if (auto* parameter = parameterFor (button))
        flipParameter (*parameter);
    else if (button == &prevButton)
        presets().selectPreviousPreset();
    else if (button == &nextButton)
        presets().selectNextPreset();
    else if (button == &saveButton)
        presets().savePresetAs();
    else if (button == &delButton)
        presets().deleteCurrentPreset();
    else if (button == &randButton)
        presets().randomizeParameters();
    else if (button == &resetButton)
        presets().resetPreset();
}

void Zem_Quorvit_Window::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &logoMenu)
    {
        const auto itemId = logoMenu.getSelectedId();
        if (itemId == 0)
            return;

        handleLogoMenuItem (itemId);
        logoMenu.setSelectedId (0, juce::sendNotificationAsync);
    }
    // The preset box loads the chosen preset itself (PresetLibrary::onPresetChosen).
}

//==============================================================================
juce::String Zem_Quorvit_Window::addressForItem (int itemId)
{
    switch (itemId)
    {
        case websiteItem:       return "https://sorvelle.audio/";
        case manualItem:        return "https://sorvelle.audio/manuals/Tessaline-Manual.pdf";
        case youTubeItem:       return "https://www.youtube.com/@sorvelle";
        case facebookPageItem:  return "https://www.facebook.com/sorvelle.audio";
        case facebookGroupItem: return "https://www.facebook.com/groups/sorvelle.users";
        case userAreaItem:      return "https://sorvelle.audio/account/";
        default:                return {};
    }
}

void Zem_Quorvit_Window::handleLogoMenuItem (int itemId)
{
    switch (itemId)
    {
        case websiteItem:
        case manualItem:
        case youTubeItem:
        case facebookPageItem:
        case facebookGroupItem:
        case userAreaItem:      openWebPage (addressForItem (itemId)); break;
        case aboutItem:         showAboutPanel(); break;
        case settingsItem:      showSettingsWindow(); break;
        case sizeSmallItem:     setEditorSize (minimumWidth, minimumHeight); break;
        case sizeDefaultItem:   setEditorSize (defaultWidth, defaultHeight); break;
        case sizeBigItem:       setEditorSize (maximumWidth, maximumHeight); break;
        default:                break;
    }
}

void Zem_Quorvit_Window::openWebPage (const juce::String& address)
{
    const juce::URL url (address);
    const auto scheme = address.upToFirstOccurrenceOf (":", false, false).toLowerCase();
    if ((scheme == "http" || scheme == "https") && url.isWellFormed() && urlLauncher != nullptr)
        urlLauncher (url);
}

void Zem_Quorvit_Window::setEditorSize (int width, int height)
{
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        editor->setBounds (editor->getX(), editor->getY(), width, height);
}

void Zem_Quorvit_Window::showAboutPanel()
{
    if (aboutPanel != nullptr)
    {
        aboutPanel->setVisible (true);
        aboutPanel->toFront (true);
    }
}

void Zem_Quorvit_Window::showSettingsWindow()
{
    if (settingsWindow != nullptr)
        settingsWindow->open();
}

//==============================================================================
void Zem_Quorvit_Window::refreshFromProcessor()
{
    if (presetMenuSyncPending)
    {
        presets().syncPresetDisplay();
        repaint();
        presetMenuSyncPending = false;
    }

    exchangeLocks();

    if (newsBell != nullptr && processor.isNewsfeedEnabled())
        newsBell->refreshStep();

    writeControlsFromParameters();
}

void Zem_Quorvit_Window::exchangeLocks()
{
    // Requests first, so an "Unlock All" from any control clears every flag before
    // the flags are copied into the processor, all within this one refresh.
    bool unlockAll = false;
    for (auto* knob : knobs)
        unlockAll = unlockAll || knob->unlockAllRequest;
    for (auto* knob : colorKnobs)
        unlockAll = unlockAll || knob->unlockAllRequest;

    const auto exchange = [this, unlockAll] (auto& list)
    {
        for (int i = list.size(); --i >= 0;)
        {
            auto* control = list.getUnchecked (i);
            if (unlockAll)
            {
                if (control->locked)
                    control->repaint();
                control->locked = control->unlockAllRequest = false;
            }
            processor.getSession().setParameterLocked (control->parameterIndex, control->locked);
        }
    };

    exchange (knobs);
    exchange (colorKnobs);
}

void Zem_Quorvit_Window::writeControlsFromParameters()
{
    const auto value = [this] (ParameterIndex index) { return processor.getParameter (index).getValue(); };
    const auto isOn = [this] (ParameterIndex index) { return processor.getParameter (index).isOn(); };

    versionLabel.setText (versionText(), juce::dontSendNotification);
    // The refresh shows HQ on from the threshold itself, unlike every other switch.
    hqButton.setToggleState (value (HQ) >= switchOnThreshold, juce::dontSendNotification);

    const auto powered = isOn (POWER);
    const auto effectMode = isOn (FXMODE);
    const auto chorus = isOn (CHVIB);
    chorusLed.setValue (powered && effectMode && chorus ? 1.0 : 0.0, juce::dontSendNotification);
    vibratoLed.setValue (powered && effectMode && ! chorus ? 1.0 : 0.0, juce::dontSendNotification);
    modulationLed.setValue (! powered ? 0.0 : (effectMode ? (double) processor.getEngineControl().getLfoIndicator() : 1.0), juce::dontSendNotification);
    levelLed.setValue (powered ? (double) processor.getEngineControl().getLevelIndicator() : 0.0, juce::dontSendNotification);

    powerSwitch.setToggleState (powered, juce::dontSendNotification);
    powerSwitch.popupText = switchText (processor.getParameter (POWER));
    impedanceSwitch.setToggleState (isOn (INSW), juce::dontSendNotification);
    impedanceSwitch.popupText = switchText (processor.getParameter (INSW));
    modeFootswitch.popupText = switchText (processor.getParameter (FXMODE));
    chorusVibFootswitch.popupText = switchText (processor.getParameter (CHVIB));

    for (auto* knob : knobs)
        knob->setValue (knob->getParameter().getValue(), juce::dontSendNotification);

    const auto stereo = isOn (STEREO);
    inKnob.setValue (value (IGAIN), juce::dontSendNotification);
    outKnob.setValue (value (OGAIN), juce::dontSendNotification);
    mixKnob.setValue (value (MIX), juce::dontSendNotification);
    spreadKnob.setVisible (stereo);
    spreadKnob.setValue (value (SPREAD), juce::dontSendNotification);

    stereoButton.setToggleState (stereo, juce::dontSendNotification);
    syncButton.setToggleState (isOn (SYNC), juce::dontSendNotification);

    const auto vintage = (int) std::nearbyint (processor.getParameter (VINT).getPlainValue());
    cleanButton.setToggleState (vintage == 0, juce::dontSendNotification);
    mildButton.setToggleState (vintage == 1, juce::dontSendNotification);
    vintageButton.setToggleState (vintage == 2, juce::dontSendNotification);

    const auto legend = [] (Zem_ResizableLabel& label, const Zem_ColorKnob& knob, const char* name)
    {
        const auto& parameter = knob.getParameter();
        label.setText (knob.isShowingValue() ? parameter.getText (parameter.getValue(), 256) : juce::String (name),
                       juce::dontSendNotification);
    };

    legend (inLabel, inKnob, "IN");
    legend (outLabel, outKnob, "OUT");
    legend (mixLabel, mixKnob, "MIX");
    legend (spreadLabel, spreadKnob, "SPREAD");
    spreadLabel.setVisible (stereo);
}
