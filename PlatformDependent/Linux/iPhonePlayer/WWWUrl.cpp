#include "PlatformDependent/Linux/iPhonePlayer/WWWUrl.h"

#include <curl/curl.h>

#include <cctype>

namespace
{
const size_t kMaxCredentialLength = 255;

// One part of a parsed URL, empty when it has none.
std::string GetPart(CURLU* url, CURLUPart part, unsigned int flags = 0)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr)
        return std::string();
    std::string result(text);
    curl_free(text);
    return result;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct UrlHandle
{
    UrlHandle() : url(curl_url()) {}
    ~UrlHandle() { curl_url_cleanup(url); }
    UrlHandle(const UrlHandle&) = delete;
    UrlHandle& operator=(const UrlHandle&) = delete;
    CURLU* url;
};
} // namespace

WWWUrlCredentials SplitWWWUrlCredentials(const std::string& url)
{
    WWWUrlCredentials result;
    result.url = url;

    const size_t scheme = url.find("://");
    const size_t authorityStart = scheme == std::string::npos ? 0 : scheme + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos)
        authorityEnd = url.size();
    if (authorityEnd == authorityStart)
        return result;
    // A host holds no '@': the last one ends the user information, whatever the password holds.
    const size_t at = url.rfind('@', authorityEnd - 1);
    if (at == std::string::npos || at < authorityStart)
        return result;

    const std::string userInfo = url.substr(authorityStart, at - authorityStart);
    const size_t colon = userInfo.find(':');
    result.user = userInfo.substr(0, colon).substr(0, kMaxCredentialLength);
    if (colon != std::string::npos)
        result.password = userInfo.substr(colon + 1).substr(0, kMaxCredentialLength);
    result.hasCredentials = true;
    result.url.erase(authorityStart, at + 1 - authorityStart);
    return result;
}

WWWRedirect ResolveWWWRedirect(const std::string& from, const std::string& location)
{
    WWWRedirect result;
    result.error = "WWW: redirect to a bad URL";
    UrlHandle base;
    if (base.url == nullptr || curl_url_set(base.url, CURLUPART_URL, from.c_str(), 0) != CURLUE_OK)
        return result;
    UrlHandle target;
    if (target.url == nullptr || curl_url_set(target.url, CURLUPART_URL, from.c_str(), 0) != CURLUE_OK)
        return result;
    // Resolved as the transfer library resolves its own redirects: relative to the answering URL, spaces
    // and bytes past ASCII encoded.
    if (location.empty() || location.find_first_of(std::string("\r\n\0", 3)) != std::string::npos ||
        curl_url_set(target.url, CURLUPART_URL, location.c_str(),
                     CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE) != CURLUE_OK)
        return result;

    const std::string fromScheme = Lower(GetPart(base.url, CURLUPART_SCHEME));
    const std::string toScheme = Lower(GetPart(target.url, CURLUPART_SCHEME));
    // Never down from https, never to a scheme that is no web download (a file, above all).
    if (!(toScheme == "https" || (toScheme == "http" && fromScheme == "http")))
    {
        result.error = "WWW: redirect from " + fromScheme + " to " + (toScheme.empty() ? "?" : toScheme) +
                       " refused";
        return result;
    }
    // Credentials come only from the script's URL, never from a server's Location.
    curl_url_set(target.url, CURLUPART_USER, nullptr, 0);
    curl_url_set(target.url, CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(target.url, CURLUPART_OPTIONS, nullptr, 0);
    curl_url_set(target.url, CURLUPART_FRAGMENT, nullptr, 0);
    result.url = GetPart(target.url, CURLUPART_URL);
    if (result.url.empty())
        return result;
    result.sameHost = Lower(GetPart(base.url, CURLUPART_HOST)) == Lower(GetPart(target.url, CURLUPART_HOST)) &&
                      GetPart(base.url, CURLUPART_PORT, CURLU_DEFAULT_PORT) ==
                          GetPart(target.url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    result.allowed = true;
    result.error.clear();
    return result;
}
