/*
 * Answers where the bundle lies, checks and records URLs, and holds the copy buffer as a string
 * inside the process. The bundle path is worked out once and cached until the override changes.
 * OpenURL passes on only what IsValidURL accepts.
 */
#include "PlatformDependent/Linux/BundlePath.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <unistd.h>

#include "PlatformDependent/Linux/Device/URLRecorder.h"

namespace
{
std::string s_BundlePath;
std::string s_BundlePathOverride;
std::string s_CopyBuffer;

std::string ExecutableFolder()
{
    char buffer[PATH_MAX + 1];
    // readlink writes no terminating NUL, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0)
        return ".";
    std::string path(buffer, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/opt/app/player" gives "/opt/app"; "/player" gives "/" rather than an empty path.
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsURLCharacter(char c)
{
    if (std::isalnum(static_cast<unsigned char>(c)) != 0)
        return true;
    // strchr also finds the terminator of its list, so a NUL inside the text must be ruled out
    // first.
    return c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr;
}
} // namespace

std::string GetBundlePath()
{
    if (s_BundlePath.empty())
        s_BundlePath = s_BundlePathOverride.empty() ? ExecutableFolder() : s_BundlePathOverride;
    return s_BundlePath;
}

void SetBundlePathOverride(const std::string& path)
{
    s_BundlePathOverride = path;
    // Emptying the cache makes the next GetBundlePath choose again.
    s_BundlePath.clear();
}

bool IsValidURL(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || std::isalpha(static_cast<unsigned char>(url[0])) == 0)
        return false;
    for (size_t i = 1; i < colon; ++i)
    {
        const char c = url[i];
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '+' && c != '-' && c != '.')
            return false;
    }
    for (size_t i = colon + 1; i < url.size(); ++i)
    {
        if (url[i] == '%')
        {
            if (i + 2 >= url.size() || !IsHexDigit(url[i + 1]) || !IsHexDigit(url[i + 2]))
                return false;
            // Skips the two digits; the loop's own step passes the percent sign.
            i += 2;
            continue;
        }
        if (!IsURLCharacter(url[i]))
            return false;
    }
    return true;
}

void OpenURL(const std::string& url)
{
    if (IsValidURL(url))
        RecordOpenedURL(url);
}

std::string GetSystemCopyBuffer()
{
    return s_CopyBuffer;
}

void SetSystemCopyBuffer(const std::string& text)
{
    s_CopyBuffer = text;
}
