/*
 * Holds a material's values twice: as saved values, which are stored with the asset and survive a
 * change of shader, and as a live property sheet, which passes are applied with. The sheet is
 * built on first use from the shader's own sheet with the saved values laid over it, and is
 * dropped when the shader changes or the object is loaded. Setters write to both sides, colours
 * being kept as given in the saved values and converted for the sheet in linear colour space. For
 * serialization the saved maps pass through stored forms keyed by property name.
 */
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "External/glazework/Library/IntShader.h"
#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/SubShader.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/ColorSpace.h"

namespace Halvo
{

// The sRGB decoding curve, continued above 1 by a plain power so that bright values are not
// clamped. For example 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, about 0.214. Negative input takes
// the linear branch and stays negative.
float GammaToLinearSpace(float x)
{
    if (x <= 0.04045f)
        return x / 12.92f;
    if (x < 1.0f)
        return std::pow((x + 0.055f) / 1.055f, 2.4f);
    return std::pow(x, 2.4f);
}

// Inverse of GammaToLinearSpace for values from 0 up: 0.214 comes back as about 0.5, and above 1
// the exponent 0.41666666 undoes the power 2.4. Negative input gives 0, so negative values do not
// survive a round trip.
float LinearToGammaSpace(float x)
{
    if (x <= 0.0f)
        return 0.0f;
    if (x <= 0.0031308f)
        return x * 12.92f;
    const float p = std::pow(x, 0.41666666f);
    return x <= 1.0f ? 1.055f * p - 0.055f : p;
}

namespace
{
const char kMaterialFile[] = "Runtime/Shaders/Material.cpp";

// The stored forms of the saved maps: names instead of ids, arrays of pairs instead of maps.
typedef std::basic_string<char, std::char_traits<char>, STLAllocator<char>> StoredName;

struct FastPropertyNameField
{
    StoredName name;

    FastPropertyNameField() : name(STLAllocator<char>(kMemRenderer)) {}

    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        // Strings do not align themselves.
        transfer.Align();
    }
};

// Pivot and rotation of a saved texture entry have no field here, so they are not stored and take
// their defaults again after a read.
struct TexEnvField
{
    PPtr<Texture> m_Texture;
    Vector2f m_Scale;
    Vector2f m_Offset;

    TexEnvField() : m_Scale(1.0f, 1.0f) {}

    static const char* GetTypeString() { return "HalvoTexEnv"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Texture, "m_Texture");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Offset, "m_Offset");
    }
};

// The value is value-initialized, so a float pair starts at 0 rather than undefined.
template <class Second> struct NamedPair
{
    FastPropertyNameField first;
    Second second;

    NamedPair() : second() {}

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

template <class Second> struct NamedMapField
{
    typedef NamedPair<Second> Pair;
    typedef std::vector<Pair, STLAllocator<Pair>> Pairs;

    NamedMapField() : pairs(STLAllocator<Pair>(kMemRenderer)) {}

    Pairs pairs;

    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(pairs);
    }
};

// The field names and their order are the stored layout; changing either changes what existing
// data must look like.
struct SavedPropertiesField
{
    NamedMapField<TexEnvField> m_TexEnvs;
    NamedMapField<float> m_Floats;
    NamedMapField<ColorRGBAf> m_Colors;

    static const char* GetTypeString() { return SavedProperties::GetTypeString(); }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same<TransferFunction, TypeTreeTransfer>::value)
            transfer.SetVersion(2);
        transfer.Transfer(m_TexEnvs, "m_TexEnvs");
        transfer.Transfer(m_Floats, "m_Floats");
        transfer.Transfer(m_Colors, "m_Colors");
    }
};

void SetStoredName(FastPropertyNameField& field, ShaderPropertyID id)
{
    const char* name = Glazework::PropertyIDToName(id);
    // Assigning a null pointer to a string is undefined, so an id without a name is stored with an
    // empty one.
    field.name = name != nullptr ? name : "";
}

