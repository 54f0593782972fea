#pragma once
// MonoScript (class id 115): the asset naming one script class. When it is loaded or made for a class at
// run time it finds the managed class and resolves, once, every method the engine calls by name: the
// twenty fixed script messages, then one entry per engine message. Behaviours read the table by index,
// so a per-frame call costs one array read.
//
// Main thread only. Method records come from the script manager's registry and stay valid until the
// next assembly load, after which every script is rebuilt.

#include <map>
#include <string>
#include <vector>

#include "Runtime/Misc/TextAsset.h"

typedef struct _MonoClass MonoClass;
typedef struct _MonoMethod MonoMethod;
struct ScriptingMethod;

// Entries 0 to 19 follow the fixed message names; entry 20 + k holds the handler of engine message k.
typedef std::vector<ScriptingMethod*> ScriptingMethodCache;

enum ScriptMessageIndex
{
    kScriptUpdate = 0,
    kScriptLateUpdate = 1,
    kScriptFixedUpdate = 2,
    kScriptAwake = 3,
    kScriptStart = 4,
    kScriptMain = 5,
    kScriptRenderObject = 6,
    kScriptOnEnable = 7,
    kScriptOnDisable = 8,
    kScriptOnDisableInternal = 9,
    kScriptCoroutineStart = 10,
    kScriptCoroutineMain = 11,
    kScriptRenderImageFilter = 12,
    kScriptDrawGizmos = 13,
    kScriptOnGUI = 14,
    kScriptOnValidate = 15,
    kScriptSerializeNetView = 16,
    kScriptNetworkInstantiate = 17,
    kScriptOnDestroy = 18,
    kScriptAudioFilterRead = 19,
    kScriptMessageCount = 20,
};

enum ScriptType
{
    kScriptTypeNotInitialized = -1,
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeClassNotDerived = 2,
    kScriptTypeClassNotFound = 4,
    kScriptTypeClassIsAbstract = 5,
};

// The fixed message name of an entry below kScriptMessageCount.
const char* GetScriptMessageName(int index);

// Log mode of the script errors found while building a cache.
const int kScriptErrorLogMode = 2052;

class MonoScript : public TextAsset
{
public:
    explicit MonoScript(MemoryLabel label);
    // Releases the behaviours that run this script before the tables go.
    ~MonoScript() override;

    int GetClassID() const override;
    // The text part, then Rebuild unless the mode has bit 2; a script read from a file (bit 1) that never
    // looked its class up is built all the same.
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    // Root "Base" of type "MonoScript".
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    // A script holds no references for the unused-asset collection to follow.
    bool IsLeafForGarbageCollection() const override { return true; }
    const ScriptString& GetScriptClassName() const override { return m_ClassName; }

    // Looks the class up under the stored names and installs it.
    void Rebuild();
    // Installs the class and rebuilds the tables; true when a usable class was installed.
    bool SetScriptClass(MonoClass* klass);

    MonoClass* GetClass() const { return m_Class; }
    int GetScriptType() const { return m_ScriptType; }
    // Empty when the script has no usable class.
    const ScriptingMethodCache& GetMethodCache() const { return m_MethodCache; }
    // Null for an index outside the table or an empty entry.
    ScriptingMethod* GetMethod(int index) const;
    // The instance method of that name, of the class or its bases (the class's own first); null when
    // absent or when the script has no class.
    ScriptingMethod* FindMethodByName(const char* name) const;

    const ScriptString& GetNameSpace() const { return m_Namespace; }
    const ScriptString& GetAssemblyName() const { return m_AssemblyName; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    // Names the class the next Rebuild looks for.
    void SetClassIdentity(const char* className, const char* nameSpace, const char* assemblyName);

    // m_ExecutionOrder, m_PropertiesHash, m_ClassName, m_Namespace, m_AssemblyName, m_IsEditorScript after
    // NamedObject's fields; the text fields are not stored for a script.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_MonoScript; }
    static const char* GetClassStringStatic() { return "MonoScript"; }

private:
    void ClearTables();
    void BuildMethodMap();
    void BuildMethodCache();
    ScriptingMethod* CheckFixedMessage(int index, ScriptingMethod* method);
    ScriptingMethod* CheckEngineMessage(int messageIndex, ScriptingMethod* method);
    void LogScriptError(const std::string& message) const;

    int32_t m_ExecutionOrder;
    uint32_t m_PropertiesHash;
    ScriptString m_ClassName;
    ScriptString m_Namespace;
    ScriptString m_AssemblyName;
    bool m_IsEditorScript;

    MonoClass* m_Class;
    int m_ScriptType;
    ScriptingMethodCache m_MethodCache;
    // Direct entries of the cache's methods; always empty on this runtime.
    std::vector<void*> m_DirectEntries;
    std::map<std::string, ScriptingMethod*> m_Methods;
};

template <class TransferFunction> inline void MonoScript::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder");
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash");
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Align();
    transfer.Transfer(m_Namespace, "m_Namespace");
    transfer.Align();
    transfer.Transfer(m_AssemblyName, "m_AssemblyName");
    transfer.Align();
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript");
    transfer.Align();
}

// A new registered script for a managed class that no script asset names: the class's names and
// assembly, in the script manager's set, post-loaded (built). Null for no class or no manager.
MonoScript* CreateMonoScriptForClass(MonoClass* klass);

// The hook through which a destroyed script releases the behaviours that run it (cancel their delayed
// calls, release their managed instance); the behaviour class installs it. Called once per behaviour
// (class id 114) whose script is the dying one.
typedef void (*ReleaseScriptBehaviourFunction)(Object& behaviour);
typedef InstanceID (*GetBehaviourScriptFunction)(Object& behaviour);
void SetMonoScriptBehaviourHooks(GetBehaviourScriptFunction getScript, ReleaseScriptBehaviourFunction release);
// True once both hooks are installed.
bool HasMonoScriptBehaviourHooks();

// Registers TextAsset (and its bases) first when it is missing.
void RegisterClass_MonoScript();
