/*
 * Turns the curves of an Animation's clips into places the sampler can write to. RebuildBindings
 * gathers one key per distinct path, class, attribute and script in a BindingKeySet, and
 * BindCurves resolves each key below the root into a BoundTarget. Keys that resolve to nothing are
 * erased and the rest renumbered, so a target index means the same slot in the target list and in
 * the curve array of each state. The curve arrays may therefore be filled only after BindCurves
 * has run. Targets hold raw pointers into components, so a destroyed component drops them all
 * through ClearBindings, which also sets the rebind flag.
 */
#include "Runtime/Animation/AnimationBinder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "External/glazework/Library/PropertyNames.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/NotificationManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
// Checked for null at each use. Without findBehaviourWithScript no MonoBehaviour key binds.
AnimationBinderScriptHooks gScriptHooks;

bool StartsWith(const std::string& text, const char* prefix)
{
    // compare clamps the count to the text's length, so a text shorter than the prefix is simply
    // unequal.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Resolves binding paths below one root for the length of one rebind. A clip names each bone by its path,
// so a plain lookup compares every sibling's name again for every curve; here each transform's children
// are indexed by name the first time a path passes through it. The answers are the plain lookup's: the
// first child in order whose name matches and under which the rest of the path is found. Paths the plain
// lookup treats specially (a parent step, from the roots, very deep) go to it unchanged.
class PathResolver
{
public:
    Transform* Find(Transform& root, const std::string& path)
    {
        if (path.empty())
            return &root;
        if (!Plain(path))
            return root.FindRelativeTransformWithPath(path.c_str());
        return FindBelow(root, std::string_view(path));
    }

private:
    // Sorting by hash and then by sibling order keeps children of equal hash in hierarchy order,
    // which is what makes the first match the first child in order. The name is a view, not a
    // copy, so objects must not be renamed or destroyed while the resolver is in use.
    struct Child
    {
        size_t hash;
        size_t order;
        std::string_view name;
        Transform* transform;
        bool operator<(const Child& other) const
        {
            return hash != other.hash ? hash < other.hash : order < other.order;
        }
    };

    // Only names separated by single slashes, no ".." among them, and not deeper than the plain lookup
    // goes.
    static bool Plain(const std::string& path)
    {
        // Find has already dealt with the empty path, so the first character exists.
        if (path[0] == '/')
            return false;
        size_t segments = 0;
        size_t start = 0;
        while (true)
        {
            const size_t slash = path.find('/', start);
            const size_t end = slash == std::string::npos ? path.size() : slash;
            // Only a segment of exactly two dots is a parent step; "..." or "..a" stays an
            // ordinary name.
            if (end - start == 2 && path[start] == '.' && path[start + 1] == '.')
                return false;
            if (++segments > kMostSegments)
                return false;
            if (slash == std::string::npos)
                return true;
            // Example: in "a//b" the slash at 1 is followed by another at 2, so the path is
            // refused; "a/b" moves start to 2 and ends there as its second segment.
            if (slash + 1 < path.size() && path[slash + 1] == '/')
                return false;
            start = slash + 1;
        }
    }

    // The returned reference stays valid while FindBelow recurses and indexes further transforms,
    // because an unordered_map does not move its elements when it rehashes.
    const std::vector<Child>& ChildrenOf(Transform& parent)
    {
        auto found = m_Children.find(&parent);
        if (found != m_Children.end())
            return found->second;
        std::vector<Child>& children = m_Children[&parent];
        const int count = parent.GetChildrenCount();
        children.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            Transform* child = parent.GetChild(i);
            Halvo::GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            // A child without a game object has no name to match. The gap is harmless, since order
            // keeps the child's original index.
            if (childObject == nullptr)
                continue;
            const std::string_view name(childObject->GetName());
            children.push_back(Child{std::hash<std::string_view>()(name), static_cast<size_t>(i), name, child});
        }
        std::sort(children.begin(), children.end());
        return children;
    }

    // Backtracks: with two siblings named "Arm" of which only the second has a "Hand", the path
    // "Arm/Hand" enters the first, gets null and goes on to the second. Plain has limited the
    // number of segments, and with it the recursion depth.
    Transform* FindBelow(Transform& parent, std::string_view path)
    {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const std::vector<Child>& children = ChildrenOf(parent);
        // Order 0 sorts the probe no later than a child of equal hash, so lower_bound lands on the
        // first of that run.
        const Child probe{std::hash<std::string_view>()(name), 0, name, nullptr};
        for (auto it = std::lower_bound(children.begin(), children.end(), probe);
             it != children.end() && it->hash == probe.hash; ++it)
        {
            // Different names can share a hash, so the name itself decides.
            if (it->name != name)
                continue;
            if (slash == std::string_view::npos)
                return it->transform;
            if (Transform* found = FindBelow(*it->transform, path.substr(slash + 1)))
                return found;
        }
        return nullptr;
    }

    // Well inside the plain lookup's own nesting limit.
    static constexpr size_t kMostSegments = 1000;
    // Filled on demand and never refreshed, so the hierarchy must not change during the resolver's
    // life.
    std::unordered_map<Transform*, std::vector<Child>> m_Children;
};

