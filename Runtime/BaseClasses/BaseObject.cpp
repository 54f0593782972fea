/*
 * Keeps the registry of classes and of live objects: class records with their derivation tables, a
 * map from instance id to object, and a list of objects per class. Classes are registered first,
 * and InitializeAllClasses then builds the tables that the type queries read. RegisterInstanceID
 * puts an object in the id map and its class list together, the destructor takes it out of both,
 * and CleanupAllClasses frees those structures. The state is held in globals, and the object mutex
 * guards it only in the functions that take the lock; the others leave locking to their caller.
 */
#include "Runtime/BaseClasses/BaseObject.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kBaseObjectFile = "Runtime/BaseClasses/BaseObject";
// The registry's own messages are reported with these mode flags.
const int kRegistryLogMode = 0x8011;

// Compares the text and not the addresses, so a caller's own string finds the registered name.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// A std::map never moves its nodes, so the base pointers between records, and the name keys that
// point into them, stay valid while classes are added.
typedef std::map<int, ClassRecord, std::less<int>, STLAllocator<std::pair<const int, ClassRecord>>>
    ClassRecordMap;
typedef std::map<const char*, int, CStringLess, STLAllocator<std::pair<const char* const, int>>> ClassNameMap;

// One class's callbacks; the class id is the index into gClassCallbacks, and a null entry is
// skipped.
struct ClassCallbacks
{
    ClassCallbackFunction registerClass;
    ClassCallbackFunction initialize;
    ClassCallbackFunction postInitialize;
    ClassCallbackFunction cleanup;
};

ClassRecordMap* gClassRecords = nullptr;
ClassNameMap* gClassNames = nullptr;
dynamic_array<ClassCallbacks>* gClassCallbacks = nullptr;
// -1 means that no limit was requested, and the highest registered id + 1 is used.
int gRequestedMaxClassID = -1;
dynamic_array<uint32_t>* gRegisteredClassBits = nullptr;
// A square table in one run of bits: with n classes, bit c × n + b is set when class c is b or
// derives from it.
dynamic_array<uint32_t>* gIsDerivedFromBits = nullptr;

InstanceIDMap* gInstanceIDMap = nullptr;

// The live objects of each class id, in no order: an object leaves by moving the last one into its slot.
typedef std::vector<Object*, STLAllocator<Object*>> ObjectList;
// Indexed by class id; an object stands only in the list of its own class, not in those of its
// bases.
typedef std::vector<ObjectList, STLAllocator<ObjectList>> ClassObjectLists;
ClassObjectLists* gClassObjectLists = nullptr;
// For each class id c, gDerivedClasses[gDerivedClassStart[c] .. gDerivedClassStart[c + 1]) are the
// registered classes that are c or derive from it.
dynamic_array<int>* gDerivedClassStart = nullptr;
dynamic_array<int>* gDerivedClasses = nullptr;
// Runtime ids fall from here in steps of 2; the first runtime object gets -12.
InstanceID gLowestInstanceID = -10;
bool gDestroyImmediateForbidden = false;

void LogObjectError(const std::string& message, int line, int mode = kLogModeError)
{
    LogMessageString(message, 0, kBaseObjectFile, line, mode);
}

Mutex& GetObjectMutex()
{
    // Built on the first call, so code that runs during static initialization can already lock it.
    static Mutex mutex;
    return mutex;
}

void EnsureRegistry()
{
    // The four structures are made together, so testing one is enough. CleanupAllClasses leaves
    // them in place, and the class records outlive it.
    if (gClassRecords == nullptr)
    {
        gClassRecords = HALVO_NEW(ClassRecordMap, kMemPermanent)(STLAllocator<int>(kMemPermanent));
        gClassNames = HALVO_NEW(ClassNameMap, kMemPermanent)(STLAllocator<int>(kMemPermanent));
        gRegisteredClassBits = HALVO_NEW(dynamic_array<uint32_t>, kMemPermanent)(kMemPermanent);
        gIsDerivedFromBits = HALVO_NEW(dynamic_array<uint32_t>, kMemPermanent)(kMemPermanent);
    }
}

bool IsReservedInstanceID(InstanceID id)
{
    // 0 means no object, and the other two values mark empty and deleted buckets in the id map, so
    // none of them can be a real key.
    return id == 0 || id == kInstanceIDMapEmptyKey || id == kInstanceIDMapDeletedKey;
}

// The next runtime id, or 0 when the counter would pass the lowest 32-bit value. Caller holds the
// object mutex or is the only thread creating objects.
InstanceID NextRuntimeInstanceID()
{
    // Tested before the subtraction, because signed overflow is undefined. At INT32_MIN + 2 one
    // more id, INT32_MIN, can still be handed out.
    if (gLowestInstanceID < INT32_MIN + 2)
    {
        LogObjectError("Out of run-time instance ids: the object can't be registered.", __LINE__);
        return 0;
    }
    gLowestInstanceID -= 2;
    return gLowestInstanceID;
}

