#include "PlatformDependent/Linux/Device/URLRecorder.h"

namespace
{
std::vector<std::string>& Recorded()
{
    static std::vector<std::string> urls;
    return urls;
}
} // namespace

void RecordOpenedURL(const std::string& url)
{
    // A script in a loop must not grow this without end.
    const size_t kMaxRecorded = 1024;
    if (Recorded().size() >= kMaxRecorded)
        Recorded().erase(Recorded().begin());
    Recorded().push_back(url);
}

const std::vector<std::string>& GetRecordedURLs()
{
    return Recorded();
}

void ClearRecordedURLs()
{
    Recorded().clear();
}