// Must run over the whole subtree before marks are set; a flag left over from earlier use would
// otherwise be collected as an affected transform.
void ClearMarks(Transform& transform)
{
    transform.SetTemporaryFlags(0);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        if (Transform* child = transform.GetChild(i))
            ClearMarks(*child);
    }
}

// Stops at the first marked transform on each branch, so the list holds only the topmost ones.
// With "Hips" and "Hips/Spine" both marked, only "Hips" is listed, and users of the list must
// account for what lies below it.
void CollectAffected(Transform& transform, std::vector<Transform*>& affected)
{
    if (transform.GetTemporaryFlags() == 1)
    {
        affected.push_back(&transform);
        return;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        if (Transform* child = transform.GetChild(i))
            CollectAffected(*child, affected);
    }
}

// The receiver is the Animation that RebuildBindings registered. All of its bindings go, not just
// those of the destroyed component, since removing single targets would shift the indices the
// states' curve arrays use.
void OnBoundComponentDestroyed(Object*, void* receiver)
{
    static_cast<Animation*>(receiver)->ClearBindings();
}

template <class Curves> void InsertTransformKeys(BindingKeySet& set, Curves& curves, const char* attribute)
{
    for (auto& record : curves)
    {
        // The hash is computed once and cached in the clip's record. 0 can mean "not computed yet"
        // because ComputeBindingHash returns at least 2.
        if (record.hash == 0)
            record.hash = ComputeBindingHash(record.path, CLASS_Transform, attribute);
        BindingKey key;
        key.path = record.path;
        key.classID = CLASS_Transform;
        key.attribute = attribute;
        key.hash = record.hash;
        // The same property animated by several clips ends up as one key, and so as one shared
        // target index.
        set.Insert(key);
    }
}

// Fills a state's curve slots for one kind of transform curve. It needs the key set as BindCurves
// left it: keys that failed are gone from it, and their curves are skipped here.
template <class Curves>
void AssignTransformCurves(AnimationState& state, BindingKeySet& set, Curves& curves, const char* attribute,
                           const std::vector<BoundTarget>& targets)
{
    for (auto& record : curves)
    {
        // A curve with fewer than two keys leaves its slot unassigned, although its key was
        // inserted and may have a bound target.
        if (record.curve.GetKeyCount() < 2)
            continue;
        const BindingKey* key = set.Find(record.path, CLASS_Transform, attribute, nullptr, record.hash);
        if (key == nullptr)
            continue;
        const BoundTarget& target = targets[static_cast<size_t>(key->targetIndex)];
        const int kind = target.Kind();
        // The range test relies on the transform kinds being numbered together, with rotation
        // first and scale last. Transforms the state does not mix get no curve, while the target
        // itself remains for other states.
        if (kind >= kBindTransformRotation && kind <= kBindTransformScale && target.targetObject != nullptr &&
            !state.ShouldMixTransform(*static_cast<Transform*>(target.targetObject)))
            continue;
        // Points into the clip's own curve list, so that list must not be reallocated or freed
        // while the state still uses this array.
        state.GetCurves()[key->targetIndex] = &record.curve;
    }
}
} // namespace

