#include "Runtime/GameCode/CloneObject.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BlockMemoryCacheWriter.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
enum
{
    kCloneTableReserve = 64,
    kBlockListReserve = 256,
};

// Answers the clone's id for every id of the copied set, any other id unchanged.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}

    InstanceID MapInstanceID(InstanceID id, uint32_t) override
    {
        const InstanceID clone = m_Table.Find(id);
        return clone != 0 ? clone : id;
    }

private:
    const TempRemapTable& m_Table;
};

// An object of the source's class with a new id; a script behaviour gets the source's script before any
// state is copied. Null when the class cannot be made or script code destroyed the new object.
Object* ProduceEmptyClone(Object& source)
{
    Object* clone = Object::CreateByClassID(source.GetClassID(), 0, kMemBaseObject, CreateAndRegister);
    if (clone == nullptr || !Object::IsDerivedFrom(clone->GetClassID(), CLASS_MonoBehaviour))
        return clone;
    ScriptComponentHost* host = GetScriptComponentHost();
    if (host == nullptr)
        return clone;
    const InstanceID id = clone->GetInstanceID();
    Object* script = host->GetScript(static_cast<Halvo::Component&>(source));
    host->SetScript(static_cast<Halvo::Component&>(*clone), script);
    return Object::FindLoadedObjectByID(id);
}

GameObject* LoadedGameObject(InstanceID id)
{
    return DynamicObjectCast<GameObject>(Object::FindLoadedObjectByID(id));
}

// Copies the game objects and components of the hierarchy below root (root included) into empty
// clones and links the copied transforms in the source's child order. Depth first with an explicit
// stack, so deep hierarchies cannot overflow the call stack; a game object met twice (a damaged
// hierarchy) is copied once.
void CopyGameObjectHierarchy(GameObject& root, TempRemapTable& table)
{
    struct Step
    {
        InstanceID source;
        InstanceID parentClone; // the transform the copy goes under; 0 for the root
    };
    dynamic_array<Step> stack(kMemSerializationTemp);
    stack.push_back(Step{root.GetInstanceID(), 0});

    while (!stack.empty())
    {
        const Step step = stack.back();
        stack.pop_back();
        GameObject* source = DynamicObjectCast<GameObject>(Object::FindObjectByID(step.source));
        if (source == nullptr || table.Contains(step.source))
            continue;
        Object* made = Object::CreateByClassID(CLASS_GameObject, 0, kMemBaseObject, CreateAndRegister);
        GameObject* copy = DynamicObjectCast<GameObject>(made);
        if (copy == nullptr)
        {
            DestroySingleObject(made);
            continue;
        }
        const InstanceID copyID = copy->GetInstanceID();
        table.Insert(step.source, copyID);

        const int count = source->GetComponentCount();
        copy->GetComponentList().reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            // Script code run for a new script behaviour may change or destroy either game object.
            source = LoadedGameObject(step.source);
            copy = LoadedGameObject(copyID);
            if (source == nullptr || copy == nullptr || i >= source->GetComponentCount())
                break;
            Halvo::Component* component = source->GetComponentAtIndex(i);
            if (component == nullptr || table.Contains(component->GetInstanceID()))
                continue;
            const int classID = source->GetComponentClassIDAtIndex(i);
            const InstanceID componentID = component->GetInstanceID();
            Object* clone = ProduceEmptyClone(*component);
            Halvo::Component* componentClone = DynamicObjectCast<Halvo::Component>(clone);
            copy = LoadedGameObject(copyID);
            if (componentClone == nullptr || copy == nullptr)
            {
                DestroySingleObject(clone);
                continue;
            }
            GameObject::ComponentPair pair;
            pair.classID = classID;
            pair.component = componentClone;
            copy->GetComponentList().push_back(pair);
            componentClone->SetGameObjectInternal(copy);
            table.Insert(componentID, componentClone->GetInstanceID());
        }

        source = LoadedGameObject(step.source);
        copy = LoadedGameObject(copyID);
        Transform* sourceTransform = source != nullptr ? source->GetTransformPtr() : nullptr;
        Transform* copyTransform = copy != nullptr ? copy->GetTransformPtr() : nullptr;
        if (sourceTransform == nullptr || copyTransform == nullptr)
            continue;
        if (step.parentClone != 0)
        {
            Transform* parent = DynamicObjectCast<Transform>(Object::FindLoadedObjectByID(step.parentClone));
            // Without world-position-stays the local placement is kept as copied.
            if (parent != nullptr)
                copyTransform->SetParent(parent, Transform::kAllowParentingFromPrefab);
        }
        // Pushed last child first, so children are copied and appended in the source's order.
        for (int i = sourceTransform->GetChildrenCount() - 1; i >= 0; --i)
        {
            Transform* child = sourceTransform->GetChild(i);
            GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            if (childObject != nullptr)
                stack.push_back(Step{childObject->GetInstanceID(), copyTransform->GetInstanceID()});
        }
    }
}

// The root game object of a clone of object, or null when object is copied alone.
GameObject* CloneRootOf(Object& object)
{
    if (GameObject* gameObject = DynamicObjectCast<GameObject>(&object))
        return gameObject;
    if (Halvo::Component* component = DynamicObjectCast<Halvo::Component>(&object))
        return component->GetGameObjectPtr();
    return nullptr;
}

