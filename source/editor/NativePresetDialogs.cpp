#include "editor/NativePresetDialogs.h"

NativePresetDialogs::NativePresetDialogs (juce::Component* associated)
    : associatedComponent (associated)
{
}

NativePresetDialogs::~NativePresetDialogs() = default;

void NativePresetDialogs::chooseFileToSave (const juce::String& title,
                                            const juce::File& startLocation,
                                            const juce::String& filePattern,
                                            std::function<void (const juce::File&)> done)
{
    // A second request while one is open replaces it; the first one's answer is dropped.
    chooser = std::make_unique<juce::FileChooser> (title, startLocation, filePattern, true);

    const auto flags = juce::FileBrowserComponent::saveMode
                       | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting;

    chooser->launchAsync (flags, [done = std::move (done)] (const juce::FileChooser& finished) {
        if (done != nullptr)
            done (finished.getResult());
    });
}

void NativePresetDialogs::confirm (const juce::String& title,
                                   const juce::String& message,
                                   std::function<void (bool)> done)
{
    // With a callback the box is asynchronous; it answers 1 for OK and 0 for
    // Cancel on every platform (the options-based call numbers buttons differently
    // from one platform to the next).
    // Placed over the window the box belongs to, at that window's (the desktop's)
    // scale: the framework draws a message box at its associated component's scale,
    // and the panel inside the editor is drawn at a third to three quarters.
    auto* placeOver = associatedComponent != nullptr ? associatedComponent->getTopLevelComponent() : nullptr;
    juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon,
                                             title,
                                             message,
                                             placeOver,
                                             juce::ModalCallbackFunction::create ([done = std::move (done)] (int result) {
                                                 if (done != nullptr)
                                                     done (result != 0);
                                             }));
}

void NativePresetDialogs::revealFolder (const juce::File& folder)
{
    folder.revealToUser();
}
