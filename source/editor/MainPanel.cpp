/*
 * Builds and drives the plug-in's main panel. The constructor creates and installs the
 * look-and-feel first, then walks the PanelControls table once and sets up each row by its kind,
 * with the panel as every control's listener. User actions go from the listener callbacks to the
 * processor's parameters, each inside a begin/end change gesture; bar buttons without a switch
 * binding instead call a preset-library member through the row's action pointer.
 * refreshFromProcessor runs the other way: a one-time preset display sync, the lock exchange, the
 * news bell's step, and a write-back of every bound control without notification.
 */
#include "editor/MainPanel.h"
#include "editor/Assets.h"
#include "editor/PanelControls.h"
#include "processor/PluginProcessor.h"

#include <cmath>

using namespace tessaline;
using PanelControls::Binding;
using PanelControls::Kind;

namespace
{
using W = Zem_Quorvit_Window;

// Called at set-up and on every write-back, so the label always reads "v" followed by the build's
// version string.
juce::String versionText() { return juce::String ("v") + JucePlugin_VersionString; }

/** The value-bubble text of a switch: the parameter's text for fully on or fully off. */
juce::String switchText (const Zem_NewFloatParameter& parameter)
{
    // The value is snapped to exactly 1 or 0 by isOn(), so a switch's bubble never shows an
    // in-between text; 256 is the longest text getText may return.
    return parameter.getText (parameter.isOn() ? 1.0f : 0.0f, 256);
}

// What the member initialisers take from a control's row: its art and its parameter.
juce::Image artOf (const PanelControls::Widget& member) { return Assets::getImage (PanelControls::rowFor (member).art.image); }
// Both helpers read the member's table row, so a control's art in the initialiser list comes from
// the same row that addControl sets up.
int framesOf (const PanelControls::Widget& member) { return PanelControls::rowFor (member).art.frames; }
Zem_NewFloatParameter& parameterOf (QuorvitAudioProcessor& p, const PanelControls::Widget& member)
{
    // Returns a reference into the processor, so the knob works on the live parameter object.
    return p.getParameter (PanelControls::rowFor (member).binding.parameter);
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
      chorusLed (artOf (&W::chorusLed), framesOf (&W::chorusLed)),
      vibratoLed (artOf (&W::vibratoLed), framesOf (&W::vibratoLed)),
      levelLed (artOf (&W::levelLed), framesOf (&W::levelLed)),
      modulationLed (artOf (&W::modulationLed), framesOf (&W::modulationLed)),
      inputLevelKnob (artOf (&W::inputLevelKnob), parameterOf (p, &W::inputLevelKnob)),
      chorusIntensityKnob (artOf (&W::chorusIntensityKnob), parameterOf (p, &W::chorusIntensityKnob)),
      vibDepthKnob (artOf (&W::vibDepthKnob), parameterOf (p, &W::vibDepthKnob)),
      vibRateKnob (artOf (&W::vibRateKnob), parameterOf (p, &W::vibRateKnob)),
      inKnob (Palette::knobColour(), Palette::light, parameterOf (p, &W::inKnob)),
      outKnob (Palette::knobColour(), Palette::light, parameterOf (p, &W::outKnob)),
      mixKnob (Palette::knobColour(), Palette::light, parameterOf (p, &W::mixKnob)),
      spreadKnob (Palette::knobColour(), Palette::light, parameterOf (p, &W::spreadKnob)),
      syncButton (Palette::knobColour(), Palette::light),
      stereoButton (Palette::knobColour(), Palette::light),
      cleanButton (Palette::modeButtonOffText(), Palette::light),
      mildButton (Palette::modeButtonOffText(), Palette::light),
      vintageButton (Palette::modeButtonOffText(), Palette::light)
{
    // openWebPage only vets the address and hands the opening to this function; toString (true)
    // keeps any query parameters.
    urlLauncher = [] (const juce::URL& url) { tessaline::openInBrowser (url.toString (true)); };
    // Set while the state document has no host state yet; the first refreshFromProcessor then
    // syncs the preset display once and clears it.
    presetMenuSyncPending = ! processor.getStateDocument().hasReceivedHostState();

    // The look-and-feel must exist before addControl runs, because the set-up helpers install
    // getPluginLookAndFeel() on combo boxes, labels and knobs.
    lookAndFeel = std::make_unique<pluginLookAndFeel> (*this);
    lookAndFeel->applyPanelPalette();
    // Taking the default role here is paired with releaseDefault in the destructor.
    lookAndFeel->installAsDefault();
    setLookAndFeel (lookAndFeel.get());

    // Only created here; it opens when the logo menu's Settings item calls showSettingsWindow.
    settingsWindow = std::make_unique<Zem_SettingsWindow> (*this, processor.getSettings());

    // The logo is optional: resized checks it for null too. Its black parts are recoloured to the
    // panel's light colour.
    if ((logo = Assets::createLogo()) != nullptr)
    {
        addAndMakeVisible (*logo);
        logo->replaceColour (juce::Colours::black, Palette::light);
    }

    // paint checks backdrop.isValid(), so a missing backdrop asset leaves the panel unpainted
    // instead of failing.
    backdrop = Assets::getImage ("backdrop_png");
    pedal = Assets::getImage ("pedal_png");

    // Children are added in table order, which also sets their stacking order.
    for (const auto& control : PanelControls::all())
        addControl (control);

    // The bell stacks between the top bar and the pedal art.
    newsBell = std::make_unique<Zem_NewsFeedComponent> (processor.getNewsfeed(), *this, Palette::light);
    // Inserting at pluginBackground's index puts the bell behind the pedal art and every control
    // added after it.
    addChildComponent (*newsBell, getIndexOfChildComponent (&pluginBackground));
    newsBell->setVisible (processor.isNewsfeedEnabled());

    // Added hidden; showAboutPanel shows it and brings it to the front.
    aboutPanel = std::make_unique<Zem_NewAboutComponent>();
    addChildComponent (*aboutPanel);

    // Locks are read from the session first, because exchangeLocks writes each control's flag back
    // on every refresh; starting from false would clear locks a previous editor set.
    for (auto* knob : knobs)
        knob->locked = processor.getSession().isParameterLocked (knob->parameterIndex);
    for (auto* knob : colorKnobs)
        knob->locked = processor.getSession().isParameterLocked (knob->parameterIndex);

    // The controls show the parameters from the first paint, not only after the first refresh.
    writeControlsFromParameters();

    // Sized last, since resized lays out every control, the logo and the bell, which must all
    // exist by then.
    setSize (baseWidth, baseHeight);
}

Zem_Quorvit_Window::~Zem_Quorvit_Window()
{
    // Menu windows are deleted asynchronously after they close; they must let go of
    // the look-and-feels that are about to go.
    juce::PopupMenu::dismissAllActiveMenus();
    // Menus opened inside the panel are its children, while others are top-level desktop windows;
    // both kinds carry the name "menu".
    for (auto* child : getChildren())
        if (child->getName() == "menu")
            child->setLookAndFeel (nullptr);
    auto& desktop = juce::Desktop::getInstance();
    // Walked from the end so the index stays valid while windows are touched.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->getName() == "menu")
            window->setLookAndFeel (nullptr);

    // Passes the default role to another open editor's instance, or back to the framework's,
    // before this instance is freed.
    lookAndFeel->releaseDefault();
    setLookAndFeel (nullptr);
}

//==============================================================================
namespace
{
// Set-up of each kind of control, in the order the calls always ran. The panel is
// each control's listener and the parent of its bubbles.

void setUpComboBox (W& panel, juce::ComboBox& box, bool isPresetMenu)
{
    // Each helper both adds the component and registers the panel as listener, so the panel
    // receives every change of its controls.
    panel.addAndMakeVisible (box);
    box.addListener (&panel);
    box.setEditableText (false);
    if (isPresetMenu)
        box.setJustificationType (juce::Justification::centred);
    box.setLookAndFeel (&panel.getPluginLookAndFeel());
    // Transparent fills let the panel art show through the box; only the preset box gets a visible
    // arrow.
    for (auto id : { juce::ComboBox::backgroundColourId, juce::ComboBox::outlineColourId, juce::ComboBox::buttonColourId })
        box.setColour (id, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::arrowColourId, isPresetMenu ? juce::Colour (0xFFECECEC) : juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::textColourId, Palette::light);
    // The preset box lists the presets folder and selects the current preset as it is built.
    if (isPresetMenu)
        box.setTextWhenNothingSelected ("Default");
}

// The bar's bubble colours go on the button's own look-and-feel, so they do not change the
// panel-wide one.
void setUpBarButton (W& panel, Zem_TextButton& button, const PanelControls::Control& control)
{
    panel.addAndMakeVisible (button);
    button.setButtonText (juce::String::fromUTF8 (control.text));
    button.getButtonLookAndFeel().buttonFont = PanelControls::makeFont (control.font);
    button.addListener (&panel);
    // Every bar button toggles on click; for the flip-bound one, addControl and writeControl
    // overwrite the toggled state from the parameter.
    button.setClickingTogglesState (true);
    button.bubbleEnabled = true;
    button.popupParent = &panel;
    button.helpText = control.help;

    auto& buttonLookAndFeel = button.getButtonLookAndFeel();
    buttonLookAndFeel.setColour (juce::BubbleComponent::backgroundColourId, Palette::darkTranslucent);
    buttonLookAndFeel.setColour (juce::BubbleComponent::outlineColourId, Palette::light.withAlpha ((juce::uint8) 0xD9));
    buttonLookAndFeel.setColour (juce::TooltipWindow::textColourId, Palette::light.withAlpha ((juce::uint8) 0xD9));

    // A switch among the bar's buttons (HQ) dims its text while off.
    if (control.binding.type == Binding::flip)
    {
        button.setColour (juce::TextButton::textColourOnId, Palette::light);
        button.setColour (juce::TextButton::textColourOffId, Palette::light.withAlpha ((juce::uint8) 0x80));
    }
}

// Version text is set again on each write-back by writeControlsFromParameters.
void setUpVersionLabel (W& panel, juce::Label& label)
{
    label.setText (versionText(), juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setLookAndFeel (&panel.getPluginLookAndFeel());
    label.setColour (juce::Label::textColourId, Palette::light);
    // The label overlaps the lower edge of the preset box; clicks there belong to the box.
    label.setInterceptsMouseClicks (false, false);
    panel.addAndMakeVisible (label);
}

// LEDs get no listener: they only display values written by writeLeds in the 0–1 range set here.
void setUpLed (W& panel, Zem_Animation& led)
{
    panel.addAndMakeVisible (led);
    led.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    led.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    led.setRange (0.0, 1.0);
}

// The 0–1 range matches the normalised values that sliderValueChanged sends to the host and that
// writeControl reads back.
void setUpPedalKnob (W& panel, FilmStripKnob& knob)
{
    panel.addAndMakeVisible (knob);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    knob.setLookAndFeel (&panel.getPluginLookAndFeel());
    knob.setUpPopups (panel);
    knob.addListener (&panel);
    knob.setRange (0.0, 1.0);
    knob.setDoubleClickReturnValue (true, knob.getParameter().getDefaultValue());
    knob.lockMenuEnabled = true;
    // Listed in knobs so the constructor and exchangeLocks can move its lock flag to and from the
    // session.
    panel.knobs.add (&knob);
}

// The normal and down images come from the row; the over image is left empty.
void setUpImageSwitch (W& panel, Zem_ImageButton& button, const PanelControls::Control& control)
{
    button.setImages (true, true, true,
                      Assets::getImage (control.art.image), 1.0f, juce::Colours::transparentBlack,
                      {}, 1.0f, juce::Colours::transparentBlack,
                      Assets::getImage (control.art.downImage), 1.0f, juce::Colours::transparentBlack,
                      0.0f);
    panel.addAndMakeVisible (button);
    button.addListener (&panel);
    button.bubbleEnabled = true;
    button.popupParent = &panel;
    button.popupFont = PanelControls::makeFont (control.font);
    // Only pedal switches keep a toggled state; a footswitch springs back, and writeControl never
    // sets its state either.
    button.setClickingTogglesState (control.kind == Kind::pedalSwitch);
}

void setUpLegend (W& panel, Zem_ResizableLabel& label, const PanelControls::Control& control)
{
    panel.addAndMakeVisible (label);
    label.setText (juce::String::fromUTF8 (control.text), juce::dontSendNotification);
    label.setFont (PanelControls::makeFont (control.font));
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, Palette::light);
}

// The popup-menu colours go on the knob's own look-and-feel, which draws its lock menu.
void setUpRowKnob (W& panel, Zem_ColorKnob& knob)
{
    panel.addAndMakeVisible (knob);
    knob.addListener (&panel);
    knob.setRange (0.0, 1.0);
    knob.setDoubleClickReturnValue (true, knob.getParameter().getDefaultValue());
    auto& knobLookAndFeel = knob.getKnobLookAndFeel();
    knobLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, Palette::darkTranslucent);
    knobLookAndFeel.setColour (juce::PopupMenu::textColourId, Palette::light);
    knobLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::light);
    knobLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, Palette::darkTranslucent);
    knob.lockMenuEnabled = true;
    // Listed in colorKnobs for the same lock exchange as the pedal knobs.
    panel.colorKnobs.add (&knob);
}

