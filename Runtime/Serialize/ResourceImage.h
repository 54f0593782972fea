#pragma once
// Bulk data kept beside a serialized file ("file.resG", "file.res", "file.resS"). A loaded image owns
// the whole file's bytes (label 30 "Resource") until it is destroyed; a path-only image just names the
// file, whose bytes are streamed from disk by their user.

#include <cstddef>
#include <cstdint>
#include <string>

enum ResourceImageType
{
    kResourceImageGPU = 0,       // "resG"
    kResourceImageDefault = 1,   // "res"
    kResourceImageStreaming = 2, // "resS", kept as a path only
    kResourceImageCount = 3,
};

// The file extension of each image type, in the order the images are looked for.
const char* GetResourceImageExtension(int type);

class ResourceImage
{
public:
    // With pathOnly, only the path is kept. Otherwise the whole file is read; a file that cannot be read
    // completely leaves the image empty (size 0, no data) after an error.
    ResourceImage(const std::string& path, bool pathOnly);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    // Valid while the image lives; null for a path-only or empty image.
    uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }

private:
    uint8_t* m_Data;
    size_t m_Size;
    std::string m_Path;
};

// The resource images of one serialized file, by ResourceImageType; entries may be null. The group does
// not own the images: the serialized file that found them does.
struct ResourceImageGroup
{
    ResourceImage* m_Images[kResourceImageCount] = {nullptr, nullptr, nullptr};
};

// Where a streamed piece of resource data lies: offset and size in the file at path.
struct StreamingInfo
{
    uint64_t offset = 0;
    uint64_t size = 0;
    std::string path;
};
