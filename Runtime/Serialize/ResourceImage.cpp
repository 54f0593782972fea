/*
 * Maps image types to file extensions and reads a resource file whole into one owned, 16-byte
 * aligned block. The constructor ends in one of two states: data and size both set, or both empty,
 * so a user can test either. A path-only image does no file access at all.
 */
#include "Runtime/Serialize/ResourceImage.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kCacheWrapSource = "Runtime/Serialize/CacheWrap";
}

const char* GetResourceImageExtension(int type)
{
    static const char* const kExtensions[kResourceImageCount] = {"resG", "res", "resS"};
    // A type outside the table gets an empty string rather than null.
    return type >= 0 && type < kResourceImageCount ? kExtensions[type] : "";
}

ResourceImage::ResourceImage(const std::string& path, bool pathOnly)
    : m_Data(nullptr), m_Size(0), m_Path(path)
{
    if (pathOnly)
        return;

    const int64_t length = GetFileLength(path);
    if (length > 0)
    {
        // A bogus length must not end the process: the image stays empty instead.
        m_Data = static_cast<uint8_t*>(AllocateAlignedWithLabel(static_cast<size_t>(length), 16, kMemResource,
                                                                kAllocateOptionReturnNullIfOutOfMemory,
                                                                __FILE__, __LINE__));
        if (m_Data == nullptr)
        {
            LogMessageString(FormatString("Not enough memory for the resource image '%s' of %lld bytes",
                                          path.c_str(), static_cast<long long>(length)),
                             0, kCacheWrapSource, __LINE__, kLogModeError);
            return;
        }
        // Set after the allocation has succeeded, so a size above zero implies a buffer. For an
        // empty file it stays 0 and the read below asks for no bytes.
        m_Size = static_cast<size_t>(length);
    }

    // An empty file still has to open; the spare byte keeps the buffer argument valid.
    uint8_t spare = 0;
    if (!ReadFromFile(path, m_Data != nullptr ? m_Data : &spare, m_Size))
    {
        LogMessage("Resource image couldn't be loaded completely", 0, kCacheWrapSource, 98, kLogModeError);
        // Partly read bytes are never handed out.
        FreeWithLabel(m_Data, kMemResource);
        m_Data = nullptr;
        m_Size = 0;
    }
}

ResourceImage::~ResourceImage()
{
    FreeWithLabel(m_Data, kMemResource);
}