void setUpRowSwitch (W& panel, Zem_ColorButton& button)
{
    panel.addAndMakeVisible (button);
    button.addListener (&panel);
    // An empty text: the button shows its state by its drawing alone.
    button.setButtonText ({});
    button.setClickingTogglesState (true);
}

// The shared radio group keeps one mode segment on at a time; the click's parameter write is
// attached in addControl.
void setUpModeButton (W& panel, Zem_TextButton& button, const PanelControls::Control& control)
{
    panel.addAndMakeVisible (button);
    button.addListener (&panel);
    button.setClickingTogglesState (true);
    button.setRadioGroupId (W::vintageRadioGroup, juce::dontSendNotification);
    button.getButtonLookAndFeel().drawFrame = true;
    button.getButtonLookAndFeel().frameColour = Palette::light;
    button.getButtonLookAndFeel().buttonFont = PanelControls::makeFont (control.font);
    // The chosen segment is filled light with dark text: selected at a glance.
    button.setColour (juce::TextButton::buttonColourId, Palette::dark);
    button.setColour (juce::TextButton::buttonOnColourId, Palette::light);
    button.setColour (juce::TextButton::textColourOnId, Palette::dark);
    button.setButtonText (juce::String::fromUTF8 (control.text));
}
} // namespace

// Looks up the member that belongs to the row, names it and runs the set-up for the row's kind.
void Zem_Quorvit_Window::addControl (const PanelControls::Control& control)
{
    using PanelControls::widgetAs;
    auto& component = PanelControls::componentOf (*this, control);
    // The look-and-feel's label-font rule picks fonts by component name, so the name must be set
    // before the label is drawn.
    component.setName (control.name);

    switch (control.kind)
    {
        case Kind::logoMenu:
            setUpComboBox (*this, widgetAs<Zem_ComboBox> (*this, control), false);
            // The logo menu's items are added right after its set-up, once per panel.
            fillLogoMenu();
            break;
        case Kind::presetMenu: setUpComboBox (*this, widgetAs<Zem_PresetMenu> (*this, control), true); break;
        case Kind::presetBarButton: setUpBarButton (*this, widgetAs<Zem_TextButton> (*this, control), control); break;
        case Kind::versionLabel: setUpVersionLabel (*this, widgetAs<juce::Label> (*this, control)); break;
        case Kind::pedalArt: addAndMakeVisible (component); break;
        case Kind::led: setUpLed (*this, widgetAs<Zem_Animation> (*this, control)); break;
        case Kind::pedalKnob: setUpPedalKnob (*this, widgetAs<FilmStripKnob> (*this, control)); break;
        case Kind::pedalSwitch:
        case Kind::footswitch: setUpImageSwitch (*this, widgetAs<Zem_ImageButton> (*this, control), control); break;
        case Kind::legend: setUpLegend (*this, widgetAs<Zem_ResizableLabel> (*this, control), control); break;
        case Kind::rowKnob: setUpRowKnob (*this, widgetAs<Zem_ColorKnob> (*this, control)); break;
        case Kind::rowSwitch: setUpRowSwitch (*this, widgetAs<Zem_ColorButton> (*this, control)); break;
        case Kind::modeButton:
        {
            setUpModeButton (*this, widgetAs<Zem_TextButton> (*this, control), control);
            // The table outlives every panel.
            widgetAs<Zem_TextButton> (*this, control).onClick = [this, &binding = control.binding] { setPlainValue (processor.getParameter (binding.parameter), (float) binding.plainValue); };
            break;
        }
    }

    // Switches that keep their state show the parameter from the start.
    if (auto* button = dynamic_cast<juce::Button*> (&component);
        button != nullptr && control.binding.type == Binding::flip && button->getClickingTogglesState())
        button->setToggleState (processor.getParameter (control.binding.parameter).isOn(), juce::dontSendNotification);
}