void SetAnimationBinderScriptHooks(const AnimationBinderScriptHooks& hooks)
{
    gScriptHooks = hooks;
}

// The ELF object-file hash. Bytes are read as unsigned so characters from 0x80 up are not
// sign-extended. The top four bits are folded back into bits 4 to 7 and cleared, which keeps the
// result within 28 bits. Example: "ab" gives 0x61, then 0x610 + 0x62 = 0x672; an empty text gives
// 0.
uint32_t ElfHash(const char* text)
{
    uint32_t h = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c)
    {
        h = (h << 4) + *c;
        const uint32_t g = h & 0xF0000000u;
        h ^= g;
        h ^= g >> 24;
    }
    return h;
}

// Results 0 and 1 are raised to 2 because BindingKeySet marks empty buckets with 0 and erased ones
// with 1. The script is not part of the hash, so keys that differ only in script collide and are
// told apart by the comparison in Probe.
uint32_t ComputeBindingHash(const std::string& path, int classID, const std::string& attribute)
{
    uint32_t h = ElfHash(path.c_str()) ^ static_cast<uint32_t>(classID) ^ ElfHash(attribute.c_str());
    return h < 2 ? 2 : h;
}

// --- key set

BindingKeySet::BindingKeySet(size_t expected) : m_Count(0), m_Used(0), m_NextIndex(0)
{
    // The bucket count is a power of two, so a mask can replace the modulo, and at least twice the
    // expected keys. 512 expected keys give 1024 buckets, 5 give the minimum of 16.
    size_t buckets = 16;
    while (buckets < expected * 2)
        buckets <<= 1;
    m_Buckets.resize(buckets);
}

size_t BindingKeySet::Probe(const std::string& path, int classID, const std::string& attribute, Object* script,
                            uint32_t hash, bool& found) const
{
    const size_t mask = m_Buckets.size() - 1;
    size_t position = hash & mask;
    size_t firstErased = SIZE_MAX;
    // The step grows by one each time, giving offsets 0, 1, 3, 6, 10 and so on, which on a
    // power-of-two table reaches each bucket before repeating. The loop has no other bound: it
    // ends because Insert keeps at least half of the buckets empty.
    for (size_t n = 1;; ++n)
    {
        const BindingKey& bucket = m_Buckets[position];
        if (bucket.hash == 0)
        {
            found = false;
            // On a miss this is where the key would be inserted, preferring the first erased
            // bucket passed on the way.
            return firstErased != SIZE_MAX ? firstErased : position;
        }
        // An erased bucket does not end the search, as the key may have been placed beyond it.
        if (bucket.hash == 1)
        {
            if (firstErased == SIZE_MAX)
                firstErased = position;
        }
        else if (bucket.hash == hash && bucket.classID == classID && bucket.script == script && bucket.path == path &&
                 bucket.attribute == attribute)
        {
            found = true;
            return position;
        }
        position = (position + n) & mask;
    }
}

// Doubles the table and places the live keys again. Erased markers are dropped, so m_Used is
// counted anew, while m_Count and the target indices stay as they are. Pointers to keys obtained
// earlier are invalid afterwards.
void BindingKeySet::Grow()
{
    std::vector<BindingKey> old;
    old.swap(m_Buckets);
    m_Buckets.resize(old.size() * 2);
    m_Used = 0;
    for (BindingKey& key : old)
    {
        if (key.hash <= 1)
            continue;
        bool found;
        const size_t position = Probe(key.path, key.classID, key.attribute, key.script, key.hash, found);
        m_Buckets[position] = std::move(key);
        ++m_Used;
    }
}

// New keys are numbered 0, 1, 2 and so on in order of insertion, and a duplicate returns the index
// already given. Erase does not give numbers back, so the indices are dense only until the first
// Erase.
int BindingKeySet::Insert(const BindingKey& key, bool* inserted)
{
    bool found;
    size_t position = Probe(key.path, key.classID, key.attribute, key.script, key.hash, found);
    if (found)
    {
        if (inserted != nullptr)
            *inserted = false;
        return m_Buckets[position].targetIndex;
    }
    // Erased buckets count as used, since they lengthen searches like live ones. With 16 buckets
    // the eighth key still fits (8 * 2 = 16), and the ninth makes the table grow first.
    if ((m_Used + 1) * 2 > m_Buckets.size())
    {
        Grow();
        // The position found before growing refers to the old layout.
        position = Probe(key.path, key.classID, key.attribute, key.script, key.hash, found);
    }
    // A reused erased bucket is already included in m_Used.
    if (m_Buckets[position].hash == 0)
        ++m_Used;
    BindingKey& bucket = m_Buckets[position];
    bucket = key;
    bucket.targetIndex = m_NextIndex++;
    ++m_Count;
    if (inserted != nullptr)
        *inserted = true;
    return bucket.targetIndex;
}