void SetBit(dynamic_array<uint32_t>& bits, size_t bit)
{
    // The upper part of the index picks the 32-bit word and the low five bits the place in it: bit
    // 37 is bit 5 of word 1.
    bits[bit >> 5] |= 1u << (bit & 31);
}

// Runs one phase over all classes in ascending id order; the member pointer names the phase. A
// callback registered during the pass still runs in it if its id is above the current one, and
// otherwise misses it.
void CallClassCallbacks(ClassCallbackFunction ClassCallbacks::*which)
{
    // Callbacks may register further callbacks: the vector is read again after every call.
    for (size_t i = 0; gClassCallbacks != nullptr && i < gClassCallbacks->size(); ++i)
    {
        // Copied out before the call, since a callback that registers another can make the array
        // grow and move.
        ClassCallbackFunction callback = (*gClassCallbacks)[i].*which;
        if (callback != nullptr)
            callback();
    }
}
} // namespace

// Stays 0 until InitializeAllClasses has run, so type queries made earlier are refused.
int Object::ms_MaxClassID = 0;
const uint32_t* Object::ms_IsDerivedFromBits = nullptr;

// A new object is in no map and no list; it can be found only once it has an id and
// RegisterInstanceID has accepted it.
Object::Object(MemoryLabel label)
    : m_InstanceID(0), m_ObjectFlags(0), m_MemLabel(label), m_HideFlags(0), m_GCHandle(0),
      m_CachedScriptingObject(nullptr), m_ListedClassID(-1), m_ListSlot(0)
{
}

// Takes no lock itself; DestroySingleObject holds the object mutex while this runs.
Object::~Object()
{
    // Only this object's own entry leaves the map: an object whose id was refused must not erase
    // the object that holds it.
    if (gInstanceIDMap != nullptr && !IsReservedInstanceID(m_InstanceID))
    {
        InstanceIDMap::iterator it = gInstanceIDMap->find(m_InstanceID);
        if (it != gInstanceIDMap->end() && it->second == this)
            gInstanceIDMap->erase(it);
    }
    // Works from the class id stored when the object was listed, because a virtual GetClassID
    // called in this destructor would already answer CLASS_Object.
    RemoveFromClassList(this);
    // Clears the wrapper's native pointer too, so a managed wrapper that outlives the object
    // doesn't point at freed memory.
    if (m_CachedScriptingObject != nullptr)
        SetCachedScriptingObject(nullptr);
    if (m_GCHandle != 0)
    {
        // A weakened wrapper leaves only its weak handle.
        FreeScriptingGCHandle(m_GCHandle);
        m_GCHandle = 0;
    }
    m_InstanceID = 0;
}

void Object::PostLoad(int) {}

void Object::PostLoadOnLoadingThread() {}

void Object::CheckConsistency() {}

void Object::Reset() {}

void Object::ApplyReset() {}

const char* Object::GetName() const
{
    return "";
}

void Object::SetName(const char*) {}

bool Object::IsLeafForGarbageCollection() const
{
    return false;
}

int Object::GetClassID() const
{
    return CLASS_Object;
}

void Object::SetHideFlags(int flags)
{
    // The temporary flags share this word, so only the bits under the mask are replaced.
    m_HideFlags = (m_HideFlags & ~static_cast<uint32_t>(kHideFlagsMask)) |
                  (static_cast<uint32_t>(flags) & kHideFlagsMask);
}

size_t Object::GetRuntimeMemorySize() const
{
    return 0;
}

bool Object::IsScriptObject() const
{
    return false;
}

void Object::TransferWrite(BinaryWriteTransfer&) {}

void Object::TransferRead(BinaryReadTransfer&) {}

void Object::TransferRemapPPtrs(PPtrRemapTransfer&) {}

void Object::TransferTypeTree(TypeTreeTransfer&) {}

void Object::SetIsPersistent(bool persistent)
{
    if (persistent)
        m_ObjectFlags |= kIsPersistentBit;
    else
        m_ObjectFlags &= ~static_cast<uint32_t>(kIsPersistentBit);
}

void Object::SetTemporaryFlags(uint32_t flags)
{
    // Shifts the flags up to their place in the shared word; bits that don't fit under the mask
    // are dropped.
    m_HideFlags = (m_HideFlags & ~static_cast<uint32_t>(kTemporaryFlagsMask)) |
                  ((flags << kTemporaryFlagsShift) & kTemporaryFlagsMask);
}

// Managed wrapper