// Item ids must be non-zero and distinct: comboBoxChanged treats id 0 as no selection and
// handleLogoMenuItem switches on these ids.
void Zem_Quorvit_Window::fillLogoMenu()
{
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
}

//==============================================================================
void Zem_Quorvit_Window::paint (juce::Graphics& g)
{
    // Skips drawing when there is no valid backdrop or nothing to repaint.
    if (backdrop.isValid() && ! g.getClipBounds().isEmpty())
        backdropArt.draw (g, backdrop, backdrop.getBounds(), backdrop.getBounds().toFloat());
}

// Only the about panel takes the display scale here.
void Zem_Quorvit_Window::setDisplayScale (float scale)
{
    if (aboutPanel != nullptr)
        aboutPanel->setDisplayScale (scale);
}

// The about panel covers the whole panel so it can hide the controls while it is shown.
void Zem_Quorvit_Window::resized()
{
    if (aboutPanel != nullptr)
        aboutPanel->setBounds (getLocalBounds());

    if (logo != nullptr)
    {
        const auto own = logo->getDrawableBounds();
        // The logo sits at (20, 16) at 24 % of its own size, centred: a 200 × 100 drawable fits a
        // 48 × 24 box.
        logo->setTransformToFit ({ 20.0f, 16.0f, 0.24f * own.getWidth(), 0.24f * own.getHeight() },
                                 juce::RectanglePlacement::centred);
    }

    // The pedal art shows at its own size; its row centres it.
    pluginBackground.image = pedal;
    pluginBackground.scale = 1.0f;
    // layOut places every row from the table, so the pedal art must be set before it runs.
    PanelControls::layOut (*this);
    pluginBackground.repaint();

    if (newsBell != nullptr && processor.isNewsfeedEnabled())
        newsBell->setBounds (delButton.getRight() - 20, -8, 80, 80);
}

