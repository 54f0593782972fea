/*
 * Turns engine class ids, names, runtime classes and System.Type objects into managed classes, and
 * method names into method records. Name lookups go through the type cache, which asks the
 * provider once per name and keeps the answer, null included; the class-id tables are built from
 * that cache. The id lookups only read what the last RebuildClassIDToScriptingClass stored, so it
 * has to run after the assemblies are loaded. A global generation number rises whenever those
 * tables are emptied, rebuilt or destroyed, which is how the answer each thread keeps for
 * System.Type lookups is known to be stale. Method records belong to the registry and die when it
 * is cleared.
 */
#include "Runtime/Scripting/ScriptingManager.h"

#include <algorithm>
#include <cstring>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

// Each flag can only rule a method out, so flags add up: 6 (static only, without arguments)
// refuses instance methods and static ones with parameters, and 3 refuses everything. The flag
// against searching base types has no effect here; the lookups that climb the bases apply it.
bool MethodMatchesSearchFlags(int searchFlags, bool isInstance, int parameterCount)
{
    if ((searchFlags & kScriptingMethodStaticOnly) != 0 && isInstance)
        return false;
    if ((searchFlags & kScriptingMethodInstanceOnly) != 0 && !isInstance)
        return false;
    if ((searchFlags & kScriptingMethodWithoutArguments) != 0 && parameterCount != 0)
        return false;
    return true;
}

namespace
{
bool MethodMatches(MonoMethod* method, int searchFlags)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    // A method without a readable signature matches no search, not even kScriptingMethodAny.
    if (signature == nullptr)
        return false;
    return MethodMatchesSearchFlags(searchFlags, mono_signature_is_instance(signature) != 0,
                                    static_cast<int>(mono_signature_get_param_count(signature)));
}
} // namespace

// Looks only at methods klass itself declares; climbing to the bases is the registry's part. Among
// overloads, the first in the runtime's order that passes the flags wins.
ScriptingMethod* ScriptingMethodFactory_Mono::FindMethod(MonoClass* klass, const char* name, int searchFlags)
{
    // Has to start as null: the runtime keeps its position in it and answers null after the last
    // method.
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(mono_method_get_name(method), name) == 0 && MethodMatches(method, searchFlags))
            return Produce(method);
    }
    return nullptr;
}

// Makes a new record on each call and keeps no track of it, so the caller must store it or give it
// back to Release. That there is one record per method is the registry's doing.
ScriptingMethod* ScriptingMethodFactory_Mono::Produce(MonoMethod* method)
{
    ScriptingMethod* record = HALVO_NEW(ScriptingMethod, kMemScriptManager)();
    record->monoMethod = method;
    // Direct calls need the runtime's direct-call switch, which stays off.
    record->fastMonoMethod = nullptr;
    MonoMethodSignature* signature = mono_method_signature(method);
    // A method without a signature is recorded as having no this.
    record->isInstance = signature != nullptr && mono_signature_is_instance(signature) != 0;
    return record;
}

void ScriptingMethodFactory_Mono::Release(ScriptingMethod* method)
{
    HALVO_DELETE(method, kMemScriptManager);
}

MonoClass* ScriptingTypeCache::GetTypeByName(const char* nameSpace, const char* name)
{
    // A null name is treated as an empty one, so a null namespace and "" share one entry, and
    // std::string is never built from null.
    const std::pair<std::string, std::string> key(nameSpace != nullptr ? nameSpace : "",
                                                  name != nullptr ? name : "");
    auto found = m_ByName.find(key);
    if (found != m_ByName.end())
        return found->second;
    MonoClass* klass = m_Provider.FindClass(key.first.c_str(), key.second.c_str());
    if (klass != nullptr)
        klass = m_Provider.TypeFromClass(klass);
    // Stored even when null. A class that appears with a later load is therefore not found by name
    // until Clear has run.
    m_ByName[key] = klass;
    return klass;
}

MonoClass* ScriptingTypeCache::Get(MonoClass* klass)
{
    auto found = m_ByClass.find(klass);
    if (found != m_ByClass.end())
        return found->second;
    MonoClass* type = m_Provider.TypeFromClass(klass);
    m_ByClass[klass] = type;
    return type;
}

void ScriptingTypeCache::Clear()
{
    // A null entry is a remembered miss with nothing to release.
    for (auto& entry : m_ByClass)
        if (entry.second != nullptr)
            m_Provider.ReleaseType(entry.second);
    m_ByName.clear();
    m_ByClass.clear();
}

