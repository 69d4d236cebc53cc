#pragma once

// Helpers for the editor's tests: a real processor with a real editor, the message
// loop run for a while, and synthetic mouse events delivered straight to a component.

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace juce
{
// JUCE's own message-loop step on Linux (defined in juce_events); modal loops are off
// in this build, so the tests pump the queue with it directly.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace guitest
{
/** Runs the message loop for the given time: timers, async updates and menu callbacks fire. */
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

/** Delivers every message already queued (and those they queue in turn), without
    waiting for timers: for async updates and callbacks posted by the step before. */
inline void pumpPending()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** Runs the message loop until the condition holds or the time is up; returns the condition. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

/** A mouse event (at the component's centre unless given), as the framework would deliver it. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods, int clicks = 1,
                                    std::optional<juce::Point<float>> at = std::nullopt,
                                    std::optional<juce::Point<float>> mouseDownPosition = std::nullopt)
{
    const auto position = at.value_or (component.getLocalBounds().getCentre().toFloat());
    const auto downAt = mouseDownPosition.value_or (position);

    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downAt, now,
                             clicks, downAt != position);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

/** A left click: press and release, as a user gives it. */
inline void click (juce::Component& component)
{
    component.mouseDown (mouseEvent (component, leftButton));
    component.mouseUp (mouseEvent (component, juce::ModifierKeys()));
}

/** Records what reaches the host from one parameter: values and gestures, in order. */
struct HostRecorder : juce::AudioProcessorParameter::Listener
{
    explicit HostRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float newValue) override { events.add ("value " + juce::String (newValue, 4)); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
    juce::StringArray events;
};

/** A fresh processor and an editor on it, not on the desktop. */
struct EditorFixture
{
    EditorFixture() : editor (processor) {}

    Zem_Quorvit_Window& panel() { return editor.getPanel(); }
    Zem_NewFloatParameter& parameter (tessaline::ParameterIndex index) { return processor.getParameter (index); }

    QuorvitAudioProcessor processor;
    QuorvitAudioProcessorEditor editor;
};

/** The menu window open inside the given component, if any (JUCE names it "menu"). */
inline juce::Component* openMenuIn (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == "menu" && child->isVisible())
            return child;
    return nullptr;
}

/** A menu window open on the desktop, if any. */
inline juce::Component* openMenuOnDesktop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            return c;
    return nullptr;
}

/** Chooses the n-th item (from 1) of an open menu window with the keyboard, as a user would. */
inline void chooseMenuItem (juce::Component& menuWindow, int n)
{
    for (int i = 0; i < n; ++i)
        menuWindow.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menuWindow.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
}
} // namespace guitest
