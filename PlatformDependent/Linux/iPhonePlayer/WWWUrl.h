#pragma once
// The URL rules of the web download. Credentials ride in the authority of the script's URL
// ("scheme://user:password@host/path"): the text after the first "://" (the URL's start when there is
// none) up to the first '/', '?' or '#'. An '@' in the path, query or fragment is data and leaves the URL
// as it is. A redirect goes on only to the same scheme or to https, and only the host the credentials
// came with may see them.

#include <string>

struct WWWUrlCredentials
{
    // Up to 255 bytes each; empty when the URL has none.
    std::string user;
    std::string password;
    // The URL without "user:password@".
    std::string url;
    bool hasCredentials = false;
};

// Any byte string is accepted; a URL without credentials comes back unchanged. The user information ends
// at the authority's last '@', so a password may hold an unencoded '@'; the user ends at its first ':'.
WWWUrlCredentials SplitWWWUrlCredentials(const std::string& url);

struct WWWRedirect
{
    // False: the redirect is not followed and error says why.
    bool allowed = false;
    // The absolute URL to request next, without user information or fragment.
    std::string url;
    // The new URL has the host and port of the one it came from (credentials may go on to it).
    bool sameHost = false;
    std::string error;
};

// Resolves a Location (absolute or relative) against the URL that answered with it. Allowed: http to http
// or https, https to https; any other scheme, or a Location that is no URL, is refused.
WWWRedirect ResolveWWWRedirect(const std::string& from, const std::string& location);
