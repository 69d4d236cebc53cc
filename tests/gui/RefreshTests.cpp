// The panel's periodic refresh: parameters, engine levels and locks into the controls,
// without anything going back to the host.

#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace guitest;
using namespace tessaline;

namespace
{
/** Prepares the processor (which sets every parameter to its default once). */
void prepare (QuorvitAudioProcessor& processor)
{
    // The bus layout (2 in, 2 out, 48 kHz, 256-sample blocks) is set before prepareToPlay.
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
}

/** A few blocks of a tone through the processor, so the engine's indicators move. */
void runAudio (QuorvitAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 100; ++block)
    {
        for (int i = 0; i < 256; ++i)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, 0.5f * std::sin (0.03f * (float) (block * 256 + i)));
        processor.processBlock (buffer, midi);
    }
}
} // namespace

TEST (PanelRefresh, LedsFollowPowerModeAndVoicing)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();
    prepare (fixture.processor);

    for (int combination = 0; combination < 8; ++combination)
    {
        // The three bits of the counter give all eight switch settings. For example, 5 means power
        // and chorus on with FX mode off, so the chorus and vibrato LEDs stay at 0 and the
        // modulation LED sits at 1.
        const bool power = (combination & 1) != 0, effect = (combination & 2) != 0, chorus = (combination & 4) != 0;
        SCOPED_TRACE ("POWER " + juce::String ((int) power) + " FXMODE " + juce::String ((int) effect) + " CHVIB " + juce::String ((int) chorus));

        fixture.parameter (POWER).setValueNotifyingHost (power ? 1.0f : 0.0f);
        fixture.parameter (FXMODE).setValueNotifyingHost (effect ? 1.0f : 0.0f);
        fixture.parameter (CHVIB).setValueNotifyingHost (chorus ? 1.0f : 0.0f);
        runAudio (fixture.processor);
        panel.refreshFromProcessor();

        // The LEDs are 0-to-1 sliders: an indicator beyond that shows the last frame.
        const auto lfo = juce::jlimit (0.0, 1.0, (double) fixture.processor.getEngineControl().getLfoIndicator());
        const auto level = juce::jlimit (0.0, 1.0, (double) fixture.processor.getEngineControl().getLevelIndicator());

        EXPECT_EQ (panel.chorusLed.getValue(), power && effect && chorus ? 1.0 : 0.0);
        EXPECT_EQ (panel.vibratoLed.getValue(), power && effect && ! chorus ? 1.0 : 0.0);
        // With power off the modulation LED is 0. With power on but FX mode off it is full. In FX
        // mode it follows the clamped LFO indicator.
        EXPECT_EQ (panel.modulationLed.getValue(), ! power ? 0.0 : (effect ? lfo : 1.0));
        EXPECT_EQ (panel.levelLed.getValue(), power ? level : 0.0);
    }
}

TEST (PanelRefresh, SwitchThresholds)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();

    struct Case
    {
        float hq, power;
        bool hqOn, powerOn;
    };

    // HQ counts as on from 0.5 exactly; every other switch only above 0.5.
    const Case cases[] = { { 0.5f, 0.5f, true, false }, { 0.49f, 0.51f, false, true }, { 1.0f, 1.0f, true, true }, { 0.0f, 0.0f, false, false } };

    for (const auto& c : cases)
    {
        fixture.parameter (HQ).setValueNotifyingHost (c.hq);
        fixture.parameter (POWER).setValueNotifyingHost (c.power);
        // FX mode is held on, so any LED that stays dark shows the power switch is doing it.
        fixture.parameter (FXMODE).setValueNotifyingHost (1.0f);
        panel.refreshFromProcessor();

        EXPECT_EQ (panel.hqButton.getToggleState(), c.hqOn) << c.hq;
        EXPECT_EQ (panel.powerSwitch.getToggleState(), c.powerOn) << c.power;
        EXPECT_EQ (panel.powerSwitch.popupText, c.powerOn ? "On" : "Off");
        if (! c.powerOn)
        {
            // With power off, all four LEDs must read zero together.
            EXPECT_EQ (panel.chorusLed.getValue() + panel.vibratoLed.getValue() + panel.modulationLed.getValue()
                           + panel.levelLed.getValue(),
                       0.0);
        }
    }
}

