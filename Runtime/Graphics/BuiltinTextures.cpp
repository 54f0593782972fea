#include "Runtime/Graphics/BuiltinTextures.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/LightAttenuation.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
// Six faces of one square image each, uploaded as one cube texture.
class BuiltinCubemap : public Texture2D
{
public:
    explicit BuiltinCubemap(MemoryLabel label) : Texture2D(label) {}

    bool UploadToGfxDevice(bool force) override
    {
        GfxDevice* device = GetGraphicsDevice();
        if (m_Data == nullptr || device == nullptr || m_ImageCount != 6)
            return m_IsReadable;
        m_TextureDimension = kTexDimCUBE;
        const uint32_t options = (force || !m_Uploaded) ? 1u : 0u;
        device->UploadTextureCube(Texture::GetTextureID(), m_Data, m_CompleteImageSize * 6, m_CompleteImageSize,
                                  m_Width, m_TextureFormat, CountMipmaps(), options, GetActiveTextureColorSpace());
        ApplySettingsToID(Texture::GetTextureID(), m_MipMap);
        m_Uploaded = true;
        return m_IsReadable;
    }
};

// The textures are kept by instance id and resolved on each use: engine teardown may destroy them first.
struct BuiltinState
{
    bool initialized = false;
    TextureID defaultIDs[6] = {0, 0, 0, 0, 0, 0};
    InstanceID textures[kShaderTexCount] = {};
    InstanceID white = 0;
    InstanceID black = 0;
    InstanceID halo = 0;
    InstanceID attenuation = 0;
    std::vector<InstanceID> owned;
};

BuiltinState& State()
{
    static BuiltinState state;
    return state;
}

Texture2D* Resolve(InstanceID id)
{
    // Every built-in texture is a Texture2D (the cube one derives from it and answers its class id).
    Object* object = id != 0 ? Object::FindLoadedObjectByID(id) : nullptr;
    return object != nullptr && object->GetClassID() == CLASS_Texture2D ? static_cast<Texture2D*>(object) : nullptr;
}

int TexelSizeVectorOf(int textureParam)
{
    if (textureParam == kShaderTexDitherMaskLOD)
        return kShaderVecWhiteTexelSize + 14;
    if (textureParam == kShaderTexRandomRotation)
        return kShaderVecWhiteTexelSize + 15;
    return kShaderVecWhiteTexelSize + textureParam;
}

void Bind(GfxDevice& device, int textureParam, Texture2D* texture)
{
    BuiltinTextureValue& value = device.GetBuiltinParamValues().GetWritableTextureParam(textureParam);
    value.textureID = texture->GetTextureID();
    value.dimension = texture->GetDimension();
    device.GetBuiltinParamValues().SetVectorParam(
        TexelSizeVectorOf(textureParam),
        Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), static_cast<float>(texture->GetGLWidth()),
                 static_cast<float>(texture->GetGLHeight())));
    State().textures[textureParam] = texture->GetInstanceID();
}

typedef void (*FillFunc)(uint8_t* pixel, int x, int y, int width, int height);

Texture2D* Finish(Texture2D* texture, bool mipmap)
{
    texture->SetHideFlags(13);
    if (mipmap)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    State().owned.push_back(texture->GetInstanceID());
    return texture;
}

Texture2D* BuildTexture(int width, int height, int format, FillFunc fill, bool mipmap)
{
    Texture2D* texture = NewTexture2DFromCode(4);
    texture->InitTexture(width, height, format, mipmap ? Texture2D::kMipmapMask : 0, 1);
    texture->GetSettings().m_Aniso = 0;
    uint8_t* pixel = texture->GetRawImageData(0);
    const int bpp = BytesPerPixel(format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, pixel += bpp)
            fill(pixel, x, y, width, height);
    return Finish(texture, mipmap);
}

