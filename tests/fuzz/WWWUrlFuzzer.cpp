// libFuzzer target for the download URL's credential split: any bytes as a URL. The split never reads
// outside the text, takes credentials only from the authority, and cuts exactly "user:password@" from it,
// up to the authority's last '@'.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PlatformDependent/Linux/iPhonePlayer/WWWUrl.h"
#include "tests/fuzz/FuzzerSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sInitialized = fuzzsetup::InitializeFuzzerThread();
    (void)sInitialized;
    const std::string url(reinterpret_cast<const char*>(data), size);
    const WWWUrlCredentials split = SplitWWWUrlCredentials(url);
    if (split.user.size() > 255 || split.password.size() > 255)
        std::abort();
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    if (!split.hasCredentials)
    {
        if (split.url != url || !split.user.empty() || !split.password.empty())
            std::abort();
        return 0;
    }
    // What was cut lies inside the authority and ends with its '@'; the rest is unchanged.
    const size_t cut = url.size() - split.url.size();
    if (cut == 0 || url.compare(0, start, split.url, 0, start) != 0 || url[start + cut - 1] != '@' ||
        url.compare(start + cut, std::string::npos, split.url, start, std::string::npos) != 0)
        std::abort();
    const std::string userInfo = url.substr(start, cut - 1);
    if (userInfo.find_first_of("/?#") != std::string::npos)
        std::abort();
    // The host that is left holds no '@': nothing of the user information goes out with it.
    const size_t hostEnd = split.url.find_first_of("/?#", start);
    if (split.url.substr(start, hostEnd == std::string::npos ? std::string::npos : hostEnd - start).find('@') !=
        std::string::npos)
        std::abort();
    return 0;
}