// Appends to the output, so the caller must pass a freshly constructed one. Pairs are added empty
// and filled in place, which spares copying their strings.
void ToStoredForm(const SavedProperties& saved, SavedPropertiesField& out)
{
    for (const auto& entry : saved.texEnvs)
    {
        out.m_TexEnvs.pairs.emplace_back();
        NamedPair<TexEnvField>& pair = out.m_TexEnvs.pairs.back();
        SetStoredName(pair.first, entry.first);
        pair.second.m_Texture = entry.second.texture;
        pair.second.m_Scale = entry.second.scale;
        pair.second.m_Offset = entry.second.offset;
    }
    for (const auto& entry : saved.floats)
    {
        out.m_Floats.pairs.emplace_back();
        SetStoredName(out.m_Floats.pairs.back().first, entry.first);
        out.m_Floats.pairs.back().second = entry.second;
    }
    for (const auto& entry : saved.colors)
    {
        out.m_Colors.pairs.emplace_back();
        SetStoredName(out.m_Colors.pairs.back().first, entry.first);
        out.m_Colors.pairs.back().second = entry.second;
    }
}

// Later duplicates of a name win, as a map insertion in stored order would leave them.
void FromStoredForm(const SavedPropertiesField& stored, SavedProperties& saved)
{
    // Values held before the read must not mix with the stored ones.
    saved.Clear();
    for (const auto& pair : stored.m_TexEnvs.pairs)
    {
        SavedTexEnv& env = saved.texEnvs[Glazework::PropertyNameToID(pair.first.name.c_str())];
        // A repeated name finds the entry its earlier pair made; starting it over leaves nothing
        // of that pair behind.
        env = SavedTexEnv();
        env.texture = pair.second.m_Texture;
        env.scale = pair.second.m_Scale;
        env.offset = pair.second.m_Offset;
    }
    for (const auto& pair : stored.m_Floats.pairs)
        saved.floats[Glazework::PropertyNameToID(pair.first.name.c_str())] = pair.second;
    for (const auto& pair : stored.m_Colors.pairs)
        saved.colors[Glazework::PropertyNameToID(pair.first.name.c_str())] = pair.second;
}

// Texture scale and offset changes reach the material that owns the sheet.
void OnSheetPropertiesChanged(Material* material)
{
    // The owner is null once a material has let go of its sheet, as ReleaseProperties sets it.
    if (material != nullptr)
        material->SetPropertiesChanged();
}

// An id rather than a pointer: if the default material is destroyed, the lookup fails and
// GetDefault makes a new one. Zero means none has been made.
InstanceID gDefaultMaterialID = 0;

bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

// Null when there is no shader or it has no parsed form; callers then add no defaults.
Glazework::PropertySheet* DefaultSheetOf(Shader* shader)
{
    if (shader == nullptr || shader->GetParsedShader() == nullptr)
        return nullptr;
    return shader->GetParsedShader()->GetDefaultProperties();
}
} // namespace

SavedProperties::SavedProperties()
    : texEnvs(std::less<ShaderPropertyID>(),
              STLAllocator<std::pair<const ShaderPropertyID, SavedTexEnv>>(kMemRenderer)),
      floats(std::less<ShaderPropertyID>(),
             STLAllocator<std::pair<const ShaderPropertyID, float>>(kMemRenderer)),
      colors(std::less<ShaderPropertyID>(),
             STLAllocator<std::pair<const ShaderPropertyID, ColorRGBAf>>(kMemRenderer))
{
}

void SavedProperties::Clear()
{
    texEnvs.clear();
    floats.clear();
    colors.clear();
}

// The changed flag starts true, so the first SetPass goes through ClearCaches and settles it.
// InitializeClass runs for every material, which just sets the same callback again.
Material::Material(MemoryLabel label)
    : NamedObject(label), m_Properties(nullptr), m_PropertiesChanged(true),
      m_PassCaches(STLAllocator<PassCacheList>(kMemRenderer)), m_FurtherCache(nullptr), m_RenderQueue(2000),
      m_Owner(0), m_LinkedShaderID(0)
{
    InitializeClass();
}

// The sheet goes first, with its owner cleared, so that it cannot report changes to a material
// that is being destroyed.
Material::~Material()
{
    ReleaseProperties();
    ClearCaches();
    UnlinkFromShader();
}

void Material::InitializeClass()
{
    Glazework::SetMaterialPropertiesChangedFunc(&OnSheetPropertiesChanged);
}