void SetRGBA(uint8_t* p, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

uint8_t ToByte(float v)
{
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// The random rotation texture's own generator.
uint32_t gRandom[4];

uint32_t NextRandom()
{
    uint32_t t = gRandom[0] ^ (gRandom[0] << 11);
    t ^= t >> 8;
    gRandom[0] = gRandom[1];
    gRandom[1] = gRandom[2];
    gRandom[2] = gRandom[3];
    gRandom[3] = gRandom[3] ^ (gRandom[3] >> 19) ^ t;
    return gRandom[3];
}

void FillBump(uint8_t* p, int, int, int, int)
{
    SetRGBA(p, 127, 127, 255, 127);
}
void FillWhite(uint8_t* p, int, int, int, int)
{
    SetRGBA(p, 255, 255, 255, 255);
}
void FillBlack(uint8_t* p, int, int, int, int)
{
    SetRGBA(p, 0, 0, 0, 0);
}
void FillRed(uint8_t* p, int, int, int, int)
{
    SetRGBA(p, 255, 0, 0, 0);
}
void FillGray(uint8_t* p, int, int, int, int)
{
    SetRGBA(p, 127, 127, 127, 127);
}
void FillDefault(uint8_t* p, int, int, int, int)
{
    SetRGBA(p, 128, 128, 128, 128);
}
void FillRamp(uint8_t* p, int x, int, int, int)
{
    const uint8_t v = static_cast<uint8_t>(x);
    SetRGBA(p, v, v, v, v);
}
void FillRandomRotation(uint8_t* p, int, int, int, int)
{
    const uint32_t w = NextRandom();
    const float angle = static_cast<float>(w & 0x7FFFFFu) * 1.1920930e-7f * 6.2831855f;
    const uint8_t c = ToByte(std::cos(angle) * 0.5f + 0.5f);
    SetRGBA(p, c, ToByte(-std::sin(angle) * 0.5f + 0.5f), ToByte(std::sin(angle) * 0.5f + 0.5f), c);
}
void FillHalo(uint8_t* p, int x, int y, int width, int height)
{
    const int cx = width >> 1;
    const int cy = height >> 1;
    const float dx = static_cast<float>(x - cx) / static_cast<float>(cx);
    const float dy = static_cast<float>(y - cy) / static_cast<float>(cy);
    float d = dx * dx + dy * dy;
    d = d > 1.0f ? 1.0f : d;
    p[0] = static_cast<uint8_t>(std::floor(255.0f * (1.0f - d) + 0.5f));
}
void FillAttenuation(uint8_t* p, int x, int, int, int)
{
    p[0] = static_cast<uint8_t>(
        std::floor(LightAttenuationFalloff(static_cast<float>(x) / 1024.0f) * 255.0f + 0.5f));
}
void FillAttenuation16(uint8_t* p, int x, int, int, int)
{
    const uint16_t v = static_cast<uint16_t>(
        std::floor(LightAttenuationFalloff(static_cast<float>(x) / 1024.0f) * 65535.0f + 0.5f));
    std::memcpy(p, &v, sizeof(v));
}

void ClampAndApply(Texture2D* texture)
{
    texture->GetSettings().m_WrapMode = TextureSettings::kWrapClamp;
    texture->ApplySettings();
}
} // namespace

void InitializeBuiltinTextures()
{
    BuiltinState& state = State();
    GfxDevice* device = GetGraphicsDevice();
    if (state.initialized || device == nullptr)
        return;
    state.initialized = true;
    gRandom[0] = 0;
    gRandom[1] = 1;
    gRandom[2] = 1812433254u;
    gRandom[3] = 1900727103u;

    Bind(*device, kShaderTexBump, BuildTexture(4, 4, kTexFormatRGBA32, FillBump, false));
    Texture2D* white = BuildTexture(4, 4, kTexFormatRGBA32, FillWhite, false);
    state.white = white->GetInstanceID();
    Bind(*device, kShaderTexWhite, white);
    Texture2D* black = BuildTexture(4, 4, kTexFormatRGBA32, FillBlack, false);
    state.black = black->GetInstanceID();
    for (int param : {kShaderTexBlack, kShaderTexLightmap, kShaderTexHalvoLightmap, kShaderTexHalvoLightmapInd,
                      kShaderTexHalvoLightmapThird})
        Bind(*device, param, black);
    Bind(*device, kShaderTexRandomRotation, BuildTexture(16, 16, kTexFormatRGBA32, FillRandomRotation, false));
    Bind(*device, kShaderTexRed, BuildTexture(4, 4, kTexFormatRGBA32, FillRed, true));
    Texture2D* gray = BuildTexture(4, 4, kTexFormatRGBA32, FillGray, false);
    Bind(*device, kShaderTexGray, gray);
    Bind(*device, kShaderTexGrey, gray);
    Texture2D* ramp = BuildTexture(256, 2, kTexFormatRGBA32, FillRamp, false);
    ClampAndApply(ramp);
    Bind(*device, kShaderTexGrayscaleRamp, ramp);
    Bind(*device, kShaderTexGreyscaleRamp, ramp);
    Texture2D* halo = BuildTexture(64, 64, kTexFormatAlpha8, FillHalo, false);
    ClampAndApply(halo);
    state.halo = halo->GetInstanceID();
    // The finer format where the device takes it; the fade near the range shows steps in 8 bits.
    Texture2D* attenuation = gGraphicsCaps.supportsTextureFormat[kTexFormatAlpha16]
                                 ? BuildTexture(1024, 1, kTexFormatAlpha16, FillAttenuation16, false)
                                 : BuildTexture(1024, 1, kTexFormatAlpha8, FillAttenuation, false);
    ClampAndApply(attenuation);
    state.attenuation = attenuation->GetInstanceID();
    Texture2D* defaultTexture = BuildTexture(16, 16, kTexFormatRGBA32, FillDefault, false);
    state.defaultIDs[kTexDim2D] = defaultTexture->GetTextureID();
    // The OpenGL ES devices have no volume textures: no default volume texture and no dither mask. The
    // ES 1.1 device has no cube textures either.
    if (device->GetRenderer() != kGfxRendererOpenGLES)
    {
        BuiltinCubemap* cube = static_cast<BuiltinCubemap*>(ProduceObject<BuiltinCubemap>(kMemTexture, CreateAndRegister));
        Object::AllocateAndAssignInstanceID(cube);
        cube->Reset();
        cube->InitTexture(1, 1, kTexFormatRGBA32, 0, 6);
        for (int face = 0; face < 6; ++face)
            FillDefault(cube->GetRawImageData(face), 0, 0, 1, 1);
        cube->SetHideFlags(13);
        cube->UpdateImageDataDontTouchMipmap();
        ClampAndApply(cube);
        state.owned.push_back(cube->GetInstanceID());
        state.defaultIDs[kTexDimCUBE] = cube->GetTextureID();
    }
    state.defaultIDs[kTexDimAny] = state.defaultIDs[kTexDim2D];
}

void CleanupBuiltinTextures()
{
    BuiltinState& state = State();
    for (InstanceID id : state.owned)
        if (Object* texture = Object::FindLoadedObjectByID(id))
            DestroySingleObject(texture);
    state = BuiltinState();
}

TextureID GetDefaultTextureID(int dimension)
{
    if (dimension < 0 || dimension > 5)
        return 0;
    return State().defaultIDs[dimension];
}

Texture2D* GetWhiteTexture()
{
    return Resolve(State().white);
}

TextureID GetBlackTextureID()
{
    Texture2D* black = Resolve(State().black);
    return black != nullptr ? black->GetTextureID() : 0;
}

Texture2D* GetHaloFalloffTexture()
{
    return Resolve(State().halo);
}

Texture2D* GetLightAttenuationTexture()
{
    return Resolve(State().attenuation);
}

Texture* GetBuiltinTextureByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    static const struct
    {
        const char* name;
        int param;
    } kNames[] = {{"white", kShaderTexWhite},
                  {"black", kShaderTexBlack},
                  {"red", kShaderTexRed},
                  {"gray", kShaderTexGray},
                  {"grey", kShaderTexGrey},
                  {"grayscaleRamp", kShaderTexGrayscaleRamp},
                  {"greyscaleRamp", kShaderTexGreyscaleRamp},
                  {"bump", kShaderTexBump},
                  {"lightmap", kShaderTexLightmap},
                  {"halvo_Lightmap", kShaderTexHalvoLightmap},
                  {"halvo_LightmapInd", kShaderTexHalvoLightmapInd},
                  {"halvo_LightmapThird", kShaderTexHalvoLightmapThird},
                  {"_DitherMaskLOD", kShaderTexDitherMaskLOD},
                  {"halvo_RandomRotation16", kShaderTexRandomRotation}};
    for (const auto& entry : kNames)
        if (std::strcmp(entry.name, name) == 0)
            return Resolve(State().textures[entry.param]);
    return nullptr;
}