void Object::SetCachedScriptingObject(ScriptingObjectWrapper* wrapper)
{
    // Attaching doesn't write the wrapper's native pointer; RestoreScriptingObject, for one, sets
    // it after this call.
    if (wrapper != nullptr)
    {
        if (m_CachedScriptingObject == wrapper)
            return;
        if (m_CachedScriptingObject != nullptr || m_GCHandle != 0)
        {
            // Attaching over a held wrapper or handle would leak the handle.
            LogObjectError("A managed wrapper is already attached to this object; it is detached first.",
                           __LINE__);
            // This call returns early when only a weak handle is left, so the next two lines free
            // the handle for that case.
            SetCachedScriptingObject(nullptr);
            FreeScriptingGCHandle(m_GCHandle);
            m_GCHandle = 0;
        }
        m_GCHandle = CreateScriptingGCHandle(wrapper);
        m_CachedScriptingObject = wrapper;
        return;
    }
    // A weak handle left by WeakenScriptingObject survives a null call, because the cached wrapper
    // is already null then.
    if (m_CachedScriptingObject == nullptr)
        return;
    // Done while the handle still holds the wrapper; once the handle is freed the collector may
    // take it.
    SetScriptingWrapperCachedPtr(m_CachedScriptingObject, nullptr);
    FreeScriptingGCHandle(m_GCHandle);
    m_GCHandle = 0;
    m_CachedScriptingObject = nullptr;
}

void Object::WeakenScriptingObject()
{
    // Swaps the strong handle for a weak one, so the collector may take the wrapper while the
    // native object lives on. RestoreScriptingObject undoes this if the wrapper survived.
    if (m_GCHandle == 0)
        return;
    ScriptingObjectWrapper* target = GetScriptingGCHandleTarget(m_GCHandle);
    // Made before the old handle is freed, so the target can't be collected in between. A target
    // that is already gone leaves handle 0.
    const uint32_t weakHandle = target != nullptr ? CreateScriptingWeakGCHandle(target) : 0;
    if (m_CachedScriptingObject != nullptr)
        SetScriptingWrapperCachedPtr(m_CachedScriptingObject, nullptr);
    // Also frees an earlier weak handle when weakened twice.
    FreeScriptingGCHandle(m_GCHandle);
    m_CachedScriptingObject = nullptr;
    m_GCHandle = weakHandle;
}

bool Object::RestoreScriptingObject()
{
    if (m_GCHandle == 0)
        return false;
    // Read before the handle is freed, as the handle is the only way to the wrapper here.
    ScriptingObjectWrapper* target = GetScriptingGCHandleTarget(m_GCHandle);
    FreeScriptingGCHandle(m_GCHandle);
    // Both fields are cleared first so that SetCachedScriptingObject finds nothing attached and
    // doesn't log and detach.
    m_GCHandle = 0;
    m_CachedScriptingObject = nullptr;
    if (target == nullptr)
        return false;
    SetCachedScriptingObject(target);
    // Weakening cleared the wrapper's native pointer; a surviving wrapper points at this object again.
    SetScriptingWrapperCachedPtr(target, this);
    return true;
}

// Class registry

const ClassRecord* Object::RegisterClass(int classID, int baseClassID, const char* name, int size,
                                         ObjectFactoryFunction factory, bool isAbstract)
{
    if (classID < 0 || name == nullptr)
    {
        LogObjectError(
            FormatString("Class id %d can't be registered: class ids are 0 or above and need a name.",
                         classID),
            __LINE__);
        return nullptr;
    }
    EnsureRegistry();
    ClassRecordMap::iterator present = gClassRecords->find(classID);
    // A second registration of an id changes nothing: the first record is returned, and the new
    // name, size and factory are ignored.
    if (present != gClassRecords->end())
        return &present->second;

    ClassRecord& record = (*gClassRecords)[classID];
    // The base has to be registered before its derived classes. If it isn't found, base stays null
    // and this class counts as a root.
    record.base = ClassIDToRecord(baseClassID);
    record.factory = factory;
    record.classID = classID;
    record.className = name;
    record.size = size;
    record.isAbstract = isAbstract;
    // The key points into the record's own string, so the caller's name needn't stay alive. When
    // two classes share a name, the first keeps it.
    gClassNames->insert(std::make_pair(record.className.c_str(), classID));
    return &record;
}

void Object::RegisterClassCallbacks(int classID, ClassCallbackFunction registerClass,
                                    ClassCallbackFunction initialize, ClassCallbackFunction postInitialize,
                                    ClassCallbackFunction cleanup)
{
    if (classID < 0)
    {
        LogObjectError(FormatString("Class callbacks can't be registered for class id %d.", classID),
                       __LINE__);
        return;
    }
    if (gClassCallbacks == nullptr)
        gClassCallbacks = HALVO_NEW(dynamic_array<ClassCallbacks>, kMemPermanent)(kMemPermanent);
    // The id is the index, so id 82 needs 83 entries; the gaps hold null callbacks.
    if (gClassCallbacks->size() < static_cast<size_t>(classID) + 1)
        gClassCallbacks->resize_initialized(static_cast<size_t>(classID) + 1, ClassCallbacks{});

    ClassCallbacks& entry = (*gClassCallbacks)[classID];
    // A clash is logged but doesn't stop the call: the later callbacks replace the earlier ones.
    if (entry.registerClass != nullptr || entry.initialize != nullptr || entry.postInitialize != nullptr ||
        entry.cleanup != nullptr)
    {
        LogObjectError(
            FormatString("ClassID: %d is already registered. ClassID's have to be unique", classID), __LINE__,
            kRegistryLogMode);
    }
    entry.registerClass = registerClass;
    entry.initialize = initialize;
    entry.postInitialize = postInitialize;
    entry.cleanup = cleanup;
}