//==============================================================================
Zem_NewFloatParameter* Zem_Quorvit_Window::parameterFor (juce::Slider* slider) const
{
    // Only rows bound as knobs yield a parameter; LEDs and anything else get nullptr and write
    // nothing.
    const auto* control = PanelControls::find (*this, slider);
    return control != nullptr && control->binding.type == Binding::knob ? &processor.getParameter (control->binding.parameter) : nullptr;
}

Zem_NewFloatParameter* Zem_Quorvit_Window::parameterFor (juce::Button* button) const
{
    const auto* control = PanelControls::find (*this, button);
    return control != nullptr && control->binding.type == Binding::flip ? &processor.getParameter (control->binding.parameter) : nullptr;
}

// The slider's 0–1 range makes its value the parameter's normalised value.
void Zem_Quorvit_Window::sliderValueChanged (juce::Slider* slider)
{
    if (auto* parameter = parameterFor (slider))
        parameter->setValueNotifyingHost ((float) slider->getValue());

    // While a colour knob shows its value, writeControl swaps its legend text for the value text.
    if (auto* knob = dynamic_cast<Zem_ColorKnob*> (slider))
        knob->showValueForAWhile();
}

void Zem_Quorvit_Window::sliderDragStarted (juce::Slider* slider)
{
    if (auto* parameter = parameterFor (slider))
        parameter->beginChangeGesture();

    if (auto* knob = dynamic_cast<Zem_ColorKnob*> (slider))
        knob->showValueForAWhile();

    // The preset is marked modified when a drag starts, not on each value step.
    presets().markPresetModified();
}

