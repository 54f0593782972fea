/*
 * Builds a set of small procedural textures on the CPU, uploads them and hands them to the
 * graphics device as values of the built-in shader texture parameters. InitializeBuiltinTextures
 * runs the fill functions through BuildTexture, BuildCubemap and Build3DTexture, and Bind writes
 * the id, dimension and texel size of a result to the device. One shared BuiltinState keeps
 * instance ids for the lookups and for CleanupBuiltinTextures, so a texture destroyed elsewhere
 * reads as null rather than as a dangling pointer. The getters return null or 0 until
 * initialisation has run with a device present.
 */
#include "Runtime/Graphics/BuiltinTextures.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/LightAttenuation.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"

namespace
{
// The textures are kept by instance id and resolved on each use: engine teardown may destroy them first.
struct BuiltinState
{
    bool initialized = false;
    // Device texture ids indexed by dimension, unlike the instance ids below. GetDefaultTextureID
    // can thus answer without an object lookup, and 0 marks a dimension that has no default.
    TextureID defaultIDs[6] = {0, 0, 0, 0, 0, 0};
    // Indexed by shader texture parameter and written by Bind. Several parameters may hold the
    // same instance id, as the black and lightmap entries do.
    InstanceID textures[kShaderTexCount] = {};
    InstanceID white = 0;
    InstanceID black = 0;
    InstanceID halo = 0;
    InstanceID attenuation = 0;
    // One entry per created texture, however many parameters it is bound to, so cleanup destroys a
    // shared texture once.
    std::vector<InstanceID> owned;
};

BuiltinState& State()
{
    // A function-local static is constructed on first use, so callers don't depend on the
    // initialisation order of globals.
    static BuiltinState state;
    return state;
}

Texture2D* Resolve(InstanceID id)
{
    // Id 0 means "not created" and skips the lookup. The class id is checked before the cast, so
    // an id that now names another kind of object gives null.
    Object* object = id != 0 ? Object::FindLoadedObjectByID(id) : nullptr;
    return object != nullptr && object->GetClassID() == CLASS_Texture2D ? static_cast<Texture2D*>(object) : nullptr;
}

Texture* ResolveAny(InstanceID id)
{
    Object* object = id != 0 ? Object::FindLoadedObjectByID(id) : nullptr;
    if (object == nullptr)
        return nullptr;
    // Accepts the three texture classes because the dither mask is a 3D texture, which Resolve
    // would turn into null.
    const int classID = object->GetClassID();
    return classID == CLASS_Texture2D || classID == CLASS_Cubemap || classID == CLASS_Texture3D
               ? static_cast<Texture*>(object)
               : nullptr;
}

int TexelSizeVectorOf(int textureParam)
{
    // Most texel size vectors sit at the same offset from the white one as their texture
    // parameter. These two have fixed slots at offsets 14 and 15 instead, so a new parameter must
    // fit one scheme or the other.
    if (textureParam == kShaderTexDitherMaskLOD)
        return kShaderVecWhiteTexelSize + 14;
    if (textureParam == kShaderTexRandomRotation)
        return kShaderVecWhiteTexelSize + 15;
    return kShaderVecWhiteTexelSize + textureParam;
}

void Bind(GfxDevice& device, int textureParam, Texture* texture)
{
    // The texture must already be uploaded and sized, because its id, dimension and size are
    // copied into the device's values here and are not refreshed later.
    BuiltinTextureValue& value = device.GetBuiltinParamValues().GetWritableTextureParam(textureParam);
    value.textureID = texture->GetTextureID();
    value.dimension = texture->GetDimension();
    // Packs x and y texel size, then width and height. For the 256 x 2 ramp the last two
    // components are 256 and 2.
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
    // With mipmaps the plain update is used. Otherwise the variant that leaves the mip levels
    // alone uploads the pixels as they were filled.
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
    // The pixel pointer runs on from row to row without a stride, so the fill order is x first,
    // then y. The fill functions must write exactly one pixel of the given format. Upload happens
    // in Finish, after the last pixel is written.
    uint8_t* pixel = texture->GetRawImageData(0);
    const int bpp = BytesPerPixel(format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, pixel += bpp)
            fill(pixel, x, y, width, height);
    return Finish(texture, mipmap);
}

typedef void (*CubeFillFunc)(uint8_t* pixel, float dx, float dy, float dz);
typedef void (*VolumeFillFunc)(uint8_t* pixel, int x, int y, int z, int width, int height, int depth);

// Direction of face texel (u, v) in -1..1: the major axis and where u and v go, per face.
void CubeFaceDirection(int face, float u, float v, float& dx, float& dy, float& dz)
{
    // The two axes that are not fixed at 1 or -1 take u and v with a sign that depends on the
    // face. On face 0 the corner u = -1, v = -1 gives the direction (1, 1, 1); on face 1 the same
    // corner gives (-1, 1, -1).
    switch (face)
    {
    case 0: dx = 1; dy = -v; dz = -u; break;
    case 1: dx = -1; dy = -v; dz = u; break;
    case 2: dx = u; dy = 1; dz = v; break;
    case 3: dx = u; dy = -1; dz = -v; break;
    case 4: dx = u; dy = -v; dz = 1; break;
    default: dx = -u; dy = -v; dz = -1; break;
    }
}

Cubemap* BuildCubemap(int size, int format, CubeFillFunc fill)
{
    Cubemap* cube = static_cast<Cubemap*>(ProduceObject<Cubemap>(kMemTexture, CreateAndRegister));
    // The instance id has to exist before it is recorded in the owned list below.
    Object::AllocateAndAssignInstanceID(cube);
    cube->Reset();
    cube->PostLoad(4);
    cube->SetHideFlags(13);
    // Recorded before InitTexture can fail, so cleanup also destroys a cube map that got no
    // pixels.
    State().owned.push_back(cube->GetInstanceID());
    if (!cube->InitTexture(size, size, format, 0))
        return cube;
    const int bpp = BytesPerPixel(format);
    for (int face = 0; face < 6; ++face)
    {
        // The pointer is fetched again for each face, so a face starts at its own image whatever
        // lies between the images in memory.
        uint8_t* pixel = cube->GetRawImageData(face);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x, pixel += bpp)
            {
                float dx, dy, dz;
                // Maps texel indices to -1 upwards in steps of 2 / size. With size 4 the values
                // are -1, -0.5, 0 and 0.5; with size 1 the single texel gives -1.
                CubeFaceDirection(face, 2.0f * x / size - 1.0f, 2.0f * y / size - 1.0f, dx, dy, dz);
                fill(pixel, dx, dy, dz);
            }
    }
    cube->UpdateImageDataDontTouchMipmap();
    cube->GetSettings().m_WrapMode = TextureSettings::kWrapClamp;
    cube->ApplySettings();
    return cube;
}

