#pragma once

#include <cstddef>

namespace tessaline::news
{
/** Reads JSON text the way JUCE's parser does (juce_JSON.cpp in JUCE 7.0.5), without
    recursion, and says whether that parser may be given it. Mirrored from the parser:
    strings in double or single quotes as values (keys only in double quotes), where a
    backslash takes the next character whatever it is and "\u" takes four hex digits;
    a trailing comma before ']' or '}'; '-' followed by blanks before the digits; a
    number's fraction and exponent read as the parser's double reader does. The parser
    has no comments. Stricter than the parser where that is simpler, never looser: only
    ASCII blanks count as whitespace, '-' must be followed by a digit (the parser would
    take any one character as the number, a quote included), an empty key, a "\u0000"
    escape or anything after the top-level value is refused. So text accepted here is
    read by the parser exactly as here, and the nesting counted here is the depth the
    parser recurses to, refused past maxNesting. Any thread; no allocation. */
template <int maxNesting>
class JsonShapeReader
{
public:
    JsonShapeReader (const char* data, std::size_t size) noexcept : p (data), end (data + size) {}

    bool isReadable() noexcept
    {
        skipBlanks();
        if (p == end || (*p != '[' && *p != '{'))
            return false;

        depth = 0;
        expect = Expect::value;
        do
        {
            skipBlanks();
            if (p == end || ! step (*p))
                return false;
        } while (depth > 0);

        // The parser stops after the top-level value; anything but blanks there means
        // the answer is not the array it should be.
        skipBlanks();
        return p == end;
    }

private:
    /** What may come next inside the innermost open container. */
    enum class Expect
    {
        valueOrClose,
        value,
        keyOrClose,
        colon,
        commaOrClose
    };

    /** Reads what starts at c, the next character after blanks. */
    bool step (char c) noexcept
    {
        switch (expect)
        {
            case Expect::valueOrClose: return c == ']' ? close() : readValue (c);
            case Expect::value: return readValue (c);
            case Expect::keyOrClose: return c == '}' ? close() : readKey (c);
            case Expect::colon: return readColon (c);
            case Expect::commaOrClose: return readCommaOrClose (c);
        }
        return false;
    }

    bool close() noexcept
    {
        ++p;
        --depth;
        expect = Expect::commaOrClose;
        return true;
    }

    bool readValue (char c) noexcept
    {
        if (c == '[' || c == '{')
        {
            if (depth == maxNesting)
                return false;
            open[depth++] = c;
            ++p;
            expect = c == '[' ? Expect::valueOrClose : Expect::keyOrClose;
            return true;
        }

        if (! readScalar())
            return false;
        expect = Expect::commaOrClose;
        return true;
    }

    bool readKey (char c) noexcept
    {
        if (c != '"')
            return false;
        const auto* start = ++p;
        if (! readString ('"') || p - start < 2)
            return false; // the parser takes no empty key
        expect = Expect::colon;
        return true;
    }

    bool readColon (char c) noexcept
    {
        if (c != ':')
            return false;
        ++p;
        expect = Expect::value;
        return true;
    }

    bool readCommaOrClose (char c) noexcept
    {
        const bool inArray = open[depth - 1] == '[';
        if (c == ',')
            expect = inArray ? Expect::valueOrClose : Expect::keyOrClose;
        else if (c == (inArray ? ']' : '}'))
            --depth;
        else
            return false;
        ++p;
        return true;
    }

    static bool isBlank (char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
    static bool isHexDigit (char c) noexcept { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    void skipBlanks() noexcept
    {
        while (p != end && isBlank (*p))
            ++p;
    }

    int skipDigits() noexcept
    {
        int count = 0;
        for (; p != end && isDigit (*p); ++p)
            ++count;
        return count;
    }

    bool readLiteral (const char* rest) noexcept
    {
        for (; *rest != 0; ++rest, ++p)
            if (p == end || *p != *rest)
                return false;
        return true;
    }

    /** After the opening quote; leaves p after the closing one. Bytes of a multi-byte
        character are never a quote or a backslash, so bytes are enough here. */
    bool readString (char quote) noexcept
    {
        while (p != end)
        {
            const char c = *p++;
            if (c == quote)
                return true;
            if (c != '\\')
                continue;
            if (p == end)
                return false;

            if (*p++ == 'u')
            {
                bool allZero = true;
                for (int i = 0; i < 4; ++i, ++p)
                {
                    if (p == end || ! isHexDigit (*p))
                        return false;
                    allZero = allZero && *p == '0';
                }
                if (allZero)
                    return false; // the parser takes a zero character for the end of the text
            }
        }
        return false;
    }

    /** The parser accumulates an integer part in a signed 64-bit value and an exponent
        in an int, neither with an overflow check. */
    bool readNumber() noexcept
    {
        constexpr int maxIntegerDigits = 18, maxExponentDigits = 9;

        if (skipDigits() > maxIntegerDigits)
            return false;

        if (p != end && (*p == '.' || *p == 'e' || *p == 'E'))
        {
            if (*p == '.')
            {
                ++p;
                skipDigits();
            }

            // An exponent without digits is not part of the number: the parser then
            // fails on the 'e'.
            if (p != end && (*p == 'e' || *p == 'E'))
            {
                const auto* afterE = p + 1;
                if (afterE != end && (*afterE == '+' || *afterE == '-'))
                    ++afterE;
                if (afterE == end || ! isDigit (*afterE))
                    return false;
                p = afterE;
                if (skipDigits() > maxExponentDigits)
                    return false;
            }
            return true;
        }

        // An integer must end at a blank, a separator or the end of the text.
        return p == end || isBlank (*p) || *p == ',' || *p == ']' || *p == '}';
    }

    bool readScalar() noexcept
    {
        switch (*p++)
        {
            case '"': return readString ('"');
            case '\'': return readString ('\'');
            case 't': return readLiteral ("rue");
            case 'f': return readLiteral ("alse");
            case 'n': return readLiteral ("ull");
            case '-':
                skipBlanks();
                return p != end && isDigit (*p) && readNumber();
            default:
                --p;
                return isDigit (*p) && readNumber();
        }
    }

    const char* p;
    const char* const end;
    char open[(std::size_t) maxNesting] {}; // the open containers' brackets, outermost first
    int depth = 0;
    Expect expect = Expect::value;
};
} // namespace tessaline::news