void Material::CleanupClass()
{
    if (gDefaultMaterialID != 0)
    {
        // Looks among loaded objects only, so that shutdown does not load anything just to destroy
        // it.
        if (Material* material =
                DynamicObjectCast<Material>(Object::FindLoadedObjectByID(gDefaultMaterialID)))
            DestroySingleObject(material);
    }
    gDefaultMaterialID = 0;
}

int Material::GetClassID() const
{
    return CLASS_Material;
}

// Adds the sheet when one is built; the entries of the saved maps are not added in.
size_t Material::GetRuntimeMemorySize() const
{
    size_t size = kBaseMemorySize;
    if (m_Properties != nullptr)
        size += m_Properties->GetRuntimeMemorySize();
    return size;
}

void Material::ReleaseProperties()
{
    if (m_Properties != nullptr)
    {
        // The sheet is reference counted and may outlive this call in another holder's hands.
        // Clearing the owner before the release keeps it from calling back into this material.
        m_Properties->SetOwnerMaterial(nullptr);
        m_Properties->Release();
        m_Properties = nullptr;
    }
}

void Material::UnlinkFromShader()
{
    if (m_LinkedShaderID == 0)
        return;
    // Only a shader still in memory holds the link; one that is gone took its user list with it.
    if (Shader* shader = DynamicObjectCast<Shader>(Object::FindLoadedObjectByID(m_LinkedShaderID)))
        shader->RemoveUser(this);
    m_LinkedShaderID = 0;
}

// A material is on the user list of one shader at a time, so the earlier link is removed before
// the new one is made. Linking again to the same shader does nothing, which keeps the user list
// free of a second entry.
void Material::LinkToShader(Shader* shader)
{
    if (shader == nullptr || shader->GetInstanceID() == m_LinkedShaderID)
        return;
    UnlinkFromShader();
    shader->AddUser(this);
    m_LinkedShaderID = shader->GetInstanceID();
}

// Falls back to the default shader when the reference gives nothing. Callers still check for null,
// since the default may be missing too.
Shader* Material::GetShader() const
{
    if (Shader* shader = m_Shader.Get())
        return shader;
    return Shader::GetDefault();
}

// Saved values win over the new shader's defaults: if _Color is already saved as red and the new
// shader's default is white, it stays red, and only names not yet saved are added. Values the new
// shader does not use stay saved as well, so switching back finds them again. The sheet and the
// shader link are dropped here and made anew by BuildProperties on the next access.
void Material::SetShader(Shader* shader)
{
    m_Shader = PPtr<Shader>(shader);
    m_PropertiesChanged = true;
    // Goes through GetShader, which must already see the new reference; with a null shader the
    // defaults come from the default shader.
    if (const Glazework::PropertySheet* defaults = DefaultSheetOf(GetShader()))
        AddNewPropertiesFrom(*defaults);
    ReleaseProperties();
    UnlinkFromShader();
}

int Material::GetPassCount()
{
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetParsedShader() == nullptr)
        return 0;
    // Counts the passes of the active sub-shader, not those of all sub-shaders.
    return shader->GetParsedShader()->GetActiveSubShader().GetValidPassCount();
}

const Glazework::PropertySheet* Material::GetProperties()
{
    return GetWritableProperties();
}

// Does not return null: BuildProperties makes an empty sheet when there is no shader to make one.
// The pointer is good until the next rebuild or release, so it should not be kept across a shader
// change.
Glazework::PropertySheet* Material::GetWritableProperties()
{
    if (m_Properties == nullptr)
        BuildProperties();
    return m_Properties;
}

// Makes the sheet anew from the shader and lays the saved values over it. Values that were set on
// the old sheet but have no saved entry, such as matrices, are lost.
void Material::BuildProperties()
{
    ReleaseProperties();
    Shader* shader = GetShader();
    IntShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    // A queue marked as custom outlasts rebuilds; any other is taken again from the shader, so it
    // follows a shader change.
    if ((m_RenderQueue & kCustomQueueBit) == 0)
        m_RenderQueue = parsed != nullptr ? parsed->GetQueue() : static_cast<int32_t>(kQueueGeometry);
    m_Properties = shader != nullptr ? shader->CreatePropertySheet() : nullptr;
    // Without any shader an empty sheet still answers every lookup with its default.
    if (m_Properties == nullptr)
        m_Properties = new Glazework::PropertySheet();
    m_Properties->SetOwnerMaterial(this);
    AssignDefinedPropertiesTo(*m_Properties);
    // Links only to the material's own shader. The fallback from GetShader gets no user entry for
    // it.
    if (Shader* own = m_Shader.Get())
        LinkToShader(own);
}