ScriptingMethodRegistry::ScriptingMethodRegistry(IScriptingMethodFactory* factory,
                                                 ScriptingTypeCache& typeCache)
    : m_Factory(factory), m_TypeCache(typeCache)
{
}

ScriptingMethodRegistry::~ScriptingMethodRegistry()
{
    // The records have to go before the factory, because Clear releases each of them through it.
    Clear();
    delete m_Factory;
}

// Tries the remembered answer, then the class's own methods, then the parent by recursion. Each
// level stores its result: if only base B of class A declares the method, a lookup on A leaves the
// same record under both B and A, and a miss leaves null in every class up to the root.
ScriptingMethod* ScriptingMethodRegistry::GetMethod(MonoClass* klass, const char* name, int searchFlags)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    const std::pair<std::string, int> key(name, searchFlags);
    auto& methods = m_ByClass[klass];
    auto found = methods.find(key);
    if (found != methods.end())
        return found->second;

    ScriptingMethod* result = nullptr;
    if (ScriptingMethod* made = m_Factory->FindMethod(klass, name, searchFlags))
    {
        // One record per runtime method, whatever the flags it was found with.
        auto known = m_ByMethod.find(made->monoMethod);
        // The method already has a record, from a lookup with other flags or by its handle. That
        // one is kept, since callers may hold it, and the new one is freed.
        if (known != m_ByMethod.end())
        {
            m_Factory->Release(made);
            result = known->second;
        }
        else
        {
            m_ByMethod[made->monoMethod] = made;
            result = made;
        }
    }
    // With the flag set, a miss in the class itself is final. It cannot hide a method of a base
    // from other lookups, because the flags are part of the key.
    if (result == nullptr && (searchFlags & kScriptingMethodDontSearchBaseTypes) == 0)
    {
        if (MonoClass* parent = mono_class_get_parent(klass))
            result = GetMethod(parent, name, searchFlags);
    }
    // The recursion may have grown the map; look the class up again.
    m_ByClass[klass].emplace(key, result);
    return result;
}

ScriptingMethod* ScriptingMethodRegistry::GetMethod(const char* nameSpace, const char* className,
                                                    const char* methodName, int searchFlags)
{
    MonoClass* klass = m_TypeCache.GetTypeByName(nameSpace, className);
    return klass != nullptr ? GetMethod(klass, methodName, searchFlags) : nullptr;
}

// Fills only the by-method map. A later lookup by name that reaches the same method finds this
// record there and shares it.
ScriptingMethod* ScriptingMethodRegistry::GetMethod(MonoMethod* method)
{
    if (method == nullptr)
        return nullptr;
    auto found = m_ByMethod.find(method);
    if (found != m_ByMethod.end())
        return found->second;
    ScriptingMethod* record = m_Factory->Produce(method);
    m_ByMethod[method] = record;
    return record;
}

// Goes from the class up to the root, so an override is appended before the method it overrides,
// and both are listed.
void ScriptingMethodRegistry::AllMethods(MonoClass* klass, std::vector<ScriptingMethod*>& out,
                                         int searchFlags)
{
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
        {
            // The record is made before the flags are tested, so a refused method also keeps one
            // until Clear.
            ScriptingMethod* record = GetMethod(method);
            if (MethodMatches(method, searchFlags))
                out.push_back(record);
        }
        if ((searchFlags & kScriptingMethodDontSearchBaseTypes) != 0)
            break;
    }
}

// Every ScriptingMethod pointer handed out earlier is invalid after this. The factory stays, so
// the registry can be filled again.
void ScriptingMethodRegistry::Clear()
{
    // Every record made is in the by-method map; the by-class map only points at them.
    for (auto& entry : m_ByMethod)
        m_Factory->Release(entry.second);
    m_ByMethod.clear();
    m_ByClass.clear();
}

// The registry keeps a reference to m_TypeCache, which is declared before it and so is built first
// and destroyed last. The factory passes to the registry, which deletes it.
ScriptingManager::ScriptingManager(MemoryLabel label, IScriptingTypeProvider& provider,
                                   IScriptingMethodFactory* factory)
    : GlobalGameManager(label), m_TypeCache(provider), m_MethodRegistry(factory, m_TypeCache)
{
    ClearCommonScriptingClasses(m_CommonScriptingClasses);
}

void ScriptingManager::StoreInManagerTable()
{
    SetManagerInTable(ManagerTable::kMonoManager, this);
}