// The pointer leads into the table and holds only until an Insert makes it grow.
const BindingKey* BindingKeySet::Find(const std::string& path, int classID, const std::string& attribute,
                                      Object* script, uint32_t hash) const
{
    bool found;
    const size_t position = Probe(path, classID, attribute, script, hash, found);
    return found ? &m_Buckets[position] : nullptr;
}

void BindingKeySet::Erase(const BindingKey& key)
{
    bool found;
    const size_t position = Probe(key.path, key.classID, key.attribute, key.script, key.hash, found);
    if (!found)
        return;
    BindingKey& bucket = m_Buckets[position];
    // Marked 1 rather than 0, because an empty bucket would end the search early for keys that
    // were placed past this one. The key passed in may be this very bucket, as in BindCurves, so
    // it is not read again once clearing starts.
    bucket.hash = 1;
    bucket.path.clear();
    bucket.attribute.clear();
    --m_Count;
}

// --- binder

Halvo::Material* GetMaterialTargetMaterial(const MaterialTarget& target)
{
    // Checked at each call because the renderer's material count can change after binding. This
    // also catches a negative index parsed from an attribute.
    if (target.renderer == nullptr || target.materialIndex < 0 ||
        target.materialIndex >= target.renderer->GetMaterialCount())
        return nullptr;
    return target.renderer->GetInstantiatedMaterial(target.materialIndex, false);
}

AnimationBinder::AnimationBinder() {}

AnimationBinder::~AnimationBinder()
{
    // The cached trees are owned here; BindGeneric deletes the MonoBehaviour trees itself and
    // never stores them.
    for (auto& entry : m_TypeTrees)
        delete entry.second;
}

AnimationBinder& GetAnimationBinder()
{
    static AnimationBinder binder;
    return binder;
}

// Resolves a single key with the plain path lookup. The transform is reported even when the
// component is not found, so the two failures can be told apart.
Halvo::Component* AnimationBinder::FindComponent(const BindingKey& key, Transform& root, Transform** transformOut)
{
    Transform* transform = key.path.empty() ? &root : root.FindRelativeTransformWithPath(key.path.c_str());
    if (transformOut != nullptr)
        *transformOut = transform;
    return ComponentOn(key, transform);
}

Halvo::Component* AnimationBinder::ComponentOn(const BindingKey& key, Transform* transform)
{
    if (transform == nullptr)
        return nullptr;
    Halvo::GameObject* gameObject = transform->GetGameObjectPtr();
    // A transform without a game object can still be animated itself, but has no other components
    // to search.
    if (gameObject == nullptr)
        return key.classID == CLASS_Transform ? transform : nullptr;
    // A material is not a component, so its key resolves to the renderer that uses it;
    // BindMaterial then reads the material index from the attribute.
    if (key.classID == CLASS_Material)
        return gameObject->FindComponentDerivedFrom(CLASS_Renderer);
    if (key.classID == CLASS_MonoBehaviour)
    {
        // Scripts share one class id, so only the script object can tell which behaviour is meant.
        if (gScriptHooks.findBehaviourWithScript == nullptr || key.script == nullptr)
            return nullptr;
        return gScriptHooks.findBehaviourWithScript(*gameObject, key.script);
    }
    return gameObject->FindComponentDerivedFrom(key.classID);
}