// Everything derived from the stored fields is dropped, since the load may have changed them. The
// next access rebuilds the sheet and the shader link.
void Material::PostLoad(int mode)
{
    NamedObject::PostLoad(mode);
    ReleaseProperties();
    m_PropertiesChanged = true;
    UnlinkFromShader();
}

void Material::Reset()
{
    NamedObject::Reset();
    // The qualified call stays with this class's PostLoad even if a derived class overrides it.
    Material::PostLoad(0);
    // The saved values must be emptied and refilled before BuildProperties, which reads them. The
    // shader reference is not touched here.
    m_SavedProperties.Clear();
    if (const Glazework::PropertySheet* defaults = DefaultSheetOf(GetShader()))
        AddNewPropertiesFrom(*defaults);
    BuildProperties();
}

// Gives back the reference held by every cached entry, then clears the changed flag, because
// nothing cached before the change is left. Empty slots are null and skipped.
void Material::ClearCaches()
{
    for (PassCacheList& list : m_PassCaches)
    {
        for (ThreadSharedObject* cached : list)
        {
            if (cached != nullptr)
                cached->Release();
        }
    }
    m_PassCaches.clear();
    if (m_FurtherCache != nullptr)
    {
        m_FurtherCache->Release();
        m_FurtherCache = nullptr;
    }
    m_PropertiesChanged = false;
}

const ChannelAssignments* Material::SetPass(int passIndex, int subShaderIndex)
{
    // Must come before the pass is applied, so that no entry cached from older values is still
    // there when it is.
    if (m_PropertiesChanged)
        ClearCaches();
    Shader* shader = GetShader();
    const Glazework::PropertySheet* sheet = GetProperties();
    return shader != nullptr ? shader->ApplyPass(subShaderIndex, passIndex, sheet) : nullptr;
}

// Another shader is applied with this material's sheet. That path leaves the caches and the
// changed flag alone, so a pending change is still seen by the next SetPass. A null shader means
// the material's own.
const ChannelAssignments* Material::SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex)
{
    if (shader == nullptr || shader == GetShader())
        return SetPass(passIndex, subShaderIndex);
    return shader->ApplyPass(subShaderIndex, passIndex, GetProperties());
}

const ChannelAssignments* Material::SetShadowCasterPass()
{
    Shader* shader = GetShader();
    const Glazework::PropertySheet* sheet = GetProperties();
    return shader != nullptr ? shader->ApplyShadowCasterPass(sheet) : nullptr;
}

// Reads the sheet without building it and says false when there is none. Callers must therefore
// get the sheet first, as SetColor, SetColorComponent and GetColor do.
bool Material::ConvertsColor(ShaderPropertyID id) const
{
    return m_Properties != nullptr && m_Properties->IsColorProperty(id) && IsLinear();
}

// Writes the saved value only where an entry exists, then the sheet in any case. A name without a
// saved entry thus lives in the sheet alone and is gone after a rebuild. The other value setters
// follow the same pattern.
void Material::SetFloat(ShaderPropertyID id, float value)
{
    SavedProperties::Floats::iterator it = m_SavedProperties.floats.find(id);
    if (it != m_SavedProperties.floats.end())
        it->second = value;
    m_PropertiesChanged = true;
    GetWritableProperties()->SetFloat(id, value);
}

float Material::GetFloat(ShaderPropertyID id)
{
    const float* value = GetProperties()->FindFloat(id);
    return value != nullptr ? *value : 0.0f;
}

