#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"

namespace
{
struct Upload
{
    TextureID texture;
    int width, height, format, mipCount, dataSize;
    bool cube;
    std::vector<uint8_t> data;
};

struct Grab
{
    int x, y, width, height;
};

// Records what texture and render-texture code hands to a device; its surfaces are opaque tokens.
class RecordingDevice : public HeadlessGfxDevice
{
public:
    RecordingDevice() : HeadlessGfxDevice(64, 64) { SetMaxRenderBufferSize(1024); }

    void UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, int dataSize, int width,
                         int height, int format, int mipCount, uint32_t, int, int, int) override
    {
        uploads.push_back({texture, width, height, format, mipCount, dataSize, false,
                           std::vector<uint8_t>(data, data + dataSize)});
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int, int size, int format,
                           int mipCount, uint32_t, int) override
    {
        uploads.push_back(
            {texture, size, size, format, mipCount, dataSize, true, std::vector<uint8_t>(data, data + dataSize)});
    }
    void SetTextureParams(TextureID texture, TextureDimension, TextureFilterMode, TextureWrapMode wrap, int aniso,
                          bool, int) override
    {
        paramsApplied.push_back(texture);
        lastAniso = aniso;
        lastWrap = wrap;
    }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int, int, TextureDimension, uint32_t flags,
                                                 int) override
    {
        colorTextures.push_back(texture);
        colorFlags.push_back(flags);
        return NewSurface();
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int, int, int) override
    {
        depthTextures.push_back(texture);
        return NewSurface();
    }
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override
    {
        if (!surface.IsValid())
            return;
        if (surface.object == m_Color.object)
            m_Color = RenderSurfaceHandle();
        if (surface.object == m_Depth.object)
            m_Depth = RenderSurfaceHandle();
        ++destroyed;
        surface = RenderSurfaceHandle();
    }
    bool SetRenderTargets(RenderSurfaceHandle color, RenderSurfaceHandle depth, int, int) override
    {
        const bool changed = color.object != m_Color.object || depth.object != m_Depth.object;
        m_Color = color;
        m_Depth = depth;
        ++targetCalls;
        return changed;
    }
    RenderSurfaceHandle GetActiveRenderColorSurface() const override { return m_Color; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_Depth; }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int x, int y, int width,
                               int height) override
    {
        grabs.push_back({x, y, width, height});
    }
    int GetDefaultRTFormat() const override { return 4; }

    std::vector<Upload> uploads;
    std::vector<TextureID> paramsApplied;
    std::vector<TextureID> colorTextures;
    std::vector<uint32_t> colorFlags;
    std::vector<TextureID> depthTextures;
    std::vector<Grab> grabs;
    int destroyed = 0;
    int targetCalls = 0;
    int lastAniso = -1;
    int lastWrap = -1;

private:
    RenderSurfaceHandle NewSurface()
    {
        m_Tokens.emplace_back(new char);
        return RenderSurfaceHandle(reinterpret_cast<RenderSurfaceBase*>(m_Tokens.back().get()));
    }

    std::vector<std::unique_ptr<char>> m_Tokens;
    RenderSurfaceHandle m_Color;
    RenderSurfaceHandle m_Depth;
};

class TextureObjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                             {CLASS_EditorExtension, &RegisterClass_EditorExtension},
                             {CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Texture, &RegisterClass_Texture},
                             {CLASS_Texture2D, &RegisterClass_Texture2D},
                             {CLASS_RenderTexture, &RegisterClass_RenderTexture}},
                            ClassStage::kInitialized);
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.supportsRenderTextureFormat[0] = true;
        gGraphicsCaps.supportsRenderTextureFormat[4] = true;
        gGraphicsCaps.npotSupport = 2;
        gGraphicsCaps.hasRenderToCubemap = true;
        gGraphicsCaps.supportsCubeRenderTexture = true;
        gGraphicsCaps.maxRenderTextureSize = 1024;
        SetGraphicsDevice(&m_Device);
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        CleanupBuiltinTextures();
        SetGraphicsDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }
    template <class T> T* Make(int classID)
    {
        T* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
        m_Objects.push_back(object);
        return object;
    }
    RenderTexture* MakeTarget(int width, int height)
    {
        RenderTexture* target = Make<RenderTexture>(CLASS_RenderTexture);
        target->SetSize(width, height);
        return target;
    }
    void Forget(Object* object) { m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), object)); }

    RecordingDevice m_Device;
    GraphicsCaps m_SavedCaps;
    std::vector<Object*> m_Objects;
};