// Parses an optional "[index]." prefix, a property name and an optional selector after the next
// dot. Example: "[2]._Color.g" gives material 2, property "_Color" and component 1, while
// "_Shininess" has no selector and becomes a float on material 0.
bool AnimationBinder::BindMaterial(const std::string& attribute, BoundTarget& target)
{
    std::string rest = attribute;
    int materialIndex = 0;
    if (!rest.empty() && rest[0] == '[')
    {
        const size_t dot = rest.find('.');
        if (dot == std::string::npos)
            return false;
        // atoi stops at the closing bracket and yields 0 when no number follows the opening one.
        materialIndex = std::atoi(rest.c_str() + 1);
        rest = rest.substr(dot + 1);
    }
    uint32_t kind;
    int component = 0;
    int propertyID;
    const size_t dot = rest.find('.');
    if (dot == std::string::npos)
    {
        kind = kBindMaterialFloat;
        propertyID = Glazework::PropertyNameToID(rest.c_str());
    }
    else
    {
        propertyID = Glazework::PropertyNameToID(rest.substr(0, dot).c_str());
        const char selector = dot + 1 < rest.size() ? rest[dot + 1] : '\0';
        const char last = rest.empty() ? '\0' : rest[rest.size() - 1];
        kind = kBindMaterialColor;
        switch (selector)
        {
        case 'r':
            // A lone "r" is the red channel; anything longer that starts with "r" selects the UV
            // rotation.
            if (dot + 2 < rest.size())
                kind = kBindMaterialUVRotation;
            break;
        case 'x':
            break;
        case 'g':
        case 'y':
            component = 1;
            break;
        case 'b':
        case 'z':
            component = 2;
            break;
        case 'a':
        case 'w':
            component = 3;
            break;
        case 's':
            // Scale takes components 0 and 1 and offset 2 and 3 of one four-part value, chosen by
            // the last character. "_MainTex.offset.y" therefore gives component 3.
            kind = kBindMaterialScaleOffset;
            component = last == 'x' ? 0 : 1;
            break;
        case 'o':
            kind = kBindMaterialScaleOffset;
            component = last == 'x' ? 2 : 3;
            break;
        default:
            return false;
        }
    }
    // The kind sits in the low 4 bits, the low 20 bits of the property id start at bit 4 and the
    // component starts at bit 28. Property id 5 with component 1 gives 0x10000050 plus the kind.
    target.type = kind | ((static_cast<uint32_t>(propertyID) & 0xFFFFFu) << 4) | (static_cast<uint32_t>(component) << 28);
    // Holds the material index, not an address. BindCurves later replaces it with a position in
    // the material target list, whereas a target from BindCurveKey keeps the index.
    target.targetPtr = reinterpret_cast<void*>(static_cast<intptr_t>(materialIndex));
    return true;
}

// Finds the field through the component's type tree. Trees are cached per class, as the byte
// offsets taken from them serve other components of that class too. A MonoBehaviour's layout
// depends on its script and its nodes can point into one instance, so its tree is built for this
// call only. BindCurve must have reset the target, because an unchanged type is read as "not
// supported".
bool AnimationBinder::BindGeneric(Halvo::Component& component, int classID, const std::string& attribute,
                                  BoundTarget& target)
{
    TypeTree* tree = nullptr;
    bool owned = false;
    auto found = m_TypeTrees.find(classID);
    if (found != m_TypeTrees.end())
        tree = found->second;
    else
    {
        tree = new TypeTree();
        GenerateTypeTree(component, *tree);
        if (classID == CLASS_MonoBehaviour)
            owned = true;
        else
            m_TypeTrees[classID] = tree;
    }
    bool ok = false;
    const TypeTree* node = tree->FindChildByPath(attribute.c_str());
    if (node != nullptr)
    {
        // Byte offsets count from the Object base, so the component is converted to it before the
        // raw cast. An offset of -1 means the node has none.
        char* base = reinterpret_cast<char*>(static_cast<Object*>(&component));
        char* location = nullptr;
        uint32_t instanceFlag = 0;
        if (classID == CLASS_MonoBehaviour)
        {
            const char* begin = nullptr;
            size_t size = 0;
            const char* direct = static_cast<const char*>(node->m_DirectPtr);
            // The direct pointer is used only if it lies within the instance's current range;
            // otherwise the byte offset is tried.
            if (direct != nullptr && gScriptHooks.getInstanceRange != nullptr &&
                gScriptHooks.getInstanceRange(component, begin, size) && direct >= begin &&
                static_cast<size_t>(direct - begin) < size)
            {
                // Kept as an offset: the instance may move before the next sample.
                location = reinterpret_cast<char*>(static_cast<uintptr_t>(direct - begin));
                instanceFlag = kBindScriptInstanceFlag;
            }
            else if (node->m_ByteOffset != -1)
                location = base + node->m_ByteOffset;
        }
        else if (node->m_ByteOffset != -1)
            location = base + node->m_ByteOffset;
        if (location != nullptr)
        {
            // Only floats and bools can be animated this way. Other field types leave the target
            // unbound and make the call return false.
            if (node->m_Type == "float")
                target.type = kBindFloat;
            else if (node->m_Type == "bool" || (node->m_Type == "UInt8" && (node->m_MetaFlag & 0x100) != 0))
                target.type = kBindFloatToBool;
            if (target.type != kUnbound)
            {
                target.type |= instanceFlag;
                target.targetPtr = location;
                ok = true;
            }
        }
    }
    // Must come after the last use of node, which belongs to this tree.
    if (owned)
        delete tree;
    return ok;
}