Texture3D* Build3DTexture(int width, int height, int depth, int format, VolumeFillFunc fill, bool nearest)
{
    Texture3D* texture = NewTexture3DFromCode();
    texture->SetHideFlags(13);
    // Recorded before InitTexture, so a texture whose initialisation fails is still destroyed at
    // cleanup.
    State().owned.push_back(texture->GetInstanceID());
    // Nearest filtering keeps the mask's 0 and 255 values from being blended between texels and
    // slices.
    if (nearest)
    {
        texture->GetSettings().m_FilterMode = TextureSettings::kFilterNearest;
        texture->GetSettings().m_Aniso = 0;
        texture->ApplySettings();
    }
    if (!texture->InitTexture(width, height, depth, format, false))
        return texture;
    uint8_t* pixel = texture->GetImageDataPointer();
    const int bpp = BytesPerPixel(format);
    // Slices follow each other in memory, so z is the outermost loop and x the innermost for the
    // running pointer.
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, pixel += bpp)
                fill(pixel, x, y, z, width, height, depth);
    texture->UpdateImageData(false);
    return texture;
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
    // Clamps before scaling, because converting an out-of-range float to a byte is undefined.
    // Adding 0.5 rounds to nearest: 0.5 becomes 128 and 1.0 becomes 255.
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// The random rotation texture's own generator.
uint32_t gRandom[4];