// The saved colour stays as given, and the sheet gets the converted one. In linear colour space a
// colour property set to red 0.5 is saved as 0.5 and reaches the sheet as about 0.214; alpha is
// passed on unchanged. Saving the converted value would convert it a second time on the next
// rebuild.
void Material::SetColor(ShaderPropertyID id, const ColorRGBAf& color)
{
    SavedProperties::Colors::iterator it = m_SavedProperties.colors.find(id);
    if (it != m_SavedProperties.colors.end())
        it->second = color;
    m_PropertiesChanged = true;
    Glazework::PropertySheet* sheet = GetWritableProperties();
    if (ConvertsColor(id))
        sheet->SetVector(id, GammaToLinearSpace(color.r), GammaToLinearSpace(color.g),
                         GammaToLinearSpace(color.b), color.a);
    else
        sheet->SetVector(id, color.r, color.g, color.b, color.a);
}

void Material::SetColorComponent(ShaderPropertyID id, int component, float value)
{
    SavedProperties::Colors::iterator it = m_SavedProperties.colors.find(id);
    if (it != m_SavedProperties.colors.end() && component >= 0 && component < 4)
        it->second.GetPtr()[component] = value;
    m_PropertiesChanged = true;
    Glazework::PropertySheet* sheet = GetWritableProperties();
    // Component 3 is alpha and is not converted.
    const float converted = component < 3 && ConvertsColor(id) ? GammaToLinearSpace(value) : value;
    sheet->SetVectorComponent(id, component, converted);
}

// Undoes the conversion of SetColor, so the caller gets back about what was set: 0.214 in the
// sheet reads as 0.5. A missing property gives transparent black.
ColorRGBAf Material::GetColor(ShaderPropertyID id)
{
    const Vector4f* value = GetProperties()->FindVector(id);
    if (value == nullptr)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    if (ConvertsColor(id))
        return ColorRGBAf(LinearToGammaSpace(value->x), LinearToGammaSpace(value->y),
                          LinearToGammaSpace(value->z), value->w);
    return ColorRGBAf(value->x, value->y, value->z, value->w);
}

// Needs 16 readable floats. There is no saved map for matrices, so the value is neither stored nor
// kept when the sheet is rebuilt.
void Material::SetMatrix(ShaderPropertyID id, const float* values)
{
    GetWritableProperties()->SetFloatArray(id, 16, values);
}

void Material::SetTexture(ShaderPropertyID id, Texture* texture)
{
    SavedProperties::TexEnvs::iterator it = m_SavedProperties.texEnvs.find(id);
    if (it != m_SavedProperties.texEnvs.end())
        it->second.texture = PPtr<Texture>(texture);
    m_PropertiesChanged = true;
    GetWritableProperties()->SetTexture(id, texture);
}

// Unlike the other getters this answers from the saved values, so it can be const and builds no
// sheet. A texture set under a name without a saved entry is not found here.
Texture* Material::GetTexture(ShaderPropertyID id) const
{
    SavedProperties::TexEnvs::const_iterator it = m_SavedProperties.texEnvs.find(id);
    return it != m_SavedProperties.texEnvs.end() ? it->second.texture.Get() : nullptr;
}

void Material::SetTextureScale(ShaderPropertyID id, const Vector2f& scale)
{
    SavedProperties::TexEnvs::iterator it = m_SavedProperties.texEnvs.find(id);
    if (it != m_SavedProperties.texEnvs.end())
        it->second.scale = scale;
    m_PropertiesChanged = true;
    GetWritableProperties()->SetTextureScale(id, scale.x, scale.y);
}

void Material::SetTextureOffset(ShaderPropertyID id, const Vector2f& offset)
{
    SavedProperties::TexEnvs::iterator it = m_SavedProperties.texEnvs.find(id);
    if (it != m_SavedProperties.texEnvs.end())
        it->second.offset = offset;
    m_PropertiesChanged = true;
    GetWritableProperties()->SetTextureOffset(id, offset.x, offset.y);
}

void Material::SetTextureScaleOffsetComponent(ShaderPropertyID id, int component, float value)
{
    SavedProperties::TexEnvs::iterator it = m_SavedProperties.texEnvs.find(id);
    if (it != m_SavedProperties.texEnvs.end() && component >= 0 && component < 4)
    {
        // Components are scale x, scale y, offset x, offset y.
        Vector2f& target = component < 2 ? it->second.scale : it->second.offset;
        // The low bit picks the axis: component 3 is not below 2, so it goes to the offset, and 3
        // & 1 = 1 selects y.
        target[component & 1] = value;
    }
    m_PropertiesChanged = true;
    GetWritableProperties()->SetTextureScaleOffsetComponent(id, component, value);
}