void Zem_Quorvit_Window::sliderDragEnded (juce::Slider* slider)
{
    // Closes the gesture that sliderDragStarted opened for the same parameter.
    if (auto* parameter = parameterFor (slider))
        parameter->endChangeGesture();
}

// Inverts by isOn(), so any value counted as on goes to exactly 0 and any other value to 1, all
// inside one gesture.
void Zem_Quorvit_Window::flipParameter (Zem_NewFloatParameter& parameter)
{
    const auto newValue = parameter.isOn() ? 0.0f : 1.0f;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (newValue);
    parameter.endChangeGesture();
}

// Takes a plain (not normalised) value, as the mode buttons' table rows give it.
void Zem_Quorvit_Window::setPlainValue (Zem_NewFloatParameter& parameter, float plainValue)
{
    parameter.beginChangeGesture();
    parameter.setPlainValueNotifyingHost (plainValue);
    parameter.endChangeGesture();
}

// Flip-bound buttons invert their parameter; other rows with an action call that preset-library
// member. Choice-bound mode buttons do neither here, since their onClick writes the value.
void Zem_Quorvit_Window::buttonClicked (juce::Button* button)
{
    if (auto* parameter = parameterFor (button))
        flipParameter (*parameter);
    else if (const auto* control = PanelControls::find (*this, button); control != nullptr && control->action != nullptr)
        (presets().*(control->action))();
}