// Script targets store an offset, so the instance's start is asked for again at each call and the
// result must not be kept across samples. The whole value has to fit: in a 16-byte instance a
// float at offset 12 is accepted and one at 13 gives null.
void* FloatTargetAddress(const BoundTarget& target)
{
    if ((target.type & kBindScriptInstanceFlag) == 0)
        return target.targetPtr;
    Halvo::Component* component = dynamic_cast<Halvo::Component*>(target.targetObject);
    const char* begin = nullptr;
    size_t size = 0;
    const size_t offset = static_cast<size_t>(reinterpret_cast<uintptr_t>(target.targetPtr));
    const size_t width = target.Kind() == kBindFloat ? sizeof(float) : 1;
    if (component == nullptr || gScriptHooks.getInstanceRange == nullptr ||
        !gScriptHooks.getInstanceRange(*component, begin, size) || offset + width > size)
        return nullptr;
    return const_cast<char*>(begin + offset);
}

// Whole transform properties are matched by exact name and bound straight to the transform's
// fields; other transform attributes fall through to the type tree. Writes through these pointers
// bypass the setters, so BindCurves records the touched transforms and kinds of change separately.
// The caller has to set targetObject.
bool AnimationBinder::BindCurve(Halvo::Component& component, int classID, const std::string& attribute,
                                BoundTarget& target)
{
    target = BoundTarget();
    if (classID == CLASS_Transform)
    {
        Transform& transform = static_cast<Transform&>(component);
        if (attribute == "m_LocalPosition")
        {
            target.type = kBindTransformPosition;
            target.targetPtr = const_cast<Vector3f*>(&transform.GetLocalPosition());
            return true;
        }
        if (attribute == "m_LocalScale")
        {
            target.type = kBindTransformScale;
            target.targetPtr = const_cast<Vector3f*>(&transform.GetLocalScale());
            return true;
        }
        if (attribute == "m_LocalRotation")
        {
            target.type = kBindTransformRotation;
            target.targetPtr = const_cast<Quaternionf*>(&transform.GetLocalRotation());
            return true;
        }
    }
    if (classID == CLASS_Material)
        return BindMaterial(attribute, target);
    return BindGeneric(component, classID, attribute, target);
}

// Binds one key outside a rebuild, without marking transforms or sharing material targets. The
// target is usable only when this returns true.
bool AnimationBinder::BindCurveKey(const BindingKey& key, Transform& root, BoundTarget& target)
{
    Transform* transform = nullptr;
    Halvo::Component* component = FindComponent(key, root, &transform);
    if (component == nullptr || !BindCurve(*component, key.classID, key.attribute, target))
        return false;
    target.targetObject = component;
    return true;
}