// The angle is saved in memory and survives a rebuild of the sheet, but the stored form has no
// field for it.
void Material::SetTextureRotation(ShaderPropertyID id, float degrees)
{
    SavedProperties::TexEnvs::iterator it = m_SavedProperties.texEnvs.find(id);
    if (it != m_SavedProperties.texEnvs.end())
        it->second.rotation = degrees;
    m_PropertiesChanged = true;
    GetWritableProperties()->SetTextureRotation(id, degrees);
}

Vector2f Material::GetTextureScale(ShaderPropertyID id)
{
    const Glazework::TexEnv* env = GetProperties()->GetTexEnv(id);
    // A missing texture property reads as unscaled; with the zero offset of GetTextureOffset that
    // is the identity placement.
    return env != nullptr ? Vector2f(env->GetScaleX(), env->GetScaleY()) : Vector2f(1.0f, 1.0f);
}

Vector2f Material::GetTextureOffset(ShaderPropertyID id)
{
    const Glazework::TexEnv* env = GetProperties()->GetTexEnv(id);
    return env != nullptr ? Vector2f(env->GetOffsetX(), env->GetOffsetY()) : Vector2f(0.0f, 0.0f);
}

bool Material::HasProperty(ShaderPropertyID id)
{
    return GetProperties()->HasProperty(id);
}

int Material::GetActualRenderQueue()
{
    // Called for its side effect: building the sheet settles m_RenderQueue from the shader.
    // Without it a fresh material would answer with its initial 2000.
    GetProperties();
    return m_RenderQueue & kQueueMask;
}

// Adds the properties the material has no saved value for. Map insertion leaves existing keys
// alone, which is what lets saved values survive SetShader.
void Material::AddNewPropertiesFrom(const Glazework::PropertySheet& sheet)
{
    for (const auto& entry : sheet.GetFloats())
        m_SavedProperties.floats.insert(entry);

    // The "_ST" and "_TexelSize" vectors belong to their texture properties, not to the colours.
    std::vector<ShaderPropertyID, STLAllocator<ShaderPropertyID>> textureVectors{
        STLAllocator<ShaderPropertyID>(kMemRendererTemp)};
    for (const auto& entry : sheet.GetTexEnvs())
    {
        const char* name = Glazework::PropertyIDToName(entry.first);
        if (name == nullptr)
            continue;
        // For _MainTex this excludes _MainTex_ST and _MainTex_TexelSize. Saved as colours, they
        // would be written back over the sheet's own vectors by AssignDefinedPropertiesTo.
        const std::string base(name);
        textureVectors.push_back(Glazework::PropertyNameToID((base + "_ST").c_str()));
        textureVectors.push_back(Glazework::PropertyNameToID((base + "_TexelSize").c_str()));
    }
    for (const auto& entry : sheet.GetVectors())
    {
        if (std::find(textureVectors.begin(), textureVectors.end(), entry.first) != textureVectors.end())
            continue;
        const Vector4f& v = entry.second;
        m_SavedProperties.colors.insert(std::make_pair(entry.first, ColorRGBAf(v.x, v.y, v.z, v.w)));
    }

    for (const auto& entry : sheet.GetTexEnvs())
    {
        if (m_SavedProperties.texEnvs.count(entry.first) != 0)
            continue;
        // Scale is on the diagonal and offset in the fourth column: a texture tiled twice in x and
        // shifted by 0.5 has 2 at (0, 0) and 0.5 at (0, 3). The texture reference itself is not
        // taken over and stays empty.
        const Matrix4x4f& matrix = entry.second.texEnv.GetTextureMatrix();
        SavedTexEnv saved;
        saved.scale = Vector2f(matrix.Get(0, 0), matrix.Get(1, 1));
        saved.offset = Vector2f(matrix.Get(0, 3), matrix.Get(1, 3));
        m_SavedProperties.texEnvs.insert(std::make_pair(entry.first, saved));
    }
}

