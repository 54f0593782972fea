/*
 * Stores property values by id and resolves a property to the value a draw uses. A texture entry
 * holds an environment and pointers to two vectors, its scale and offset and its texel size, which
 * live in the sheet's own vector map or in the device's built-in values. The texture setters
 * change the environment first and then write the result through those pointers, so both forms
 * must be kept in step. The Lookup functions take built-in ids from the device and other ids from
 * the given sheet, then from the global sheet, and end with a default.
 */
#include "External/glazework/Library/PropertySheet.h"

#include <cstring>
#include <string>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Library/TexEnvTexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
Glazework::MaterialPropertiesChangedFunc gMaterialPropertiesChanged = nullptr;

// Fallback of LookupFloatArray. It has static storage, so the pointer handed out stays valid, and
// its 16 values are the reason a request is capped at 16.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

template <class Map> typename Map::allocator_type MapAllocator()
{
    return typename Map::allocator_type(Glazework::kMemShaderLibrary);
}

// A property that declares no dimension (one made by setting a texture on an undeclared name, or the
// device's built-in environments) takes any texture, as "any" does.
bool AcceptsDimension(int propertyDimension, int textureDimension)
{
    return propertyDimension == kTexDimNone || propertyDimension == kTexDimAny ||
           propertyDimension == textureDimension;
}

// Here "any" is the wish of the one asking, unlike in AcceptsDimension, where it is what the
// property declares. Otherwise the dimension of the bound texture must be exactly the one asked
// for.
bool DimensionMatches(const Glazework::TexEnv& env, int dimension)
{
    return dimension == kTexDimAny || env.GetBoundDimension() == dimension;
}
} // namespace