// The value is a count, not the highest id: 100 covers ids 0 to 99. It takes effect when
// InitializeAllClasses next runs.
void RegisterMaximumClassID(int maximum)
{
    gRequestedMaxClassID = maximum;
}

int Object::InitializeAllClasses()
{
    // The map is created only if it is missing, so a repeated call keeps the registered objects
    // and rebuilds just the class tables.
    if (gInstanceIDMap == nullptr)
    {
        // Below half the bucket count, so the table starts with exactly that many buckets.
        gInstanceIDMap = HALVO_NEW(InstanceIDMap, kMemSTL)(
            kInstanceIDMapBuckets / 2 - 1, InstanceIDHashFunctor(), std::equal_to<int32_t>(),
            STLAllocator<std::pair<const int32_t, Object*>>(kMemSTL));
        // The hash map needs its empty key before the first insert and its deleted key before the
        // first erase.
        gInstanceIDMap->set_empty_key(kInstanceIDMapEmptyKey);
        gInstanceIDMap->set_deleted_key(kInstanceIDMapDeletedKey);
    }
    if (gClassObjectLists == nullptr)
    {
        gClassObjectLists = HALVO_NEW(ClassObjectLists, kMemSTL)(STLAllocator<ObjectList>(kMemSTL));
        gDerivedClassStart = HALVO_NEW(dynamic_array<int>, kMemSTL)(kMemSTL);
        gDerivedClasses = HALVO_NEW(dynamic_array<int>, kMemSTL)(kMemSTL);
    }
    EnsureRegistry();

    // Runs before anything is measured, because these callbacks add the records that the sizes
    // below are computed from.
    CallClassCallbacks(&ClassCallbacks::registerClass);

    const int highest = gClassRecords->empty() ? 0 : gClassRecords->rbegin()->first + 1;
    // A limit that is too low is logged and still used; classes at or above it are left out of the
    // tables.
    int n = gRequestedMaxClassID >= 0 ? gRequestedMaxClassID : highest;
    if (n < highest)
    {
        LogObjectError("Predefined maximum classID is too low. Please change RegisterMaximumClassID in "
                       "RegisterAllClasses.cpp to the highest possible classID used in a player + 1.",
                       __LINE__, kRegistryLogMode);
    }

    const size_t count = static_cast<size_t>(n);
    // Rounded up to whole words: 83 classes take 3 words here and 216 for the 6889 bits of the
    // square table.
    gRegisteredClassBits->resize_initialized((count + 31) / 32, 0u);
    // SetBit only ever sets bits, so a repeated call has to start from cleared ones.
    std::fill(gRegisteredClassBits->begin(), gRegisteredClassBits->end(), 0u);
    gIsDerivedFromBits->resize_initialized((count * count + 31) / 32, 0u);
    std::fill(gIsDerivedFromBits->begin(), gIsDerivedFromBits->end(), 0u);

    for (ClassRecordMap::const_iterator it = gClassRecords->begin(); it != gClassRecords->end(); ++it)
    {
        const int c = it->first;
        // The map is sorted by id, so every later record is out of range as well.
        if (c >= n)
            break;
        SetBit(*gRegisteredClassBits, static_cast<size_t>(c));
        // Every record met on the way to the root is a base of c (c itself included).
        for (const ClassRecord* record = &it->second; record != nullptr; record = record->base)
        {
            // With n = 100, class 82 deriving from class 8 sets bit 82 × 100 + 8 = 8208.
            if (record->classID < n)
                SetBit(*gIsDerivedFromBits,
                       static_cast<size_t>(c) * count + static_cast<size_t>(record->classID));
        }
    }
    // Taken after the resize, which may move the array, and before the loops below call
    // IsDerivedFrom.
    ms_IsDerivedFromBits = gIsDerivedFromBits->data();
    ms_MaxClassID = n;

    // A find visits only the classes that can hold what it asks for.
    gDerivedClassStart->clear();
    gDerivedClasses->clear();
    for (int base = 0; base < n; ++base)
    {
        // If classes 0 and 1 exist and 1 derives from 0, the derived array is 0, 1, 1 and the
        // starts are 0, 2, 3.
        gDerivedClassStart->push_back(static_cast<int>(gDerivedClasses->size()));
        for (ClassRecordMap::const_iterator it = gClassRecords->begin(); it != gClassRecords->end(); ++it)
        {
            if (it->first < n && IsDerivedFrom(it->first, base))
                gDerivedClasses->push_back(it->first);
        }
    }
    // The extra entry gives the last class an end, so start[c + 1] can be read for every class
    // below n.
    gDerivedClassStart->push_back(static_cast<int>(gDerivedClasses->size()));
    // The lists only grow, so objects listed before a repeated call keep their place.
    if (gClassObjectLists->size() < count)
        gClassObjectLists->resize(count, ObjectList(STLAllocator<Object*>(kMemSTL)));
    return 1;
}