void AnimationBinder::BindCurves(BindingKeySet& keys, Transform& root, std::vector<BoundTarget>& targets,
                                 std::vector<MaterialTarget>& materialTargets, std::vector<Transform*>& affected,
                                 uint32_t& changeMask)
{
    // Targets are addressed by target index, so the keys must be numbered 0 to Size() - 1, which
    // means that nothing may have been erased from the set beforehand.
    const size_t keyCount = keys.Size();
    targets.assign(keyCount, BoundTarget());
    affected.clear();
    changeMask = 0;
    ClearMarks(root);

    // Failed keys are only noted during the walk and erased after it, so the table does not change
    // while it is being walked. The pointers stay valid because nothing is inserted meanwhile.
    std::vector<BindingKey*> failed;
    PathResolver paths;
    keys.ForEach(
        [&](BindingKey& key)
        {
            BoundTarget& target = targets[static_cast<size_t>(key.targetIndex)];
            target = BoundTarget();
            Transform* transform = paths.Find(root, key.path);
            Halvo::Component* component = ComponentOn(key, transform);
            BoundTarget bound;
            if (component == nullptr || !BindCurve(*component, key.classID, key.attribute, bound))
            {
                failed.push_back(&key);
                return;
            }
            if (key.classID == CLASS_Transform)
            {
                transform->SetTemporaryFlags(1);
                // Matching by prefix also covers attributes that name a single component of the
                // property. The bits add up over all keys: positions and rotations together give
                // 3.
                if (StartsWith(key.attribute, "m_LocalRotation"))
                    changeMask |= 2;
                else if (StartsWith(key.attribute, "m_LocalPosition"))
                    changeMask |= 1;
                else if (StartsWith(key.attribute, "m_LocalScale"))
                    changeMask |= 8;
            }
            bound.targetObject = component;
            // Relies on the material kinds being numbered after kBindFloatToBool. Their component
            // came from the renderer lookup in ComponentOn, which makes the cast below valid.
            if (bound.Kind() > kBindFloatToBool)
            {
                const int materialIndex = static_cast<int>(reinterpret_cast<intptr_t>(bound.targetPtr));
                Renderer* renderer = static_cast<Renderer*>(component);
                size_t position = 0;
                // Curves on the same renderer and material index share one entry: "_Color.r" and
                // "_Color.g" on material 0 both get the same position. The list is not cleared
                // here, so the caller must pass it in empty.
                while (position < materialTargets.size() &&
                       !(materialTargets[position].materialIndex == materialIndex &&
                         materialTargets[position].renderer == renderer))
                    ++position;
                if (position == materialTargets.size())
                    materialTargets.push_back(MaterialTarget{materialIndex, renderer});
                bound.targetPtr = reinterpret_cast<void*>(position);
            }
            target = bound;
        });

    // Closes the gaps left by failed keys. With four keys of which number 1 failed, renumber
    // becomes 0, -1, 1, 2 and three targets are kept. The failed keys are erased before the
    // renumbering so that no remaining key is given -1. Afterwards the target list and the key set
    // have the same size again.
    if (!failed.empty())
    {
        std::vector<int> renumber(keyCount, -1);
        std::vector<BoundTarget> kept;
        kept.reserve(keyCount - failed.size());
        for (size_t i = 0; i < keyCount; ++i)
        {
            if (targets[i].type != kUnbound)
            {
                renumber[i] = static_cast<int>(kept.size());
                kept.push_back(targets[i]);
            }
        }
        for (BindingKey* key : failed)
            keys.Erase(*key);
        keys.ForEach([&](BindingKey& key) { key.targetIndex = renumber[static_cast<size_t>(key.targetIndex)]; });
        targets.swap(kept);
    }
    CollectAffected(root, affected);
}

// --- the component's side

void Animation::ClearBindings()
{
    // Observers are registered only for bound targets, so an empty list has none to remove. The
    // states keep their old curve arrays, whose indices no longer match any target until
    // RebuildBindings has run.
    if (!m_BoundTargets.empty())
    {
        if (NotificationManager* notifications = GetNotificationManager())
            notifications->RemoveObserver(kDestroyedComponent, this);
        m_BoundTargets.clear();
        m_MaterialTargets.clear();
    }
    m_DirtyFlags |= kRebindDirtyMask;
}