namespace Glazework
{
PropertySheet::PropertySheet()
    : m_Floats(MapAllocator<Floats>()), m_Vectors(MapAllocator<Vectors>()),
      m_FloatArrays(MapAllocator<FloatArrays>()), m_FloatStore(kMemShaderLibrary),
      m_TexEnvs(MapAllocator<TexEnvs>()), m_ColorProperties(ColorSet::allocator_type(kMemShaderLibrary)),
      m_OwnerMaterial(nullptr)
{
}

// Plain values are copied as they are, but texture entries are built anew, because the pointers in
// the old ones lead to the vectors of the other sheet. The copy starts without an owner material.
PropertySheet::PropertySheet(const PropertySheet& other)
    : ThreadSharedObject(), m_Floats(other.m_Floats), m_Vectors(other.m_Vectors),
      m_FloatArrays(other.m_FloatArrays), m_FloatStore(other.m_FloatStore),
      m_TexEnvs(MapAllocator<TexEnvs>()), m_ColorProperties(other.m_ColorProperties), m_OwnerMaterial(nullptr)
{
    for (TexEnvs::const_iterator it = other.m_TexEnvs.begin(); it != other.m_TexEnvs.end(); ++it)
    {
        TexEnvProperty& entry = m_TexEnvs
                                    .emplace(std::piecewise_construct, std::forward_as_tuple(it->first),
                                             std::forward_as_tuple(it->second.texEnv))
                                    .first->second;
        entry.texEnv.SetOwnerSheet(this);
        // The vectors were copied in the initializer list, so linking finds them by id and keeps
        // their values instead of adding initial ones.
        LinkTexEnvVectors(it->first, entry);
        // Copying through the links matters when one sheet's pointer leads to the device and the
        // other's to its own map, for instance when the first was linked before a device existed.
        if (entry.scaleOffset != nullptr && it->second.scaleOffset != nullptr)
            *entry.scaleOffset = *it->second.scaleOffset;
        if (entry.texelSize != nullptr && it->second.texelSize != nullptr)
            *entry.texelSize = *it->second.texelSize;
        entry.texEnv.SetScaleOffsetVector(entry.scaleOffset);
    }
}

// Clearing in the body means the vectors the environments point to still exist while they unlink.
PropertySheet::~PropertySheet()
{
    // The environments unlink themselves from their textures as the map destroys them.
    m_TexEnvs.clear();
}

void PropertySheet::SetFloat(ShaderPropertyID id, float value)
{
    m_Floats[id] = value;
}

void PropertySheet::SetVector(ShaderPropertyID id, const Vector4f& value)
{
    // An existing vector is overwritten where it lies, so a texture entry linked to it sees the
    // new value. For a scale and offset vector, the next SetTexture on that property writes over
    // it again.
    m_Vectors[id] = value;
}

void PropertySheet::SetVectorComponent(ShaderPropertyID id, int component, float value)
{
    if (component < 0 || component > 3)
    {
        ErrorString(FormatString("Vector component %d is out of range", component));
        return;
    }
    // A missing vector starts as zeros: setting component 2 to 5 on a new id stores (0, 0, 5, 0).
    Vectors::iterator it = m_Vectors.find(id);
    if (it == m_Vectors.end())
        it = m_Vectors.insert(Vectors::value_type(id, Vector4f(0.0f, 0.0f, 0.0f, 0.0f))).first;
    (&it->second.x)[component] = value;
}

// Arrays of all ids share one store and are found by offset and count. The values must not come
// from this sheet's own store, since growing it can move the memory they are read from.
void PropertySheet::SetFloatArray(ShaderPropertyID id, int count, const float* values)
{
    if (count < 0 || (count > 0 && values == nullptr))
    {
        ErrorString(
            FormatString("Invalid float array of %d values for property '%s'", count, PropertyIDToName(id)));
        return;
    }
    FloatArrays::iterator it = m_FloatArrays.find(id);
    // With two arrays of 4 at offsets 0 and 4, growing the first to 8 places it at offset 8 and
    // makes the store 16 long. An array that is no longer than before is written in place.
    if (it == m_FloatArrays.end() || it->second.count < count)
    {
        // A grown array moves to the end; its old space stays unused.
        const FloatArray placed = {static_cast<int32_t>(m_FloatStore.size()), count};
        m_FloatStore.resize_uninitialized(m_FloatStore.size() + static_cast<size_t>(count));
        if (it == m_FloatArrays.end())
            it = m_FloatArrays.insert(FloatArrays::value_type(id, placed)).first;
        else
            it->second = placed;
    }
    if (count > 0)
        std::memcpy(m_FloatStore.data() + it->second.offset, values,
                    sizeof(float) * static_cast<size_t>(count));
    // Only the current length is kept, not the space reserved, so the growth test above compares
    // with the last length set.
    it->second.count = count;
}

const float* PropertySheet::GetFloatArray(ShaderPropertyID id, int* outCount) const
{
    const FloatArrays::const_iterator it = m_FloatArrays.find(id);
    if (it == m_FloatArrays.end())
    {
        if (outCount != nullptr)
            *outCount = 0;
        return nullptr;
    }
    if (outCount != nullptr)
        *outCount = it->second.count;
    // The pointer leads into the shared store and must not be kept across a SetFloatArray on any
    // id, which can move the store.
    return m_FloatStore.data() + it->second.offset;
}

// Answers a pointer so that a stored 0 can be told from a missing value; the lookups go on to the
// global sheet only on null.
const float* PropertySheet::FindFloat(ShaderPropertyID id) const
{
    const Floats::const_iterator it = m_Floats.find(id);
    return it != m_Floats.end() ? &it->second : nullptr;
}

const Vector4f* PropertySheet::FindVector(ShaderPropertyID id) const
{
    const Vectors::const_iterator it = m_Vectors.find(id);
    return it != m_Vectors.end() ? &it->second : nullptr;
}

// Vectors added by linking count as well: once a texture entry exists, the id of its scale and
// offset vector is also found here, unless that vector belongs to the device.
bool PropertySheet::HasProperty(ShaderPropertyID id) const
{
    return m_Floats.count(id) != 0 || m_Vectors.count(id) != 0 || m_FloatArrays.count(id) != 0 ||
           m_TexEnvs.count(id) != 0;
}

TexEnv* PropertySheet::GetTexEnv(ShaderPropertyID id)
{
    const TexEnvs::iterator it = m_TexEnvs.find(id);
    return it != m_TexEnvs.end() ? &it->second.texEnv : nullptr;
}

const TexEnv* PropertySheet::GetTexEnv(ShaderPropertyID id) const
{
    const TexEnvs::const_iterator it = m_TexEnvs.find(id);
    return it != m_TexEnvs.end() ? &it->second.texEnv : nullptr;
}

TexEnvProperty* PropertySheet::GetTexEnvProperty(ShaderPropertyID id)
{
    const TexEnvs::iterator it = m_TexEnvs.find(id);
    return it != m_TexEnvs.end() ? &it->second : nullptr;
}

TexEnvProperty& PropertySheet::GetOrCreateTexEnvProperty(ShaderPropertyID id)
{
    // The blank environment is used only for a new entry; an existing one comes back unchanged.
    return AddTexEnvProperty(id, TexEnv());
}

TexEnvProperty& PropertySheet::AddTexEnvProperty(ShaderPropertyID id, const TexEnv& env)
{
    // The first environment added for an id wins, and env is ignored when there already is one.
    // Callers can therefore repeat the call without losing a bound texture or its placement.
    TexEnvs::iterator it = m_TexEnvs.find(id);
    if (it != m_TexEnvs.end())
        return it->second;
    TexEnvProperty& entry =
        m_TexEnvs.emplace(std::piecewise_construct, std::forward_as_tuple(id), std::forward_as_tuple(env))
            .first->second;
    // The owner and the vector pointers are set on the stored entry, not on env, and linking must
    // come before SetScaleOffsetVector, which passes on the pointer that linking found.
    entry.texEnv.SetOwnerSheet(this);
    LinkTexEnvVectors(id, entry);
    entry.texEnv.SetScaleOffsetVector(entry.scaleOffset);
    return entry;
}

// Points the entry at its two companion vectors, found by name: "_MainTex" leads to "_MainTex_ST",
// starting as scale 1 and offset 0, and to "_MainTex_TexelSize", starting as all ones. The sheet's
// vectors must keep their addresses while the map grows, as the entry holds plain pointers to
// them.
void PropertySheet::LinkTexEnvVectors(ShaderPropertyID id, TexEnvProperty& entry)
{
    struct Suffix
    {
        const char* text;
        Vector4f initial;
        // Says which pointer of the entry to fill, so one loop serves both suffixes.
        Vector4f* TexEnvProperty::*pointer;
    };
    const Suffix suffixes[2] = {
        {"_ST", Vector4f(1.0f, 1.0f, 0.0f, 0.0f), &TexEnvProperty::scaleOffset},
        {"_TexelSize", Vector4f(1.0f, 1.0f, 1.0f, 1.0f), &TexEnvProperty::texelSize},
    };
    // A built-in id may come without any name lookup before it; the suffix test needs the tables.
    BuildBuiltinParamTables();
    const std::string base = PropertyIDToName(id);
    for (const Suffix& suffix : suffixes)
    {
        if (entry.*suffix.pointer != nullptr)
            continue;
        const std::string name = base + suffix.text;
        int builtin = -1;
        GfxDevice* device = GetGraphicsDevice();
        // Without a device the sheet keeps the vector itself.
        if (device != nullptr && FindBuiltinVector(name.c_str(), &builtin))
        {
            // The device has one such vector for all sheets, so sheets linked to it write to the
            // same place and the last write is the one seen.
            entry.*suffix.pointer = &device->GetBuiltinParamValues().GetWritableVectorParam(builtin);
            continue;
        }
        // Registers the name if it is new, so adding a texture property can use up to two user
        // ids.
        const ShaderPropertyID vectorID = PropertyNameToID(name.c_str());
        Vectors::iterator it = m_Vectors.find(vectorID);
        // A vector that was set before its texture property existed keeps its value; the initial
        // one is only for a missing vector.
        if (it == m_Vectors.end())
            it = m_Vectors.insert(Vectors::value_type(vectorID, suffix.initial)).first;
        entry.*suffix.pointer = &it->second;
    }
}

// Binds texture (or null) to the entry and writes its texel size; a dimension mismatch is logged, the
// texture stays bound.
static void BindTextureToEntry(ShaderPropertyID id, TexEnvProperty& entry, Texture* texture)
{
    TexEnv& env = entry.texEnv;
    if (texture != nullptr)
    {
        TextureFacts facts;
        GetTextureFacts(*texture, facts);
        // Binding comes before the callers compute the scale and offset vector, because the UV
        // scale they multiply by is read from the environment afterwards.
        env.SetTexture(facts.textureID, facts.dimension, texture, entry.scaleOffset);
        if (entry.texelSize != nullptr)
            entry.texelSize->Set(facts.texelSizeX, facts.texelSizeY, static_cast<float>(facts.dataWidth),
                                 static_cast<float>(facts.dataHeight));
        // Only a message depends on this test. A cube map set on a 2D property remains in the
        // entry, and a later LookupTexEnv for a 2D texture passes over it because the dimensions
        // differ.
        if (!AcceptsDimension(env.GetPropertyDimension(), facts.dimension))
        {
            ErrorString(
                FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                             GetTextureDimensionName(facts.dimension),
                             GetTextureDimensionName(env.GetPropertyDimension()), PropertyIDToName(id)));
        }
    }
    else
    {
        // Setting null empties the entry but does not remove it, so its links remain and
        // LookupTexEnv can still use the default texture it names. The texel size goes back to its
        // initial ones.
        env.SetTexture(0, kTexDimNone, nullptr, entry.scaleOffset);
        if (entry.texelSize != nullptr)
            entry.texelSize->Set(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

TexEnv* PropertySheet::SetTexture(ShaderPropertyID id, Texture* texture)
{
    TexEnvProperty& entry = GetOrCreateTexEnvProperty(id);
    TexEnv& env = entry.texEnv;
    BindTextureToEntry(id, entry, texture);
    // The environment keeps the plain scale while the vector gets it times the UV scale: scale 2
    // with UV scale 0.5 stores 1. The offset is stored unchanged.
    if (entry.scaleOffset != nullptr)
        entry.scaleOffset->Set(env.GetScaleX() * env.GetUVScaleX(), env.GetScaleY() * env.GetUVScaleY(),
                               env.GetOffsetX(), env.GetOffsetY());
    return &env;
}

TexEnv* PropertySheet::SetTextureWithPlacement(ShaderPropertyID id, Texture* texture, float scaleX,
                                               float scaleY, float offsetX, float offsetY, float pivotX,
                                               float pivotY, float rotation)
{
    TexEnvProperty& entry = GetOrCreateTexEnvProperty(id);
    TexEnv& env = entry.texEnv;
    BindTextureToEntry(id, entry, texture);
    // The placement must be set before the vector is written, as that is computed from what the
    // environment then answers. Pivot and rotation have no place in the vector and are held by the
    // environment alone.
    env.SetOffset(offsetX, offsetY);
    env.SetScale(scaleX, scaleY);
    env.SetPivot(pivotX, pivotY);
    env.SetRotation(rotation);
    if (entry.scaleOffset != nullptr)
        entry.scaleOffset->Set(env.GetScaleX() * env.GetUVScaleX(), env.GetScaleY() * env.GetUVScaleY(),
                               env.GetOffsetX(), env.GetOffsetY());
    return &env;
}

void PropertySheet::SetTextureScale(ShaderPropertyID id, float x, float y)
{
    TexEnvProperty& entry = GetOrCreateTexEnvProperty(id);
    entry.texEnv.SetScale(x, y);
    if (entry.scaleOffset != nullptr)
    {
        // Only x and y are written, so the offset in z and w survives. Scale 3 with UV scale 0.75
        // stores 2.25.
        entry.scaleOffset->x = entry.texEnv.GetScaleX() * entry.texEnv.GetUVScaleX();
        entry.scaleOffset->y = entry.texEnv.GetScaleY() * entry.texEnv.GetUVScaleY();
    }
}

void PropertySheet::SetTextureOffset(ShaderPropertyID id, float x, float y)
{
    TexEnvProperty& entry = GetOrCreateTexEnvProperty(id);
    entry.texEnv.SetOffset(x, y);
    if (entry.scaleOffset != nullptr)
    {
        // The offset fills z and w and, unlike the scale, is not multiplied by the UV scale.
        entry.scaleOffset->z = entry.texEnv.GetOffsetX();
        entry.scaleOffset->w = entry.texEnv.GetOffsetY();
    }
}

void PropertySheet::SetTextureRotation(ShaderPropertyID id, float degrees)
{
    GetOrCreateTexEnvProperty(id).texEnv.SetRotation(degrees);
}

void PropertySheet::SetTextureScaleOffsetComponent(ShaderPropertyID id, int component, float value)
{
    if (component < 0 || component > 3)
    {
        ErrorString(FormatString("Texture scale and offset component %d is out of range", component));
        return;
    }
    TexEnvProperty& entry = GetOrCreateTexEnvProperty(id);
    entry.texEnv.SetScaleOffsetComponent(component, value);
    if (entry.scaleOffset == nullptr)
        return;
    // Components 0 and 1 are the scale and 2 and 3 the offset, so only the first two take the UV
    // scale. With a UV scale of 0.5, the value 2 is stored as 1 for component 1 but as 2 for
    // component 3.
    float stored = value;
    if (component == 0)
        stored = value * entry.texEnv.GetUVScaleX();
    else if (component == 1)
        stored = value * entry.texEnv.GetUVScaleY();
    (&entry.scaleOffset->x)[component] = stored;
}

size_t PropertySheet::GetRuntimeMemorySize() const
{
    return 172 + m_FloatStore.size() + 20 * m_Vectors.size() + 12 * m_FloatArrays.size() +
           16 * m_TexEnvs.size() + 8 * (m_Floats.size() + m_ColorProperties.size());
}

// Searches only floats, so an id that the sheets hold just as a vector gives 0. Since 0 may also
// be a stored value, outSource is the way to tell the two apart.
float LookupFloat(ShaderPropertyID id, const PropertySheet* sheet, int* outSource)
{
    int source = kPropertySourceDefault;
    float value = 0.0f;
    if (id == -1)
        source = kPropertySourceNoProperty;
    else if (IsBuiltinPropertyID(id))
    {
        // A built-in id never reaches the sheets. The source is reported as built-in even when the
        // value stays 0, as with no device or an id that is not a vector; for a vector the answer
        // is its x.
        source = kPropertySourceBuiltin;
        const int index = GetBuiltinPropertyIndex(id);
        GfxDevice* device = GetGraphicsDevice();
        if (IsBuiltinVectorPropertyID(id) && device != nullptr && index < kShaderVecCount)
            value = device->GetBuiltinParamValues().GetVectorParam(index).x;
    }
    else if (const float* own = sheet != nullptr ? sheet->FindFloat(id) : nullptr)
    {
        source = kPropertySourceSheet;
        value = *own;
    }
    else if (const float* global = GetGlobalProperties()->FindFloat(id))
    {
        source = kPropertySourceGlobal;
        value = *global;
    }
    if (outSource != nullptr)
        *outSource = source;
    return value;
}

// Follows the same order as LookupFloat, but answers all four components and searches only the
// vector maps.
Vector4f LookupVector(ShaderPropertyID id, const PropertySheet* sheet, int* outSource)
{
    int source = kPropertySourceDefault;
    Vector4f value(0.0f, 0.0f, 0.0f, 0.0f);
    if (id == -1)
        source = kPropertySourceNoProperty;
    else if (IsBuiltinPropertyID(id))
    {
        source = kPropertySourceBuiltin;
        const int index = GetBuiltinPropertyIndex(id);
        GfxDevice* device = GetGraphicsDevice();
        if (IsBuiltinVectorPropertyID(id) && device != nullptr && index < kShaderVecCount)
            value = device->GetBuiltinParamValues().GetVectorParam(index);
    }
    else if (const Vector4f* own = sheet != nullptr ? sheet->FindVector(id) : nullptr)
    {
        source = kPropertySourceSheet;
        value = *own;
    }
    else if (const Vector4f* global = GetGlobalProperties()->FindVector(id))
    {
        source = kPropertySourceGlobal;
        value = *global;
    }
    if (outSource != nullptr)
        *outSource = source;
    return value;
}

const float* LookupFloatArray(ShaderPropertyID id, int count, const PropertySheet* sheet, int* outCount,
                              int* outSource)
{
    // No more than 16 values are promised, the size of the fallback matrix. When nothing is found,
    // the answer is that many leading values of the identity.
    const int capped = count < 16 ? count : 16;
    int source = kPropertySourceDefault;
    const float* values = kIdentity;
    int answered = capped;
    if (id == -1)
        source = kPropertySourceNoProperty;
    else if (IsBuiltinPropertyID(id))
    {
        source = kPropertySourceBuiltin;
        const int index = GetBuiltinPropertyIndex(id);
        GfxDevice* device = GetGraphicsDevice();
        if (IsBuiltinMatrixPropertyID(id) && device != nullptr && index < kShaderMatCount)
            values = device->GetBuiltinParamValues().GetMatrixParam(index).m_Data;
    }
    else
    {
        const PropertySheet* const candidates[2] = {sheet, GetGlobalProperties()};
        for (int i = 0; i < 2; ++i)
        {
            if (candidates[i] == nullptr)
                continue;
            int stored = 0;
            const float* found = candidates[i]->GetFloatArray(id, &stored);
            // An array too short for the request is skipped, unless the request is beyond a matrix.
            if (found != nullptr && (stored >= count || count > 16))
            {
                source = i == 0 ? kPropertySourceSheet : kPropertySourceGlobal;
                values = found;
                // A request for 20 is capped to 16 and gives 12 if only 12 are stored; a request
                // for 9 from 16 stored gives 9. A request for 16 never gets here with 12 stored,
                // so the next sheet is tried.
                answered = capped < stored ? capped : stored;
                break;
            }
        }
    }
    if (outCount != nullptr)
        *outCount = answered;
    if (outSource != nullptr)
        *outSource = source;
    return values;
}

TexEnv* LookupTexEnv(ShaderPropertyID id, int dimension, const PropertySheet* sheet, int* outSource)
{
    int source = kPropertySourceDefault;
    TexEnv* found = nullptr;
    PropertySheet* global = GetGlobalProperties();
    if (IsBuiltinTexturePropertyID(id))
    {
        TexEnv* builtin = GetBuiltinTexEnv(GetBuiltinPropertyIndex(id));
        // A built-in texture that is unset or of another dimension leads straight to the default
        // environment; the sheets are not asked.
        if (builtin != nullptr && builtin->GetTextureIDInUse() != 0 && DimensionMatches(*builtin, dimension))
        {
            found = builtin;
            source = kPropertySourceBuiltin;
        }
    }
    else if (id != -1)
    {
        // The cast only gives the caller an environment it may write to; the search itself leaves
        // the sheet unchanged.
        TexEnv* own = sheet != nullptr ? const_cast<PropertySheet*>(sheet)->GetTexEnv(id) : nullptr;
        if (own != nullptr && own->GetAssignedTextureID() != 0 && DimensionMatches(*own, dimension))
        {
            found = own;
            source = kPropertySourceSheet;
        }
        else if (own != nullptr && own->GetDefaultTexture() != -1)
        {
            // The sheet has the property but no fitting texture, so the default named by its
            // environment is tried. That id is either a built-in texture or a property of the
            // global sheet, and the source reported follows from which it is.
            const ShaderPropertyID fallback = own->GetDefaultTexture();
            TexEnv* candidate = IsBuiltinTexturePropertyID(fallback)
                                    ? GetBuiltinTexEnv(GetBuiltinPropertyIndex(fallback))
                                    : global->GetTexEnv(fallback);
            if (candidate != nullptr && candidate->GetTextureIDInUse() != 0 &&
                DimensionMatches(*candidate, dimension))
            {
                found = candidate;
                source =
                    IsBuiltinTexturePropertyID(fallback) ? kPropertySourceBuiltin : kPropertySourceGlobal;
            }
        }
        if (found == nullptr)
        {
            // Reached when the sheet is null, lacks the property, or neither its texture nor its
            // named default fits. The global entry is taken as it stands, without the texture and
            // dimension tests used above.
            TexEnv* fromGlobal = global->GetTexEnv(id);
            if (fromGlobal != nullptr)
            {
                found = fromGlobal;
                source = kPropertySourceGlobal;
            }
        }
    }
    if (found == nullptr)
    {
        // A dimension out of range is treated as "any", so GetDefaultTexEnv gets only values from
        // 0 to kTexDimAny.
        found = GetDefaultTexEnv(dimension >= 0 && dimension <= kTexDimAny ? dimension : kTexDimAny);
        source = kPropertySourceDefault;
    }
    if (outSource != nullptr)
        *outSource = source;
    return found;
}

void SetMaterialPropertiesChangedFunc(MaterialPropertiesChangedFunc func)
{
    gMaterialPropertiesChanged = func;
}

MaterialPropertiesChangedFunc GetMaterialPropertiesChangedFunc()
{
    return gMaterialPropertiesChanged;
}

void NotifyMaterialPropertiesChanged(Halvo::Material* material)
{
    // Does nothing until a function has been set, and setting null turns the notice off again. A
    // sheet without an owner material can pass its null pointer here.
    if (gMaterialPropertiesChanged != nullptr && material != nullptr)
        gMaterialPropertiesChanged(material);
}
} // namespace Glazework
