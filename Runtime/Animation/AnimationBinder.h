#pragma once
// Binding clip curves to the memory of the properties they animate: a transform's local position,
// rotation or scale, a float or bool field of a component found through its type tree, or a property of
// a renderer's material. Keys name a property by transform path, class id and attribute; the key set
// numbers the distinct keys in insertion order, and each number is one BoundTarget of the component.
// The process-wide binder caches one type tree per native class. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Object;
class Renderer;
class Transform;
class TypeTree;
namespace Halvo
{
class Component;
class GameObject;
class Material;
} // namespace Halvo

enum TargetType
{
    kUnbound = 0,
    kBindFloat = 1,
    kBindTransformRotation = 2,
    kBindTransformPosition = 3,
    kBindTransformScale = 4,
    kBindFloatToBool = 5,
    kBindMaterialFloat = 6,
    kBindMaterialColor = 7,
    kBindMaterialUVRotation = 8,
    kBindMaterialScaleOffset = 9,
};

// On float and bool kinds: targetPtr is the field's offset in the script instance, which the collector
// may move between samples, so the address is found again at each write (FloatTargetAddress).
constexpr uint32_t kBindScriptInstanceFlag = 0x10u;

struct BoundTarget
{
    // For material kinds: the index of the MaterialTarget; for script fields, the offset in the instance.
    void* targetPtr = nullptr;
    // Kind in bits 0-3; material kinds carry the property id in bits 4-23 and the component in 28-31.
    uint32_t type = 0;
    uint32_t activeStateMask = 0;
    Object* targetObject = nullptr;

    int Kind() const { return static_cast<int>(type & 0xF); }
};

// The property id of a material target type, read as a signed 20-bit number.
inline int MaterialTargetPropertyID(uint32_t type)
{
    int id = static_cast<int>((type >> 4) & 0xFFFFF);
    return (id & 0x80000) != 0 ? id - 0x100000 : id;
}
inline int MaterialTargetComponent(uint32_t type)
{
    return static_cast<int>(type >> 28);
}

struct MaterialTarget
{
    int materialIndex;
    Renderer* renderer;
};

// The renderer's own copy of the target's material; null when the index is past its materials.
Halvo::Material* GetMaterialTargetMaterial(const MaterialTarget& target);

// Writes a blended value to a material by the material kind of type (nothing for a null material).
void ApplyMaterialTargetValue(Halvo::Material* material, uint32_t type, float value);

// The symbol hash of the System V ELF format.
uint32_t ElfHash(const char* text);

struct BindingKey
{
    std::string path;
    int classID = 0;
    std::string attribute;
    Object* script = nullptr;
    uint32_t hash = 0;
    int targetIndex = -1;
};

// The hash of a key: ELF hash of the path ^ class id ^ ELF hash of the attribute; 0 and 1 become 2.
uint32_t ComputeBindingHash(const std::string& path, int classID, const std::string& attribute);

// Open addressing over a power-of-two bucket array; hash 0 marks an empty bucket, 1 an erased one.
class BindingKeySet
{
public:
    explicit BindingKeySet(size_t expected = 1024);
    // The key's index: an existing equal key's, else the next number (the key is copied in).
    int Insert(const BindingKey& key, bool* inserted = nullptr);
    // Null when absent.
    const BindingKey* Find(const std::string& path, int classID, const std::string& attribute, Object* script,
                           uint32_t hash) const;
    void Erase(const BindingKey& key);
    size_t Size() const { return m_Count; }
    template <class F> void ForEach(F f)
    {
        for (BindingKey& key : m_Buckets)
        {
            if (key.hash > 1)
                f(key);
        }
    }

private:
    size_t Probe(const std::string& path, int classID, const std::string& attribute, Object* script,
                 uint32_t hash, bool& found) const;
    void Grow();

    std::vector<BindingKey> m_Buckets;
    size_t m_Count;
    size_t m_Used;
    int m_NextIndex;
};

// What the scripting host answers for script behaviours; without it script fields are never bound.
struct AnimationBinderScriptHooks
{
    // The first script behaviour of the game object whose class is the script's or derives from it.
    Halvo::Component* (*findBehaviourWithScript)(Halvo::GameObject& gameObject, Object* script) = nullptr;
    // The script instance's memory, for the fields found through its type tree.
    bool (*getInstanceRange)(Halvo::Component& behaviour, const char*& begin, size_t& size) = nullptr;
};
void SetAnimationBinderScriptHooks(const AnimationBinderScriptHooks& hooks);

// Where a float or bool target writes now; null when its script instance is gone or the offset no longer fits.
void* FloatTargetAddress(const BoundTarget& target);

class AnimationBinder
{
public:
    AnimationBinder();
    ~AnimationBinder();

    void BindCurves(BindingKeySet& keys, Transform& root, std::vector<BoundTarget>& targets,
                    std::vector<MaterialTarget>& materialTargets, std::vector<Transform*>& affected,
                    uint32_t& changeMask);
    bool BindCurve(Halvo::Component& component, int classID, const std::string& attribute, BoundTarget& target);
    // For material kinds the target's pointer field keeps the material index.
    bool BindCurveKey(const BindingKey& key, Transform& root, BoundTarget& target);
    // The transform and the component of a key below the root; null when either is missing.
    Halvo::Component* FindComponent(const BindingKey& key, Transform& root, Transform** transform);
    // The key's component on a transform already found (null for none).
    Halvo::Component* ComponentOn(const BindingKey& key, Transform* transform);

    size_t GetCachedTypeTreeCount() const { return m_TypeTrees.size(); }

private:
    bool BindMaterial(const std::string& attribute, BoundTarget& target);
    bool BindGeneric(Halvo::Component& component, int classID, const std::string& attribute, BoundTarget& target);

    std::map<int, TypeTree*> m_TypeTrees;
};

AnimationBinder& GetAnimationBinder();
