#pragma once
// The material asset (class 21): a shader reference and the saved values of the shader's properties.
// At run time it builds a property sheet from the shader's defaults and the saved values (colours
// converted to linear for colour properties when the project renders in linear space) and hands it to
// the shader's passes. Renderers may ask for a per-renderer copy named "<name> (Instance)".
//
// Saved values exist only for the names the shader declared when the material was created or reset;
// values set for other names live in the sheet alone and are gone when it is rebuilt.
//
// Main thread only; the sheet's reference count is the only thing that may be touched elsewhere.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "core-math/Color.h"
#include "core-math/Vector2.h"

class Shader;
class Texture;
class ThreadSharedObject;
struct ChannelAssignments;
namespace Glazework
{
class PropertySheet;
}

namespace Halvo
{

// sRGB to linear and back, one channel. Values of 1 and above use the plain power so that HDR colours
// keep growing instead of following the 1.055 segment.
float GammaToLinearSpace(float x);
float LinearToGammaSpace(float x);

// A saved texture property. Pivot and rotation are run-time only (not serialized).
struct SavedTexEnv
{
    PPtr<Texture> texture;
    Vector2f scale;
    Vector2f offset;
    Vector2f pivot;
    float rotation;

    SavedTexEnv() : scale(1.0f, 1.0f), offset(0.0f, 0.0f), pivot(0.0f, 0.0f), rotation(0.0f) {}
};

// The three maps of "HalvoPropertySheet", keyed by property id.
struct SavedProperties
{
    template <class V>
    using Map = std::map<ShaderPropertyID, V, std::less<ShaderPropertyID>,
                         STLAllocator<std::pair<const ShaderPropertyID, V>>>;
    typedef Map<SavedTexEnv> TexEnvs;
    typedef Map<float> Floats;
    typedef Map<ColorRGBAf> Colors;

    SavedProperties();

    TexEnvs texEnvs;
    Floats floats;
    Colors colors;

    void Clear();
    static const char* GetTypeString() { return "HalvoPropertySheet"; }
    // Serialized and type-tree forms live in Material.cpp (they convert ids to names and back).
};

class Material : public NamedObject
{
public:
    explicit Material(MemoryLabel label);
    ~Material() override;

    enum
    {
        kCustomQueueBit = static_cast<int32_t>(0x80000000u),
        kQueueMask = 0x7FFFFFFF,
        // The fixed part of the memory-size answer.
        kBaseMemorySize = 172,
    };

    void PostLoad(int mode) override;
    void Reset() override;
    int GetClassID() const override;
    size_t GetRuntimeMemorySize() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // The shader, or Shader::GetDefault when the reference is empty or does not resolve.
    Shader* GetShader() const;
    // Points the material at another shader: properties it declares that are not saved yet are added,
    // and the sheet is rebuilt on next use.
    void SetShader(Shader* shader);
    InstanceID GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    const PPtr<Shader>& GetShaderPPtr() const { return m_Shader; }

    // Valid passes of the shader's active subshader.
    int GetPassCount();

    // The sheet (built first when null); never null after building unless no shader could be made.
    const Glazework::PropertySheet* GetProperties();
    Glazework::PropertySheet* GetWritableProperties();
    bool HasBuiltProperties() const { return m_Properties != nullptr; }
    void BuildProperties();
    // Releases every cached per-pass object and clears properties-changed.
    void ClearCaches();
    bool GetPropertiesChanged() const { return m_PropertiesChanged; }
    void SetPropertiesChanged() { m_PropertiesChanged = true; }

    // Drawing. The channels the pass reads, or null (a grab pass or no such pass).
    const ChannelAssignments* SetPass(int passIndex, int subShaderIndex = 0);
    const ChannelAssignments* SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex);
    const ChannelAssignments* SetShadowCasterPass();

