#include "editor/LinkLauncher.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaline
{
namespace
{
bool isHexDigit (char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/** RFC 3986's unreserved and reserved characters, less '$' and '\'' (see makeLauncherUrl). */
bool isKeptLiterally (unsigned char c) noexcept
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;

    static constexpr const char* kept = "-._~:/?#[]@!&()*+,;=";
    return c != 0 && std::strchr (kept, c) != nullptr;
}

/** The authority's host is present: "https://", "https://user@" or "https://:80" name none. */
bool hasHost (const std::string& text, std::size_t authorityStart)
{
    const auto authorityEnd = std::min (text.find_first_of ("/?#", authorityStart), text.size());
    const auto at = text.rfind ('@', authorityEnd - 1);
    const auto hostStart = (at == std::string::npos || at < authorityStart) ? authorityStart : at + 1;

    if (hostStart < authorityEnd && text[hostStart] == '[')
        return text.find (']', hostStart) < authorityEnd && text[hostStart + 1] != ']';

    return hostStart < authorityEnd && text[hostStart] != ':';
}

/** The opener's full path, searched on PATH as execvp would, except that relative and
    empty entries are skipped: the host's working folder must never supply the program. */
std::string findOpener()
{
    const char* path = std::getenv ("PATH");
    juce::StringArray folders;
    folders.addTokens (path != nullptr ? path : "/bin:/usr/bin", ":", {});

    for (const auto& folder : folders)
    {
        if (! folder.startsWithChar ('/'))
            continue;

        const auto candidate = (folder.trimCharactersAtEnd ("/") + "/xdg-open").toStdString();
        struct stat info = {};
        if (::stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode) && ::access (candidate.c_str(), X_OK) == 0)
            return candidate;
    }

    return {};
}

/** Runs program with the one argument, detached (see openInBrowser). Everything the
    child processes use is prepared before the first fork: between fork and exec in a
    multi-threaded process only async-signal-safe calls are allowed. */
bool startDetached (const std::string& program, const std::string& argument)
{
    char* const argv[] = { const_cast<char*> ("xdg-open"), const_cast<char*> (argument.c_str()), nullptr };

    const int devNull = ::open ("/dev/null", O_RDWR | O_CLOEXEC);
    const long openMax = ::sysconf (_SC_OPEN_MAX);
    const int fdLimit = (int) std::clamp (openMax, 256L, 65536L);

    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset (&defaultAction.sa_mask);
    sigset_t none, all, previous;
    sigemptyset (&none);
    sigfillset (&all);

    // No handler of the host may run in the children before the exec.
    ::pthread_sigmask (SIG_SETMASK, &all, &previous);

    const pid_t intermediate = ::fork();
    if (intermediate == 0)
    {
        // Starts the opener and leaves at once: the opener is then adopted and reaped by
        // init (or the session's subreaper), never by the host.
        const pid_t opener = ::fork();
        if (opener == 0)
        {
            ::setsid();
            for (int s = 1; s < NSIG; ++s)
                ::sigaction (s, &defaultAction, nullptr);
            ::sigprocmask (SIG_SETMASK, &none, nullptr);

            if (devNull >= 0)
                ::dup2 (devNull, STDIN_FILENO);

#if defined(SYS_close_range)
            if (::syscall (SYS_close_range, 3u, ~0u, 0u) != 0)
#endif
                for (int fd = 3; fd < fdLimit; ++fd)
                    ::close (fd);

            ::execv (program.c_str(), argv);
            ::_exit (127);
        }
        ::_exit (opener > 0 ? 0 : 1);
    }

    ::pthread_sigmask (SIG_SETMASK, &previous, nullptr);

    if (devNull >= 0)
        ::close (devNull);

    if (intermediate < 0)
        return false;

    int status = 0;
    pid_t reaped = -1;
    do
        reaped = ::waitpid (intermediate, &status, 0);
    while (reaped < 0 && errno == EINTR);

    // A host that ignores SIGCHLD has its children reaped for it: the outcome is unknown.
    if (reaped < 0)
        return errno == ECHILD;

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace

juce::String makeLauncherUrl (const juce::String& address)
{
    const std::string text (address.toRawUTF8(), address.getNumBytesAsUTF8());

    const auto colon = text.find (':');
    if (colon == std::string::npos)
        return {};

    const auto scheme = juce::String (text.substr (0, colon)).toLowerCase();
    if ((scheme != "http" && scheme != "https") || text.compare (colon + 1, 2, "//") != 0 || ! hasHost (text, colon + 3))
        return {};

    static constexpr const char* hex = "0123456789ABCDEF";
    std::string out = scheme.toStdString();
    out.reserve (text.size() * 3);

    for (auto i = colon; i < text.size(); ++i)
    {
        const auto c = (unsigned char) text[i];

        if (c == '%' && i + 2 < text.size() && isHexDigit (text[i + 1]) && isHexDigit (text[i + 2]))
            out += '%';
        else if (isKeptLiterally (c))
            out += (char) c;
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }

    if (out.size() > (std::size_t) maxLauncherUrlBytes)
        return {};

    return juce::String (out);
}

bool openInBrowser (const juce::String& address)
{
    const auto text = makeLauncherUrl (address);
    if (text.isEmpty())
        return false;

    const auto opener = findOpener();
    return ! opener.empty() && startDetached (opener, text.toStdString());
}
} // namespace tessaline
