#pragma once
// The script class registry: managed classes by engine class id, by namespace and name, and by a
// managed System.Type; managed methods by name with search flags. ScriptingManager owns the caches and
// the class-id tables; MonoManager (its only concrete class) fills them after each assembly load.
//
// Every lookup by name goes through a cache, and a miss is remembered (as null) until the caches are
// cleared at the next load. Main thread only; no locks.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

typedef struct _MonoClass MonoClass;
typedef struct _MonoMethod MonoMethod;
typedef struct _MonoObject MonoObject;
typedef struct _MonoReflectionType MonoReflectionType;
class MonoScript;

// Answers classes by name for the type cache; MonoManager implements it over the loaded assemblies.
class IScriptingTypeProvider
{
public:
    virtual ~IScriptingTypeProvider() {}
    // Null when no loaded assembly has the class.
    virtual MonoClass* FindClass(const char* nameSpace, const char* name) = 0;
    // For this runtime a class is its own scripting type.
    virtual MonoClass* TypeFromClass(MonoClass* klass) = 0;
    virtual void ReleaseType(MonoClass* type) = 0;
};

// One managed method as native code calls it. Made and freed only by the method factory; valid until
// the registry is cleared (the next assembly load).
struct ScriptingMethod
{
    MonoMethod* monoMethod;
    // A direct entry point; the runtime's direct-call switch is off, so always null.
    void* fastMonoMethod;
    // The method has a this.
    bool isInstance;
};

// Method search flags (a bit set).
enum ScriptingMethodSearchFlags
{
    kScriptingMethodAny = 0,
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodWithoutArguments = 4,
    kScriptingMethodDontSearchBaseTypes = 8,
};

bool MethodMatchesSearchFlags(int searchFlags, bool isInstance, int parameterCount);

class IScriptingMethodFactory
{
public:
    virtual ~IScriptingMethodFactory() {}
    // The class's own first method of that name that satisfies the flags, as a new record; null when none.
    virtual ScriptingMethod* FindMethod(MonoClass* klass, const char* name, int searchFlags) = 0;
    virtual ScriptingMethod* Produce(MonoMethod* method) = 0;
    virtual void Release(ScriptingMethod* method) = 0;
};

class ScriptingMethodFactory_Mono : public IScriptingMethodFactory
{
public:
    ScriptingMethod* FindMethod(MonoClass* klass, const char* name, int searchFlags) override;
    ScriptingMethod* Produce(MonoMethod* method) override;
    void Release(ScriptingMethod* method) override;
};

class ScriptingTypeCache
{
public:
    explicit ScriptingTypeCache(IScriptingTypeProvider& provider) : m_Provider(provider) {}

    // The class of that namespace and name, or null; both answers are remembered.
    MonoClass* GetTypeByName(const char* nameSpace, const char* name);
    MonoClass* Get(MonoClass* klass);
    void Clear();

private:
    IScriptingTypeProvider& m_Provider;
    std::map<std::pair<std::string, std::string>, MonoClass*> m_ByName;
    std::map<MonoClass*, MonoClass*> m_ByClass;
};

class ScriptingMethodRegistry
{
public:
    // Owns the factory; the type cache must outlive the registry.
    ScriptingMethodRegistry(IScriptingMethodFactory* factory, ScriptingTypeCache& typeCache);
    ~ScriptingMethodRegistry();
    ScriptingMethodRegistry(const ScriptingMethodRegistry&) = delete;
    ScriptingMethodRegistry& operator=(const ScriptingMethodRegistry&) = delete;

    // The first method of that name in the class (then in its bases unless flag 8) that satisfies the
    // flags; null when none. An answer, null included, is remembered for that name and those flags.
    ScriptingMethod* GetMethod(MonoClass* klass, const char* name, int searchFlags = kScriptingMethodAny);
    ScriptingMethod* GetMethod(const char* nameSpace, const char* className, const char* methodName,
                               int searchFlags = kScriptingMethodAny);
    // The one record of a runtime method, made on first use.
    ScriptingMethod* GetMethod(MonoMethod* method);
    // Appends the records of the class's own methods, then (unless flag 8) its bases', that satisfy the
    // flags.
    void AllMethods(MonoClass* klass, std::vector<ScriptingMethod*>& out,
                    int searchFlags = kScriptingMethodAny);
    // Releases every record.
    void Clear();

private:
    IScriptingMethodFactory* m_Factory;
    ScriptingTypeCache& m_TypeCache;
    // Keyed by name and flags: a miss under some flags says nothing of a lookup under others.
    std::map<MonoClass*, std::map<std::pair<std::string, int>, ScriptingMethod*>> m_ByClass;
    std::map<MonoMethod*, ScriptingMethod*> m_ByMethod;
};