// Walks the properties the sheet has, not the saved ones, so saved values the shader does not know
// are left out. A property without a saved value keeps what the shader's sheet gave it.
void Material::AssignDefinedPropertiesTo(Glazework::PropertySheet& sheet)
{
    const bool linear = IsLinear();
    // Each list of ids is copied first: setting a value must not walk the map being set.
    std::vector<ShaderPropertyID, STLAllocator<ShaderPropertyID>> ids{
        STLAllocator<ShaderPropertyID>(kMemRendererTemp)};
    for (const auto& entry : sheet.GetFloats())
        ids.push_back(entry.first);
    for (ShaderPropertyID id : ids)
    {
        SavedProperties::Floats::const_iterator it = m_SavedProperties.floats.find(id);
        if (it != m_SavedProperties.floats.end())
            sheet.SetFloat(id, it->second);
    }
    ids.clear();
    for (const auto& entry : sheet.GetVectors())
        ids.push_back(entry.first);
    for (ShaderPropertyID id : ids)
    {
        SavedProperties::Colors::const_iterator it = m_SavedProperties.colors.find(id);
        if (it == m_SavedProperties.colors.end())
            continue;
        // A copy, so that the conversion does not reach the saved colour.
        ColorRGBAf c = it->second;
        if (linear && sheet.IsColorProperty(id))
        {
            c.r = GammaToLinearSpace(c.r);
            c.g = GammaToLinearSpace(c.g);
            c.b = GammaToLinearSpace(c.b);
        }
        sheet.SetVector(id, c.r, c.g, c.b, c.a);
    }
    ids.clear();
    for (const auto& entry : sheet.GetTexEnvs())
        ids.push_back(entry.first);
    for (ShaderPropertyID id : ids)
    {
        SavedProperties::TexEnvs::const_iterator it = m_SavedProperties.texEnvs.find(id);
        if (it == m_SavedProperties.texEnvs.end())
            continue;
        const SavedTexEnv& env = it->second;
        sheet.SetTextureWithPlacement(id, env.texture.Get(), env.scale.x, env.scale.y, env.offset.x,
                                      env.offset.y, env.pivot.x, env.pivot.y, env.rotation);
    }
}

// The id is assigned before Reset and PostLoad run. PostLoad drops the sheet that Reset built, so
// the material comes back without one and builds it on first use.
Material* Material::CreateMaterialObject(int mode)
{
    Material* material = static_cast<Material*>(ProduceObject<Material>(kMemRenderer, CreateAndRegister));
    Object::AllocateAndAssignInstanceID(material);
    material->Reset();
    material->PostLoad(mode);
    return material;
}

Material* Material::CreateMaterial(Shader* shader, int hideFlags)
{
    Material* material = CreateMaterialObject(0);
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetName(shader->GetName());
    material->m_Shader = PPtr<Shader>(shader);
    // Creation filled the saved values from the default shader; they are emptied so that the
    // defaults of the given shader are not kept out by them.
    material->m_SavedProperties.Clear();
    if (const Glazework::PropertySheet* defaults = DefaultSheetOf(material->GetShader()))
        material->AddNewPropertiesFrom(*defaults);
    material->BuildProperties();
    return material;
}

// The new shader gets the same hide flags as the material. A null text is treated as an empty one.
Material* Material::CreateMaterialWithShaderText(const char* shaderText, int hideFlags)
{
    Shader* shader = static_cast<Shader*>(ProduceObject<Shader>(kMemRenderer, CreateAndRegister));
    Object::AllocateAndAssignInstanceID(shader);
    shader->Reset();
    shader->SetHideFlags(hideFlags);
    // The text is only stored here: PostLoad parses it, once, so a text that does not parse is reported
    // once rather than by SetScript and again by PostLoad.
    shader->SetScriptText(
        TextAsset::ScriptString(shaderText != nullptr ? shaderText : "", STLAllocator<char>(kMemTextAsset)));
    shader->PostLoad(4);
    return CreateMaterial(shader, hideFlags);
}

Material* Material::GetDefault()
{
    // The id may name a material that has since been destroyed, so the lookup can give null and a
    // new default is made.
    Material* material = gDefaultMaterialID != 0
                             ? DynamicObjectCast<Material>(Object::FindObjectByID(gDefaultMaterialID))
                             : nullptr;
    if (material == nullptr)
    {
        material = CreateMaterialObject(4);
        material->SetHideFlags(13);
        gDefaultMaterialID = material->GetInstanceID();
    }
    return material;
}