// The derived class is already destroyed when this runs, so nothing here may call the provider;
// clearing the type cache would, through ReleaseType. The registry needs only its factory, and its
// own destructor later finds the maps empty.
ScriptingManager::~ScriptingManager()
{
    // Answers kept from this manager's tables go with it.
    ++gScriptingClassTablesGeneration;
    // The caches answer through the provider, which the derived class was: drop them first.
    m_MethodRegistry.Clear();
}

// Starts at 1 while a thread's kept answer starts at generation 0, so an answer that was never
// filled in cannot pass as current.
uint32_t gScriptingClassTablesGeneration = 1;

// Until the next rebuild, every class id answers null and every class answers -1.
void ScriptingManager::ClearClassIDTables()
{
    ++gScriptingClassTablesGeneration;
    m_ClassIDToScriptingClass.clear();
    m_ScriptingClassToClassID.clear();
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    ++gScriptingClassTablesGeneration;
    dynamic_array<int> classIDs(kMemScriptManager);
    Object::FindAllDerivedClasses(CLASS_Object, &classIDs, false);
    int highest = 0;
    for (int id : classIDs)
        highest = std::max(highest, id);
    // The table is indexed by the id itself: ids 1, 4 and 9 give ten slots, and the unused ones
    // stay null. Without any class, one null slot remains.
    m_ClassIDToScriptingClass.assign(classIDs.empty() ? 1 : static_cast<size_t>(highest) + 1, nullptr);
    m_ScriptingClassToClassID.clear();

    // When this class is not found, no candidate can be accepted and the whole table stays null.
    MonoClass* base = m_TypeCache.GetTypeByName("HalvoEngine", "Object");
    for (int id : classIDs)
    {
        // The class named like the engine class, else its nearest ancestor's, down to Object.
        MonoClass* accepted = nullptr;
        // True only while the id's own name is being tried. If id 7 has no managed class and its
        // parent 3 has one, slot 7 gets the class of 3, but the reverse table must go on answering
        // 3 for that class.
        bool own = true;
        for (int tested = id;;)
        {
            MonoClass* candidate =
                m_TypeCache.GetTypeByName("HalvoEngine", Object::ClassIDToString(tested).c_str());
            // A class that merely shares the name, without deriving from the managed Object, is
            // passed over and the climb goes on.
            if (candidate != nullptr && base != nullptr && ScriptingClassIsSubclassOf(candidate, base))
            {
                accepted = candidate;
                break;
            }
            const int parent = tested == CLASS_Object ? -1 : Object::GetSuperClassID(tested);
            // A missing parent, or a class that is its own parent, ends the climb with null
            // instead of looping.
            if (parent < 0 || parent == tested)
                break;
            tested = parent;
            own = false;
        }
        m_ClassIDToScriptingClass[static_cast<size_t>(id)] = accepted;
        if (accepted != nullptr && own)
        {
            const std::pair<MonoClass*, int> entry(accepted, id);
            // Inserting at the lower bound keeps the pairs sorted by class, which the binary
            // search in ClassToClassID relies on.
            auto at =
                std::lower_bound(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(), entry,
                                 [](const std::pair<MonoClass*, int>& a, const std::pair<MonoClass*, int>& b)
                                 { return a.first < b.first; });
            // A class met again keeps a single pair, with the later id.
            if (at != m_ScriptingClassToClassID.end() && at->first == accepted)
                at->second = id;
            else
                m_ScriptingClassToClassID.insert(at, entry);
        }
    }
}

MonoClass* ScriptingManager::ClassIDToScriptingClass(int classID) const
{
    // An id registered since the last rebuild can lie past the end of the table.
    if (classID < 0 || static_cast<size_t>(classID) >= m_ClassIDToScriptingClass.size())
        return nullptr;
    return m_ClassIDToScriptingClass[static_cast<size_t>(classID)];
}

int ScriptingManager::ClassToClassID(MonoClass* klass) const
{
    auto at = std::lower_bound(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(), klass,
                               [](const std::pair<MonoClass*, int>& a, MonoClass* b) { return a.first < b; });
    // The search stops at the first pair not below klass, which may be another class. A script
    // class that derives from an engine class has no pair of its own and gives -1.
    if (at == m_ScriptingClassToClassID.end() || at->first != klass)
        return -1;
    return at->second;
}

MonoObject* ScriptingManager::CreateInstance(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    return mono_object_new(mono_domain_get(), klass);
}