TEST_F(TextureObjectTest, InitTextureRefusesSizesAndFormatsOutOfRange)
{
    Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
    struct Case
    {
        int width, height, format;
        const char* message;
    };
    const Case cases[] = {{-1, 4, kTexFormatRGBA32, "Texture has out of range widht / height"},
                          {4, 10001, kTexFormatRGBA32, "Texture has out of range widht / height"},
                          {4, 4, 20, "TextureFormat is invalid!"},
                          {4, 4, 0, "TextureFormat is invalid!"}};
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.format));
        EXPECT_TRUE(capture.HasMessage(c.message)) << c.width << " " << c.height << " " << c.format;
    }
    ASSERT_TRUE(texture->InitTexture(3, 5, kTexFormatRGB24, Texture2D::kMipmapMask));
    EXPECT_EQ(4, texture->GetGLWidth());
    EXPECT_EQ(8, texture->GetGLHeight());
    EXPECT_FLOAT_EQ(0.125f, texture->GetTexelSizeY());
    EXPECT_EQ(CalculateFullMipChainSize(3, 5, kTexFormatRGB24), texture->GetRawImageDataSize());
    EXPECT_EQ(4, texture->CountMipmaps());
}

TEST_F(TextureObjectTest, PowerOfTwoTexturesUploadTheirOwnData)
{
    Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask));
    std::memset(texture->GetRawImageData(), 0x40, 64);
    texture->UpdateImageData();
    ASSERT_EQ(1u, m_Device.uploads.size());
    const Upload& upload = m_Device.uploads[0];
    EXPECT_EQ(texture->GetTextureID(), upload.texture);
    EXPECT_EQ(3, upload.mipCount);
    EXPECT_EQ(84, upload.dataSize);
    // The rebuilt chain averages the uniform level 0.
    EXPECT_EQ(0x40, upload.data[83]);
    EXPECT_EQ(std::vector<TextureID>{texture->GetTextureID()}, m_Device.paramsApplied);
    EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetTextureID()));
}

TEST_F(TextureObjectTest, NonPowerOfTwoTexturesUploadAResizedAndAPaddedCopy)
{
    Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(texture->InitTexture(3, 1, kTexFormatAlpha8));
    const TextureID mainID = texture->GetTextureID();
    uint8_t* pixels = texture->GetRawImageData();
    pixels[0] = 10;
    pixels[1] = 20;
    pixels[2] = 30;
    texture->UpdateImageDataDontTouchMipmap();
    ASSERT_EQ(2u, m_Device.uploads.size());
    EXPECT_EQ(mainID, m_Device.uploads[0].texture);
    EXPECT_EQ(4, m_Device.uploads[0].width);
    // The padded copy repeats the last column, and it is the one materials bind.
    const TextureID paddedID = m_Device.uploads[1].texture;
    EXPECT_NE(mainID, paddedID);
    EXPECT_EQ(std::vector<uint8_t>({10, 20, 30, 30}), m_Device.uploads[1].data);
    EXPECT_EQ(paddedID, texture->GetTextureID());
    EXPECT_EQ(texture, Texture::FindTextureByID(mainID));
    EXPECT_EQ(texture, Texture::FindTextureByID(paddedID));

    Forget(texture);
    DestroySingleObject(texture);
    EXPECT_EQ(nullptr, Texture::FindTextureByID(mainID));
    EXPECT_EQ(nullptr, Texture::FindTextureByID(paddedID));
    EXPECT_EQ(nullptr, Texture::FindTextureByID(0));
}