void Object::CallClassInitializers()
{
    CallClassCallbacks(&ClassCallbacks::initialize);
}

void Object::CallClassPostInitializers()
{
    CallClassCallbacks(&ClassCallbacks::postInitialize);
}

void Object::CleanupAllClasses()
{
    // Runs before anything is freed, so the callbacks can still look up or destroy objects.
    CallClassCallbacks(&ClassCallbacks::cleanup);
    HALVO_DELETE(gClassCallbacks, kMemPermanent);
    gClassCallbacks = nullptr;
    HALVO_DELETE(gInstanceIDMap, kMemSTL);
    // Null is what a late destructor and the lookups test for, so they skip the map from here on.
    gInstanceIDMap = nullptr;
    // Objects still alive keep a stale slot; removal checks the slot holds them, so they never touch
    // the lists of a later start.
    HALVO_DELETE(gClassObjectLists, kMemSTL);
    gClassObjectLists = nullptr;
    HALVO_DELETE(gDerivedClassStart, kMemSTL);
    gDerivedClassStart = nullptr;
    HALVO_DELETE(gDerivedClasses, kMemSTL);
    gDerivedClasses = nullptr;
}

const ClassRecord* Object::ClassIDToRecord(int classID)
{
    if (gClassRecords == nullptr)
        return nullptr;
    ClassRecordMap::const_iterator it = gClassRecords->find(classID);
    return it != gClassRecords->end() ? &it->second : nullptr;
}

int Object::GetSuperClassID(int classID)
{
    const ClassRecord* record = ClassIDToRecord(classID);
    // 0 is the answer both for an unknown class and for one without a base.
    if (record == nullptr || record->base == nullptr)
        return 0;
    return record->base->classID;
}

const std::string& Object::ClassIDToString(int classID)
{
    // The function returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string kEmpty;
    const ClassRecord* record = ClassIDToRecord(classID);
    return record != nullptr ? record->className : kEmpty;
}

int Object::StringToClassID(const char* name)
{
    if (name == nullptr || gClassNames == nullptr)
        return -1;
    ClassNameMap::const_iterator it = gClassNames->find(name);
    // Unknown names give -1, because 0 is a valid class id.
    return it != gClassNames->end() ? it->second : -1;
}

int Object::StringToClassIDFromString(const std::string& name)
{
    return StringToClassID(name.c_str());
}

void Object::FindAllDerivedClasses(int baseClassID, dynamic_array<int>* output, bool onlyNonAbstract)
{
    if (output == nullptr || gClassRecords == nullptr)
        return;
    // The unsigned cast refuses negative ids with the same comparison: -1 becomes 4294967295.
    if (static_cast<uint32_t>(baseClassID) >= static_cast<uint32_t>(ms_MaxClassID))
    {
        LogObjectError(FormatString("Class id %d is outside the class registry.", baseClassID), __LINE__);
        return;
    }
    // Appends in ascending id order without clearing the output. The base class itself is
    // included, unless it is abstract and those are left out.
    for (ClassRecordMap::const_iterator it = gClassRecords->begin(); it != gClassRecords->end(); ++it)
    {
        if (!IsDerivedFrom(it->first, baseClassID))
            continue;
        if (onlyNonAbstract && it->second.isAbstract)
            continue;
        output->push_back(it->first);
    }
}

// Instance ids and lookup

InstanceIDMap* GetInstanceIDMap()
{
    return gInstanceIDMap;
}

InstanceID Object::AllocateAndAssignInstanceID(Object* object)
{
    if (object == nullptr)
        return 0;
    // Held across both steps, so no other thread can take the same id or see the map half updated.
    Mutex::AutoLock lock(GetObjectMutex());
    const InstanceID id = NextRuntimeInstanceID();
    if (id == 0)
        return 0;
    object->m_InstanceID = id;
    RegisterInstanceID(object);
    return id;
}

bool Object::RegisterInstanceID(Object* object)
{
    if (object == nullptr)
        return false;
    // Takes no lock: the caller holds the object mutex, or comes through RegisterInstanceIDLocked.
    const InstanceID id = object->m_InstanceID;
    if (IsReservedInstanceID(id) || (id & 1) != 0)
    {
        LogObjectError(
            FormatString("Instance id %d can't be registered: ids are even and not 0, -1 or -2.", id),
            __LINE__);
        return false;
    }
    if (gInstanceIDMap == nullptr)
    {
        LogObjectError(
            FormatString("Instance id %d can't be registered before the classes are initialized.", id),
            __LINE__);
        return false;
    }
    // insert never overwrites; on a clash it hands back the entry already there, which tells a
    // repeated registration from a foreign object.
    std::pair<InstanceIDMap::iterator, bool> result = gInstanceIDMap->insert(std::make_pair(id, object));
    if (!result.second && result.first->second != object)
    {
        // The present object keeps the id.
        LogObjectError(FormatString("Instance id %d is already taken by another object.", id), __LINE__);
        return false;
    }
    // Registering the same object again succeeds but leaves the list alone.
    if (result.second)
        AddToClassList(object);
    return true;
}

