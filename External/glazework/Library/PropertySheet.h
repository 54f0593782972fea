#pragma once
// A property sheet: the values shaders read by property id. A shader keeps one with its declared
// defaults, each material builds its own as a copy of its shader's, and one global sheet holds what
// scripts set for all shaders (ShaderLibrary.h). Floats, vectors (colours too), float arrays
// (matrices are 16 floats, column-major) and texture properties, each texture property a TexEnv with
// pointers to its "_ST" (scale and offset) and "_TexelSize" vectors.
//
// A sheet lives as long as its last reference (ThreadSharedObject). Pointers into a sheet (vectors,
// texture environments) stay valid until the sheet is destroyed; pointers into the float store until
// the next SetFloatArray. Main thread only, apart from Release.

#include <cstdint>
#include <map>
#include <set>

#include "External/glazework/Library/TexEnv.h"
#include "External/glazework/Library/ThreadSharedObject.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/dynamic_array.h"

class Texture;
namespace Halvo
{
class Material;
}

namespace Glazework
{
// A texture property: the environment and its two linked vectors (either may point into the device's
// built-in vector table when the suffixed name is a built-in vector).
struct TexEnvProperty
{
    TexEnv texEnv;
    Vector4f* scaleOffset;
    Vector4f* texelSize;

    TexEnvProperty() : scaleOffset(nullptr), texelSize(nullptr) {}
    explicit TexEnvProperty(const TexEnv& env) : texEnv(env), scaleOffset(nullptr), texelSize(nullptr) {}
    TexEnvProperty(const TexEnvProperty&) = delete;
    TexEnvProperty& operator=(const TexEnvProperty&) = delete;
};

// Where a value lookup found its answer.
enum PropertySource
{
    kPropertySourceSheet = 0,
    kPropertySourceGlobal = 1,
    kPropertySourceBuiltin = 2,
    kPropertySourceNoProperty = 3,
    kPropertySourceDefault = 4,
};

class PropertySheet : public ThreadSharedObject
{
public:
    struct FloatArray
    {
        int32_t offset;
        int32_t count;
    };
    template <class K, class V> using Map = std::map<K, V, std::less<K>, STLAllocator<std::pair<const K, V>>>;
    typedef Map<ShaderPropertyID, float> Floats;
    typedef Map<ShaderPropertyID, Vector4f> Vectors;
    typedef Map<ShaderPropertyID, FloatArray> FloatArrays;
    typedef Map<ShaderPropertyID, TexEnvProperty> TexEnvs;
    typedef std::set<ShaderPropertyID, std::less<ShaderPropertyID>, STLAllocator<ShaderPropertyID>> ColorSet;

    PropertySheet();
    // A material's sheet from its shader's: count 1, values copied, every texture property copied with
    // its environment owned by the new sheet and its vectors linked here; no owner material.
    PropertySheet(const PropertySheet& other);
    PropertySheet& operator=(const PropertySheet&) = delete;

    void SetFloat(ShaderPropertyID id, float value);
    void SetVector(ShaderPropertyID id, const Vector4f& value);
    void SetVector(ShaderPropertyID id, float x, float y, float z, float w)
    {
        SetVector(id, Vector4f(x, y, z, w));
    }
    // A new property starts as (0, 0, 0, 0); components outside 0-3 are refused (logged).
    void SetVectorComponent(ShaderPropertyID id, int component, float value);
    // Copies count floats; an existing array moves to the end of the store only when it grows.
    void SetFloatArray(ShaderPropertyID id, int count, const float* values);
    // Null (and *outCount 0 when given) when the sheet has no such array.
    const float* GetFloatArray(ShaderPropertyID id, int* outCount) const;
    const float* FindFloat(ShaderPropertyID id) const;
    const Vector4f* FindVector(ShaderPropertyID id) const;

    void AddColorProperty(ShaderPropertyID id) { m_ColorProperties.insert(id); }
    bool IsColorProperty(ShaderPropertyID id) const { return m_ColorProperties.count(id) != 0; }
    // A float, vector, float array or texture property of this sheet.
    bool HasProperty(ShaderPropertyID id) const;

