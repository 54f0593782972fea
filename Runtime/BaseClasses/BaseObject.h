#pragma once
// The root of every engine object, the class registry and instance ids.
//
// Every engine class registers a ClassRecord (class id, base, name, size, factory) and objects are
// created only through Object::CreateByClassID. Live objects are named by even instance ids and found
// through the global InstanceIDMap (InstanceIDMap.h). Objects not in memory are asked from the
// persistent manager through PersistentManagerInterface.h; managed wrappers are held through the
// GC-handle hooks of ScriptingGCHandle.h. Transfers of persistent fields are declared here against
// forward-declared visitors that the serialization layer defines.
//
// Threading: the main thread runs all object logic and looks ids up without a lock; any other thread
// takes the object mutex (LockObjectMutex) around registrations, lookups and deletions.

#include <cstdint>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/ClassIDs.h"

class Object;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;
class TypeTreeTransfer;
struct ScriptingObjectWrapper;

// Signed 32-bit and always even; 0 is none; -1 and -2 are reserved by the InstanceIDMap.
typedef int32_t InstanceID;

enum ObjectCreationMode
{
    CreateAndRegister = 0,      // the new object is registered under the object mutex
    CreateForLoadingThread = 1, // an object with a given id is not registered; the caller does it later
    CreateUnderHeldLock = 2,    // the caller holds the object mutex; registration takes no lock
};

typedef Object* (*ObjectFactoryFunction)(MemoryLabel label, ObjectCreationMode mode);
typedef void (*ClassCallbackFunction)();

// One per registered class; records live until the process ends and never move.
struct ClassRecord
{
    const ClassRecord* base; // null for Object and when the base was not registered first
    ObjectFactoryFunction factory;
    int classID;
    std::string className;
    int size;
    bool isAbstract;
};

class Object
{
public:
    enum
    {
        kIsPersistentBit = 1 << 0,
        kHideFlagsMask = 0xF,
        kTemporaryFlagsShift = 4,
        kTemporaryFlagsMask = 0xFF0,
        kInstanceIDMapBuckets = 131072,
    };

    explicit Object(MemoryLabel label);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Erases the id from the map (no lock: racing callers hold the object mutex) and detaches the wrapper.
    virtual ~Object();
    virtual void PostLoad(int mode);
    virtual void PostLoadOnLoadingThread();
    virtual void CheckConsistency();
    virtual void Reset();
    virtual void ApplyReset();
    // Valid while the object lives and its name is not changed.
    virtual const char* GetName() const;
    virtual void SetName(const char* name);
    virtual bool IsLeafForGarbageCollection() const;
    virtual int GetClassID() const;
    virtual void SetHideFlags(int flags);
    virtual size_t GetRuntimeMemorySize() const;
    virtual bool IsScriptObject() const;
    virtual void TransferWrite(BinaryWriteTransfer& transfer);
    virtual void TransferRead(BinaryReadTransfer& transfer);
    virtual void TransferRemapPPtrs(PPtrRemapTransfer& transfer);
    virtual void TransferTypeTree(TypeTreeTransfer& transfer);

    // The persistent fields of this class, after those of its base; instantiated by the transfers.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Object; }
    static const char* GetClassStringStatic() { return "Object"; }