// The ordered set of the instance ids of the script assets the manager knows.
class MonoScriptCache
{
public:
    typedef std::set<InstanceID>::const_iterator const_iterator;

    // Id 0 stands for none; an id present stays once.
    void Register(InstanceID script) { m_Scripts.insert(script); }
    void Erase(InstanceID script) { m_Scripts.erase(script); }
    void Clear() { m_Scripts.clear(); }
    size_t size() const { return m_Scripts.size(); }
    const_iterator begin() const { return m_Scripts.begin(); }
    const_iterator end() const { return m_Scripts.end(); }

    // In id order, the first script whose managed class is klass (by class name: whose class name is
    // name); ids whose script can neither be found nor loaded are erased on the way. Null when none.
    MonoScript* FindByClass(MonoClass* klass);
    MonoScript* FindByClassName(const char* name);

private:
    std::set<InstanceID> m_Scripts;
};

class ScriptingManager : public GlobalGameManager
{
public:
    // Takes the factory; the provider must outlive the manager.
    ScriptingManager(MemoryLabel label, IScriptingTypeProvider& provider, IScriptingMethodFactory* factory);
    ~ScriptingManager() override;

    // Rebuilds both class-id tables from the registered engine classes and the loaded classes.
    virtual void RebuildClassIDToScriptingClass();

    // The managed class that serves the engine class id (its own, or its nearest ancestor's); null when
    // none or the id is outside the table.
    MonoClass* ClassIDToScriptingClass(int classID) const;
    // The engine class id whose managed class this is exactly; -1 when it is no engine wrapper class.
    int ClassToClassID(MonoClass* klass) const;
    // A new object of the class in the current domain, its constructor not run; null for no class.
    MonoObject* CreateInstance(MonoClass* klass);

    ScriptingTypeCache& GetScriptingTypeRegistry() { return m_TypeCache; }
    ScriptingMethodRegistry& GetScriptingMethodRegistry() { return m_MethodRegistry; }
    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonScriptingClasses; }
    MonoScriptCache& GetScripts() { return m_Scripts; }
    size_t GetClassIDTableSize() const { return m_ClassIDToScriptingClass.size(); }
    size_t GetClassToClassIDPairCount() const { return m_ScriptingClassToClassID.size(); }

protected:
    // Puts the manager into manager-table slot 5; the concrete class calls it once it is constructed, as
    // the table checks the manager's class.
    void StoreInManagerTable();
    // Empties both class-id tables.
    void ClearClassIDTables();

    MonoScriptCache m_Scripts;
    CommonScriptingClasses m_CommonScriptingClasses;
    std::vector<MonoClass*> m_ClassIDToScriptingClass;
    // Sorted by class.
    std::vector<std::pair<MonoClass*, int>> m_ScriptingClassToClassID;
    ScriptingTypeCache m_TypeCache;
    ScriptingMethodRegistry m_MethodRegistry;
};

// Changes whenever a manager empties or rebuilds its class-id tables (every assembly load): answers kept
// from class lookups are good while it stays the same.
extern uint32_t gScriptingClassTablesGeneration;
inline uint32_t GetScriptingClassTablesGeneration()
{
    return gScriptingClassTablesGeneration;
}

// The class behind a managed System.Type, through the manager's type cache; null for null or when no
// manager exists. With engineClassID, also the engine class id of exactly that class (ClassToClassID; -1
// for none).
MonoClass* ScriptingTypeFromReflectionType(MonoReflectionType* type, int* engineClassID = nullptr);

// Whether klass is parent or derives from it (interfaces counted).
bool ScriptingClassIsSubclassOf(MonoClass* klass, MonoClass* parent);