void Object::AddToClassList(Object* object)
{
    if (gClassObjectLists == nullptr)
        return;
    // The lists hold each object once, under the class it had when its id entered the map.
    RemoveFromClassList(object);
    // A virtual call, so the object must be fully constructed by now or it would be listed under a
    // base class.
    const int classID = object->GetClassID();
    if (classID < 0)
        return;
    const size_t slot = static_cast<size_t>(classID);
    // The array can be too short for this id: InitializeAllClasses sizes it only at its end, and a
    // class may lie above the requested limit.
    if (slot >= gClassObjectLists->size())
        gClassObjectLists->resize(slot + 1, ObjectList(STLAllocator<Object*>(kMemSTL)));
    ObjectList& list = (*gClassObjectLists)[slot];
    object->m_ListedClassID = classID;
    // The size before the push is the index the object is about to get; removal depends on it.
    object->m_ListSlot = static_cast<uint32_t>(list.size());
    list.push_back(object);
}

void Object::RemoveFromClassList(Object* object)
{
    const int classID = object->m_ListedClassID;
    // Cleared first, so a second removal returns at once.
    object->m_ListedClassID = -1;
    if (classID < 0 || gClassObjectLists == nullptr || static_cast<size_t>(classID) >= gClassObjectLists->size())
        return;
    ObjectList& list = (*gClassObjectLists)[static_cast<size_t>(classID)];
    const size_t slot = object->m_ListSlot;
    if (slot >= list.size() || list[slot] != object)
        return;
    // Removal takes constant time but changes the order: taking B out of A, B, C, D moves D to
    // slot 1 and gives A, D, C. When the object is itself the last, it is written over itself and
    // then popped.
    Object* last = list.back();
    list[slot] = last;
    last->m_ListSlot = static_cast<uint32_t>(slot);
    list.pop_back();
}

bool Object::RegisterInstanceIDLocked(Object* object)
{
    Mutex::AutoLock lock(GetObjectMutex());
    return RegisterInstanceID(object);
}

void Object::LowerInstanceIDCounter()
{
    Mutex::AutoLock lock(GetObjectMutex());
    // Only ever lowers the counter: from -500 the next id becomes -10002, while a counter at
    // -20000 stays as it is.
    if (gLowestInstanceID > -10000)
        gLowestInstanceID = -10000;
}

InstanceID Object::GetInstanceIDCounter()
{
    Mutex::AutoLock lock(GetObjectMutex());
    return gLowestInstanceID;
}

void Object::SetInstanceIDCounter(InstanceID counter)
{
    // The counter is the last id handed out, not the next one: after -20 the next object gets -22.
    // Raising it can lead back to ids of live objects, which RegisterInstanceID then refuses.
    if (counter > -2 || (counter & 1) != 0)
    {
        LogObjectError(
            FormatString("Instance id counter %d refused: it must be even and -2 or below.", counter),
            __LINE__);
        return;
    }
    Mutex::AutoLock lock(GetObjectMutex());
    gLowestInstanceID = counter;
}

Object* Object::FindLoadedObjectByID(InstanceID id)
{
    // The map can't be searched for its own marker keys, so these ids are answered first. Id 0 is
    // simply not found, as it is never registered.
    if (gInstanceIDMap == nullptr || id == kInstanceIDMapEmptyKey || id == kInstanceIDMapDeletedKey)
        return nullptr;
    InstanceIDMap::const_iterator it = gInstanceIDMap->find(id);
    return it != gInstanceIDMap->end() ? it->second : nullptr;
}

Object* Object::FindLoadedObjectByIDLocked(InstanceID id)
{
    Mutex::AutoLock lock(GetObjectMutex());
    return FindLoadedObjectByID(id);
}

Object* Object::FindObjectByID(InstanceID id)
{
    if (id == 0)
        return nullptr;
    // On the main thread a missing object is read through ReadObject; other threads lock for the
    // lookup and read through ReadObjectThreaded.
    if (IsCurrentThread(Thread::mainThreadId))
    {
        Object* object = FindLoadedObjectByID(id);
        return object != nullptr ? object : ReadObjectFromPersistentManager(id);
    }
    // The lock is released again before the manager reads, so a read that creates objects can take
    // the mutex itself.
    Object* object = FindLoadedObjectByIDLocked(id);
    if (object != nullptr)
        return object;
    PersistentManagerInterface* manager = GetPersistentManagerInterface();
    // Negative ids belong to run-time objects, which have no file to be read from.
    if (id < 0 || manager == nullptr)
        return nullptr;
    return manager->ReadObjectThreaded(id);
}