void Animation::RebuildBindings()
{
    // An upper bound, since clips often animate the same properties. Sizing the set by it means
    // the table never has to grow during this rebuild.
    size_t curveCount = 0;
    for (AnimationState* state : m_AnimationStates)
    {
        if (AnimationClip* clip = state->GetClip())
            curveCount += clip->GetRotationCurves().size() + clip->GetPositionCurves().size() +
                          clip->GetScaleCurves().size() + clip->GetFloatCurves().size();
    }
    BindingKeySet set(curveCount < 512 ? 512 : curveCount);
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    NotificationManager* notifications = GetNotificationManager();
    // The old registrations must go before the target list is replaced, or components no longer
    // bound could still trigger ClearBindings.
    if (!m_BoundTargets.empty() && notifications != nullptr)
        notifications->RemoveObserver(kDestroyedComponent, this);

    if (root != nullptr)
    {
        for (AnimationState* state : m_AnimationStates)
        {
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            InsertTransformKeys(set, clip->GetRotationCurves(), "m_LocalRotation");
            InsertTransformKeys(set, clip->GetPositionCurves(), "m_LocalPosition");
            InsertTransformKeys(set, clip->GetScaleCurves(), "m_LocalScale");
            for (FloatCurve& record : clip->GetFloatCurves())
            {
                if (record.hash == 0)
                    record.hash = ComputeBindingHash(record.path, record.classID, record.attribute);
                BindingKey key;
                key.path = record.path;
                key.classID = record.classID;
                key.attribute = record.attribute;
                // A script that cannot be found gives a null key script, and ComponentOn then
                // rejects the MonoBehaviour key. The second pass below resolves the script in the
                // same way, as Find compares that pointer too.
                key.script = record.script.IsNull() ? nullptr : Object::FindObjectByID(record.script.GetInstanceID());
                key.hash = record.hash;
                set.Insert(key);
            }
        }
        m_MaterialTargets.clear();
        GetAnimationBinder().BindCurves(set, *root, m_BoundTargets, m_MaterialTargets, m_AffectedTransforms,
                                        m_TransformChangeMask);
        if (notifications != nullptr)
        {
            for (const BoundTarget& target : m_BoundTargets)
            {
                // A target's pointers die with its component, so the destruction of any bound
                // component has to reach this Animation.
                if (target.targetObject != nullptr)
                    notifications->AddObserver(kDestroyedComponent, &OnBoundComponentDestroyed, this,
                                               target.targetObject);
            }
        }
        // Read after BindCurves, when it equals the number of bound targets. States without a clip
        // also get an array of this length, so one index fits them all.
        const int targetCount = static_cast<int>(set.Size());
        for (AnimationState* state : m_AnimationStates)
        {
            state->ClearCurves();
            state->AllocateCurves(targetCount);
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr || targetCount == 0)
                continue;
            AssignTransformCurves(*state, set, clip->GetRotationCurves(), "m_LocalRotation", m_BoundTargets);
            AssignTransformCurves(*state, set, clip->GetPositionCurves(), "m_LocalPosition", m_BoundTargets);
            AssignTransformCurves(*state, set, clip->GetScaleCurves(), "m_LocalScale", m_BoundTargets);
            // Float curves are assigned without asking ShouldMixTransform; that restriction is
            // applied to transform curves only.
            for (FloatCurve& record : clip->GetFloatCurves())
            {
                if (record.curve.GetKeyCount() < 2)
                    continue;
                Object* script =
                    record.script.IsNull() ? nullptr : Object::FindObjectByID(record.script.GetInstanceID());
                const BindingKey* key = set.Find(record.path, record.classID, record.attribute, script, record.hash);
                if (key != nullptr)
                    state->GetCurves()[key->targetIndex] = &record.curve;
            }
        }
    }
    else
    {
        // Without a root transform nothing can be bound, so results of an earlier rebuild are
        // dropped rather than left pointing at old objects.
        m_BoundTargets.clear();
        m_MaterialTargets.clear();
        m_AffectedTransforms.clear();
        m_TransformChangeMask = 0;
        for (AnimationState* state : m_AnimationStates)
            state->ClearCurves();
    }
    // The active states were gathered against the old bindings and have to be gathered again
    // before blending.
    m_ActiveStateCount = 0;
    // Cleared on both branches, so a rebuild without a root also counts as done until the flag is
    // set again.
    m_DirtyFlags &= ~static_cast<uint32_t>(kRebindDirtyMask);
}