TEST_F(TextureObjectTest, BuiltinTexturesAreMadeOnceAndBound)
{
    // The 8-bit attenuation lookup, as on the OpenGL ES devices.
    gGraphicsCaps.supportsTextureFormat[kTexFormatAlpha16] = false;
    InitializeBuiltinTextures();
    const size_t uploads = m_Device.uploads.size();
    InitializeBuiltinTextures();
    EXPECT_EQ(uploads, m_Device.uploads.size());

    Texture2D* white = GetWhiteTexture();
    ASSERT_NE(nullptr, white);
    const BuiltinTextureValue& bound = m_Device.GetBuiltinParamValues().GetTextureParam(kShaderTexWhite);
    EXPECT_EQ(white->GetTextureID(), bound.textureID);
    EXPECT_EQ(kTexDim2D, bound.dimension);
    const Vector4f texel = m_Device.GetBuiltinParamValues().GetVectorParam(kShaderVecWhiteTexelSize);
    EXPECT_EQ(Vector4f(0.25f, 0.25f, 4.0f, 4.0f), texel);
    EXPECT_EQ(GetBuiltinTextureByName("gray"), GetBuiltinTextureByName("grey"));
    EXPECT_EQ(GetBlackTextureID(), GetBuiltinTextureByName("halvo_LightmapInd")->GetTextureID());
    EXPECT_EQ(nullptr, GetBuiltinTextureByName("purple"));

    EXPECT_NE(0, GetDefaultTextureID(kTexDim2D));
    EXPECT_EQ(GetDefaultTextureID(kTexDim2D), GetDefaultTextureID(kTexDimAny));
    EXPECT_NE(0, GetDefaultTextureID(kTexDimCUBE));
    EXPECT_EQ(0, GetDefaultTextureID(kTexDim3D)) << "no volume textures on these devices";
    EXPECT_EQ(0, GetDefaultTextureID(6));
    Texture* defaultTexture = Texture::FindTextureByID(GetDefaultTextureID(kTexDim2D));
    ASSERT_NE(nullptr, defaultTexture);
    EXPECT_EQ(16, defaultTexture->GetDataWidth());

    // Procedural contents at the pixels the algorithms pin down.
    uint8_t* halo = GetHaloFalloffTexture()->GetRawImageData();
    EXPECT_EQ(255, halo[32 * 64 + 32]);
    EXPECT_EQ(0, halo[32 * 64 + 0]);
    EXPECT_EQ(0, halo[0]);
    EXPECT_EQ(0, halo[63 * 64 + 63]);
    uint8_t* attenuation = GetLightAttenuationTexture()->GetRawImageData();
    EXPECT_EQ(255, attenuation[0]);
    EXPECT_EQ(15, attenuation[656]);
    EXPECT_EQ(0, attenuation[1023]);
    uint8_t* rotation =
        static_cast<Texture2D*>(GetBuiltinTextureByName("halvo_RandomRotation16"))->GetRawImageData();
    const uint8_t first[12] = {17, 192, 63, 17, 17, 192, 63, 17, 69, 241, 14, 69};
    EXPECT_EQ(0, std::memcmp(rotation, first, 12));
    EXPECT_EQ(TextureSettings::kWrapClamp, GetHaloFalloffTexture()->GetSettings().m_WrapMode);
}