void Object::ClearLoadedInstanceIDs(InstanceID* ids, int count)
{
    if (ids == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        // Keeps only the ids without a live object; the others become 0 in place, so the array
        // keeps its length and order.
        if (FindLoadedObjectByID(ids[i]) != nullptr)
            ids[i] = 0;
    }
}

namespace
{
bool IsQueryableClassID(int classID)
{
    // The cast refuses negative ids too. Before InitializeAllClasses the maximum is 0, so every id
    // is refused.
    if (static_cast<uint32_t>(classID) < static_cast<uint32_t>(Object::GetMaximumClassID()))
        return true;
    LogObjectError(FormatString("Class id %d is outside the class registry.", classID), __LINE__);
    return false;
}
} // namespace

namespace
{
// Calls visit(classID, list) for each list of classID and the classes derived from it; false when the
// class cannot be queried.
template <class Visit> bool ForEachDerivedList(const ClassObjectLists* lists, int classID, Visit visit)
{
    // The entry after classID is read as the end of its range, so it has to exist as well.
    if (lists == nullptr || !IsQueryableClassID(classID) ||
        static_cast<size_t>(classID) + 1 >= gDerivedClassStart->size())
        return false;
    const int* derived = gDerivedClasses->data() + (*gDerivedClassStart)[static_cast<size_t>(classID)];
    const int* derivedEnd = gDerivedClasses->data() + (*gDerivedClassStart)[static_cast<size_t>(classID) + 1];
    for (const int* c = derived; c != derivedEnd; ++c)
    {
        // A class may have no list yet, in which case it holds no objects and is passed over.
        if (static_cast<size_t>(*c) < lists->size())
            visit(*c, (*lists)[static_cast<size_t>(*c)]);
    }
    return true;
}

// Appends pick(object) for every live object derived from classID, optionally sorted by instance id.
template <class T, class Pick, class Less>
int CollectDerivedObjects(const ClassObjectLists* lists, int classID, dynamic_array<T>* output, bool sorted,
                          Pick pick, Less less)
{
    // The first pass only counts, so the output grows once and the second pass can fill it through
    // a plain pointer.
    size_t count = 0;
    if (!ForEachDerivedList(lists, classID, [&count](int, const ObjectList& list) { count += list.size(); }))
        return 0;
    // A null output asks for the count alone.
    if (output == nullptr || count == 0)
        return static_cast<int>(count);

    // Results go behind what the output already holds; the earlier entries are neither changed nor
    // sorted.
    const size_t first = output->size();
    // Left uninitialized because the second pass writes exactly count entries, which holds only
    // while pick leaves the lists unchanged.
    output->resize_uninitialized(first + count);
    T* out = output->data() + first;
    ForEachDerivedList(lists, classID,
                       [&out, &pick](int, const ObjectList& list)
                       {
                           for (Object* object : list)
                               *out++ = pick(object);
                       });
    if (sorted)
    {
        // A class's list is in creation order and run-time ids fall as they are handed out: a single
        // class of run-time objects comes out in one falling run, which a reversal sorts.
        T* begin = output->begin() + first;
        T* end = output->end();
        // The swapped arguments test for a falling run: -12, -14, -16 is reversed to -16, -14, -12
        // in linear time, and anything else is sorted.
        if (std::is_sorted(begin, end, [&less](const T& a, const T& b) { return less(b, a); }))
            std::reverse(begin, end);
        else
            std::sort(begin, end, less);
    }
    return static_cast<int>(count);
}
} // namespace

