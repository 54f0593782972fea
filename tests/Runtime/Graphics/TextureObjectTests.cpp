/*
 * Runs 2D, cube, volume, built-in and render textures against a device that records its calls and
 * draws nothing. Each test builds objects through the fixture, drives them, then reads the
 * recorder's vectors and captured log messages to see which bytes, IDs, flags and sizes arrived.
 * Global state, such as the graphics capabilities, colour space, anisotropic mode and hooks,
 * steers many of the results, so the fixture or the test puts it back. The serialization tests
 * write a texture to bytes, compare or alter those bytes at fixed offsets, and read them into a
 * new object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Threads/Thread.h"
#include "tests/ClassRegistration.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "core-math/ColorSpace.h"
#include "tests/LogCapture.h"

namespace
{
// One recorded 2D or cube upload. The bytes are copied during the call, so a test can still
// inspect them after the texture has changed or released its own memory.
struct Upload
{
    TextureID texture;
    int width, height, format, mipCount, dataSize;
    // Tells which device entry point was used; a cube upload stores its single face size as both
    // width and height.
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
    // The 1024 limit is what makes a 4096 render target shrink in the creation test, so changing
    // it changes the sizes expected there.
    RecordingDevice() : HeadlessGfxDevice(64, 64) { SetMaxRenderBufferSize(1024); }

    void UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, int dataSize, int width,
                         int height, int format, int mipCount, uint32_t, int, int, int) override
    {
        // Copies exactly dataSize bytes from the pointer, so a caller that overstates its size
        // would be read past its buffer here.
        uploads.push_back({texture, width, height, format, mipCount, dataSize, false,
                           std::vector<uint8_t>(data, data + dataSize)});
        // Samples the upload queue's lock while the upload is in progress. Cube uploads add
        // nothing here, so the two lists line up only when a test uploads 2D textures.
        lockedDuringUpload.push_back(ArePendingTextureUploadsLocked());
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int, int size, int format,
                           int mipCount, uint32_t, int) override
    {
        uploads.push_back(
            {texture, size, size, format, mipCount, dataSize, true, std::vector<uint8_t>(data, data + dataSize)});
    }
    void UploadTexture3D(TextureID, const uint8_t*, int dataSize, int, int, int, int, int, uint32_t) override
    {
        // Just the byte count is kept, which is enough to show that a volume upload happened and
        // how large it was.
        uploads3D.push_back(dataSize);
    }
    void SetTextureParams(TextureID texture, TextureDimension, TextureFilterMode, TextureWrapMode wrap, int aniso,
                          bool, int) override
    {
        paramsApplied.push_back(texture);
        // Holds the most recent value, not one per texture, so a test reading it must know which
        // texture was applied last.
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
    // Mirrors a device that unbinds a surface when it is destroyed. The caller's handle is taken
    // by reference and emptied at the end, so destroying it a second time does nothing and is not
    // counted. The comparisons with the bound handles come first because they need the old value.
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
        // Must be computed before the new handles are stored, or the comparison would find them
        // equal each time. RenderTexture::SetActive is tested for reporting false when the target
        // stays the same.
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
    // The format a render texture ends up with when an unsupported one is requested: asking for 7
    // gives 4 in the description test.
    int GetDefaultRTFormat() const override { return 4; }

    std::vector<Upload> uploads;
    std::vector<bool> lockedDuringUpload;
    std::vector<TextureID> paramsApplied;
    std::vector<int> uploads3D;
    std::vector<TextureID> colorTextures;
    std::vector<uint32_t> colorFlags;
    std::vector<TextureID> depthTextures;
    std::vector<Grab> grabs;
    int destroyed = 0;
    int targetCalls = 0;
    int lastAniso = -1;
    int lastWrap = -1;

private:
    // Makes a unique non-null handle from the address of a one-byte allocation. The pointer does
    // not lead to a real RenderSurfaceBase, so handles may be compared but not dereferenced.
    RenderSurfaceHandle NewSurface()
    {
        m_Tokens.emplace_back(new char);
        return RenderSurfaceHandle(reinterpret_cast<RenderSurfaceBase*>(m_Tokens.back().get()));
    }

    // Tokens stay allocated until the device goes away, even after their surface is destroyed. No
    // address is reused meanwhile, so an old handle cannot compare equal to a new surface.
    std::vector<std::unique_ptr<char>> m_Tokens;
    RenderSurfaceHandle m_Color;
    RenderSurfaceHandle m_Depth;
};

class TextureObjectTest : public testing::Test
{
protected:
    // Classes are registered before anything is created by class ID. The capabilities are saved
    // before being altered, and a test may alter them further, since TearDown restores the whole
    // structure.
    void SetUp() override
    {
        RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                             {CLASS_EditorExtension, &RegisterClass_EditorExtension},
                             {CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Texture, &RegisterClass_Texture},
                             {CLASS_Texture2D, &RegisterClass_Texture2D},
                             {CLASS_Cubemap, &RegisterClass_Cubemap},
                             {CLASS_RenderTexture, &RegisterClass_RenderTexture}},
                            ClassStage::kInitialized);
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasRenderToTexture = true;
        // Colour formats 0 and 4 are the ones switched on here: 0 is the default of a new render
        // texture and 4 is the recorder's default format.
        gGraphicsCaps.supportsRenderTextureFormat[0] = true;
        gGraphicsCaps.supportsRenderTextureFormat[4] = true;
        gGraphicsCaps.npotSupport = 2;
        gGraphicsCaps.hasRenderToCubemap = true;
        gGraphicsCaps.supportsCubeRenderTexture = true;
        gGraphicsCaps.maxRenderTextureSize = 1024;
        gGraphicsCaps.hasCubeTextures = true;
        SetGraphicsDevice(&m_Device);
    }
    // Objects and built-in textures go first, while the recording device is still installed to
    // take their release calls. Only then are the device and the saved capabilities put back.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        CleanupBuiltinTextures();
        SetGraphicsDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }
    // The cast is unchecked, so classID must name T or a class derived from it. The fixture
    // destroys the object in TearDown; a test that destroys it earlier must call Forget first, or
    // it would be destroyed twice.
    template <class T> T* Make(int classID)
    {
        T* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
        m_Objects.push_back(object);
        return object;
    }
    // Returns a target that has a size but no surfaces yet. Tests call Create or SetActive
    // themselves, and can still change the description until then.
    RenderTexture* MakeTarget(int width, int height)
    {
        RenderTexture* target = Make<RenderTexture>(CLASS_RenderTexture);
        target->SetWidth(width);
        target->SetHeight(height);
        // Loaded, so it joins the list of render textures.
        target->PostLoad(4);
        return target;
    }
    // The object must be in the list, because erasing the end iterator is undefined.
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
    // The messages are compared with the logged text, spelling included. The second row is one
    // past the largest side: 10001 fails where 10000 passes below.
    const Case cases[] = {{-1, 4, kTexFormatRGBA32, "Texture has out of range widht / height"},
                          {4, 10001, kTexFormatRGBA32, "Texture has out of range widht / height"},
                          {4, 4, 20, "TextureFormat is invalid!"},
                          {4, 4, 0, "TextureFormat is invalid!"}};
    for (const Case& c : cases)
    {
        // A new capture for each case keeps a message logged by an earlier row from satisfying a
        // later one.
        LogCapture capture;
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.format));
        EXPECT_TRUE(capture.HasMessage(c.message)) << c.width << " " << c.height << " " << c.format;
    }
    // The largest side there is, and an empty image.
    EXPECT_TRUE(texture->InitTexture(10000, 1, kTexFormatAlpha8));
    EXPECT_TRUE(texture->InitTexture(0, 4, kTexFormatRGBA32));
    // The sides are rounded up to powers of two for the device, 3 to 4 and 5 to 8, while the
    // stored data keeps 3 x 5. The texel height is therefore 1/8 = 0.125, and the level count
    // follows the rounded size: 8, 4, 2, 1 makes four.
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
    // Fills level 0 alone: 4 x 4 x 4 = 64 bytes. The whole chain is 64 + 16 + 4 = 84 bytes, so
    // byte 83 belongs to the 1 x 1 level and holds 0x40 only if UpdateImageData rebuilt the
    // smaller levels.
    std::memset(texture->GetRawImageData(), 0x40, 64);
    texture->UpdateImageData();
    ASSERT_EQ(1u, m_Device.uploads.size());
    const Upload& upload = m_Device.uploads[0];
    EXPECT_EQ(texture->GetTextureID(), upload.texture);
    EXPECT_EQ(3, upload.mipCount);
    EXPECT_EQ(84, upload.dataSize);
    // The rebuilt chain averages the uniform level 0.
    EXPECT_EQ(0x40, upload.data[83]);
    // The braces build a list with one element holding the ID, so this also checks that the
    // settings were applied exactly once.
    EXPECT_EQ(std::vector<TextureID>{texture->GetTextureID()}, m_Device.paramsApplied);
    EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetTextureID()));
}

TEST_F(TextureObjectTest, NonPowerOfTwoTexturesUploadAResizedAndAPaddedCopy)
{
    Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(texture->InitTexture(3, 1, kTexFormatAlpha8));
    // Read before the upload, because GetTextureID returns a different ID once the padded copy
    // exists.
    const TextureID mainID = texture->GetTextureID();
    uint8_t* pixels = texture->GetRawImageData();
    pixels[0] = 10;
    pixels[1] = 20;
    pixels[2] = 30;
    texture->UpdateImageDataDontTouchMipmap();
    // The resized copy goes up first under the main ID, then the padded copy under an ID of its
    // own. The checks below depend on that order.
    ASSERT_EQ(2u, m_Device.uploads.size());
    EXPECT_EQ(mainID, m_Device.uploads[0].texture);
    EXPECT_EQ(4, m_Device.uploads[0].width);
    // The padded copy repeats the last column, and it is the one materials bind.
    const TextureID paddedID = m_Device.uploads[1].texture;
    EXPECT_NE(mainID, paddedID);
    EXPECT_EQ(std::vector<uint8_t>({10, 20, 30, 30}), m_Device.uploads[1].data);
    // From here GetTextureID gives the padded copy, yet both IDs must lead back to the same
    // object, and both must stop resolving when it is destroyed.
    EXPECT_EQ(paddedID, texture->GetTextureID());
    EXPECT_EQ(texture, Texture::FindTextureByID(mainID));
    EXPECT_EQ(texture, Texture::FindTextureByID(paddedID));

    // Taken off the fixture's list first, so TearDown does not destroy it again.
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
    // The capability is changed before this call because the format of the lookup is chosen while
    // the built-ins are made.
    InitializeBuiltinTextures();
    const size_t uploads = m_Device.uploads.size();
    // A repeated call must leave the existing textures alone, which shows as an unchanged upload
    // count.
    InitializeBuiltinTextures();
    EXPECT_EQ(uploads, m_Device.uploads.size());

    Texture2D* white = GetWhiteTexture();
    ASSERT_NE(nullptr, white);
    const BuiltinTextureValue& bound = m_Device.GetBuiltinParamValues().GetTextureParam(kShaderTexWhite);
    EXPECT_EQ(white->GetTextureID(), bound.textureID);
    EXPECT_EQ(kTexDim2D, bound.dimension);
    const Vector4f texel = m_Device.GetBuiltinParamValues().GetVectorParam(kShaderVecWhiteTexelSize);
    // The white texture is 4 x 4, so the vector holds 1/4 and 1/4 followed by 4 and 4.
    EXPECT_EQ(Vector4f(0.25f, 0.25f, 4.0f, 4.0f), texel);
    // Some names are aliases: two spellings give one object, and another name leads to the black
    // texture. An unknown name gives null.
    EXPECT_EQ(GetBuiltinTextureByName("gray"), GetBuiltinTextureByName("grey"));
    EXPECT_EQ(GetBlackTextureID(), GetBuiltinTextureByName("halvo_LightmapInd")->GetTextureID());
    EXPECT_EQ(nullptr, GetBuiltinTextureByName("purple"));

    EXPECT_NE(0, GetDefaultTextureID(kTexDim2D));
    EXPECT_EQ(GetDefaultTextureID(kTexDim2D), GetDefaultTextureID(kTexDimAny));
    EXPECT_NE(0, GetDefaultTextureID(kTexDimCUBE));
    EXPECT_EQ(0, GetDefaultTextureID(kTexDim3D)) << "no volume textures on these devices";
    // A dimension without a default texture gives ID 0, which FindTextureByID resolves to null.
    EXPECT_EQ(0, GetDefaultTextureID(6));
    Texture* defaultTexture = Texture::FindTextureByID(GetDefaultTextureID(kTexDim2D));
    ASSERT_NE(nullptr, defaultTexture);
    EXPECT_EQ(16, defaultTexture->GetDataWidth());

    // Procedural contents at the pixels the algorithms pin down.
    uint8_t* halo = GetHaloFalloffTexture()->GetRawImageData();
    // The image is 64 pixels wide and indexed as row * 64 + column. The centre, 32 * 64 + 32 =
    // 2080, is full, while the left edge of the same row and two opposite corners are zero.
    EXPECT_EQ(255, halo[32 * 64 + 32]);
    EXPECT_EQ(0, halo[32 * 64 + 0]);
    EXPECT_EQ(0, halo[0]);
    EXPECT_EQ(0, halo[63 * 64 + 63]);
    uint8_t* attenuation = GetLightAttenuationTexture()->GetRawImageData();
    EXPECT_EQ(255, attenuation[0]);
    // The values fall along the table, from 255 at index 0 through 15 at index 656 to 0 at the
    // last index checked, 1023.
    EXPECT_EQ(15, attenuation[656]);
    EXPECT_EQ(0, attenuation[1023]);
    uint8_t* rotation =
        static_cast<Texture2D*>(GetBuiltinTextureByName("halvo_RandomRotation16"))->GetRawImageData();
    // An exact comparison, so the texture must come out the same on each run although its name
    // speaks of random values.
    const uint8_t first[12] = {17, 192, 63, 17, 17, 192, 63, 17, 69, 241, 14, 69};
    EXPECT_EQ(0, std::memcmp(rotation, first, 12));
    EXPECT_EQ(TextureSettings::kWrapClamp, GetHaloFalloffTexture()->GetSettings().m_WrapMode);
}

TEST_F(TextureObjectTest, RenderTextureDescriptionAndMemoryEstimate)
{
    // Freshly made and not loaded, so the values checked next are the constructor's defaults.
    RenderTexture* target = Make<RenderTexture>(CLASS_RenderTexture);
    EXPECT_EQ(256, target->GetDataWidth());
    EXPECT_EQ(0, target->GetColorFormat());
    EXPECT_EQ(2, target->GetDepthFormat());
    EXPECT_EQ(kTexDim2D, target->GetDimension());
    EXPECT_EQ(TextureSettings::kWrapClamp, target->GetSettings().m_WrapMode);
    EXPECT_FALSE(target->IsCreated());
    // 256 x 256 pixels at 4 bytes of colour and 4 bytes of depth make 65536 * 8 = 524288. The cube
    // case uses depth format 1, at 2 bytes a pixel: 98304 for six colour faces plus 8192 for one
    // depth surface.
    EXPECT_EQ(524288, RenderTexture::EstimateRenderTextureMemory(256, 256, 1, 0, 2, kTexDim2D, false));
    // Cube faces multiply the colour only; a mip chain adds a third.
    EXPECT_EQ(64 * 64 * 4 * 6 + 64 * 64 * 2, RenderTexture::EstimateRenderTextureMemory(64, 64, 1, 0, 1, kTexDimCUBE, false));
    // Integer division rounds down: 65536 / 3 gives 21845.
    EXPECT_EQ(64 * 64 * 4 * 4 / 3, RenderTexture::EstimateRenderTextureMemory(64, 64, 1, 0, 0, kTexDim2D, true));

    // Format 7 is not among those the fixture enabled, so the setter replaces it with what
    // GetDefaultRTFormat returns.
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
    // A null message marks the row where creation must succeed. At the 1024 limit the 4096 square
    // is halved twice, 4096 to 2048 to 1024, whereas the 3000 square is refused instead of being
    // shrunk.
    const Case cases[] = {
        {48, 48, kTexDimCUBE, 2, "RenderTexture.Create failed: cube maps must be power of two and width must match height", 0},
        {300, 200, kTexDim2D, 0, "RenderTexture.Create failed: non-power-of-two sizes not supported.", 0},
        {3000, 3000, kTexDim2D, 2, "RenderTexture.Create failed: requested size is too large.", 0},
        {4096, 4096, kTexDim2D, 2, nullptr, 1024},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Each row sets its own value because the capability stays changed for the rows that
        // follow.
        gGraphicsCaps.npotSupport = c.npot;
        RenderTexture* target = MakeTarget(c.width, c.height);
        target->SetDimension(c.dimension);
        LogCapture capture;
        // Create must succeed exactly when the row names no message; one comparison covers both
        // outcomes.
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
    // A 64 square is a power of two and so takes the halving path, but with a limit of 2 the
    // halving has to end in a refusal, not go on to ever smaller sizes.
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
    // Create has not been called: activating the target makes its surfaces first, then binds them
    // and sets the viewport to the target's size. True means the bound target changed.
    EXPECT_TRUE(RenderTexture::SetActive(target));
    EXPECT_TRUE(target->IsCreated());
    EXPECT_EQ(target, RenderTexture::GetActive());
    ASSERT_EQ(1u, m_Device.colorTextures.size());
    EXPECT_EQ(target->GetTextureID(), m_Device.colorTextures[0]);
    // Compared as a whole, so no other creation flag may be set for a plain target with a mip
    // chain.
    EXPECT_EQ(static_cast<uint32_t>(kSurfaceCreateMipmap), m_Device.colorFlags[0]);
    int viewport[4];
    m_Device.GetViewport(viewport);
    EXPECT_EQ(64, viewport[2]);

    // Marker values that differ from the target's size. If the repeated SetActive touched the
    // viewport, its width would read 64 again instead of 3.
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
    // The request spans x from -10 to 90, which the 64-pixel width cuts to 0 through 64. The
    // height of 50 already fits and stays.
    ASSERT_EQ(1u, m_Device.grabs.size());
    EXPECT_EQ(0, m_Device.grabs[0].x);
    EXPECT_EQ(64, m_Device.grabs[0].width);
    EXPECT_EQ(50, m_Device.grabs[0].height);

    // Destroying the active texture reports once and leaves nothing active.
    LogCapture capture;
    // The target is still active here, and its destructor is what has to unbind it. One message is
    // expected, not one for each step of the release.
    Forget(target);
    DestroySingleObject(target);
    EXPECT_EQ(1u, capture.CountMessages("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
}

TEST_F(TextureObjectTest, ReleaseAllReturnsToTheBackBuffer)
{
    // Two cases in one: a has surfaces but is not active, while b gets its surfaces from being
    // made active.
    RenderTexture* a = MakeTarget(32, 32);
    RenderTexture* b = MakeTarget(16, 16);
    ASSERT_TRUE(a->Create());
    ASSERT_TRUE(RenderTexture::SetActive(b));
    LogCapture capture;
    // Releasing an active target logs a message, so an empty log shows that b was no longer active
    // when its turn came.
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
    // With no hook installed the call returns null and does nothing that this test needs to undo.
    EXPECT_EQ(nullptr, target->SetGlobalTexture(123));
    // Statics can be used inside a lambda without captures, which lets the lambda convert to a
    // plain function pointer.
    static ShaderPropertyID seenProperty;
    static Texture* seenTexture;
    RenderTexture::SetGlobalTextureHook([](ShaderPropertyID property, Texture* texture) -> Glazework::TexEnv* {
        seenProperty = property;
        seenTexture = texture;
        return nullptr;
    });
    target->SetGlobalTexture(123);
    // The hook outlives the fixture, so it is removed before the checks; otherwise later tests
    // would still call into this lambda.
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
        // The requested level passes through the filter and the global mode before it reaches the
        // device. Nearest filtering gives 1 whatever is asked, 0 is raised to 1, 20 is cut to 16,
        // disabling turns 3 into 1 and forcing raises 3 to 9.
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
        // The recorder keeps the last level applied, which is this texture's because the test
        // makes just one.
        EXPECT_EQ(c.expected, m_Device.lastAniso);
    }
    // The mode is shared by all textures and stays set after the test, so it is set here
    // explicitly and does not depend on which row comes last.
    TextureSettings::SetAnisotropicMode(TextureSettings::kAnisoEnabled, true);
    int minAniso = 0, maxAniso = 0;
    TextureSettings::GetAnisoLimits(minAniso, maxAniso);
    EXPECT_EQ(1, minAniso);
    EXPECT_EQ(16, maxAniso);

    // Values out of range move to the nearest end: filter modes are held to 0 through 2 and wrap
    // modes to 0 through 1. The second pair of values tests the opposite ends.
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

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
// Returns the stored form of a texture as bytes. A Cubemap may be passed as well, in which case
// its source references follow the image data.
dynamic_array<uint8_t> WriteTexture(Texture2D& texture)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter writer(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCache().Begin(writer);
    texture.TransferWrite(transfer);
    // EXPECT is used because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(transfer.GetCache().Complete());
    return bytes;
}

// Reads the bytes into an existing texture without checking how many were consumed, so tests can
// hand it altered data. Loading does not upload; that is left to PostLoad or an explicit upload.
void ReadTexture(Texture2D& texture, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCache().Begin(reader, 0, bytes.size());
    texture.TransferRead(transfer);
    transfer.GetCache().End();
}

// The stored fields as raw words, the way the file layout tables give them.
struct StoredHeader
{
    // A length of zero means that no characters follow, so width starts at offset 4. With a name
    // the later fields would move and this structure would no longer match, which is why the
    // textures written through it stay unnamed.
    int32_t nameLength; // empty name
    int32_t width, height, completeImageSize, format;
    // Three one-byte flags at offsets 20 to 22. The fourth byte brings imageCount to offset 24,
    // where a 32-bit field needs no compiler padding, so the structure can be copied straight over
    // the bytes.
    uint8_t mipMap, isReadable, readAllowed, pad;
    int32_t imageCount, dimension;
    int32_t filter, aniso;
    float mipBias;
    // dataSize sits at offset 56 and the structure ends at 60, where the image bytes start.
    int32_t wrap, lightmapFormat, colorSpace, dataSize;
};

// Checks the field order against raw bytes, then by reading and writing again, then against the
// type tree. The raw check matters most, since a reader and writer that were wrong in the same way
// would still agree with each other.
TEST_F(TextureObjectTest, StoredFormRoundTripsAndFollowsTheFieldOrder)
{
    Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(texture->InitTexture(3, 2, kTexFormatRGB24));
    // 3 x 2 pixels of 3 bytes make 18 bytes, with no padding between rows. Distinct values from 0
    // to 119 would expose bytes that were moved or lost.
    for (int i = 0; i < 18; ++i)
        texture->GetRawImageData()[i] = static_cast<uint8_t>(i * 7);
    // Values chosen to differ from the neighbouring fields where possible, so that a swapped pair
    // shows up in the header checks.
    texture->GetSettings().m_WrapMode = 1;
    texture->GetSettings().m_Aniso = 4;
    texture->SetStoredColorSpaceNoApply(1);
    const dynamic_array<uint8_t> bytes = WriteTexture(*texture);
    // The 18 image bytes are padded to 20, so the total is 60 + 20 = 80.
    ASSERT_EQ(sizeof(StoredHeader) + 20u, bytes.size());
    StoredHeader header;
    std::memcpy(&header, bytes.data(), sizeof(header));
    EXPECT_EQ(3, header.width);
    EXPECT_EQ(2, header.height);
    EXPECT_EQ(18, header.completeImageSize);
    EXPECT_EQ(kTexFormatRGB24, header.format);
    EXPECT_EQ(1, header.isReadable);
    EXPECT_EQ(1, header.readAllowed);
    EXPECT_EQ(1, header.imageCount);
    EXPECT_EQ(2, header.dimension);
    EXPECT_EQ(4, header.aniso);
    EXPECT_EQ(1, header.wrap);
    EXPECT_EQ(1, header.colorSpace);
    EXPECT_EQ(18, header.dataSize);
    EXPECT_EQ(0, bytes[bytes.size() - 1]); // padded to 4

    Texture2D* back = Make<Texture2D>(CLASS_Texture2D);
    // The rounded width of 4 checked below is not among the stored fields; it has to be worked out
    // again from the stored width of 3 on loading.
    ReadTexture(*back, bytes);
    ASSERT_TRUE(back->HasCPUCopy());
    EXPECT_EQ(3, back->GetDataWidth());
    EXPECT_EQ(4, back->GetGLWidth());
    EXPECT_EQ(1, back->GetSettings().m_WrapMode);
    // Writing the loaded copy must give identical bytes, which also covers fields that have no
    // check of their own here.
    const dynamic_array<uint8_t> again = WriteTexture(*back);
    ASSERT_EQ(bytes.size(), again.size());
    EXPECT_EQ(0, std::memcmp(bytes.data(), again.data(), bytes.size()));

    TypeTree tree;
    TypeTreeTransfer treeTransfer(tree, 0, texture, static_cast<int>(sizeof(Texture2D)));
    texture->TransferTypeTree(treeTransfer);
    EXPECT_EQ("Texture2D", tree.m_Type);
    std::vector<std::string> names;
    std::vector<std::string> types;
    for (const TypeTree& child : tree.m_Children)
    {
        names.push_back(child.m_Name);
        types.push_back(child.m_Type);
    }
    // One entry for each direct child, so the four settings fields appear as the single
    // m_TextureSettings, and the data size and bytes as the single "image data". The pad byte has
    // no entry.
    const std::vector<std::string> expected = {
        "m_Name",        "m_Width",          "m_Height",          "m_CompleteImageSize", "m_TextureFormat",
        "m_MipMap",      "m_IsReadable",     "m_ReadAllowed",     "m_ImageCount",        "m_TextureDimension",
        "m_TextureSettings", "m_LightmapFormat", "m_ColorSpace",  "image data"};
    EXPECT_EQ(expected, names);
    // Must stop the test on failure, because the next checks index the vector at 10 and 13.
    ASSERT_EQ(14u, types.size());
    EXPECT_EQ("GLTextureSettings", types[10]);
    EXPECT_EQ("TypelessData", types[13]);
}

// A stored size or count that disagrees with the other fields must leave the texture without data,
// so nothing is later uploaded from a buffer of the wrong size.
TEST_F(TextureObjectTest, StoredDataThatDoesNotMatchItsFieldsIsDropped)
{
    Texture2D* source = Make<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(source->InitTexture(4, 4, kTexFormatRGBA32));
    std::memset(source->GetRawImageData(), 0x33, 64);
    const dynamic_array<uint8_t> good = WriteTexture(*source);
    struct Case
    {
        const char* what;
        // Offset of the one 32-bit field each case overwrites. The valid data is one 4 x 4 image
        // of 64 bytes, so a size of 60 is too small, an image count of 2 would need 128 bytes, and
        // a width of 10001 is over the limit.
        size_t offset;
        int32_t value;
    } cases[] = {
        {"count", offsetof(StoredHeader, dataSize), 60},
        {"image size", offsetof(StoredHeader, completeImageSize), 60},
        {"width", offsetof(StoredHeader, width), 10001},
        {"format", offsetof(StoredHeader, format), 20},
        {"image count", offsetof(StoredHeader, imageCount), 2},
        {"negative image count", offsetof(StoredHeader, imageCount), -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts again from the valid bytes, so each case has a single wrong field.
        dynamic_array<uint8_t> bytes = good;
        // Copied with memcpy because the bytes form an untyped buffer with no alignment promise
        // for an int32_t.
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
        LogCapture capture;
        ReadTexture(*texture, bytes);
        EXPECT_FALSE(texture->HasCPUCopy());
        EXPECT_TRUE(capture.HasMessage("the image data is dropped"));
        // Loading afterwards must cope with the missing data and send nothing.
        m_Device.uploads.clear();
        texture->PostLoad(4);
        EXPECT_TRUE(m_Device.uploads.empty());
    }
}

TEST_F(TextureObjectTest, PixelsOfATextureCheckReadabilityImageAndLevel)
{
    Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
    // The name is part of the messages checked below, so it has to be set first.
    texture->SetName("checker");
    {
        LogCapture capture;
        EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), texture->GetPixel(0, 0, 0));
        EXPECT_TRUE(capture.HasMessage("Texture 'checker' has no data"));
    }
    ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatRGBA32));
    // Channels are stored in 8 bits: 0.5 * 255 = 127.5 is rounded to 128, so reading gives 128 /
    // 255, not 0.5. The read at 257, 258 wraps at 256 back to this same pixel.
    texture->SetPixel(0, 1, 2, ColorRGBAf(1, 0.5f, 0, 1));
    EXPECT_EQ(ColorRGBAf(1, 128 / 255.0f, 0, 1), texture->GetPixel(0, 1, 2));
    // Repeat wraps, clamp clamps.
    EXPECT_EQ(ColorRGBAf(1, 128 / 255.0f, 0, 1), texture->GetPixel(0, 257, 258));
    {
        LogCapture capture;
        // The texture has a single image, so index 1 is already out of range. Reading returns
        // opaque white and logs the valid range, here 0 to 0.
        EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), texture->GetPixel(1, 0, 0));
        EXPECT_TRUE(capture.HasMessage("GetPixel called on an undefined image (valid values are 0 - 0"));
        texture->SetPixel(3, 0, 0, ColorRGBAf());
        EXPECT_TRUE(capture.HasMessage("SetPixel called on an undefined image (valid values are 0 - 0"));
        ColorRGBAf out[4];
        EXPECT_FALSE(texture->GetPixels(0, 0, 2, 2, 9, out));
        EXPECT_TRUE(capture.HasMessage("Invalid mip level"));
        // A block of zero width succeeds even with the bad level 9, because an empty request is
        // accepted before the level is checked.
        EXPECT_TRUE(texture->GetPixels(0, 0, 0, 2, 9, out));
    }
    const ColorRGBAf block[4] = {ColorRGBAf(0, 0, 1, 1), ColorRGBAf(0, 0, 1, 1), ColorRGBAf(0, 1, 0, 1),
                                 ColorRGBAf(0, 1, 0, 1)};
    // Each channel in the block is 0 or 1, which 8 bits hold exactly, so the colours can be
    // compared without a tolerance.
    texture->SetPixels(10, 10, 2, 2, block, 4, 0);
    ColorRGBAf out[4];
    ASSERT_TRUE(texture->GetPixels(10, 10, 2, 2, 0, out));
    EXPECT_EQ(block[3], out[3]);

    // A 100 x 50 chain has 7 stored levels where the upload has 8: level 7 is refused, not read past.
    Texture2D* npot = Make<Texture2D>(CLASS_Texture2D);
    // The stored widths run 100, 50, 25, 12, 6, 3, 1, which is seven levels. The upload size is
    // 128 x 64 and runs 128, 64, 32, 16, 8, 4, 2, 1, which is eight. CountMipmaps follows the
    // upload, so it is not a valid bound for reading stored pixels.
    ASSERT_TRUE(npot->InitTexture(100, 50, kTexFormatRGBA32, Texture2D::kMipmapMask));
    EXPECT_EQ(8, npot->CountMipmaps());
    LogCapture capture;
    EXPECT_FALSE(npot->GetPixels(0, 0, 1, 1, 7, out));
    EXPECT_TRUE(capture.HasMessage("Invalid mip level"));
    // Level 6 is the last stored one, a single pixel, and marks the boundary with the refusal
    // above.
    EXPECT_TRUE(npot->GetPixels(0, 0, 1, 1, 6, out));

    // Made unreadable by Apply: the copy is gone and the next read says so.
    m_Device.uploads.clear();
    // The upload has to come before the pixel memory is dropped, and the one recorded upload shows
    // that it did.
    texture->Apply(true, true);
    EXPECT_EQ(1u, m_Device.uploads.size());
    EXPECT_FALSE(texture->HasCPUCopy());
    // This capture has been open since the level checks, so old messages are removed before the
    // next read.
    capture.Clear();
    texture->GetPixel(0, 0, 0);
    EXPECT_TRUE(capture.HasMessage("Texture 'checker' is not readable, the texture memory can not be accessed from "
                                   "scripts. You can make the texture readable in the Texture Import Settings."));
    // Released on purpose: a device restore uploads nothing.
    m_Device.uploads.clear();
    texture->ReuploadToGfxDevice();
    EXPECT_TRUE(m_Device.uploads.empty());
}

// A global, because the pause hook is a plain function and has no other place to store what it
// receives.
std::vector<double> gQueuePauses;
void RecordQueuePause(double seconds)
{
    gQueuePauses.push_back(seconds);
}

// Thread entry point. It makes the same call as the main thread does in the next test, so the
// thread is the only difference between the two.
void* QueueFromAnotherThread(void* texture)
{
    static_cast<Texture2D*>(texture)->PostLoadOnLoadingThread();
    return nullptr;
}

// The loading thread pauses 1 ms after each texture it queues; a lazy load on the main thread queues
// without pausing.
TEST_F(TextureObjectTest, OnlyTheLoadingThreadPausesAfterQueueing)
{
    gQueuePauses.clear();
    // Records the requested pause in place of really waiting, which lets the test check its exact
    // length.
    SetTextureQueuePauseForTests(&RecordQueuePause);
    Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32));
    // Called on the main thread, where it queues the texture but must not pause.
    texture->PostLoadOnLoadingThread();
    EXPECT_TRUE(gQueuePauses.empty());
    Thread loader;
    loader.Run(&QueueFromAnotherThread, texture);
    // The wait has to come before the hook is removed and the vector is read, since the loader
    // thread uses both until it ends.
    loader.WaitForExit(false);
    SetTextureQueuePauseForTests(nullptr);
    // The pause is given in seconds, so 1 ms is 0.001, and a single entry means that the main
    // thread's call added none.
    EXPECT_EQ(std::vector<double>{0.001}, gQueuePauses);
    // Both were queued.
    m_Device.uploads.clear();
    // The same texture was queued twice and is uploaded twice: the queue does not merge repeated
    // entries.
    ProcessPendingTextureUploads();
    EXPECT_EQ(2u, m_Device.uploads.size());
}

TEST_F(TextureObjectTest, PostLoadModesAndTheLoadingThreadsQueue)
{
    Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
    // Without image data there is nothing to send, so these modes upload nothing.
    texture->PostLoad(0);
    texture->PostLoad(4);
    EXPECT_TRUE(m_Device.uploads.empty());
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32));
    texture->PostLoad(0);
    EXPECT_EQ(1u, m_Device.uploads.size());
    // Mode 3 leaves the count at one, while modes 0 and 1 each add an upload.
    texture->PostLoad(3);
    EXPECT_EQ(1u, m_Device.uploads.size());
    texture->PostLoad(1);
    EXPECT_EQ(2u, m_Device.uploads.size());

    // 200000 bytes each: three hold the queue's lock through their uploads, two let it go first.
    struct Case
    {
        // At 250 x 200 x 4 = 200000 bytes a texture, two make 400000 and three make 600000. The
        // size at which the lock is kept through the uploads lies between those totals.
        int count;
        bool held;
    } cases[] = {{3, true}, {2, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        std::vector<Texture2D*> textures;
        for (int i = 0; i < c.count; ++i)
        {
            Texture2D* t = Make<Texture2D>(CLASS_Texture2D);
            ASSERT_TRUE(t->InitTexture(250, 200, kTexFormatRGBA32));
            ASSERT_EQ(200000, t->GetCompleteImageSize());
            t->PostLoadOnLoadingThread();
            textures.push_back(t);
        }
        // A queued texture destroyed before the main thread gets to it is skipped.
        Texture2D* gone = Make<Texture2D>(CLASS_Texture2D);
        ASSERT_TRUE(gone->InitTexture(4, 4, kTexFormatRGBA32));
        gone->PostLoadOnLoadingThread();
        // Removed from the fixture's list but still in the upload queue, which must not touch the
        // object once it is destroyed.
        Forget(gone);
        DestroySingleObject(gone);

        // Both lists are cleared together so that their entries belong to this case alone.
        m_Device.uploads.clear();
        m_Device.lockedDuringUpload.clear();
        ProcessPendingTextureUploads();
        // Each non-power-of-two texture uploads twice.
        ASSERT_EQ(static_cast<size_t>(c.count) * 2, m_Device.uploads.size());
        for (bool locked : m_Device.lockedDuringUpload)
            EXPECT_EQ(c.held, locked);
        EXPECT_FALSE(ArePendingTextureUploadsLocked());
        m_Device.uploads.clear();
        // A second pass finds nothing, so the first one emptied the queue.
        ProcessPendingTextureUploads();
        EXPECT_TRUE(m_Device.uploads.empty());
    }
}
} // namespace

namespace
{
TEST_F(TextureObjectTest, CubemapsTakeSquarePowerOfTwoFacesAndUploadClamped)
{
    Cubemap* cube = Make<Cubemap>(CLASS_Cubemap);
    EXPECT_EQ(kTexDimCUBE, cube->GetDimension());
    struct Case
    {
        int width, height;
        const char* message;
    } cases[] = {{64, 32, "Cubemap faces must be square"}, {48, 48, "Texture has non-power of two size"}};
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_FALSE(cube->InitTexture(c.width, c.height, kTexFormatRGBA32));
        EXPECT_TRUE(capture.HasMessage(c.message));
    }
    // The last argument asks for one image, but a cube map gets six faces regardless.
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
    EXPECT_EQ(6, cube->GetImageCount());
    // Each face gets its own value, so a misplaced face can be recognised. Face 5 starts at byte 5
    // * 64 = 320 and holds 50.
    for (int face = 0; face < 6; ++face)
        std::memset(cube->GetRawImageData(face), face * 10, 64);
    // Set to repeat on purpose: the upload must change the setting on the object itself as well as
    // what it passes to the device.
    cube->GetSettings().m_WrapMode = TextureSettings::kWrapRepeat;
    cube->UpdateImageDataDontTouchMipmap();
    ASSERT_EQ(1u, m_Device.uploads.size());
    EXPECT_TRUE(m_Device.uploads[0].cube);
    EXPECT_EQ(6 * 64, m_Device.uploads[0].dataSize);
    EXPECT_EQ(50, m_Device.uploads[0].data[5 * 64]);
    EXPECT_EQ(TextureSettings::kWrapClamp, cube->GetSettings().m_WrapMode);
    EXPECT_EQ(TextureSettings::kWrapClamp, m_Device.lastWrap);

    // Stored and read back: the faces, the dimension and the six source references come through.
    dynamic_array<uint8_t> bytes;
    {
        MemoryCacheWriter writer(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCache().Begin(writer);
        cube->TransferWrite(transfer);
        ASSERT_TRUE(transfer.GetCache().Complete());
    }
    Cubemap* back = Make<Cubemap>(CLASS_Cubemap);
    {
        MemoryCacheReader reader(bytes);
        BinaryReadTransfer transfer;
        transfer.GetCache().Begin(reader, 0, bytes.size());
        back->TransferRead(transfer);
        // End reports how far reading got. Matching the full size shows that the source references
        // after the faces were consumed too.
        EXPECT_EQ(bytes.size(), transfer.GetCache().End());
    }
    ASSERT_TRUE(back->HasCPUCopy());
    EXPECT_EQ(6u, back->GetSourceTextures().size());
    // Face 4 was filled with 4 * 10, so the faces keep their order through storage.
    EXPECT_EQ(40, back->GetRawImageData(4)[0]);

    // Without cube textures on the device nothing is uploaded.
    m_Device.uploads.clear();
    gGraphicsCaps.hasCubeTextures = false;
    back->UploadToGfxDevice(true);
    EXPECT_TRUE(m_Device.uploads.empty());
}

// A stored cube map with one face in place of six: the device reads six faces, so the upload is
// refused after its message rather than read past the copy.
TEST_F(TextureObjectTest, ACubemapWithFewerThanSixFacesIsNotUploaded)
{
    Cubemap* cube = Make<Cubemap>(CLASS_Cubemap);
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6));
    // Supplies both the header to alter and the bytes after the faces, which are needed because
    // the cube map reads its source references from there.
    const dynamic_array<uint8_t> six = WriteTexture(*cube);
    // Guarantees that something follows the six faces, and that the unsigned subtractions below
    // cannot wrap around.
    ASSERT_GT(six.size(), sizeof(StoredHeader) + 6 * 64);
    StoredHeader header;
    std::memcpy(&header, six.data(), sizeof(header));
    ASSERT_EQ(6, header.imageCount);
    // The image count and the data size change together, so one face of 64 bytes is consistent and
    // loading accepts it. It is then the upload's own check that has to refuse it.
    header.imageCount = 1;
    header.dataSize = 64;
    dynamic_array<uint8_t> one;
    // Header, one face of 64 bytes, then the unchanged tail, whose length is what remains of the
    // original after 60 + 384 bytes. Both data sizes are multiples of four, so no padding is
    // needed before the tail.
    one.resize_uninitialized(sizeof(header) + 64 + (six.size() - sizeof(header) - 6 * 64));
    std::memcpy(one.data(), &header, sizeof(header));
    std::memset(one.data() + sizeof(header), 0x44, 64);
    std::memcpy(one.data() + sizeof(header) + 64, six.data() + sizeof(header) + 6 * 64,
                six.size() - sizeof(header) - 6 * 64);

    Cubemap* back = Make<Cubemap>(CLASS_Cubemap);
    ReadTexture(*back, one);
    ASSERT_TRUE(back->HasCPUCopy());
    EXPECT_EQ(1, back->GetImageCount());
    EXPECT_EQ(6u, back->GetSourceTextures().size());
    m_Device.uploads.clear();
    LogCapture capture;
    // Loading and the explicit upload each try to send the texture, which accounts for the two
    // messages expected. The faces are square, so it is the image count that fails the check.
    back->PostLoad(0);
    back->UploadToGfxDevice(true);
    EXPECT_TRUE(m_Device.uploads.empty());
    ASSERT_EQ(2u, capture.Entries().size());
    EXPECT_TRUE(capture.HasMessage("GetGLWidth() != GetGLHeight() || m_ImageCount != 6"));
    // Six faces of the same texture go up as before.
    m_Device.uploads.clear();
    cube->UploadToGfxDevice(true);
    EXPECT_EQ(1u, m_Device.uploads.size());
}

TEST_F(TextureObjectTest, VolumeTexturesCheckTheirDescriptionAndNeedTheCapability)
{
    // Not made through the fixture, so the test destroys it itself at the end.
    Texture3D* texture = NewTexture3DFromCode();
    // Each row breaks one rule and keeps the others: depth over the limit, a compressed format,
    // then a height of 3.
    struct Case
    {
        int width, height, depth, format;
        const char* message;
    } cases[] = {
        {4, 4, 2048, kTexFormatAlpha8, "Texture3D has out of range widht / height / depth"},
        {4, 4, 4, kTexFormatDXT1, "Invalid texture foramt for Texture3D"},
        {4, 3, 4, kTexFormatAlpha8, "Texture3D has non-power of two size"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.depth, c.format, false));
        EXPECT_TRUE(capture.HasMessage(c.message));
    }
    // One byte a pixel over 4 x 4 x 16 makes the 256 bytes checked here and in the upload.
    ASSERT_TRUE(texture->InitTexture(4, 4, 16, kTexFormatAlpha8, false));
    EXPECT_EQ(256, texture->GetImageDataSize());
    // Without the capability nothing is sent, the texture does not count as uploaded, and the data
    // is kept. The later call can therefore upload the same pixels once the capability is on.
    texture->UpdateImageData(false);
    EXPECT_TRUE(m_Device.uploads3D.empty());
    EXPECT_FALSE(texture->IsUploaded());
    EXPECT_NE(nullptr, texture->GetImageDataPointer());
    gGraphicsCaps.has3DTextures = true;
    texture->UpdateImageData(false);
    EXPECT_EQ(std::vector<int>{256}, m_Device.uploads3D);
    EXPECT_TRUE(texture->IsUploaded());
    gGraphicsCaps.has3DTextures = false;
    DestroySingleObject(texture);
}

TEST_F(TextureObjectTest, VolumeBuiltinsComeOnlyWithVolumeTextures)
{
    // The fixture turns cube textures on; turning them off before the built-ins are made must
    // leave both the cube and the volume defaults at ID 0.
    gGraphicsCaps.hasCubeTextures = false;
    InitializeBuiltinTextures();
    EXPECT_EQ(0, GetDefaultTextureID(kTexDim3D));
    EXPECT_EQ(0, GetDefaultTextureID(kTexDimCUBE));
    EXPECT_EQ(nullptr, GetBuiltinTextureByName("_DitherMaskLOD"));
    EXPECT_EQ(kTexFormatAlpha8, GetLightAttenuationTexture()->GetTextureFormat());
    // Needed before the second set is made: initializing again while the built-ins exist does
    // nothing, so the new capabilities would have no effect.
    CleanupBuiltinTextures();

    gGraphicsCaps.has3DTextures = true;
    gGraphicsCaps.hasCubeTextures = true;
    InitializeBuiltinTextures();
    EXPECT_NE(0, GetDefaultTextureID(kTexDim3D));
    EXPECT_NE(0, GetDefaultTextureID(kTexDimCUBE));
    Texture3D* dither = static_cast<Texture3D*>(GetBuiltinTextureByName("_DitherMaskLOD"));
    ASSERT_NE(nullptr, dither);
    EXPECT_EQ(TextureSettings::kFilterNearest, dither->GetSettings().m_FilterMode);
    // Slices follow one another at 16 bytes each, so slice s starts at byte s * 16.
    const uint8_t* slices = dither->GetImageDataPointer();
    // Counts the pixels of one slice that are fully set, which is the measure of its coverage.
    auto covered = [&](int slice) {
        int n = 0;
        for (int i = 0; i < 16; ++i)
            n += slices[slice * 16 + i] == 255;
        return n;
    };
    // Checks from both ends at once: slice k has k pixels set and slice 15 - k has 16 - k. Slices
    // 0 to 7 thus hold 0 to 7 and slices 8 to 15 hold 9 to 16, which leaves out a count of 8.
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(k, covered(k));
        EXPECT_EQ(16 - k, covered(15 - k));
    }
    gGraphicsCaps.has3DTextures = false;
}
} // namespace

namespace
{
// The first factor is int64_t so that the expected value is itself computed in 64 bits: 8192 *
// 8192 * 16 is 2^30, and six faces bring it to 6442450944.
TEST_F(TextureObjectTest, RenderTextureMemoryIsCountedInSixtyFourBits)
{
    // A cube of 8192-pixel faces of 16 bytes a pixel passes 2^31 bytes.
    EXPECT_EQ(int64_t(8192) * 8192 * 16 * 6, RenderTexture::EstimateRenderTextureMemory(8192, 8192, 1, 11, 0,
                                                                                        kTexDimCUBE, false));
    // The total covers render textures in general, so the test compares differences and does not
    // assume that it starts at zero.
    const int64_t before = RenderTexture::GetTotalMemory();
    RenderTexture* target = MakeTarget(64, 64);
    ASSERT_TRUE(target->Create());
    // Colour and depth take 4 bytes a pixel each by default, 32768 bytes in all, and Release has
    // to subtract the same amount.
    EXPECT_EQ(RenderTexture::GetTotalMemory() - before, 64 * 64 * 4 + 64 * 64 * 4);
    target->Release();
    EXPECT_EQ(RenderTexture::GetTotalMemory(), before);
}

TEST_F(TextureObjectTest, RenderTextureSizeChangesOnlyWhileItHasNoSurfaces)
{
    RenderTexture* target = MakeTarget(64, 64);
    EXPECT_FLOAT_EQ(target->GetTexelSizeX(), 1.0f / 64.0f);
    ASSERT_TRUE(target->Create());
    {
        // Each setter refuses and reports on its own, hence two messages, and the size stays 64.
        LogCapture capture;
        target->SetWidth(128);
        target->SetHeight(32);
        EXPECT_EQ(2u, capture.CountMessages("Resizing of render texture that is loaded not supported!"));
    }
    EXPECT_EQ(64, target->GetDataWidth());
    target->Release();
    // After Release the setters work again, and the texel size follows at once. They accept a
    // negative height as given; Create is where the size is checked.
    target->SetWidth(128);
    target->SetHeight(-5);
    EXPECT_EQ(128, target->GetDataWidth());
    EXPECT_EQ(-5, target->GetDataHeight());
    EXPECT_FLOAT_EQ(target->GetTexelSizeX(), 1.0f / 128.0f);
    LogCapture capture;
    EXPECT_FALSE(target->Create());
    EXPECT_TRUE(capture.HasMessage("RenderTexture.Create failed: width & height must be larger than 0"));
}

// Asking for sRGB is not enough: the flag holds only in the linear colour space and with a format
// other than the device's HDR one.
TEST_F(TextureObjectTest, RenderTextureSRGBNeedsTheLinearColourSpace)
{
    const int saved = GetActiveColorSpace();
    RenderTexture* target = MakeTarget(16, 16);
    struct Case
    {
        int colorSpace;
        int format;
        bool sRGB;
    };
    // The device's default HDR format stays linear.
    const int hdr = m_Device.GetDefaultHDRRTFormat();
    // Each row changes one condition from its neighbour: first the colour space, then the format.
    const Case cases[] = {{kGammaColorSpace, 0, false}, {kLinearColorSpace, 0, true}, {kLinearColorSpace, hdr, false}};
    for (const Case& c : cases)
    {
        // The result depends on both the colour space and the format, so both are in place before
        // the flag is set and read.
        SetActiveColorSpace(c.colorSpace);
        target->SetColorFormat(c.format);
        target->SetSRGB(true);
        EXPECT_EQ(target->GetSRGB(), c.sRGB) << c.colorSpace << " " << c.format;
    }
    // The colour space is global and not covered by the fixture, so the test restores it.
    SetActiveColorSpace(saved);
}

TEST_F(TextureObjectTest, RenderTextureStoredFormKeepsFormatsFlagsAndSettings)
{
    const int saved = GetActiveColorSpace();
    // In the gamma space SetSRGB would leave the flag off, and storing it could not be told apart
    // from losing it.
    SetActiveColorSpace(kLinearColorSpace);
    RenderTexture* source = MakeTarget(32, 16);
    source->SetName("Stored");
    // Depth format 1 and colour format 4 differ, so storing them in the wrong order would fail
    // both the getters and the byte check.
    source->SetDepthFormat(1);
    source->SetColorFormat(4);
    source->SetMipMap(true);
    source->SetSRGB(true);
    source->GetSettings().m_FilterMode = 0;
    // A new render texture clamps, so repeat proves that the setting came from the stored bytes
    // and not from the constructor.
    source->GetSettings().m_WrapMode = TextureSettings::kWrapRepeat;
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    RenderTexture* copy = Make<RenderTexture>(CLASS_RenderTexture);
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    // Restored only after reading, so that writing and reading both run in the linear space.
    SetActiveColorSpace(saved);
    EXPECT_EQ(copy->GetDataWidth(), 32);
    EXPECT_EQ(copy->GetDataHeight(), 16);
    EXPECT_EQ(copy->GetDepthFormat(), 1);
    EXPECT_EQ(copy->GetColorFormat(), 4);
    EXPECT_TRUE(copy->HasMipMap());
    EXPECT_TRUE(copy->GetSRGB());
    EXPECT_EQ(copy->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(copy->GetSettings().m_WrapMode, TextureSettings::kWrapRepeat);
    // After the name: width, height, depth format before colour format, the two flags padded to four.
    std::vector<uint8_t> bytes(data.begin(), data.end());
    // Four little-endian 32-bit values, 32, 16, 1 and 4, then the mip and sRGB flags and two
    // padding bytes.
    const uint8_t expected[] = {32, 0, 0, 0, 16, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 1, 1, 0, 0};
    // The sequence is searched for instead of being read at a fixed offset, because the stored
    // name comes first and its length decides where these fields start.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(expected), std::end(expected)), bytes.end());
}
} // namespace