void Zem_Quorvit_Window::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &logoMenu)
    {
        // Id 0 also arrives from the asynchronous reset below and must do nothing.
        const auto itemId = logoMenu.getSelectedId();
        if (itemId == 0)
            return;

        handleLogoMenuItem (itemId);
        // The reset lets the same item be picked again and leaves the box without a selection.
        logoMenu.setSelectedId (0, juce::sendNotificationAsync);
    }
    // The preset box loads the chosen preset itself (PresetLibrary::onPresetChosen).
}

//==============================================================================
juce::String Zem_Quorvit_Window::addressForItem (int itemId)
{
    // Ids without an address give an empty string.
    switch (itemId)
    {
        case websiteItem: return "https://sorvelle.audio/";
        case manualItem: return "https://sorvelle.audio/manuals/Tessaline-Manual.pdf";
        case youTubeItem: return "https://www.youtube.com/@sorvelle";
        case facebookPageItem: return "https://www.facebook.com/sorvelle.audio";
        case facebookGroupItem: return "https://www.facebook.com/groups/sorvelle.users";
        case userAreaItem: return "https://sorvelle.audio/account/";
        default: return {};
    }
}

void Zem_Quorvit_Window::handleLogoMenuItem (int itemId)
{
    // Each size item sets both width and height from the matching pair of size constants.
    switch (itemId)
    {
        case websiteItem:
        case manualItem:
        case youTubeItem:
        case facebookPageItem:
        case facebookGroupItem:
        case userAreaItem: openWebPage (addressForItem (itemId)); break;
        case aboutItem: showAboutPanel(); break;
        case settingsItem: showSettingsWindow(); break;
        case sizeSmallItem: setEditorSize (minimumWidth, minimumHeight); break;
        case sizeDefaultItem: setEditorSize (defaultWidth, defaultHeight); break;
        case sizeBigItem: setEditorSize (maximumWidth, maximumHeight); break;
        default: break;
    }
}

void Zem_Quorvit_Window::openWebPage (const juce::String& address)
{
    // The scheme is read by hand and lower-cased, so "HTTPS:" passes while "mailto:" or "file:" is
    // never opened.
    const juce::URL url (address);
    const auto scheme = address.upToFirstOccurrenceOf (":", false, false).toLowerCase();
    if ((scheme == "http" || scheme == "https") && url.isWellFormed() && urlLauncher != nullptr)
        urlLauncher (url);
}

void Zem_Quorvit_Window::setEditorSize (int width, int height)
{
    // Resizes the enclosing editor and keeps its position; nothing happens when the panel has no
    // editor ancestor.
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        editor->setBounds (editor->getX(), editor->getY(), width, height);
}

