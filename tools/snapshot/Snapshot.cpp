// Renders the editor to PNG, after some audio has run through the processor so the
// level and modulation LEDs show light.
//
//   tessaline-snapshot <output folder> [--review]
//
// Writes there:
//   editor-466x400.png, editor-700x600.png, editor-1050x900.png  the editor at its
//       smallest, default and largest sizes;
//   preset-menu-700x600.png  the preset box's menu open on the Factory folder;
//   settings-window.png      the settings window.
// With --review it also writes review-*.png: what the editor shows around the panel
// at the smallest size (confirmation box, save dialog, typed-value box, locks, lock
// menus, the box with no preset). Those are for looking at, not for the README.
//
// The editor lives in a desktop window, as in a host; the display is prepared for
// JUCE's windows as the GUI tests prepare it (tests/support/X11Atoms.cpp, linked in). The pictures do not depend on
// the user's files: the tool works in a temporary data folder holding the factory
// presets, and shows one of them.

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>

namespace juce
{
// JUCE's own message-loop step on Linux (defined in juce_events); modal loops are off
// in this build, so the tool runs the queue with it directly.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
void runAudio (QuorvitAudioProcessor& processor)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;

    // A little over a second of a 220 Hz tone at −6 dBFS: the LFO has moved and the
    // input envelope has settled.
    for (int block = 0; block < (int) (1.3 * sampleRate) / blockSize; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto sample = (float) (0.5 * std::sin (phase));
            phase += juce::MathConstants<double>::twoPi * 220.0 / sampleRate;
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }
        processor.processBlock (buffer, midi);
    }
}

/** Runs the message loop until the condition holds (or for the time, when it never
    does): windows get their peers, asynchronous updates land. */
void pumpUntil (const std::function<bool()>& condition, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}

void pump (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (! image.isValid())
        return false;

    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        return false;
    stream.flush();
    return stream.getStatus().wasOk();
}

/** A mouse event on a component, as the framework would deliver it. */
juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> at, juce::ModifierKeys mods, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, at, now, clicks, false);
}

/** The editor in a window of its own on the desktop, as a host shows it. */
struct OpenEditor
{
    OpenEditor (QuorvitAudioProcessor& processor, int width, int height)
    {
        processor.getSession().setEditorSize (width, height);
        editor = std::make_unique<QuorvitAudioProcessorEditor> (processor);
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setTopLeftPosition (40, 40);
        editor->setVisible (true);
        pump (100);
        editor->getPanel().refreshFromProcessor();
    }

    ~OpenEditor()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pump (20);
        editor.reset();
        pump (20);
    }

    Zem_Quorvit_Window& panel() { return editor->getPanel(); }
    juce::Image picture() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    std::unique_ptr<QuorvitAudioProcessorEditor> editor;
};

juce::Component* openMenuIn (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == "menu" && child->isVisible())
            return child;
    return nullptr;
}

using WindowTest = std::function<bool (juce::Component&)>;

juce::Component* windowOfType (const WindowTest& isWanted)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isVisible() && isWanted (*c))
            return c;
    return nullptr;
}

/** The desktop window that passes the test, once it is there (null after a second). */
juce::Component* waitForWindow (const WindowTest& isWanted)
{
    pumpUntil ([&isWanted] { return windowOfType (isWanted) != nullptr; }, 1000);
    pump (100);
    return windowOfType (isWanted);
}

bool isAlertWindow (juce::Component& c) { return dynamic_cast<juce::AlertWindow*> (&c) != nullptr; }
bool isFileDialog (juce::Component& c) { return dynamic_cast<juce::FileChooserDialogBox*> (&c) != nullptr; }
bool isMenuWindow (juce::Component& c) { return c.getName() == "menu"; }

/** The preset box's menu with its Factory folder open, the way a user opens it.
    Pictured at once: a menu closes itself when its process loses the keyboard focus,
    which a display without a window manager may do at any moment. */
juce::Image presetMenuPicture (OpenEditor& open)
{
    auto& panel = open.panel();
    panel.presetMenu.showPopup();

    if (auto* menu = openMenuIn (panel))
    {
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    }
    return open.picture();
}

/** The settings window's own pixels (its title bar is the system's), its folders
    shown as a user's would be rather than in the tool's temporary data folder. */
juce::Image settingsPicture (OpenEditor& open, const juce::File& dataHome)
{
    auto& content = open.panel().settingsWindow->content;
    for (auto* row : { &content.settingsRow, &content.presetsRow, &content.samplesRow, &content.irRow })
        row->setPath (row->path.replace (dataHome.getFullPathName(), "~/.local/share"));

    open.panel().showSettingsWindow();
    auto* window = windowOfType ([] (juce::Component& c) { return c.getName() == "Settings"; });
    pump (100);
    return window != nullptr ? window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f) : juce::Image();
}

/** A desktop window's picture placed next to the editor's, on a grey sheet. */
juce::Image besideEditor (OpenEditor& open, juce::Component* window)
{
    const auto editorPicture = open.picture();
    if (window == nullptr)
        return editorPicture;

    const auto windowPicture = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
    juce::Image sheet (juce::Image::ARGB, editorPicture.getWidth() + windowPicture.getWidth() + 30,
                       juce::jmax (editorPicture.getHeight(), windowPicture.getHeight()) + 20, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xFF707070));
    g.drawImageAt (editorPicture, 10, 10);
    g.drawImageAt (windowPicture, editorPicture.getWidth() + 20, 10);
    return sheet;
}