// The transform that places a clone: its own when it is a game object, its game object's otherwise.
Transform* PlacedTransformOf(Object& clone)
{
    GameObject* gameObject = CloneRootOf(clone);
    return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
}

void CopyStateAndRemap(TempRemapTable& table)
{
    BlockMemoryCacheWriter writer(kMemIOTemp);
    writer.ReserveBlockList(kBlockListReserve);
    RemapFunctorTempRemapTable functor(table);
    PPtrRemapTransfer remap(functor, kCopyThroughMemory, true);
    BinaryWriteTransfer write(kCopyThroughMemory);
    BinaryReadTransfer read(kCopyThroughMemory);

    for (size_t i = 0; i < table.size(); ++i)
    {
        const TempRemapTable::Pair pair = table[i];
        Object* source = Object::FindObjectByID(pair.source);
        Object* clone = Object::FindObjectByID(pair.clone);
        if (source == nullptr || clone == nullptr)
            continue;
        // Every object overwrites the previous one's bytes from offset 0.
        write.GetCache().Begin(writer);
        source->TransferWrite(write);
        // Half-written bytes would corrupt the clone: it keeps its fresh state instead.
        if (!write.GetCache().Complete())
            continue;
        const size_t length = writer.GetFileLength();
        MemoryCacherReadBlocks reader(writer.GetCacheBlocks(), length, BlockMemoryCacheWriter::kBlockSize);
        read.GetCache().Begin(reader, 0, length);
        clone->TransferRead(read);
        read.GetCache().End();
        clone->TransferRemapPPtrs(remap);
    }
}

void WakeClones(const TempRemapTable& table)
{
    AwakeQueue queue;
    queue.Reserve(table.size());
    for (const TempRemapTable::Pair& pair : table)
    {
        Object* clone = Object::FindLoadedObjectByID(pair.clone);
        if (clone == nullptr)
            continue;
        clone->SetHideFlags(0);
        queue.Add(*clone);
    }
    queue.PostLoadInScriptOrder(4);
}

Object* FinishClone(Object* source, bool place, const Vector3f* position, const Quaternionf* rotation)
{
    if (source == nullptr)
        return nullptr;
    TempRemapTable table;
    Object* clone = CloneObjectImpl(*source, table);
    InstanceID cloneID = 0;
    if (clone != nullptr)
    {
        cloneID = clone->GetInstanceID();
        Transform* transform = PlacedTransformOf(*clone);
        std::string name = clone->GetName();
        name += "(Clone)";
        clone->SetName(name.c_str());
        if (place && transform != nullptr)
        {
            transform->SetPosition(*position);
            transform->SetRotation(*rotation);
        }
    }
    WakeClones(table);
    // Waking runs script code, which may destroy the clone.
    return cloneID != 0 ? Object::FindLoadedObjectByID(cloneID) : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------------

TempRemapTable::TempRemapTable() : m_Pairs(kMemSerializationTemp)
{
    m_Pairs.reserve(kCloneTableReserve);
}

const TempRemapTable::Pair* TempRemapTable::LowerBound(InstanceID source) const
{
    const Pair* first = m_Pairs.begin();
    size_t count = m_Pairs.size();
    while (count > 0)
    {
        const size_t half = count / 2;
        if (first[half].source < source)
        {
            first += half + 1;
            count -= half + 1;
        }
        else
            count = half;
    }
    return first;
}

bool TempRemapTable::Insert(InstanceID source, InstanceID clone)
{
    const Pair* position = LowerBound(source);
    if (position != m_Pairs.end() && position->source == source)
        return false;
    const size_t index = static_cast<size_t>(position - m_Pairs.begin());
    m_Pairs.insert(m_Pairs.begin() + index, Pair{source, clone});
    return true;
}

InstanceID TempRemapTable::Find(InstanceID source) const
{
    const Pair* position = LowerBound(source);
    return position != m_Pairs.end() && position->source == source ? position->clone : 0;
}

bool TempRemapTable::Contains(InstanceID source) const
{
    const Pair* position = LowerBound(source);
    return position != m_Pairs.end() && position->source == source;
}

Object* CloneObjectImpl(Object& source, TempRemapTable& table)
{
    const InstanceID sourceID = source.GetInstanceID();
    GameObject* root = CloneRootOf(source);
    if (root != nullptr)
        CopyGameObjectHierarchy(*root, table);
    else
    {
        Object* clone = ProduceEmptyClone(source);
        if (clone != nullptr)
            table.Insert(sourceID, clone->GetInstanceID());
    }
    CopyStateAndRemap(table);
    const InstanceID cloneID = table.Find(sourceID);
    return cloneID != 0 ? Object::FindObjectByID(cloneID) : nullptr;
}

Object* CloneObject(Object* source)
{
    return FinishClone(source, false, nullptr, nullptr);
}

Object* CloneObjectAt(Object* source, const Vector3f& position, const Quaternionf& rotation)
{
    return FinishClone(source, true, &position, &rotation);
}