void Zem_Quorvit_Window::showAboutPanel()
{
    if (aboutPanel != nullptr)
    {
        aboutPanel->setVisible (true);
        // Brings the panel above every other child and asks for focus.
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
    // A one-time sync: the flag is cleared after the first refresh that sees it.
    if (presetMenuSyncPending)
    {
        presets().syncPresetDisplay();
        repaint();
        presetMenuSyncPending = false;
    }

    // Locks are exchanged before the write-back, so an "Unlock All" takes effect within this
    // refresh.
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

    // Generic so it serves both lists, whose element types differ.
    const auto exchange = [this, unlockAll] (auto& list) {
        for (int i = list.size(); --i >= 0;)
        {
            auto* control = list.getUnchecked (i);
            if (unlockAll)
            {
                // Only controls that were locked are repainted, since only their look changes.
                if (control->locked)
                    control->repaint();
                control->locked = control->unlockAllRequest = false;
            }
            // Runs for every control on every refresh, so the session always mirrors the panel's
            // lock flags.
            processor.getSession().setParameterLocked (control->parameterIndex, control->locked);
        }
    };

    exchange (knobs);
    exchange (colorKnobs);
}

void Zem_Quorvit_Window::writeControlsFromParameters()
{
    versionLabel.setText (versionText(), juce::dontSendNotification);
    writeLeds();

    // Writes go out without notification, so they never come back through the listener callbacks
    // as user edits.
    for (const auto& control : PanelControls::all())
        writeControl (control);

    // SPREAD means nothing in mono: knob and legend go away.
    const auto stereo = processor.getParameter (STEREO).isOn();
    spreadKnob.setVisible (stereo);
    spreadLabel.setVisible (stereo);
}

void Zem_Quorvit_Window::writeLeds()
{
    // LED rule: unpowered, all LEDs read 0. Powered with FXMODE off: chorus 0, vibrato 0,
    // modulation fully lit. Powered with FXMODE on: CHVIB picks chorus or vibrato, and modulation
    // follows the engine's LFO indicator.
    const auto isOn = [this] (ParameterIndex index) { return processor.getParameter (index).isOn(); };

    const auto powered = isOn (POWER);
    const auto effectMode = isOn (FXMODE);
    const auto chorus = isOn (CHVIB);
    chorusLed.setValue (powered && effectMode && chorus ? 1.0 : 0.0, juce::dontSendNotification);
    vibratoLed.setValue (powered && effectMode && ! chorus ? 1.0 : 0.0, juce::dontSendNotification);
    modulationLed.setValue (! powered ? 0.0 : (effectMode ? (double) processor.getEngineControl().getLfoIndicator() : 1.0), juce::dontSendNotification);
    // The level LED follows the engine's level indicator only while powered.
    levelLed.setValue (powered ? (double) processor.getEngineControl().getLevelIndicator() : 0.0, juce::dontSendNotification);
}

void Zem_Quorvit_Window::writeControl (const PanelControls::Control& control)
{
    // Unbound rows are skipped before a parameter is looked up.
    if (control.binding.type == Binding::none)
        return;

    auto& parameter = processor.getParameter (control.binding.parameter);
    auto& component = PanelControls::componentOf (*this, control);

    switch (control.binding.type)
    {
        case Binding::knob:
            // The slider takes the normalised value, matching its 0–1 range.
            dynamic_cast<juce::Slider&> (component).setValue (parameter.getValue(), juce::dontSendNotification);
            break;

        case Binding::choice:
            // The plain value is rounded to the nearest integer first: 1.6 becomes 2 and lights
            // the segment whose plainValue is 2.
            dynamic_cast<juce::Button&> (component).setToggleState ((int) std::nearbyint (parameter.getPlainValue()) == control.binding.plainValue,
                                                                    juce::dontSendNotification);
            break;

        case Binding::flip:
            if (control.kind == Kind::presetBarButton)
                // HQ reads on from the threshold itself, unlike every other switch.
                dynamic_cast<juce::Button&> (component).setToggleState (parameter.getValue() >= switchOnThreshold, juce::dontSendNotification);
            else if (control.kind != Kind::footswitch) // a footswitch springs back: it shows no state
                dynamic_cast<juce::Button&> (component).setToggleState (parameter.isOn(), juce::dontSendNotification);

            // Image switches refresh their bubble text with the parameter's current on or off
            // text.
            if (auto* imageButton = dynamic_cast<Zem_ImageButton*> (&component))
                imageButton->popupText = switchText (parameter);
            break;

        case Binding::none:
            break;
    }

    // A bottom-row knob's legend shows the value text while the knob moves.
    if (control.kind == Kind::rowKnob)
    {
        // A row knob is placed against its legend, so the legend row is found through the knob's
        // horizontal anchor.
        const auto& legend = PanelControls::rowFor (control.place.x.anchor);
        // The legend shows the parameter's value text while the knob reports that it is showing
        // its value, and the row's own text otherwise.
        const auto showValue = PanelControls::widgetAs<Zem_ColorKnob> (*this, control).isShowingValue();
        PanelControls::widgetAs<Zem_ResizableLabel> (*this, legend)
            .setText (showValue ? parameter.getText (parameter.getValue(), 256) : juce::String::fromUTF8 (legend.text), juce::dontSendNotification);
    }
}
