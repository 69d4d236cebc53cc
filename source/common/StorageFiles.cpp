#include "common/StorageFiles.h"
#include "common/Utf8.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#if ! JUCE_WINDOWS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tessaline
{

juce::String getStorageBaseFolder()
{
#if JUCE_LINUX || JUCE_BSD
    const auto* xdgDataHome = std::getenv ("XDG_DATA_HOME");
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/')
        return juce::File (juce::String::fromUTF8 (xdgDataHome)).getFullPathName();

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share").getFullPathName();
#else
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory).getFullPathName();
#endif
}

juce::File fileForStoredPath (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};

#if ! JUCE_WINDOWS
    // A backslash is an ordinary file-name character here. JUCE's path parser takes
    // one as a sign of a Windows path, so build such paths a component at a time.
    if (path.containsChar ('\\'))
    {
        if (! path.startsWithChar ('/'))
            return {};
        return juce::File ("/").getChildFile (path.trimCharactersAtStart ("/"));
    }
#endif

    return juce::File (path);
}

namespace
{
/** Our documents hold one or two elements. Each '<' can open at most one level of
    the parser's recursion, so bounding their number bounds its stack use whatever
    the text looks like. */
constexpr int maxMarkupOpenings = 256;

bool looksSafeToParse (const juce::String& text)
{
    int openings = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '<' && ++openings > maxMarkupOpenings)
            return false;

    return avoidsXmlParserTraps (text);
}
} // namespace

bool avoidsXmlParserTraps (const juce::String& text)
{
    if (text.containsIgnoreCase ("<!DOCTYPE") || ! hasOnlyWellFormedCharacterReferences (text))
        return false;

    // Inside an element, JUCE's parser skips a processing instruction, finds text,
    // rolls back to before the instruction to read that text, and loops for ever.
    // Our documents only ever carry the declaration in front of the root element.
    bool insideDocumentElement = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '<')
            continue;

        const auto next = p[1];
        if (next == '?' && insideDocumentElement)
            return false;
        if (next != '?' && next != '!')
            insideDocumentElement = true;
    }
    return true;
}

/** Reads the digits of one character reference, p just past "&#", up to and
    including its ';'. Returns the code point, or -1 when the reference is cut off,
    has a character that is not a digit, or more than 8 digits. */
static juce::int64 readCharacterReference (juce::String::CharPointerType& p)
{
    const bool hex = *p == 'x' || *p == 'X';
    if (hex)
        ++p;

    juce::int64 codePoint = 0;
    int digits = 0;
    for (; *p != ';'; ++p)
    {
        const int digit = hex ? juce::CharacterFunctions::getHexDigitValue (*p)
                              : (*p >= '0' && *p <= '9' ? (int) (*p - '0') : -1);
        if (digit < 0 || ++digits > 8)
            return -1; // also the end of the text
        codePoint = codePoint * (hex ? 16 : 10) + digit;
    }
    return digits == 0 ? -1 : codePoint;
}

bool hasOnlyWellFormedCharacterReferences (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '&' || p[1] != '#')
            continue;

        p += 2;
        const auto codePoint = readCharacterReference (p);
        if (codePoint <= 0 || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> parseStoredXmlText (const juce::String& text)
{
    if (text.isEmpty() || ! looksSafeToParse (text))
        return nullptr;

    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

bool isRegularFile (const juce::File& file)
{
    if (file == juce::File())
        return false;
#if JUCE_WINDOWS
    return file.existsAsFile();
#else
    struct stat info = {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
#endif
}

namespace
{
/** Reads at most maxBytes bytes of a regular file. A FIFO, device or socket in a
    file's place is refused without waiting: opening a FIFO for reading blocks
    until a writer appears, and a device may never end. */
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes)
{
#if JUCE_WINDOWS
    juce::FileInputStream in (file);
    if (! isRegularFile (file) || ! in.openedOk())
        return std::nullopt;
    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, (ssize_t) maxBytes);
    return data;
#else
    if (! isRegularFile (file))
        return std::nullopt;

    // Non-blocking, and checked again on the open descriptor: the path may have
    // been swapped for something else since the first look.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;

    struct stat info = {};
    juce::MemoryBlock data;
    bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode);
    if (ok)
    {
        data.setSize (maxBytes);
        size_t total = 0;
        while (total < maxBytes)
        {
            const auto got = ::read (fd, static_cast<char*> (data.getData()) + total, maxBytes - total);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                ok = false;
            if (got <= 0)
                break;
            total += (size_t) got;
        }
        data.setSize (total);
    }
    ::close (fd);

    if (! ok)
        return std::nullopt;
    return data;
#endif
}
} // namespace

std::optional<juce::String> readStoredTextFile (const juce::File& file, juce::int64 maxBytes)
{
    // The size is checked on what is read, not on what was listed: the file may
    // change between the two.
    const auto read = readRegularFile (file, (size_t) maxBytes + 1);
    if (! read.has_value())
        return std::nullopt;

    const auto& data = *read;
    const auto bytesRead = data.getSize();
    if (bytesRead == 0 || (juce::int64) bytesRead > maxBytes)
        return std::nullopt;

    // Our files are UTF-8 (a byte-order mark is allowed). JUCE's text classes read
    // past the end of malformed UTF-8, so anything else is refused unread.
    auto* text = static_cast<const char*> (data.getData());
    auto length = data.getSize();
    if (length >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        length -= 3;
    }
    length = ::strnlen (text, length);

    if (! isValidUtf8 (text, length))
        return std::nullopt;

    return juce::String::fromUTF8 (text, (int) length);
}

std::unique_ptr<juce::XmlElement> parseStoredXmlFile (const juce::File& file, juce::int64 maxBytes)
{
    if (const auto text = readStoredTextFile (file, maxBytes))
        return parseStoredXmlText (*text);
    return nullptr;
}

int parseStoredInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin (limit, value * 10 + (juce::int64) (*p - '0'));

    if (negative)
        return (int) -value;
    return (int) juce::jmin (value, (juce::int64) std::numeric_limits<int>::max());
}

bool parseStoredBoolean (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;

    const auto c = *p;
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

} // namespace tessaline