    InstanceID GetInstanceID() const { return m_InstanceID; }
    // Only for code that assigns ids itself (creation, the loading paths); does not touch the map.
    void SetInstanceID(InstanceID id) { m_InstanceID = id; }
    MemoryLabel GetMemoryLabel() const { return m_MemLabel; }
    bool IsPersistent() const { return (m_ObjectFlags & kIsPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);
    int GetHideFlags() const { return static_cast<int>(m_HideFlags & kHideFlagsMask); }
    // The unused-asset collection's scratch marks (8 bits).
    uint32_t GetTemporaryFlags() const { return (m_HideFlags & kTemporaryFlagsMask) >> kTemporaryFlagsShift; }
    void SetTemporaryFlags(uint32_t flags);
    const std::string& GetClassName() const { return ClassIDToString(GetClassID()); }

    // Managed wrapper: null when none. The GC handle keeps it alive; 0 when none.
    ScriptingObjectWrapper* GetCachedScriptingObject() const { return m_CachedScriptingObject; }
    uint32_t GetGCHandle() const { return m_GCHandle; }
    void SetCachedScriptingObject(ScriptingObjectWrapper* wrapper);
    void WeakenScriptingObject();
    bool RestoreScriptingObject();

    // Class registry. Records and names stay valid for the life of the process.
    static const ClassRecord* RegisterClass(int classID, int baseClassID, const char* name, int size,
                                            ObjectFactoryFunction factory, bool isAbstract);
    static void RegisterClassCallbacks(int classID, ClassCallbackFunction registerClass,
                                       ClassCallbackFunction initialize, ClassCallbackFunction postInitialize,
                                       ClassCallbackFunction cleanup);
    static int InitializeAllClasses();
    static void CallClassInitializers();
    static void CallClassPostInitializers();
    static void CleanupAllClasses();
    static const ClassRecord* ClassIDToRecord(int classID);
    static int GetSuperClassID(int classID);
    static const std::string& ClassIDToString(int classID);
    static int StringToClassID(const char* name);
    static int StringToClassIDFromString(const std::string& name);
    // False (no table read) for ids outside the registry's range.
    static bool IsDerivedFrom(int classID, int baseClassID)
    {
        const uint32_t n = static_cast<uint32_t>(ms_MaxClassID);
        if (static_cast<uint32_t>(classID) >= n || static_cast<uint32_t>(baseClassID) >= n)
            return false;
        const size_t bit = static_cast<size_t>(classID) * n + static_cast<size_t>(baseClassID);
        return (ms_IsDerivedFromBits[bit >> 5] >> (bit & 31)) & 1u;
    }
    static void FindAllDerivedClasses(int baseClassID, dynamic_array<int>* output, bool onlyNonAbstract);
    static int GetMaximumClassID() { return ms_MaxClassID; }

    // Instance ids and lookup.
    // Answers the new id, or 0 (object unregistered, error logged) when the id range is used up.
    static InstanceID AllocateAndAssignInstanceID(Object* object);
    // False (error logged) for a reserved or odd id or when another object holds the id.
    static bool RegisterInstanceID(Object* object);
    static bool RegisterInstanceIDLocked(Object* object);
    static void LowerInstanceIDCounter();
    static Object* FindLoadedObjectByID(InstanceID id);
    static Object* FindLoadedObjectByIDLocked(InstanceID id);
    static Object* FindObjectByID(InstanceID id);
    static void ClearLoadedInstanceIDs(InstanceID* ids, int count);
    // Walks the live lists of the class and its derived classes (every registered object, assets
    // included); sorted: ascending instance id. Like the id lookups, it takes no lock.
    static int FindObjectsOfType(int classID, dynamic_array<Object*>* output, bool sorted);
    static int FindAllDerivedObjectIDs(int classID, dynamic_array<InstanceID>* output, bool sorted);
    // The live list of one class: its objects in the list's order, all of that class.
    struct ObjectRun
    {
        int classID;
        Object* const* objects;
        size_t count;
    };
    // Appends the non-empty lists of the class and its derived classes, the objects FindObjectsOfType
    // gives, one run per class; answers their total count. The runs are valid until an object is
    // registered or unregistered.
    static size_t GetObjectRunsOfType(int classID, dynamic_array<ObjectRun>* output);
    // Number of live objects in the map (0 when no map exists).
    static size_t GetLoadedObjectCount();

    // Null for an unknown class (error logged), an abstract class, or a refused id.
    static Object* CreateByClassID(int classID, InstanceID id, MemoryLabel label, ObjectCreationMode mode);

    // The runtime id counter; the next runtime object gets counter - 2. For the persistent manager's
    // reservations and for tests.
    static InstanceID GetInstanceIDCounter();
    static void SetInstanceIDCounter(InstanceID counter);

private:
    // Kept with the id map: called where an id enters or leaves it, under the same lock rules.
    static void AddToClassList(Object* object);
    static void RemoveFromClassList(Object* object);

    InstanceID m_InstanceID;
    uint32_t m_ObjectFlags;
    MemoryLabel m_MemLabel;
    uint32_t m_HideFlags;
    uint32_t m_GCHandle;
    ScriptingObjectWrapper* m_CachedScriptingObject;
    // Where the object sits in the live list of its class: the class id it was listed under (-1: not
    // listed) and its slot there.
    int m_ListedClassID;
    uint32_t m_ListSlot;

    static int ms_MaxClassID;
    static const uint32_t* ms_IsDerivedFromBits;
};

// Object has no persistent fields of its own.
template <class TransferFunction> inline void Object::Transfer(TransferFunction&) {}

void RegisterMaximumClassID(int maximum);

// Object references that may come from files resolve through the persistent manager.
Object* ReadObjectFromPersistentManager(InstanceID id);
// The id is being loaded or its file entry can be read, without reading it.
bool IsObjectAvailableFromPersistentManager(InstanceID id);
InstanceID FileLocationToInstanceID(int32_t fileID, int32_t pathID);
void InstanceIDToFileLocation(InstanceID id, int32_t& fileID, int32_t& pathID);

// Null does nothing. A persistent object is detached from its file first.
void DestroySingleObject(Object* object);
// Null does nothing; runs the destructor and frees the storage with the object's label.
void DeleteObjectNow(Object* object);

void LockObjectMutex();
void UnlockObjectMutex();

// Set while physics callbacks and animation events run; read by the destroy operations.
void SetDestroyImmediateForbidden(bool forbidden);
bool IsDestroyImmediateForbidden();

// The object itself when it is not null and its class is T's class or derives from it, else null.
template <class T> inline T* DynamicObjectCast(Object* object)
{
    if (object != nullptr && Object::IsDerivedFrom(object->GetClassID(), T::GetClassIDStatic()))
        return static_cast<T*>(object);
    return nullptr;
}

// The factory of a class that can be instantiated: the class's size in the given label.
template <class T> Object* ProduceObject(MemoryLabel label, ObjectCreationMode)
{
    void* storage =
        AllocateAlignedWithLabel(sizeof(T), alignof(T), label, kAllocateOptionNone, __FILE__, __LINE__);
    return new (storage) T(label);
}

// The factory of an abstract class.
inline Object* ProduceAbstractObject(MemoryLabel, ObjectCreationMode)
{
    return nullptr;
}

void RegisterClass_Object();