namespace
{
// A reflection type holds its runtime type handle right behind the object header. Reading it there
// costs a load where the runtime's accessor costs a thread-state transition; the place is trusted only
// once an accessor's answer has confirmed it.
enum ReflectionTypeLayout
{
    kLayoutUnknown,
    kLayoutConfirmed,
    // Final: from then on every lookup goes through the accessor.
    kLayoutDiffers,
};
ReflectionTypeLayout gReflectionTypeLayout = kLayoutUnknown;

// Copies the pointer-sized bytes after the object header. Until the layout is confirmed they may
// be anything, so the result is compared with a handle and never followed.
MonoType* RuntimeTypeInPlace(MonoReflectionType* type)
{
    MonoType* handle = nullptr;
    std::memcpy(&handle, reinterpret_cast<const char*>(type) + sizeof(MonoObject), sizeof(handle));
    return handle;
}

// The last answer of this thread, for scripts that ask for the same type over and over. The handle names
// a class for as long as the class lives, and the generation changes with every load and every manager
// that goes, so a kept answer always had a manager behind it.
struct LastReflectionType
{
    MonoType* handle = nullptr;
    uint32_t generation = 0;
    MonoClass* klass = nullptr;
    int classID = -1;
};
thread_local LastReflectionType tLastReflectionType;
} // namespace

// When the layout is confirmed and both handle and generation equal the kept ones, the answer
// comes from this thread's record without touching the manager. Otherwise the runtime and the
// manager are asked and the record is replaced.
MonoClass* ScriptingTypeFromReflectionType(MonoReflectionType* type, int* engineClassID)
{
    // Set ahead of the early returns, so that a null type or a missing manager also leaves -1.
    if (engineClassID != nullptr)
        *engineClassID = -1;
    if (type == nullptr)
        return nullptr;
    LastReflectionType& last = tLastReflectionType;
    const uint32_t generation = GetScriptingClassTablesGeneration();
    if (gReflectionTypeLayout != kLayoutConfirmed || last.handle != RuntimeTypeInPlace(type) ||
        last.generation != generation)
    {
        MonoManager* manager = GetMonoManagerPtr();
        // Returns before the kept answer is touched, so nothing is remembered while no manager
        // exists.
        if (manager == nullptr)
            return nullptr;
        MonoType* handle = mono_reflection_type_get_type(type);
        // Decided once, by the first type that gets here, for all threads.
        if (gReflectionTypeLayout == kLayoutUnknown)
            gReflectionTypeLayout = RuntimeTypeInPlace(type) == handle ? kLayoutConfirmed : kLayoutDiffers;
        MonoClass* klass = manager->GetScriptingTypeRegistry().Get(mono_class_from_mono_type(handle));
        // A null class is kept as well, with id -1, so repeated questions about it are just as
        // quick.
        last.handle = handle;
        last.generation = generation;
        last.klass = klass;
        last.classID = klass != nullptr ? manager->ClassToClassID(klass) : -1;
    }
    if (engineClassID != nullptr)
        *engineClassID = last.classID;
    return last.klass;
}

bool ScriptingClassIsSubclassOf(MonoClass* klass, MonoClass* parent)
{
    if (klass == nullptr || parent == nullptr)
        return false;
    return mono_class_is_subclass_of(klass, parent, 1) != 0;
}

namespace
{
// Erases dead ids while it searches, so an iterator a caller holds to such an id becomes invalid.
// The walk ends at the first match, and dead ids behind it stay until a later search reaches them.
template <class Matches> MonoScript* FindScript(std::set<InstanceID>& scripts, Matches matches)
{
    for (std::set<InstanceID>::iterator it = scripts.begin(); it != scripts.end();)
    {
        MonoScript* script = DynamicObjectCast<MonoScript>(Object::FindObjectByID(*it));
        if (script == nullptr)
        {
            // Erase answers the next position, which is why the loop header does not advance the
            // iterator itself.
            it = scripts.erase(it);
            continue;
        }
        if (matches(*script))
            return script;
        ++it;
    }
    return nullptr;
}
} // namespace

MonoScript* MonoScriptCache::FindByClass(MonoClass* klass)
{
    // Without this test, null would match the first script that has no managed class.
    if (klass == nullptr)
        return nullptr;
    return FindScript(m_Scripts, [klass](MonoScript& script) { return script.GetClass() == klass; });
}

MonoScript* MonoScriptCache::FindByClassName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    return FindScript(m_Scripts, [name](MonoScript& script) { return script.GetScriptClassName() == name; });
}