int Object::FindObjectsOfType(int classID, dynamic_array<Object*>* output, bool sorted)
{
    // Ordered by id and not by address, so the result doesn't depend on where the objects were
    // allocated.
    return CollectDerivedObjects(
        gClassObjectLists, classID, output, sorted, [](Object* object) { return object; },
        [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

int Object::FindAllDerivedObjectIDs(int classID, dynamic_array<InstanceID>* output, bool sorted)
{
    return CollectDerivedObjects(
        gClassObjectLists, classID, output, sorted, [](Object* object) { return object->GetInstanceID(); },
        [](InstanceID a, InstanceID b) { return a < b; });
}

size_t Object::GetObjectRunsOfType(int classID, dynamic_array<ObjectRun>* output)
{
    size_t count = 0;
    // Runs point straight into the class lists without a copy, so they hold only until an object
    // of one of those classes is registered or destroyed. Empty lists give no run, and a null
    // output gives just the count.
    ForEachDerivedList(gClassObjectLists, classID,
                       [&count, output](int listClassID, const ObjectList& list)
                       {
                           if (list.empty())
                               return;
                           count += list.size();
                           if (output != nullptr)
                               output->push_back(ObjectRun{listClassID, list.data(), list.size()});
                       });
    return count;
}

size_t Object::GetLoadedObjectCount()
{
    return gInstanceIDMap != nullptr ? gInstanceIDMap->size() : 0;
}

// Creation and destruction

Object* Object::CreateByClassID(int classID, InstanceID id, MemoryLabel label, ObjectCreationMode mode)
{
    const ClassRecord* record = ClassIDToRecord(classID);
    if (record == nullptr)
    {
        LogObjectError(FormatString("Can't create an object of unknown class id %d.", classID), __LINE__);
        return nullptr;
    }
    // A class without a factory, such as Object itself, can't be created; this returns null
    // without a message.
    if (record->factory == nullptr)
        return nullptr;
    Object* object = record->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    bool registered = true;
    if (id != 0)
    {
        // Set before registering, because RegisterInstanceID reads the id from the object.
        object->m_InstanceID = id;
        // CreateAndRegister takes the mutex, CreateUnderHeldLock relies on the caller's lock, and
        // any other mode only checks the id and leaves the object out of the map.
        if (mode == CreateAndRegister)
            registered = RegisterInstanceIDLocked(object);
        else if (mode == CreateUnderHeldLock)
            registered = RegisterInstanceID(object);
        else if (IsReservedInstanceID(id) || (id & 1) != 0)
        {
            LogObjectError(FormatString("Instance id %d can't be given to an object.", id), __LINE__);
            registered = false;
        }
    }
    else if (mode == CreateUnderHeldLock)
    {
        // AllocateAndAssignInstanceID would take the mutex that the caller already holds, so its
        // steps are done here without locking.
        const InstanceID newID = NextRuntimeInstanceID();
        object->m_InstanceID = newID;
        registered = newID != 0 && RegisterInstanceID(object);
    }
    else
    {
        // Without a given id the object is registered at once, even in the mode that leaves an
        // object with a given id unregistered.
        registered = AllocateAndAssignInstanceID(object) != 0;
    }

    if (!registered)
    {
        // An object without a usable id would be unreachable, or would shadow another object's id.
        DeleteObjectNow(object);
        return nullptr;
    }
    return object;
}

void DeleteObjectNow(Object* object)
{
    if (object == nullptr)
        return;
    // Read first, because the label is a member and is gone once the destructor has run.
    const MemoryLabel label = object->GetMemoryLabel();
    object->~Object();
    FreeWithLabel(object, label);
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
    {
        // The manager is told while the object still has its id, and before the object mutex is
        // taken.
        PersistentManagerInterface* manager = GetPersistentManagerInterface();
        if (manager != nullptr)
            manager->MakeObjectUnpersistent(object->GetInstanceID());
        object->SetIsPersistent(false);
    }
    Mutex::AutoLock lock(GetObjectMutex());
    DeleteObjectNow(object);
}

void LockObjectMutex()
{
    // For callers that create objects with CreateUnderHeldLock; each call needs a matching
    // UnlockObjectMutex.
    GetObjectMutex().Lock();
}

void UnlockObjectMutex()
{
    GetObjectMutex().Unlock();
}

void SetDestroyImmediateForbidden(bool forbidden)
{
    // Only stores the flag: DestroySingleObject and DeleteObjectNow don't look at it, so callers
    // have to ask for it themselves.
    gDestroyImmediateForbidden = forbidden;
}

bool IsDestroyImmediateForbidden()
{
    return gDestroyImmediateForbidden;
}

// Persistent manager

namespace
{
// Not owned: it is never deleted here, so whoever installs a manager has to set null before
// destroying it.
PersistentManagerInterface* gPersistentManager = nullptr;
}

void SetPersistentManagerInterface(PersistentManagerInterface* manager)
{
    gPersistentManager = manager;
}

PersistentManagerInterface* GetPersistentManagerInterface()
{
    return gPersistentManager;
}

Object* ReadObjectFromPersistentManager(InstanceID id)
{
    // Only positive ids are read from files; a run-time id gives null without reaching the
    // manager.
    if (id <= 0 || gPersistentManager == nullptr)
        return nullptr;
    return gPersistentManager->ReadObject(id);
}

bool IsObjectAvailableFromPersistentManager(InstanceID id)
{
    // Unlike the read above, negative ids are passed on, and the manager decides.
    return id != 0 && gPersistentManager != nullptr && gPersistentManager->IsObjectAvailable(id);
}

InstanceID FileLocationToInstanceID(int32_t fileID, int32_t pathID)
{
    if (gPersistentManager == nullptr)
        return 0;
    return gPersistentManager->FileLocationToInstanceID(fileID, pathID);
}

void InstanceIDToFileLocation(InstanceID id, int32_t& fileID, int32_t& pathID)
{
    // Zeroed before the early return, so the caller gets defined values even without a manager.
    fileID = 0;
    pathID = 0;
    if (id == 0 || gPersistentManager == nullptr)
        return;
    gPersistentManager->InstanceIDToFileLocation(id, fileID, pathID);
}

void RegisterClass_Object()
{
    // Base -1 matches no record, which makes Object the root. It has to be registered before the
    // classes that name it as their base, since the base is looked up only at registration.
    Object::RegisterClass(CLASS_Object, -1, "Object", static_cast<int>(sizeof(Object)), nullptr, true);
}