// Gives a renderer its own copy of a material. With renderer 42, a material owned by 0 is copied
// and the copy owned by 42; passing that copy in again returns it as it is. The caller must
// therefore keep the returned material, or the next call copies again.
Material* Material::GetInstantiatedMaterial(Material* material, const Object* renderer, bool quiet)
{
    if (material == nullptr)
        material = GetBuiltinResource<Material>("Default-Diffuse.mat");
    // Without the built-in asset the copy is made of the default material rather than of nothing.
    if (material == nullptr)
        material = GetDefault();

    // A null renderer counts as owner 0, so a material without an owner is returned uncopied.
    const InstanceID rendererID = renderer != nullptr ? renderer->GetInstanceID() : 0;
    if (material->m_Owner == rendererID)
        return material;

    if (!quiet && !IsGameRunning())
        LogMessage("Instantiating material due to calling renderer.material during edit mode. This will leak "
                   "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                   0, kMaterialFile, __LINE__, kLogModeError, rendererID);

    // Procedural materials would clone themselves; that class is not registered in this player, so no
    // source can be one and every source is copied as a plain material.
    HalvoAssert(material->GetClassID() != CLASS_ProceduralMaterial);
    Material* copy = CreateMaterialObject(4);
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_Owner = rendererID;
    // The reset built a sheet for the default shader; the copy's comes from the source or a rebuild.
    copy->ReleaseProperties();
    copy->m_PropertiesChanged = true;
    // Copying the sheet carries over values that have no saved entry, such as matrices. If the
    // source has no sheet yet, the copy builds its own on first use.
    if (material->m_Properties != nullptr)
    {
        copy->m_Properties = new Glazework::PropertySheet(*material->m_Properties);
        // Changes to the new sheet must mark the copy, not the source.
        copy->m_Properties->SetOwnerMaterial(copy);
    }
    // Copied whole, so a queue marked as custom stays custom on the copy.
    copy->m_RenderQueue = material->m_RenderQueue;
    copy->m_SavedProperties.texEnvs = material->m_SavedProperties.texEnvs;
    copy->m_SavedProperties.floats = material->m_SavedProperties.floats;
    copy->m_SavedProperties.colors = material->m_SavedProperties.colors;
    // BuildProperties normally makes this link, but it does not run while the copied sheet is in
    // place.
    if (Shader* shader = copy->m_Shader.Get())
        copy->LinkToShader(shader);
    return copy;
}

// One routine serves reading and writing, so both use the same field order. Writing fills the
// stored form before the transfer, and reading converts it back afterwards.
template <class TransferFunction> void Material::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Shader, "m_Shader");
    SavedPropertiesField stored;
    if constexpr (!TransferFunction::IsReading())
        ToStoredForm(m_SavedProperties, stored);
    transfer.Transfer(stored, "m_SavedProperties");
    if constexpr (TransferFunction::IsReading())
        FromStoredForm(stored, m_SavedProperties);
}

void Material::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Material::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
    // The sheet still holds the old values at this point; PostLoad drops it, so it has to follow
    // the read.
    m_PropertiesChanged = true;
}

// Visits just the object references, the shader and the saved textures. It works on the live map,
// so keys, placement and rotation stay as they are.
void Material::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    transfer.Transfer(m_Shader, "m_Shader");
    for (auto& entry : m_SavedProperties.texEnvs)
        transfer.Transfer(entry.second.texture, "m_Texture");
}

void Material::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    // Version of the material's own layout, set on the root before its fields; the saved
    // properties inside carry their own version, 2.
    transfer.SetVersion(3);
    Transfer(transfer);
    transfer.EndTransfer();
}

} // namespace Halvo

void RegisterClass_Material()
{
    // The base class must be registered before a class that names it as its parent. The check
    // avoids registering it twice.
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    Object::RegisterClass(CLASS_Material, CLASS_NamedObject, "Material",
                          static_cast<int>(sizeof(Halvo::Material)), &ProduceObject<Halvo::Material>, false);
}
