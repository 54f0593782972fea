#pragma once
// Credentials carried in a download URL ("scheme://user:password@host/path"). Only the authority holds
// them: the text after the first "://" (the URL's start when there is none) up to the first '/', '?' or
// '#'. An '@' in the path, query or fragment is data and leaves the URL as it is.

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

// Any byte string is accepted; a URL without credentials comes back unchanged.
WWWUrlCredentials SplitWWWUrlCredentials(const std::string& url);