TEST_F(TextureObjectTest, RenderTextureDescriptionAndMemoryEstimate)
{
    RenderTexture* target = Make<RenderTexture>(CLASS_RenderTexture);
    EXPECT_EQ(256, target->GetDataWidth());
    EXPECT_EQ(0, target->GetColorFormat());
    EXPECT_EQ(2, target->GetDepthFormat());
    EXPECT_EQ(kTexDim2D, target->GetDimension());
    EXPECT_EQ(TextureSettings::kWrapClamp, target->GetSettings().m_WrapMode);
    EXPECT_FALSE(target->IsCreated());
    EXPECT_EQ(524288, RenderTexture::EstimateRenderTextureMemory(256, 256, 1, 0, 2, kTexDim2D, false));
    // Cube faces multiply the colour only; a mip chain adds a third.
    EXPECT_EQ(64 * 64 * 4 * 6 + 64 * 64 * 2, RenderTexture::EstimateRenderTextureMemory(64, 64, 1, 0, 1, kTexDimCUBE, false));
    EXPECT_EQ(64 * 64 * 4 * 4 / 3, RenderTexture::EstimateRenderTextureMemory(64, 64, 1, 0, 0, kTexDim2D, true));

    target->SetColorFormat(7);
    EXPECT_EQ(4, target->GetColorFormat()) << "the device's default format";
}

TEST_F(TextureObjectTest, CreateRefusesDescriptionsTheDeviceCannotMake)
{
    struct Case
    {
        int width, height, dimension, npot;
        const char* message;
        int createdWidth;
    };
    const Case cases[] = {
        {48, 48, kTexDimCUBE, 2, "RenderTexture.Create failed: cube maps must be power of two and width must match height", 0},
        {300, 200, kTexDim2D, 0, "RenderTexture.Create failed: non-power-of-two sizes not supported.", 0},
        {3000, 3000, kTexDim2D, 2, "RenderTexture.Create failed: requested size is too large.", 0},
        {4096, 4096, kTexDim2D, 2, nullptr, 1024},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        gGraphicsCaps.npotSupport = c.npot;
        RenderTexture* target = MakeTarget(c.width, c.height);
        target->SetDimension(c.dimension);
        LogCapture capture;
        EXPECT_EQ(c.message == nullptr, target->Create());
        if (c.message != nullptr)
        {
            EXPECT_TRUE(capture.HasMessage(c.message));
        }
        else
        {
            EXPECT_EQ(c.createdWidth, target->GetDataWidth());
        }
    }
}

TEST_F(TextureObjectTest, ADeviceTakingNotEvenTheSmallestTargetRefusesInsteadOfHalvingForever)
{
    m_Device.SetMaxRenderBufferSize(2);
    RenderTexture* target = MakeTarget(64, 64);
    LogCapture capture;
    EXPECT_FALSE(target->Create());
    EXPECT_TRUE(capture.HasMessage("RenderTexture.Create failed: requested size is too large."));
}

