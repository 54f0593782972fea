#pragma once
// MonoManager: the engine's use of the embedded runtime (MonoRuntime.h). A global manager (class id
// 116, manager-table slot 5) loaded from "mainData": it names the assemblies of the Managed folder,
// loads them when it is loaded (index 0 the engine assembly HalvoEngine.dll, index 1 never loaded,
// from 2 on the script assemblies), answers class and method lookups across them and fills the class
// registry (ScriptingManager) and the common classes after each load.
//
// Main thread only. Classes, images and vtables it answers stay valid for the run (the runtime never
// unloads an assembly); method records until the next reload.

#include <string>
#include <vector>

#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/ScriptingManager.h"

typedef struct _MonoImage MonoImage;
typedef struct MonoVTable MonoVTable;
typedef struct _MonoException MonoException;

class MonoManager : public ScriptingManager, public IScriptingTypeProvider
{
public:
    enum ReloadResult
    {
        kReloadSucceeded = 0,
        // At least one requested assembly did not load.
        kReloadAssemblyFailed = 1,
        // The engine assembly is missing: nothing is usable, every class table is empty.
        kReloadEngineAssemblyMissing = 2,
    };

    explicit MonoManager(MemoryLabel label);
    ~MonoManager() override;

    int GetClassID() const override;
    // Loads the assemblies whose files exist (BuildAssemblyLoadMask).
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    // Root "Base" of type "MonoManager", version 2: "m_Scripts" (a set of PPtr<MonoScript>), then
    // "m_AssemblyNames".
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Loads the assemblies of the set bits (bit i for entry i of the names) and rebuilds the tables.
    int ReloadAssembly(const std::vector<bool>& mask);
    // Bit 0 always; bit i >= 2 when GetAssemblyPath(i) is a regular file below the project folder.
    std::vector<bool> BuildAssemblyLoadMask() const;
    // "Managed/" + the entry's file name.
    std::string GetAssemblyPath(int index) const;

    void RebuildClassIDToScriptingClass() override;
    // The first class of that namespace and name in the core library, then in the loaded assemblies in
    // index order; null when none.
    MonoClass* FindClass(const char* nameSpace, const char* name) override;
    MonoClass* TypeFromClass(MonoClass* klass) override { return klass; }
    void ReleaseType(MonoClass*) override {}
    MonoClass* FindClassInAllAssemblies(const char* name, const char* nameSpace);
    // The engine assembly's class of namespace HalvoEngine; logs the miss unless quiet.
    MonoClass* FindEngineClass(const char* name, bool quiet);
    // Any-parameter-count method of a HalvoEngine class of any assembly; logs the miss.
    MonoMethod* FindEngineMethod(const char* className, const char* methodName);
    // The class in the named assembly: an entry of the names, else an assembly the runtime already loaded.
    MonoClass* GetScriptClass(const char* className, const char* nameSpace, const char* assemblyName);
    int GetAssemblyIndexFromImage(MonoImage* image) const;
    int GetAssemblyIndexFromAssemblyName(const std::string& name) const;
    // Fills the common classes, then hands the data folder to the scripts.
    virtual void SetupCommonClasses();

    // Null when the engine assembly is not loaded.
    MonoImage* GetEngineImage() const;
    MonoImage* GetAssemblyImage(int index) const;
    const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    void SetAssemblyNames(const std::vector<std::string>& names) { m_AssemblyNames = names; }
    size_t GetAssemblyImageCount() const { return m_AssemblyImages.size(); }
    MonoVTable* GetVTableForClassID(int classID) const;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_MonoManager; }
    static const char* GetClassStringStatic() { return "MonoManager"; }

private:
    void ClearAllTables();
    bool LoadAssemblies(const std::vector<bool>& mask);
    void FindWrapperLayout();
    void RouteConsoleToEngine();

    std::vector<MonoImage*> m_AssemblyImages;
    std::vector<std::string> m_AssemblyNames;
    std::vector<MonoVTable*> m_ClassIDToVTable;
};

// The manager of slot 5; GetMonoManagerPtr is the same lookup for callers that test for null.
MonoManager* GetMonoManagerPtr();

// The first HalvoEngine, HalvoEditor or HalvoEditorInternal class of that name asked for the method.
MonoMethod* FindMethodInEngineNamespaces(const char* className, const char* methodName);

// A new managed wrapper object of the engine class's managed class, its constructor not run; null when
// the class has none or no assembly is loaded.
MonoObject* CreateWrapperForClassID(int classID);

// Runs the scripts' stack-trace post-processing on the text; leaves out unchanged when it is not
// available or throws ("Failed to postprocess stacktrace\n").
void PostprocessManagedStackTrace(const std::string& stackTrace, std::string& out);

// How a managed exception thrown into native code is reported (the invocation layer installs the full
// report). The default logs the exception's class and message as an error against the context.
typedef void (*ScriptExceptionReporter)(MonoException* exception, int contextInstanceID,
                                        const std::string& prefix);
void SetScriptExceptionReporter(ScriptExceptionReporter reporter);
void ReportScriptExceptionThroughHook(MonoException* exception, int contextInstanceID,
                                      const std::string& prefix);

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_MonoManager();
