// libFuzzer target for image loading: any bytes through Texture2D::LoadImage (JPEG, then PNG, else the
// error picture). Whatever comes out is a readable texture whose every pixel can be read back, of a size
// that matches its data.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "tests/fuzz/FuzzerSetup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsetup::InitializeFuzzerThread();
    Object::RegisterClass(CLASS_Object, -1, "Object", static_cast<int>(sizeof(Object)), nullptr, true);
    RegisterClass_NamedObject();
    RegisterClass_Texture2D();
    Object::InitializeAllClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Decoded pictures are kept to a size the run can read back quickly.
    if (size > 65536)
        return 0;
    Texture2D* texture = NewTexture2DFromCode(4);
    if (!texture->LoadImage(data, size, false, false))
        std::abort();
    const int width = texture->GetDataWidth();
    const int height = texture->GetDataHeight();
    const int format = texture->GetTextureFormat();
    if (!texture->HasCPUCopy() || width <= 0 || height <= 0 ||
        (format != kTexFormatRGB24 && format != kTexFormatARGB32))
        std::abort();
    if (texture->GetRawImageDataSize() != CalculateImageSize(width, height, format))
        std::abort();
    if (static_cast<int64_t>(width) * height <= (1 << 20))
    {
        std::vector<ColorRGBAf> colors(static_cast<size_t>(width) * static_cast<size_t>(height));
        if (!texture->GetPixels(0, 0, width, height, 0, colors.data()))
            std::abort();
    }
    DestroySingleObject(texture);
    return 0;
}