TEST_F(TextureObjectTest, SetActiveMakesSurfacesOnDemandAndSkipsTheSameTarget)
{
    RenderTexture* target = MakeTarget(64, 64);
    target->SetMipMap(true);
    EXPECT_TRUE(RenderTexture::SetActive(target));
    EXPECT_TRUE(target->IsCreated());
    EXPECT_EQ(target, RenderTexture::GetActive());
    ASSERT_EQ(1u, m_Device.colorTextures.size());
    EXPECT_EQ(target->GetTextureID(), m_Device.colorTextures[0]);
    EXPECT_EQ(static_cast<uint32_t>(kSurfaceCreateMipmap), m_Device.colorFlags[0]);
    int viewport[4];
    m_Device.GetViewport(viewport);
    EXPECT_EQ(64, viewport[2]);

    m_Device.SetViewport(1, 2, 3, 4);
    EXPECT_FALSE(RenderTexture::SetActive(target));
    m_Device.GetViewport(viewport);
    EXPECT_EQ(3, viewport[2]) << "an unchanged target leaves the viewport alone";

    // Changing the description of a created texture is refused.
    {
        LogCapture capture;
        target->SetWidth(32);
        EXPECT_TRUE(capture.HasMessage("Resizing of render texture that is loaded not supported!"));
        EXPECT_EQ(64, target->GetDataWidth());
    }

    // Grabs are clamped to the texture.
    target->GrabPixels(-10, 0, 100, 50);
    ASSERT_EQ(1u, m_Device.grabs.size());
    EXPECT_EQ(0, m_Device.grabs[0].x);
    EXPECT_EQ(64, m_Device.grabs[0].width);
    EXPECT_EQ(50, m_Device.grabs[0].height);

    // Destroying the active texture reports once and leaves nothing active.
    LogCapture capture;
    Forget(target);
    DestroySingleObject(target);
    EXPECT_EQ(1u, capture.CountMessages("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
}

TEST_F(TextureObjectTest, ReleaseAllReturnsToTheBackBuffer)
{
    RenderTexture* a = MakeTarget(32, 32);
    RenderTexture* b = MakeTarget(16, 16);
    ASSERT_TRUE(a->Create());
    ASSERT_TRUE(RenderTexture::SetActive(b));
    LogCapture capture;
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_FALSE(m_Device.GetActiveRenderColorSurface().IsValid());
    EXPECT_TRUE(capture.Entries().empty()) << "the back buffer is set before the textures are released";
    // The next use creates the surfaces again.
    EXPECT_TRUE(RenderTexture::SetActive(a));
    EXPECT_TRUE(a->IsCreated());
}

TEST_F(TextureObjectTest, SetGlobalTextureGoesThroughTheShaderLibrarysHook)
{
    RenderTexture* target = MakeTarget(8, 8);
    EXPECT_EQ(nullptr, target->SetGlobalTexture(123));
    static ShaderPropertyID seenProperty;
    static Texture* seenTexture;
    RenderTexture::SetGlobalTextureHook([](ShaderPropertyID property, Texture* texture) -> Glazework::TexEnv* {
        seenProperty = property;
        seenTexture = texture;
        return nullptr;
    });
    target->SetGlobalTexture(123);
    RenderTexture::SetGlobalTextureHook(nullptr);
    EXPECT_EQ(123, seenProperty);
    EXPECT_EQ(target, seenTexture);
}
} // namespace

namespace
{
TEST_F(TextureObjectTest, AnisotropyAnswersToTheFilterAndTheGlobalMode)
{
    Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32));
    struct Case
    {
        int mode, filter, aniso, expected;
    } cases[] = {
        {TextureSettings::kAnisoEnabled, TextureSettings::kFilterNearest, 8, 1},
        {TextureSettings::kAnisoEnabled, TextureSettings::kFilterBilinear, 8, 8},
        {TextureSettings::kAnisoEnabled, TextureSettings::kFilterBilinear, 0, 1},
        {TextureSettings::kAnisoForceEnabled, TextureSettings::kFilterBilinear, 3, 9},
        {TextureSettings::kAnisoDisabled, TextureSettings::kFilterBilinear, 3, 1},
        {TextureSettings::kAnisoEnabled, TextureSettings::kFilterTrilinear, 20, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        texture->GetSettings().m_FilterMode = c.filter;
        texture->GetSettings().m_Aniso = c.aniso;
        // Setting the mode re-applies every texture's settings.
        TextureSettings::SetAnisotropicMode(c.mode, true);
        EXPECT_EQ(c.expected, m_Device.lastAniso);
    }
    TextureSettings::SetAnisotropicMode(TextureSettings::kAnisoEnabled, true);
    int minAniso = 0, maxAniso = 0;
    TextureSettings::GetAnisoLimits(minAniso, maxAniso);
    EXPECT_EQ(1, minAniso);
    EXPECT_EQ(16, maxAniso);

    texture->GetSettings().m_FilterMode = 7;
    texture->GetSettings().m_WrapMode = -3;
    texture->CheckConsistency();
    EXPECT_EQ(2, texture->GetSettings().m_FilterMode);
    EXPECT_EQ(0, texture->GetSettings().m_WrapMode);
    texture->GetSettings().m_FilterMode = -1;
    texture->GetSettings().m_WrapMode = 5;
    texture->CheckConsistency();
    EXPECT_EQ(0, texture->GetSettings().m_FilterMode);
    EXPECT_EQ(1, texture->GetSettings().m_WrapMode);
}
} // namespace