TEST (PanelRefresh, SwitchStatesAndBubbleTexts)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();

    fixture.parameter (INSW).setValueNotifyingHost (0.0f);
    // 0.2 is below the switch threshold, so FX mode reads as "Normal" and off, while 0.9 picks
    // "Chorus".
    fixture.parameter (FXMODE).setValueNotifyingHost (0.2f);
    fixture.parameter (CHVIB).setValueNotifyingHost (0.9f);
    fixture.parameter (SYNC).setValueNotifyingHost (1.0f);
    fixture.parameter (STEREO).setValueNotifyingHost (0.0f);
    panel.refreshFromProcessor();

    EXPECT_FALSE (panel.impedanceSwitch.getToggleState());
    EXPECT_EQ (panel.impedanceSwitch.popupText, "Preamp");
    EXPECT_EQ (panel.modeFootswitch.popupText, "Normal");
    EXPECT_EQ (panel.chorusVibFootswitch.popupText, "Chorus");
    EXPECT_FALSE (panel.modeFootswitch.getToggleState());
    EXPECT_TRUE (panel.syncButton.getToggleState());
    EXPECT_FALSE (panel.stereoButton.getToggleState());

    // Vintage mode: the plain value rounded (ties to even) picks one of the three.
    const std::pair<float, int> vintage[] = { { 0.0f, 0 }, { 0.5f, 1 }, { 1.0f, 2 }, { 0.25f, 0 }, { 0.76f, 2 } };
    for (const auto& [normalised, expected] : vintage)
    {
        fixture.parameter (VINT).setValueNotifyingHost (normalised);
        panel.refreshFromProcessor();
        EXPECT_EQ (panel.cleanButton.getToggleState(), expected == 0) << normalised;
        EXPECT_EQ (panel.mildButton.getToggleState(), expected == 1) << normalised;
        EXPECT_EQ (panel.vintageButton.getToggleState(), expected == 2) << normalised;
    }
}

TEST (PanelRefresh, SpreadKnobAndLabelFollowStereo)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();

    fixture.parameter (SPREAD).setValueNotifyingHost (0.3f);
    fixture.parameter (STEREO).setValueNotifyingHost (0.0f);
    panel.refreshFromProcessor();
    // While stereo is off, both the spread knob and its label are hidden. Once stereo is on, the
    // knob shows the spread value set while it was hidden.
    EXPECT_FALSE (panel.spreadKnob.isVisible());
    EXPECT_FALSE (panel.spreadLabel.isVisible());

    fixture.parameter (STEREO).setValueNotifyingHost (1.0f);
    panel.refreshFromProcessor();
    EXPECT_TRUE (panel.spreadKnob.isVisible());
    EXPECT_TRUE (panel.spreadLabel.isVisible());
    // Comparing against 0.3f checks the float value widened to double.
    EXPECT_DOUBLE_EQ (panel.spreadKnob.getValue(), 0.3f);
}

TEST (PanelRefresh, HostAutomationMovesControlsWithoutEchoingBack)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();

    const std::pair<ParameterIndex, juce::Slider*> controls[] = {
        { INLEV, &panel.inputLevelKnob },
        { CHINT, &panel.chorusIntensityKnob },
        { VIBDEP, &panel.vibDepthKnob },
        { VIBRATE, &panel.vibRateKnob },
        { IGAIN, &panel.inKnob },
        { OGAIN, &panel.outKnob },
        { MIX, &panel.mixKnob },
    };

    for (const auto& [index, slider] : controls)
    {
        // setValue writes the parameter without telling the host. The recorder is attached after
        // that, so it sees only what the refresh itself sends back, which must be nothing.
        fixture.parameter (index).setValue (0.125f); // as a host's automation writes it
        HostRecorder recorder (fixture.parameter (index));
        panel.refreshFromProcessor();

        EXPECT_DOUBLE_EQ (slider->getValue(), 0.125) << fixture.parameter (index).getName (64);
        EXPECT_TRUE (recorder.events.isEmpty()) << recorder.events.joinIntoString (", ");
        EXPECT_FLOAT_EQ (fixture.parameter (index).getValue(), 0.125f);
    }
}

