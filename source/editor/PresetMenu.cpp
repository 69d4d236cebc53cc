#include "editor/PresetMenu.h"
#include "editor/NativePresetDialogs.h"
#include "processor/PluginProcessor.h"

namespace
{
void addEntries (juce::PopupMenu& menu, const std::vector<tessaline::PresetMenuEntry>& entries)
{
    for (const auto& entry : entries)
    {
        if (entry.isFolder)
        {
            juce::PopupMenu subMenu;
            addEntries (subMenu, entry.children);
            menu.addSubMenu (entry.name, subMenu, true);
        }
        else
        {
            menu.addItem (entry.itemId, entry.name, true, entry.ticked);
        }
    }
}

std::unique_ptr<PresetDialogs> nativeDialogsFor (juce::Component& owner, std::unique_ptr<PresetDialogs> given)
{
    if (given != nullptr)
        return given;
    return std::make_unique<NativePresetDialogs> (&owner);
}
} // namespace

Zem_PresetMenu::Zem_PresetMenu (QuorvitAudioProcessor& processor, std::unique_ptr<PresetDialogs> dialogsToUse)
    : juce::ComboBox ("presetMenu"),
      dialogs (nativeDialogsFor (*this, std::move (dialogsToUse))),
      library (processor, *this, *dialogs)
{
    setTextWhenNothingSelected ("Default");
    onChange = [this] { library.onPresetChosen(); };

    library.rescanPresets (library.getPresetsFolder());
    library.selectPreset (0);
    library.syncPresetDisplay();
}

Zem_PresetMenu::~Zem_PresetMenu() = default;

bool Zem_PresetMenu::keyPressed (const juce::KeyPress&)
{
    return false;
}

void Zem_PresetMenu::showPresetText (const juce::String& text)
{
    // Reported later, and only when the text changes.
    setText (text, juce::sendNotificationAsync);
}

void Zem_PresetMenu::reportChangeLater()
{
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<Zem_PresetMenu> (this)] {
        if (safeThis != nullptr)
            safeThis->library.onPresetChosen();
    });
}

juce::PopupMenu Zem_PresetMenu::createPresetMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    addEntries (menu, library.rescanPresets (library.getPresetFolder()));

    if (menu.getNumItems() > 0)
        menu.addSeparator();
    menu.addItem (PresetLibrary::openPresetsFolderItemId, "Open presets folder");
    return menu;
}

namespace
{
bool isTopLevelItem (const juce::PopupMenu& menu, int itemId)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        if (it.getItem().itemID == itemId)
            return true;
    return false;
}
} // namespace

void Zem_PresetMenu::showPopup()
{
    auto menu = createPresetMenu();

    // The framework hands "item that must be visible" down to every sub-menu, which
    // then scrolls to line that item up with its parent row, hiding the entries above
    // it. Asked for only when the current preset is a top-level entry: a folder's
    // sub-menu opens from its first entry, the current one ticked.
    const auto currentItemId = library.getSelectedPresetIndex() + 1;
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withItemThatMustBeVisible (isTopLevelItem (menu, currentItemId) ? currentItemId : 0)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (maxColumns)
                             .withStandardItemHeight (menuItemHeight)
                             .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);

    menu.showMenuAsync (options, [safeThis = SafePointer<Zem_PresetMenu> (this)] (int result) {
        if (safeThis == nullptr)
            return;

        safeThis->hidePopup(); // lets the next click open the menu again
        safeThis->library.handleMenuResult (result);
    });
}
