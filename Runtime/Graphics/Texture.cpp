/*
 * Keeps what textures of all kinds share: the device id and its way back to the texture, the
 * sampler settings, and the notices to linked texture environments. A setter that changes a value
 * runs ApplySettings, which gets the id from GetTextureID, hands the sampler state to the device
 * and then reports the mip bias. The id map, the mip limit and the two notify functions are
 * process-wide and have no lock. A changed mip limit or a device restore reaches each loaded
 * texture through UploadAgain and the virtual ReuploadToGfxDevice.
 */
#include "Runtime/Graphics/Texture.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "core-math/ColorSpace.h"

namespace
{
int gGlobalMipLimit = 0;
TexEnvUVScaleFunc gTexEnvUVScale = nullptr;
TexEnvMipBiasFunc gTexEnvMipBias = nullptr;

std::unordered_map<TextureID, Texture*>& TextureIDMap()
{
    // Built on first use, so a texture made during another file's static initialisation still
    // finds a constructed map.
    static std::unordered_map<TextureID, Texture*> map;
    return map;
}

void UploadAgain(bool sorted)
{
    dynamic_array<Object*> textures(kMemTextureTemp);
    Object::FindObjectsOfType(CLASS_Texture, &textures, false);
    std::vector<InstanceID> ids;
    for (Object* object : textures)
        ids.push_back(object->GetInstanceID());
    if (sorted)
        std::sort(ids.begin(), ids.end());
    for (InstanceID id : ids)
    {
        // An upload may destroy other objects; resolve each id again.
        Object* object = Object::FindLoadedObjectByID(id);
        if (object != nullptr)
            static_cast<Texture*>(object)->ReuploadToGfxDevice();
    }
}
} // namespace

Texture::Texture(MemoryLabel label)
    : NamedObject(label), m_LightmapFormat(0), m_ColorSpace(0), m_TexID(0), m_UVScaleX(1.0f), m_UVScaleY(1.0f),
      m_TexelSizeX(1.0f), m_TexelSizeY(1.0f)
{
    // Stays 0 while there is no device; GetTextureID then makes and registers the id later.
    m_TexID = NewTextureID();
    if (m_TexID != 0)
        TextureIDMap()[m_TexID] = this;
}

Texture::~Texture()
{
    if (m_TexID != 0)
    {
        // The map entry goes before the id is given back, so a reused id cannot lead to this dying
        // texture.
        UnregisterTextureID(m_TexID);
        if (GfxDevice* device = GetGraphicsDevice())
            device->FreeTextureID(m_TexID);
    }
    m_TexEnvUsers.Clear();
}

TextureID Texture::NewTextureID()
{
    GfxDevice* device = GetGraphicsDevice();
    return device != nullptr ? device->CreateTextureID() : 0;
}

void Texture::RegisterTextureID(TextureID id)
{
    if (id != 0)
        TextureIDMap()[id] = this;
}

void Texture::UnregisterTextureID(TextureID id)
{
    auto& map = TextureIDMap();
    auto found = map.find(id);
    // Another texture may have registered the same id since; its entry must stay.
    if (found != map.end() && found->second == this)
        map.erase(found);
}

Texture* Texture::FindTextureByID(TextureID id)
{
    if (id == 0)
        return nullptr;
    auto& map = TextureIDMap();
    auto found = map.find(id);
    return found != map.end() ? found->second : nullptr;
}

int Texture::GetClassID() const
{
    return CLASS_Texture;
}

void Texture::CheckConsistency()
{
    NamedObject::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

bool Texture::IsLeafForGarbageCollection() const
{
    return true;
}

TextureDimension Texture::GetDimension() const
{
    return kTexDim2D;
}

bool Texture::ExtractImage(ImageReference&, int) const
{
    return false;
}

TextureID Texture::GetTextureID() const
{
    // m_TexID is mutable so that this const getter can make it late. Without a device the answer
    // is 0 and the next call tries again.
    if (m_TexID == 0)
    {
        m_TexID = NewTextureID();
        if (m_TexID != 0)
            TextureIDMap()[m_TexID] = const_cast<Texture*>(this);
    }
    return m_TexID;
}

bool Texture::HasMipMap() const
{
    return false;
}

int Texture::GetActiveTextureColorSpace() const
{
    return ::GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

void Texture::ApplySettingsToID(TextureID id, bool hasMipMap) const
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr || id == 0)
        return;
    const TextureSettings& settings = m_TextureSettings;
    int minAniso = 1;
    int maxAniso = 16;
    TextureSettings::GetAnisoLimits(minAniso, maxAniso);
    int aniso = settings.m_Aniso;
    // A level of 0 and nearest filtering both switch anisotropy off, even below the minimum; other
    // levels are clamped. With limits 2 and 8, a stored 1 becomes 2, 12 becomes 8 and 0 becomes 1.
    if (aniso == 0 || settings.m_FilterMode == TextureSettings::kFilterNearest)
        aniso = 1;
    else if (aniso < minAniso)
        aniso = minAniso;
    else if (aniso > maxAniso)
        aniso = maxAniso;
    device->SetTextureParams(id, GetDimension(), static_cast<TextureFilterMode>(settings.m_FilterMode),
                             static_cast<TextureWrapMode>(settings.m_WrapMode), aniso, hasMipMap,
                             GetActiveTextureColorSpace());
}

void Texture::ApplySettings()
{
    ApplySettingsToID(GetTextureID(), HasMipMap());
    NotifyMipBiasChanged();
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(int space)
{
    if (m_ColorSpace == space)
        return;
    m_ColorSpace = space;
    ApplySettings();
}

void Texture::AddTexEnvUser(ListNode<Glazework::TexEnv>& node)
{
    m_TexEnvUsers.PushFront(node);
}

void Texture::NotifyUVScaleChanged()
{
    if (gTexEnvUVScale == nullptr)
        return;
    // The list is a ring with m_TexEnvUsers as its end mark. The next link is read after the
    // callback returns, so a callback must leave its own node linked.
    for (LinkedListElement* e = m_TexEnvUsers.next; e != &m_TexEnvUsers; e = e->next)
        gTexEnvUVScale(static_cast<ListNode<Glazework::TexEnv>*>(e)->GetData(), m_UVScaleX, m_UVScaleY);
}

void Texture::NotifyMipBiasChanged()
{
    if (gTexEnvMipBias == nullptr)
        return;
    for (LinkedListElement* e = m_TexEnvUsers.next; e != &m_TexEnvUsers; e = e->next)
        gTexEnvMipBias(static_cast<ListNode<Glazework::TexEnv>*>(e)->GetData(), m_TextureSettings.m_MipBias);
}

void Texture::SetTexEnvNotifyFuncs(TexEnvUVScaleFunc uvScale, TexEnvMipBiasFunc mipBias)
{
    gTexEnvUVScale = uvScale;
    gTexEnvMipBias = mipBias;
}

void Texture::SetGlobalMipLimit(int limit, bool reload)
{
    if (limit == gGlobalMipLimit)
        return;
    // Stored before the upload, because uploads read the limit through GetGlobalMipLimit. Without
    // reload, loaded textures keep their present device copy until they are next uploaded.
    gGlobalMipLimit = limit;
    if (reload)
        UploadAgain(false);
}

int Texture::GetGlobalMipLimit()
{
    return gGlobalMipLimit;
}

void Texture::ReuploadAllTextures()
{
    UploadAgain(true);
}

void RegisterClass_Texture()
{
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    Object::RegisterClass(CLASS_Texture, CLASS_NamedObject, "Texture", static_cast<int>(sizeof(Texture)),
                          &ProduceAbstractObject, true);
}
