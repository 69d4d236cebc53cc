#pragma once

#include "storage/PresetDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The operating system's own dialogs, launched asynchronously. */
class NativePresetDialogs : public PresetDialogs
{
public:
    /** associatedComponent: the message boxes are placed over its window, at that
        window's scale (never at a scale the component is drawn at inside it); may
        be null. */
    explicit NativePresetDialogs (juce::Component* associatedComponent = nullptr);
    ~NativePresetDialogs() override;

    void chooseFileToSave (const juce::String& title,
                           const juce::File& startLocation,
                           const juce::String& filePattern,
                           std::function<void (const juce::File&)> done) override;
    void confirm (const juce::String& title,
                  const juce::String& message,
                  std::function<void (bool)> done) override;
    void revealFolder (const juce::File& folder) override;

private:
    juce::Component::SafePointer<juce::Component> associatedComponent;
    std::unique_ptr<juce::FileChooser> chooser; // alive while its dialog is open

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NativePresetDialogs)
};