    void SetFloat(ShaderPropertyID id, float value);
    float GetFloat(ShaderPropertyID id);
    void SetColor(ShaderPropertyID id, const ColorRGBAf& color);
    void SetColorComponent(ShaderPropertyID id, int component, float value);
    ColorRGBAf GetColor(ShaderPropertyID id);
    // 16 floats, column-major; never saved.
    void SetMatrix(ShaderPropertyID id, const float* values);
    void SetTexture(ShaderPropertyID id, Texture* texture);
    Texture* GetTexture(ShaderPropertyID id) const;
    void SetTextureScale(ShaderPropertyID id, const Vector2f& scale);
    void SetTextureOffset(ShaderPropertyID id, const Vector2f& offset);
    void SetTextureScaleOffsetComponent(ShaderPropertyID id, int component, float value);
    void SetTextureRotation(ShaderPropertyID id, float degrees);
    Vector2f GetTextureScale(ShaderPropertyID id);
    Vector2f GetTextureOffset(ShaderPropertyID id);
    bool HasProperty(ShaderPropertyID id);

    // Bits 0-30 of the queue word; bit 31 marks a custom queue the shader does not override.
    int GetActualRenderQueue();
    int32_t GetCustomRenderQueue() const { return m_RenderQueue; }
    void SetCustomRenderQueue(int32_t queueWord) { m_RenderQueue = queueWord; }

    InstanceID GetOwner() const { return m_Owner; }
    void SetOwner(InstanceID owner) { m_Owner = owner; }

    SavedProperties& GetSavedProperties() { return m_SavedProperties; }
    const SavedProperties& GetSavedProperties() const { return m_SavedProperties; }

    // Fills the saved maps with what the sheet declares and they lack.
    void AddNewPropertiesFrom(const Glazework::PropertySheet& sheet);
    // Writes the saved values of the names the sheet declares into it.
    void AssignDefinedPropertiesTo(Glazework::PropertySheet& sheet);

    // The per-renderer copy (see the class comment); a null material copies "Default-Diffuse.mat".
    static Material* GetInstantiatedMaterial(Material* material, const Object* renderer, bool quiet);
    // A new material on shader (the default shader's properties when null), named after it.
    static Material* CreateMaterial(Shader* shader, int hideFlags);
    static Material* CreateMaterialWithShaderText(const char* shaderText, int hideFlags);
    // Allocated, given an instance id, reset and post-loaded with mode.
    static Material* CreateMaterialObject(int mode);
    // Hidden and never saved; draws with the default shader. Made on first call.
    static Material* GetDefault();

    static float GammaToLinear(float x) { return GammaToLinearSpace(x); }
    static float LinearToGamma(float x) { return LinearToGammaSpace(x); }

    // Installs what a texture's scale or offset change reports to its material (also done by the first
    // material made); CleanupClass destroys the default material.
    static void InitializeClass();
    static void CleanupClass();

    // NamedObject's fields, "m_Shader", "m_SavedProperties".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Material; }
    static const char* GetClassStringStatic() { return "Material"; }

private:
    typedef std::vector<ThreadSharedObject*, STLAllocator<ThreadSharedObject*>> PassCacheList;

    void ReleaseProperties();
    void UnlinkFromShader();
    void LinkToShader(Shader* shader);
    // Only colour properties of the sheet convert, and only in linear space.
    bool ConvertsColor(ShaderPropertyID id) const;

    PPtr<Shader> m_Shader;
    Glazework::PropertySheet* m_Properties;
    bool m_PropertiesChanged;
    std::vector<PassCacheList, STLAllocator<PassCacheList>> m_PassCaches;
    ThreadSharedObject* m_FurtherCache;
    int32_t m_RenderQueue;
    InstanceID m_Owner;
    SavedProperties m_SavedProperties;
    // The shader whose user list holds this material (0 when none).
    InstanceID m_LinkedShaderID;
};

} // namespace Halvo

// Registers NamedObject first when it is missing.
void RegisterClass_Material();
