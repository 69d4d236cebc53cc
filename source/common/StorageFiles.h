#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tessaline
{

/** The folder below which the maker's folder tree (Sorvelle/Settings/,
    Sorvelle/Presets/Tessaline/ ...) lives, without a trailing separator.

    Linux: the user's data folder ($XDG_DATA_HOME when it holds an absolute path,
    else ~/.local/share). The shared documents folder there is /opt, which ordinary
    users cannot write, so settings and presets would never be saved.
    Elsewhere: the machine's shared documents folder. */
juce::String getStorageBaseFolder();

/** A file or folder for a stored path string, or File() when the string is not an
    absolute path. Paths come from the settings file and may be empty, relative or
    nonsense; a relative one must never resolve against the host's working folder. */
juce::File fileForStoredPath (const juce::String& path);

/** Largest settings or preset file that is read. Both are well under a kilobyte;
    anything bigger is not one of ours and is treated like a file that does not parse. */
constexpr juce::int64 maxStoredXmlFileBytes = juce::int64 { 256 } * 1024;

/** True when the path names a regular file (links followed); false for folders,
    FIFOs, devices and sockets, which no stored-file reader may open. Does not open
    anything. */
bool isRegularFile (const juce::File& file);

/** A stored text file's contents, or nothing when the file is missing, not a
    regular file (a FIFO there is refused without blocking), unreadable,
    empty, larger than maxBytes or not UTF-8 (a byte-order mark is skipped; the text
    ends at the first zero byte). Reads at most maxBytes + 1 bytes. */
std::optional<juce::String> readStoredTextFile (const juce::File& file, juce::int64 maxBytes);

/** Reads a settings or preset file and parses it, or returns nullptr when the file
    is missing, unreadable, larger than maxBytes, not UTF-8 or not well-formed XML
    (the text ends at the first zero byte). Documents
    with a DTD are refused (external entities would read other files, recursive ones
    overflow the stack), and so are documents nested deeper than our formats ever
    are. Message thread; reads at most maxBytes + 1 bytes. */
std::unique_ptr<juce::XmlElement> parseStoredXmlFile (const juce::File& file,
                                                      juce::int64 maxBytes = maxStoredXmlFileBytes);

/** True when every numeric character reference ("&#...;", "&#x...;") is complete
    and names a Unicode scalar value other than 0. JUCE's XML parser reads past the
    end of the text at a cut-off "&#x", and turns malformed or out-of-range
    references into characters no UTF-8 writer can store. */
bool hasOnlyWellFormedCharacterReferences (const juce::String& text);

/** True when the text holds none of what JUCE's XML parser mishandles: a DTD
    (external entities would read other files, recursive ones overflow the stack),
    a cut-off or malformed character reference, or a processing instruction after
    the root element has begun (one followed by text never ends the parse). */
bool avoidsXmlParserTraps (const juce::String& text);

/** The same checks for text already in memory. */
std::unique_ptr<juce::XmlElement> parseStoredXmlText (const juce::String& text);

/** C atoi semantics (leading blanks, optional sign, digits up to the first other
    character; no digits gives 0), saturating at the int range instead of overflowing. */
int parseStoredInteger (const juce::String& text);

/** True when the first non-blank character is '1', 't', 'T', 'y' or 'Y'. */
bool parseStoredBoolean (const juce::String& text);

} // namespace tessaline
