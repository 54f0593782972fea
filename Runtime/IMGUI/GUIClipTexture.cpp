#include "Runtime/IMGUI/GUIClipTexture.h"

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
const int kClipTextureSize = 16;
// Engine-made, never saved, never unloaded with a scene.
const int kGUIHideFlags = 13;
// Eye-linear: the texture coordinates are the GUI pixel position, which the matrix maps.
const int kEyeLinearTexGen = 3;

struct MaterialSlot
{
    InstanceID id = 0;
    // Trusted only while the id still finds this very object.
    Halvo::Material* material = nullptr;
};

InstanceID gClipTexture = 0;
MaterialSlot gBlitMaterial;
MaterialSlot gBlendMaterial;
MaterialSlot gTextMaterial;
Rectf gActiveClipRect(0.0f, 0.0f, 1.0f, 1.0f);
// gActiveClipRect's matrix, kept so a repeated rect is only copied to the device.
Matrix4x4f gActiveClipMatrix = MakeGUIClipTextureMatrix(gActiveClipRect);

template <class T> T* Alive(InstanceID id)
{
    return id != 0 ? dynamic_cast<T*>(Object::FindLoadedObjectByID(id)) : nullptr;
}

ShaderPropertyID ClipTextureID()
{
    static const ShaderPropertyID id = Glazework::PropertyNameToID("_GUIClipTexture");
    return id;
}

void BindGlobally(Texture2D& texture)
{
    Glazework::PropertySheet* global = Glazework::GetGlobalProperties();
    if (global == nullptr)
        return;
    Glazework::TexEnv* env = global->GetTexEnv(ClipTextureID());
    if (env != nullptr && env->GetAssignedTextureID() == texture.GetTextureID() &&
        env->GetTexGen() == kEyeLinearTexGen)
        return;
    env = global->SetTexture(ClipTextureID(), &texture);
    if (env == nullptr)
        return;
    env->SetTexGen(kEyeLinearTexGen);
    env->SetMatrixProperty(MakeBuiltinMatrixPropertyID(kShaderMatGUIClip));
}

Texture2D* MakeClipTexture()
{
    Texture2D* texture = NewTexture2DFromCode(4);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kGUIHideFlags);
    if (!texture->InitTexture(kClipTextureSize, kClipTextureSize, kTexFormatAlpha8, 0, 1))
        return texture;
    texture->SetFilterMode(kTexFilterNearest);
    texture->SetWrapMode(kTexWrapClamp);
    if (uint8_t* pixel = texture->GetRawImageData(0))
        for (int y = 0; y < kClipTextureSize; ++y)
            for (int x = 0; x < kClipTextureSize; ++x)
                *pixel++ = GUIClipTexturePixel(x, y);
    texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

Halvo::Material* GetOrMakeMaterial(MaterialSlot& slot, const char* shaderName)
{
    if (slot.material != nullptr && Object::FindLoadedObjectByID(slot.id) == slot.material)
        return slot.material;
    Shader* shader =
        static_cast<Shader*>(ResourceManager::GetResource(GetResourceManager(), CLASS_Shader, shaderName));
    Halvo::Material* material = Halvo::Material::CreateMaterial(shader, kGUIHideFlags);
    slot.material = material;
    slot.id = material != nullptr ? material->GetInstanceID() : 0;
    InitializeGUIClipTexture();
    return material;
}
} // namespace

unsigned char GUIClipTexturePixel(int x, int y)
{
    return x > 0 && y > 0 && x != kClipTextureSize - 1 && y != kClipTextureSize - 1 ? 255 : 0;
}

Texture2D* GetGUIClipTexture()
{
    Texture2D* texture = Alive<Texture2D>(gClipTexture);
    if (texture == nullptr)
    {
        texture = MakeClipTexture();
        gClipTexture = texture != nullptr ? texture->GetInstanceID() : 0;
    }
    // The global sheet may have been emptied (shader library clean-up) while the texture lived on.
    if (texture != nullptr)
        BindGlobally(*texture);
    return texture;
}

void InitializeGUIClipTexture()
{
    GetGUIClipTexture();
}

bool IsGUIClipTextureInitialized()
{
    return Alive<Texture2D>(gClipTexture) != nullptr;
}

Halvo::Material* GetGUIBlitMaterial()
{
    return GetOrMakeMaterial(gBlitMaterial, "Internal-GUITextureBlit.shader");
}

Halvo::Material* GetGUIBlendMaterial()
{
    return GetOrMakeMaterial(gBlendMaterial, "Internal-GUITextureClip.shader");
}

Halvo::Material* GetGUITextMaterial()
{
    return GetOrMakeMaterial(gTextMaterial, "Internal-GUITextureClipText.shader");
}

Matrix4x4f MakeGUIClipTextureMatrix(const Rectf& r)
{
    // A side without length would give an infinite scale (and NaN at 0): every point goes to coordinate 0
    // instead, the border column or row, which is transparent.
    const float sx = r.width > 0.0f ? 0.875f / r.width : 0.0f;
    const float sy = r.height > 0.0f ? 0.875f / r.height : 0.0f;
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = sx;
    m.Get(1, 1) = sy;
    m.Get(0, 3) = r.width > 0.0f ? 0.0625f - sx * r.x : 0.0f;
    m.Get(1, 3) = r.height > 0.0f ? 0.0625f - sy * r.y : 0.0f;
    m.Get(2, 2) = 0.0f;
    m.Get(2, 3) = 1.0f;
    m.Get(3, 3) = 1.0f;
    return m;
}

void SetGUIClipRect(const Rectf& r)
{
    // Every drawing operation sets the clip, mostly to the rect already active.
    if (r.x != gActiveClipRect.x || r.y != gActiveClipRect.y || r.width != gActiveClipRect.width ||
        r.height != gActiveClipRect.height)
    {
        gActiveClipRect = r;
        gActiveClipMatrix = MakeGUIClipTextureMatrix(r);
    }
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    // Writing the device's matrix costs more than looking at the entries that can differ.
    const Matrix4x4f& current = device->GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip);
    const Matrix4x4f& m = gActiveClipMatrix;
    if (current.m_Data[0] != m.m_Data[0] || current.m_Data[5] != m.m_Data[5] ||
        current.m_Data[12] != m.m_Data[12] || current.m_Data[13] != m.m_Data[13] ||
        current.m_Data[10] != m.m_Data[10] || current.m_Data[14] != m.m_Data[14] ||
        current.m_Data[15] != m.m_Data[15])
        device->GetBuiltinParamValues().SetMatrixParam(kShaderMatGUIClip, m);
}

const Rectf& GetGUIClipRect()
{
    return gActiveClipRect;
}