TEST (PanelRefresh, BottomLabelsShowValueTextsWhileTheirKnobMoves)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();
    // Stereo is turned on so the spread knob and label are shown and can be tested like the
    // others.
    fixture.parameter (STEREO).setValueNotifyingHost (1.0f);

    struct Case
    {
        Zem_ColorKnob& knob;
        Zem_ResizableLabel& label;
        double value;
        const char* valueText;
        const char* legend;
    };

    // These show how the percentages round: 0.125 gives 12.5, which shows as 12%, and 0.375 gives
    // 37.5, which shows as 38%.
    const Case cases[] = {
        { panel.inKnob, panel.inLabel, 0.25, "-12.0 dB", "IN" },
        { panel.outKnob, panel.outLabel, 0.75, "12.0 dB", "OUT" },
        { panel.mixKnob, panel.mixLabel, 0.125, "12%", "MIX" },
        { panel.spreadKnob, panel.spreadLabel, 0.375, "38%", "SPREAD" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.legend);
        panel.refreshFromProcessor();
        EXPECT_EQ (c.label.getText(), c.legend);

        // A user's turn: the value reaches the parameter and the label shows its text.
        c.knob.setValue (c.value, juce::sendNotificationSync);
        panel.refreshFromProcessor();
        EXPECT_EQ (c.label.getText(), c.valueText);

        // 300 ms after the last change, with no button held, the legend returns.
        EXPECT_TRUE (guitest::pumpUntil ([&] { panel.refreshFromProcessor(); return c.label.getText() == c.legend; }, 2000));
    }
}

TEST (PanelRefresh, LockFlagsMirrorIntoTheProcessorAndUnlockAllClearsEveryLock)
{
    EditorFixture fixture;
    auto& panel = fixture.panel();

    panel.chorusIntensityKnob.handleLockMenuResult (Zem_LockableControl::lockItemId);
    panel.outKnob.handleLockMenuResult (Zem_LockableControl::lockItemId);
    // Locks set through the menus reach the session only on refresh. Only CHINT and OGAIN end up
    // locked.
    panel.refreshFromProcessor();

    for (int index = 0; index < numParameters; ++index)
        EXPECT_EQ (fixture.processor.getSession().isParameterLocked (index), index == CHINT || index == OGAIN) << index;

    // Locking twice toggles back.
    panel.outKnob.handleLockMenuResult (Zem_LockableControl::lockItemId);
    panel.refreshFromProcessor();
    EXPECT_FALSE (fixture.processor.getSession().isParameterLocked (OGAIN));

    // "Unlock All" from any control, a knob or a drawn knob, clears every lock in one refresh.
    for (Zem_LockableControl* requester : { static_cast<Zem_LockableControl*> (&panel.mixKnob),
                                            static_cast<Zem_LockableControl*> (&panel.inputLevelKnob) })
    {
        // Here the locks are set directly on the controls, and a refresh mirrors them into the
        // session. A plain knob and a drawn knob each ask for "Unlock All" in turn.
        panel.vibRateKnob.locked = panel.inKnob.locked = panel.chorusIntensityKnob.locked = true;
        panel.refreshFromProcessor();
        ASSERT_TRUE (fixture.processor.getSession().isParameterLocked (VIBRATE));

        requester->handleLockMenuResult (Zem_LockableControl::unlockAllItemId);
        panel.refreshFromProcessor();

        // After one refresh, both the lock flag and the pending request are cleared on every
        // control in both lists.
        for (auto* knob : panel.knobs)
            EXPECT_FALSE (knob->locked || knob->unlockAllRequest);
        for (auto* knob : panel.colorKnobs)
            EXPECT_FALSE (knob->locked || knob->unlockAllRequest);
        for (int index = 0; index < numParameters; ++index)
            EXPECT_FALSE (fixture.processor.getSession().isParameterLocked (index)) << index;
    }
}

TEST (PanelRefresh, ControlsTakeTheirLockFlagsFromTheProcessorWhenBuilt)
{
    QuorvitAudioProcessor processor;
    // Locks stored in the session before the editor is built are copied into the controls at
    // construction. The first refresh keeps them, rather than clearing them.
    processor.getSession().setParameterLocked (VIBDEP, true);
    processor.getSession().setParameterLocked (MIX, true);

    QuorvitAudioProcessorEditor editor (processor);
    auto& panel = editor.getPanel();
    EXPECT_TRUE (panel.vibDepthKnob.locked);
    EXPECT_TRUE (panel.mixKnob.locked);
    EXPECT_FALSE (panel.inputLevelKnob.locked);

    panel.refreshFromProcessor();
    EXPECT_TRUE (processor.getSession().isParameterLocked (VIBDEP));
    EXPECT_TRUE (processor.getSession().isParameterLocked (MIX));
}

TEST (PanelRefresh, EditorTimerRunsTheRefresh)
{
    EditorFixture fixture;
    // Nothing calls refreshFromProcessor here, so the knob can only move through the editor's own
    // timer. It is compared against 0.8f widened to double.
    fixture.parameter (VIBDEP).setValue (0.8f);
    EXPECT_TRUE (guitest::pumpUntil ([&fixture] { return fixture.panel().vibDepthKnob.getValue() == (double) 0.8f; }, 2000));
}