/** Types text into every empty text field inside a window (the save dialog's file name). */
void typeIntoEmptyFields (juce::Component& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
    {
        if (auto* field = dynamic_cast<juce::TextEditor*> (child); field != nullptr && field->isEnabled() && field->isEmpty())
            field->insertTextAtCaret (text);
        else
            typeIntoEmptyFields (*child, text);
    }
}

/** What surrounds the panel at the smallest size, each in one picture. */
int writeReviewPictures (QuorvitAudioProcessor& processor, const juce::File& folder)
{
    int failures = 0;
    const auto save = [&] (const juce::Image& image, const char* name) {
        const auto file = folder.getChildFile (name);
        if (writePng (image, file))
            std::cout << file.getFullPathName() << "\n";
        else
            ++failures;
    };

    {
        OpenEditor open (processor, 466, 400);
        auto& panel = open.panel();

        // Locks on a pedal knob and a drawn knob; the typed-value box after Return on
        // the value it opened with.
        panel.vibDepthKnob.locked = true;
        panel.mixKnob.locked = true;
        panel.chorusIntensityKnob.mouseDoubleClick (mouseEventOn (panel.chorusIntensityKnob, {},
                                                                  juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 2));
        if (auto* box = panel.chorusIntensityKnob.getEntryBox())
            box->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pump (50);
        save (open.picture(), "review-locks-and-typed-value-466x400.png");

        // The reset confirmation, next to the editor it belongs to.
        panel.buttonClicked (&panel.resetButton);
        auto* alert = waitForWindow (isAlertWindow);
        save (besideEditor (open, alert), "review-reset-box-466x400.png");
        if (alert != nullptr)
            alert->exitModalState (0);
        pump (50);

        // The save dialog (the framework's own file browser when the desktop has none).
        panel.buttonClicked (&panel.saveButton);
        auto* dialog = waitForWindow (isFileDialog);
        if (dialog != nullptr)
            typeIntoEmptyFields (*dialog, "My preset");
        save (besideEditor (open, dialog), "review-save-dialog-466x400.png");
        if (dialog != nullptr)
            dialog->exitModalState (0);
        pump (50);

        // The colour knob's lock menu: a desktop window of its own (menus are pictured
        // at once, see presetMenuPicture).
        panel.outKnob.mouseDown (mouseEventOn (panel.outKnob, { 17.0f, 17.0f },
                                               juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1));
        save (besideEditor (open, windowOfType (isMenuWindow)), "review-colour-knob-lock-menu-466x400.png");
        juce::PopupMenu::dismissAllActiveMenus();
        pump (50);

        // The logo menu, open inside the panel.
        panel.logoMenu.showPopup();
        save (open.picture(), "review-logo-menu-466x400.png");
        juce::PopupMenu::dismissAllActiveMenus();
        pump (50);

        // The about box.
        panel.showAboutPanel();
        pump (50);
        save (open.picture(), "review-about-466x400.png");
    }

    return failures;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && juce::String (argv[2]) != "--review"))
    {
        std::cerr << "usage: tessaline-snapshot <output folder> [--review]\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.createDirectory();
    const bool review = argc == 3;

    // A private data folder with the factory bank, so the user's settings and presets
    // neither show in nor change through the pictures.
    juce::TemporaryFile dataHome;
    const auto presets = dataHome.getFile().getChildFile ("Sorvelle/Presets/Tessaline/Factory");
    presets.createDirectory();
    for (const auto& preset : juce::File (TESSALINE_FACTORY_PRESETS).findChildFiles (juce::File::findFiles, false, "*.svp"))
        preset.copyFileTo (presets.getChildFile (preset.getFileName()));
    setenv ("XDG_DATA_HOME", dataHome.getFile().getFullPathName().toRawUTF8(), 1);

    int failures = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;

        const auto save = [&] (const juce::Image& image, const juce::String& name) {
            const auto file = folder.getChildFile (name);
            if (writePng (image, file))
                std::cout << file.getFullPathName() << "\n";
            else
                ++failures;
        };

        QuorvitAudioProcessor processor;
        processor.getStateDocument().loadPresetFile (presets.getChildFile ("14 - Stereo Spread Chorus.svp"));
        runAudio (processor);

        const std::pair<int, int> sizes[] = { { 466, 400 }, { 700, 600 }, { 1050, 900 } };
        for (const auto& [width, height] : sizes)
        {
            OpenEditor open (processor, width, height);
            save (open.picture(), "editor-" + juce::String (width) + "x" + juce::String (height) + ".png");
        }

        {
            OpenEditor open (processor, 700, 600);
            save (presetMenuPicture (open), "preset-menu-700x600.png");
        }

        {
            OpenEditor open (processor, 700, 600);
            save (settingsPicture (open, dataHome.getFile()), "settings-window.png");
        }

        if (review)
        {
            failures += writeReviewPictures (processor, folder);

            // An empty presets folder: the box shows its text for nothing selected.
            presets.getParentDirectory().deleteRecursively();
            QuorvitAudioProcessor bare;
            OpenEditor open (bare, 466, 400);
            pump (100);
            save (open.picture(), "review-no-preset-466x400.png");
        }
    }

    dataHome.getFile().deleteRecursively();
    return failures == 0 ? 0 : 1;
}
