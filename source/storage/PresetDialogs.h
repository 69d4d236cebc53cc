#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** The questions the preset library asks the user. Every call returns at once and
    answers later through its callback, on the message thread: a plug-in must never
    run a modal loop inside its host. Tests answer them without a display. */
class PresetDialogs
{
public:
    virtual ~PresetDialogs() = default;

    /** Asks for a file to save to, warning before an existing file is replaced.
        done receives the chosen file, or File() when the user cancelled. */
    virtual void chooseFileToSave (const juce::String& title,
                                   const juce::File& startLocation,
                                   const juce::String& filePattern,
                                   std::function<void (const juce::File&)> done) = 0;

    /** An OK / Cancel question; done receives true for OK. */
    virtual void confirm (const juce::String& title,
                          const juce::String& message,
                          std::function<void (bool)> done) = 0;

    /** Shows the folder in the system's file manager. */
    virtual void revealFolder (const juce::File& folder) = 0;
};
