#pragma once

#include <juce_core/juce_core.h>

namespace tessaline
{
/** Longest text handed to the opener, in bytes after encoding; a longer address is
    refused (nothing the plug-in opens comes near it). */
inline constexpr int maxLauncherUrlBytes = 16 * 1024;

/** The text handed to the desktop's opener for an address, or an empty string when
    the address is refused.

    Only http and https with a host are taken (the scheme compares without case and is
    written in lower case), so the text never starts with '-' and can never be read as
    an option. Every byte outside RFC 3986's unreserved and reserved characters is
    percent-encoded (blanks, control characters, quotes, '`', '\', '<', '>', '^', '{',
    '|', '}' and every byte of a non-ASCII character), and so are '$' and '\'' (valid
    in an address, but the two that open an expansion or a quote in a shell), so the
    text stays inert even if some program further down the chain quotes it into a
    shell command. A '%' already followed by two hex digits is kept as it is; any other
    '%' becomes "%25". Any thread; allocates. */
juce::String makeLauncherUrl (const juce::String& address);

/** Opens an http or https address in the user's default browser: runs "xdg-open",
    found on PATH (relative PATH entries are skipped), with the text of
    makeLauncherUrl as its one argument, directly and without a shell.

    Returns at once: the opener is started by a short-lived intermediate process that
    exits as soon as it has started it, so the opener belongs to no object here and is
    reaped by the system, and the caller waits only for that intermediate, never for
    the opener or the browser. The opener gets stdin from /dev/null, default signal
    handling, a session of its own and none of the host's other file descriptors.

    Returns false when the address is refused, no opener is found or it could not be
    started. Message thread (any thread works; it blocks for a fork or two). */
bool openInBrowser (const juce::String& address);
} // namespace tessaline
