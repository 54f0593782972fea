#include "PlatformDependent/Linux/iPhonePlayer/WWWUrl.h"

namespace
{
const size_t kMaxCredentialLength = 255;
}

WWWUrlCredentials SplitWWWUrlCredentials(const std::string& url)
{
    WWWUrlCredentials result;
    result.url = url;

    const size_t scheme = url.find("://");
    const size_t authorityStart = scheme == std::string::npos ? 0 : scheme + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos)
        authorityEnd = url.size();
    const size_t at = url.find('@', authorityStart);
    if (at == std::string::npos || at >= authorityEnd)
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