uint32_t NextRandom()
{
    // A xorshift step over four words: the oldest word is mixed, the others move down one place
    // and the new word goes in last. Each call changes the shared state, so the sequence depends
    // on the number and order of calls since seeding.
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
    // Read as 2v - 1, 127 is close to 0 and 255 is 1, so the colour encodes an unperturbed normal
    // pointing along z.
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
    // The x coordinate is the value itself, so the texture must be 256 wide: texel 0 is 0 and
    // texel 255 is 255. A wider one would wrap round in the cast.
    const uint8_t v = static_cast<uint8_t>(x);
    SetRGBA(p, v, v, v, v);
}
void FillRandomRotation(uint8_t* p, int, int, int, int)
{
    const uint32_t w = NextRandom();
    // The low 23 bits times 2^-23 give a fraction from 0 to just under 1, which is then scaled to
    // a full turn in radians.
    const float angle = static_cast<float>(w & 0x7FFFFFu) * 1.1920930e-7f * 6.2831855f;
    const uint8_t c = ToByte(std::cos(angle) * 0.5f + 0.5f);
    // Stores the 2D rotation matrix cos, -sin, sin, cos in r, g, b, a, moved from -1..1 to 0..1.
    // Angle 0 gives 255, 128, 128, 255.
    SetRGBA(p, c, ToByte(-std::sin(angle) * 0.5f + 0.5f), ToByte(std::sin(angle) * 0.5f + 0.5f), c);
}
void FillHalo(uint8_t* p, int x, int y, int width, int height)
{
    const int cx = width >> 1;
    const int cy = height >> 1;
    // Distances are measured in half-widths from texel (32, 32) of the 64 x 64 texture. That texel
    // gets 255, (48, 32) has d = 0.25 and gets 191, and (0, 32) gets 0.
    const float dx = static_cast<float>(x - cx) / static_cast<float>(cx);
    const float dy = static_cast<float>(y - cy) / static_cast<float>(cy);
    float d = dx * dx + dy * dy;
    // Without this limit the corners, where d reaches 2, would give negative values for the byte
    // conversion.
    d = d > 1.0f ? 1.0f : d;
    p[0] = static_cast<uint8_t>(std::floor(255.0f * (1.0f - d) + 0.5f));
}
void FillAttenuation(uint8_t* p, int x, int, int, int)
{
    // The divisor 1024 must match the width the texture is built with. The falloff is then sampled
    // from 0 up to 1023/1024.
    p[0] = static_cast<uint8_t>(
        std::floor(LightAttenuationFalloff(static_cast<float>(x) / 1024.0f) * 255.0f + 0.5f));
}
void FillDefaultCube(uint8_t* p, float, float, float)
{
    SetRGBA(p, 128, 128, 128, 128);
}
void FillDefaultVolume(uint8_t* p, int, int, int, int, int, int)
{
    SetRGBA(p, 128, 128, 128, 128);
}
// Slice k covers the pattern's values below k, slice 15 - k the rest.
void FillDitherMask(uint8_t* p, int x, int y, int z, int, int, int)
{
    static const int kPattern[4][4] = {{0, 9, 3, 9}, {9, 4, 9, 7}, {2, 9, 1, 9}, {9, 6, 9, 5}};
    // The values 0 to 7 occur once each in the pattern and 9 fills the rest. Slice 3 therefore
    // sets three texels and slice 7 seven, while slice 8 has k = 7 and sets the other nine, and
    // slice 15 sets all sixteen. The 4 x 4 table fixes the texture's width and height.
    const int k = z < 8 ? z : 15 - z;
    const bool below = kPattern[y][x] < k;
    p[0] = (z < 8 ? below : !below) ? 255 : 0;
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
    // Without a device the flag stays false, so a later call can still create the textures.
    if (state.initialized || device == nullptr)
        return;
    state.initialized = true;
    // Seeding right before the random rotation texture is built makes its contents the same on
    // each initialisation, including one after a cleanup.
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
    // The lightmap parameters share the black texture, so sampling them adds nothing until
    // something else is bound.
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
    // The halo and attenuation textures are not bound to a shader parameter; they are reached
    // through their getters.
    state.halo = halo->GetInstanceID();
    Texture2D* attenuation = BuildTexture(1024, 1, kTexFormatAlpha8, FillAttenuation, false);
    ClampAndApply(attenuation);
    state.attenuation = attenuation->GetInstanceID();
    Texture2D* defaultTexture = BuildTexture(16, 16, kTexFormatRGBA32, FillDefault, false);
    state.defaultIDs[kTexDim2D] = defaultTexture->GetTextureID();
    // Where the device lacks 3D or cube textures the matching default id stays 0, and the dither
    // mask is neither made nor bound.
    if (gGraphicsCaps.has3DTextures)
        state.defaultIDs[kTexDim3D] =
            Build3DTexture(1, 1, 1, kTexFormatRGBA32, FillDefaultVolume, false)->GetTextureID();
    if (gGraphicsCaps.hasCubeTextures)
        state.defaultIDs[kTexDimCUBE] = BuildCubemap(1, kTexFormatRGBA32, FillDefaultCube)->GetTextureID();
    if (gGraphicsCaps.has3DTextures)
        Bind(*device, kShaderTexDitherMaskLOD, Build3DTexture(4, 4, 16, kTexFormatAlpha8, FillDitherMask, true));
    // Must come after the 2D default has been stored, since it copies that id.
    state.defaultIDs[kTexDimAny] = state.defaultIDs[kTexDim2D];
}

void CleanupBuiltinTextures()
{
    BuiltinState& state = State();
    // Looking each id up again skips textures that were already destroyed elsewhere.
    for (InstanceID id : state.owned)
        if (Object* texture = Object::FindLoadedObjectByID(id))
            DestroySingleObject(texture);
    // Clears the ids and the initialized flag together, so a later InitializeBuiltinTextures
    // builds everything anew.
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
    // strcmp needs a valid string, so null is answered first.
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
    // The comparison is case-sensitive. A known name still gives null when its parameter was not
    // bound or its texture has been destroyed.
    for (const auto& entry : kNames)
        if (std::strcmp(entry.name, name) == 0)
            return ResolveAny(State().textures[entry.param]);
    return nullptr;
}
