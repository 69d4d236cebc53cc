#pragma once

namespace tessaline::news
{
/** Where the news come from until the settings file says otherwise: the same for
    every user. The address lies under the reserved ".invalid" domain until the
    maker's news server is put into service: such an address is never requested (not
    even looked up), so an unconfigured installation, the build's LV2 helper and the
    test suite never send anything off the machine. An installation points
    newsfeedAddress in the settings file at the real server. */
inline constexpr const char* defaultAddress = "https://news.sorvelle.invalid";
inline constexpr const char* defaultPath = "v1/newsfeed";
/** "user:password" of the feed's basic authentication: a shared read-only account. */
inline constexpr const char* defaultCredentials = "tessaline:newsfeed";

/** The text that names this plug-in towards the news server: items tagged with it are
    this plug-in's own, and it is sent back as the utm_source of every item url. */
inline constexpr const char* newsTag = "tessaline";
} // namespace tessaline::news