    TexEnv* GetTexEnv(ShaderPropertyID id);
    const TexEnv* GetTexEnv(ShaderPropertyID id) const;
    TexEnvProperty* GetTexEnvProperty(ShaderPropertyID id);
    // The existing entry, or a new default one owned by this sheet with its vectors linked.
    TexEnvProperty& GetOrCreateTexEnvProperty(ShaderPropertyID id);
    // Adds an entry built from env (a parsed property), replacing none: an existing entry is answered.
    TexEnvProperty& AddTexEnvProperty(ShaderPropertyID id, const TexEnv& env);
    // Points the entry's null vector pointers at "<name>_ST" and "<name>_TexelSize".
    void LinkTexEnvVectors(ShaderPropertyID id, TexEnvProperty& entry);

    // Binds texture (or null) and writes both vectors; logs when dimensions do not match (still bound).
    TexEnv* SetTexture(ShaderPropertyID id, Texture* texture);
    TexEnv* SetTextureWithPlacement(ShaderPropertyID id, Texture* texture, float scaleX, float scaleY,
                                    float offsetX, float offsetY, float pivotX, float pivotY, float rotation);
    void SetTextureScale(ShaderPropertyID id, float x, float y);
    void SetTextureOffset(ShaderPropertyID id, float x, float y);
    void SetTextureRotation(ShaderPropertyID id, float degrees);
    void SetTextureScaleOffsetComponent(ShaderPropertyID id, int component, float value);

    size_t GetRuntimeMemorySize() const;

    Halvo::Material* GetOwnerMaterial() const { return m_OwnerMaterial; }
    void SetOwnerMaterial(Halvo::Material* material) { m_OwnerMaterial = material; }

    const Floats& GetFloats() const { return m_Floats; }
    const Vectors& GetVectors() const { return m_Vectors; }
    const FloatArrays& GetFloatArrays() const { return m_FloatArrays; }
    const dynamic_array<float>& GetFloatStore() const { return m_FloatStore; }
    const TexEnvs& GetTexEnvs() const { return m_TexEnvs; }
    const ColorSet& GetColorProperties() const { return m_ColorProperties; }

protected:
    // Unlinks every texture environment from its texture; through Release only.
    ~PropertySheet() override;

private:
    Floats m_Floats;
    Vectors m_Vectors;
    FloatArrays m_FloatArrays;
    dynamic_array<float> m_FloatStore;
    TexEnvs m_TexEnvs;
    ColorSet m_ColorProperties;
    Halvo::Material* m_OwnerMaterial;
};

// Value lookups, in the order sheet, global sheet, device built-ins, defaults; outSource (optional)
// receives a PropertySource. sheet may be null.
// Float: -1 gives 0 (no property); a built-in vector id its x.
float LookupFloat(ShaderPropertyID id, const PropertySheet* sheet, int* outSource = nullptr);
Vector4f LookupVector(ShaderPropertyID id, const PropertySheet* sheet, int* outSource = nullptr);
// A matrix or float array of n floats: the answer points at *outCount floats (at most 16), valid until
// the sheet's store changes; identity when nothing has it.
const float* LookupFloatArray(ShaderPropertyID id, int count, const PropertySheet* sheet, int* outCount,
                              int* outSource = nullptr);
// The environment a texture property of dimension (5: any) resolves to; never null.
TexEnv* LookupTexEnv(ShaderPropertyID id, int dimension, const PropertySheet* sheet,
                     int* outSource = nullptr);

// What a material does when a texture it holds changes (the material system registers it).
typedef void (*MaterialPropertiesChangedFunc)(Halvo::Material* material);
void SetMaterialPropertiesChangedFunc(MaterialPropertiesChangedFunc func);
MaterialPropertiesChangedFunc GetMaterialPropertiesChangedFunc();
void NotifyMaterialPropertiesChanged(Halvo::Material* material);
} // namespace Glazework
