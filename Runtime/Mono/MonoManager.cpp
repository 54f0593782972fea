/*
 * Loads the script assemblies into Mono and keeps what the engine needs to reach them: images by
 * assembly index, vtables by class id, and the common classes and methods. One index means the
 * same assembly in the name list, the image list and the load mask, and index 0 is the engine
 * assembly. A reload detaches old wrappers, clears the caches and loads the requested images. Only
 * with an engine image does it then read the wrapper layout, rebuild the class tables and run the
 * managed setup. The vtable table is mirrored in file-level variables, which have to change
 * whenever that table does.
 */
#include "Runtime/Mono/MonoManager.h"

#include "Runtime/Mono/AssemblyImageCheck.h"

#include <cstdint>
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/MachTime.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/ScriptPassRunner.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kEngineNamespace = "HalvoEngine";
const char* const kMonoManagerFile = "Runtime/Mono/MonoManager";
// An error with an object as context.
const int kLogModeErrorWithContext = 68;

// The vtables by class id, for wrapper creation without the manager; null while no load succeeded.
MonoVTable* const* gClassIDToVTable = nullptr;
// Set and reset together with the pointer above, which points into the manager's own vector and
// goes stale when that vector reallocates.
size_t gClassIDToVTableSize = 0;

// While null, exceptions go to the log as text instead.
ScriptExceptionReporter gScriptExceptionReporter = nullptr;

// The caller passes its own line, so the log entry names the place of the error and not this
// helper.
void LogError(const std::string& message, int line)
{
    LogMessageString(message, 0, kMonoManagerFile, line, kLogModeError);
}

// The class the script references name; only its names are needed to store and read them.
struct MonoScriptReference
{
    static int GetClassIDStatic() { return CLASS_MonoScript; }
    static const char* GetClassStringStatic() { return "MonoScript"; }
};
typedef PPtr<MonoScriptReference> ScriptPPtr;

// The script set as it is stored: "set" of an array of script references.
struct ScriptSet
{
    std::vector<ScriptPPtr> scripts;

    static const char* GetTypeString() { return "set"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(scripts);
    }
};

// Builds "Namespace.Class: message", so a System.Exception with the message "boom" reads
// "System.Exception: boom". A null exception gives empty text, and a message that can't be read
// leaves just the class name.
std::string ReadExceptionText(MonoException* exception)
{
    if (exception == nullptr)
        return std::string();
    MonoObject* object = reinterpret_cast<MonoObject*>(exception);
    MonoClass* klass = mono_object_get_class(object);
    std::string text = std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass);
    MonoProperty* property = mono_class_get_property_from_name(klass, "Message");
    MonoObject* inner = nullptr;
    MonoObject* message =
        property != nullptr ? mono_property_get_value(property, object, nullptr, &inner) : nullptr;
    // The Message getter is managed code and can throw itself; its exception lands in inner and
    // the message is then left out.
    if (message != nullptr && inner == nullptr)
    {
        MonoError error;
        char* utf8 = mono_string_to_utf8_checked(reinterpret_cast<MonoString*>(message), &error);
        if (mono_error_ok(&error) && utf8 != nullptr)
            text += std::string(": ") + utf8;
        else
            mono_error_cleanup(&error);
        mono_free(utf8);
    }
    return text;
}

// Reads a managed string's text; empty for null or text that does not convert.
std::string ManagedStringToUTF8(MonoString* string)
{
    if (string == nullptr)
        return std::string();
    MonoError error;
    char* utf8 = mono_string_to_utf8_checked(string, &error);
    if (!mono_error_ok(&error))
    {
        mono_error_cleanup(&error);
        return std::string();
    }
    std::string result = utf8 != nullptr ? utf8 : "";
    mono_free(utf8);
    return result;
}

// The text passes as a C string, so it ends at its first zero byte. When the runtime returns null
// for the text, an empty managed string takes its place.
MonoString* NewManagedString(const std::string& text)
{
    MonoString* string = mono_string_new_wrapper(text.c_str());
    return string != nullptr ? string : mono_string_new_wrapper("");
}
} // namespace

// The manager hands itself to its base as type provider. Its own members aren't constructed at
// that moment, so the base constructor must not look up classes through it.
MonoManager::MonoManager(MemoryLabel label)
    : ScriptingManager(label, *static_cast<IScriptingTypeProvider*>(this), new ScriptingMethodFactory_Mono)
{
    m_AssemblyImages.clear();
    m_AssemblyNames.clear();
    m_ClassIDToVTable.clear();
    ClearCommonScriptingClasses(m_CommonScriptingClasses);
    StoreInManagerTable();
    InstallScriptExceptionReport();
}

MonoManager::~MonoManager()
{
    // Only the manager whose table is published withdraws it; destroying another one leaves the
    // published table in place.
    if (gClassIDToVTable == m_ClassIDToVTable.data())
    {
        gClassIDToVTable = nullptr;
        gClassIDToVTableSize = 0;
    }
    SetLogEntryCallback(nullptr);
    UninstallScriptPassRunner();
    // The caches hold records and classes found through this provider.
    m_MethodRegistry.Clear();
    m_TypeCache.Clear();
}

int MonoManager::GetClassID() const
{
    return CLASS_MonoManager;
}

// The mask is built from m_AssemblyNames, so the names must have been read before this runs.
void MonoManager::PostLoad(int)
{
    ReloadAssembly(BuildAssemblyLoadMask());
}

template <class TransferFunction> void MonoManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // The ids travel through a local copy in the stored form, because m_Scripts itself is not a
    // plain array of references.
    ScriptSet set;
    for (InstanceID id : m_Scripts)
        set.scripts.push_back(ScriptPPtr(id));
    transfer.Transfer(set, "m_Scripts");
    // The transfer changed only the local copy, so m_Scripts is rebuilt from it; otherwise read or
    // remapped ids would be lost.
    if (!transfer.IsWriting())
    {
        // Read ids, or ids a remap replaced; duplicates collapse.
        m_Scripts.Clear();
        for (const ScriptPPtr& script : set.scripts)
            m_Scripts.Register(script.GetInstanceID());
    }
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

void MonoManager::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void MonoManager::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void MonoManager::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

// The fields come from the same Transfer that reads and writes the data, so a change there also
// changes this description.
void MonoManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(2);
    Transfer(transfer);
    transfer.EndTransfer();
}

// The path is relative: the name "Game.dll" gives that file under "Managed". An index outside the
// name list gives an empty string. Callers that open the file make the path absolute first.
std::string MonoManager::GetAssemblyPath(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_AssemblyNames.size())
        return std::string();
    return AppendPathName("Managed", m_AssemblyNames[static_cast<size_t>(index)]);
}

// Index 0 is requested without looking for its file, so a missing engine assembly shows up as a
// failed load. Index 1 stays false, and from index 2 on a file must exist. With four names of
// which only the last has no file, the mask is true, false, true, false.
std::vector<bool> MonoManager::BuildAssemblyLoadMask() const
{
    // At least one entry, so that writing mask[0] is valid even with no names.
    std::vector<bool> mask(std::max<size_t>(m_AssemblyNames.size(), 1), false);
    mask[0] = true;
    for (size_t i = 2; i < m_AssemblyNames.size(); ++i)
    {
        const std::string path = PathToAbsolutePath(GetAssemblyPath(static_cast<int>(i)));
        mask[i] = IsFileCreated(path);
    }
    return mask;
}

// Leaves the images alone; ReloadAssembly resets those itself before it calls this. The published
// vtable pointer is dropped along with the vector it points into.
void MonoManager::ClearAllTables()
{
    ClearClassIDTables();
    m_ClassIDToVTable.clear();
    gClassIDToVTable = nullptr;
    gClassIDToVTableSize = 0;
    UninstallScriptPassRunner();
    ClearCommonScriptingClasses(m_CommonScriptingClasses);
}

// Tries every requested assembly even after a failure and returns false if one of them failed. A
// slot ends up null when its assembly was not requested or did not load. The image list grows only
// on a request: with the mask true, false, true it has size 1 after the first two names and size 3
// after the third, with a null in the middle. It can therefore be shorter than the name list.
bool MonoManager::LoadAssemblies(const std::vector<bool>& mask)
{
    bool failed = false;
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        const bool requested = i < mask.size() && mask[i];
        if (!requested)
        {
            if (i < m_AssemblyImages.size())
                m_AssemblyImages[i] = nullptr;
            continue;
        }
        if (m_AssemblyImages.size() < i + 1)
            m_AssemblyImages.resize(i + 1, nullptr);
        // Cleared before the attempt, so that a failure leaves null here and not the image of an
        // earlier load.
        m_AssemblyImages[i] = nullptr;

        const std::string relativePath = GetAssemblyPath(static_cast<int>(i));
        const std::string absolutePath = PathToAbsolutePath(relativePath);
        std::string bytes;
        if (!ReadStringFromFile(&bytes, absolutePath))
        {
            // An unreadable file only gets the error below.
            failed = true;
            continue;
        }
        // Starts as a failure, so bytes that never reach the runtime take the same error path as
        // an image it refuses. The size limit keeps the cast to 32 bits below from cutting the
        // length.
        MonoImageOpenStatus status = MONO_IMAGE_IMAGE_INVALID;
        MonoImage* image = nullptr;
        // The runtime keeps its own copy of the bytes, so the buffer goes when this returns.
        // The runtime reads damaged metadata past its bytes: only a well-formed image reaches it.
        if (bytes.size() <= UINT32_MAX && IsWellFormedAssemblyImage(bytes.data(), bytes.size()))
            image = mono_image_open_from_data_with_name(&bytes[0], static_cast<uint32_t>(bytes.size()), 1,
                                                        &status, 0, absolutePath.c_str());
        if (status != MONO_IMAGE_OK || image == nullptr)
        {
            ConsolePrintf("Failed loading assembly %s\n", relativePath.c_str());
            failed = true;
            continue;
        }
        ConsolePrintf("Loading %s into Halvo Child Domain\n", absolutePath.c_str());
        status = MONO_IMAGE_OK;
        MonoAssembly* assembly = mono_assembly_load_from_full(image, absolutePath.c_str(), &status, 0);
        if (status != MONO_IMAGE_OK || assembly == nullptr)
        {
            ConsolePrintf("Failed loading assembly '%s'\n", relativePath.c_str());
            failed = true;
            continue;
        }
        // The image is taken from the returned assembly, since the runtime may answer with an
        // assembly it had already loaded, whose image is not the one opened above.
        m_AssemblyImages[i] = mono_assembly_get_image(assembly);
    }
    return !failed;
}

// Returns kReloadEngineAssemblyMissing if index 0 has no image, kReloadAssemblyFailed if only
// another requested assembly failed, and otherwise kReloadSucceeded. With 0 and 2 requested and 2
// failing, the error is logged, the whole setup still runs for 0, and the result is
// kReloadAssemblyFailed.
int MonoManager::ReloadAssembly(const std::vector<bool>& mask)
{
    ConsolePrintf("Begin MonoManager ReloadAssembly\n");
    // Preloading comes to rest before wrappers and class tables are replaced below. The thread is
    // not started again in this function.
    if (PreloadManager* preload = GetPreloadManagerPtr())
    {
        preload->WaitUntilIdle();
        preload->StopThread();
    }
    const uint64_t start = mach_absolute_time();

    // Images from an earlier load only cause this error; the reload goes on.
    if (!m_AssemblyImages.empty())
        LogError("Reload Assembly may not be called multiple times in the player", __LINE__);

    // Wrappers made from the old classes must not outlive them.
    dynamic_array<Object*> objects(kMemScriptManagerTemp);
    Object::FindObjectsOfType(CLASS_Object, &objects, true);
    for (Object* object : objects)
        if (object->GetCachedScriptingObject() != nullptr)
            object->SetCachedScriptingObject(nullptr);

    // The runner, the common classes and both caches refer to the old classes and methods, so they
    // go before new images come in. The class id tables are replaced further down, or cleared if
    // the engine image is missing.
    UninstallScriptPassRunner();
    ClearCommonScriptingClasses(m_CommonScriptingClasses);
    m_MethodRegistry.Clear();
    m_TypeCache.Clear();

    LoadAssemblies(mask);

    // The slots are checked here instead of the result of LoadAssemblies, which gives one error
    // for each requested assembly without an image, with this manager as its context.
    bool failed = false;
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (i >= mask.size() || !mask[i])
            continue;
        if (i < m_AssemblyImages.size() && m_AssemblyImages[i] != nullptr)
            continue;
        LogMessageString(FormatString("Loading script assembly \"%s\" failed!",
                                      GetAssemblyPath(static_cast<int>(i)).c_str()),
                         0, kMonoManagerFile, __LINE__, kLogModeErrorWithContext, GetInstanceID());
        failed = true;
    }

    // A full collection after the detaching above, so that wrappers nothing else holds can be
    // freed before new ones are made.
    mono_gc_collect(mono_gc_max_generation());

    // Everything below needs the engine image, and FindWrapperLayout uses slot 0 unchecked. The
    // other images are dropped too, so that FindClass finds no script classes without their
    // engine.
    if (m_AssemblyImages.empty() || m_AssemblyImages[0] == nullptr)
    {
        m_AssemblyImages.assign(m_AssemblyImages.size(), nullptr);
        ClearAllTables();
        return kReloadEngineAssemblyMissing;
    }

    // The order matters: SetupCommonClasses invokes managed code, so the wrapper layout and the
    // vtables are in place before it.
    FindWrapperLayout();
    RebuildClassIDToScriptingClass();
    SetupCommonClasses();

    // This check and the next only report objects that already exist; they don't stop the reload.
    // Each is skipped when its class isn't registered.
    if (Object::ClassIDToRecord(CLASS_MonoBehaviour) != nullptr)
    {
        dynamic_array<InstanceID> ids(kMemScriptManagerTemp);
        if (Object::FindAllDerivedObjectIDs(CLASS_MonoBehaviour, &ids, false) != 0)
            LogError("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0", __LINE__);
    }
    if (Object::ClassIDToRecord(CLASS_MonoScript) != nullptr)
    {
        dynamic_array<InstanceID> ids(kMemScriptManagerTemp);
        if (Object::FindAllDerivedObjectIDs(CLASS_MonoScript, &ids, false) != 0)
            LogError("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0", __LINE__);
    }

    mach_timebase_info_data_t timebase;
    mach_timebase_info(&timebase);
    // Ticks times numer / denom gives nanoseconds: 3,000,000 ticks at 125/3 are 125,000,000 ns,
    // printed as 0.125 seconds. Converting to double first keeps the product from overflowing an
    // integer, and a zero denom counts as 1.
    const double nanoseconds = static_cast<double>(mach_absolute_time() - start) * timebase.numer /
                               (timebase.denom != 0 ? timebase.denom : 1);
    ConsolePrintf("- Completed reload, in %6.3f seconds\n",
                  static_cast<double>(static_cast<float>(nanoseconds * 1e-9)));
    return failed ? kReloadAssemblyFailed : kReloadSucceeded;
}

// The caller must have checked that image 0 is not null. If the class or one of its fields is
// missing, SetScriptingWrapperLayout isn't called and the layout set before stays in force.
void MonoManager::FindWrapperLayout()
{
    MonoClass* object = mono_class_from_name(m_AssemblyImages[0], kEngineNamespace, "Object");
    if (object == nullptr)
        return;
    MonoClassField* instanceID = mono_class_get_field_from_name(object, "instanceID");
    MonoClassField* cachedPtr = mono_class_get_field_from_name(object, "nativeObject");
    HalvoAssert(instanceID != nullptr && cachedPtr != nullptr);
    if (instanceID == nullptr || cachedPtr == nullptr)
        return;
    // Mono counts offsets from the start of the object, including its header of two pointers. With
    // 8-byte pointers the expected values are 16 and 24.
    const int instanceIDOffset = static_cast<int>(mono_field_get_offset(instanceID));
    const int cachedPtrOffset = static_cast<int>(mono_field_get_offset(cachedPtr));
    // The wrapper's two fields come first, right after the object header, in this order.
    HalvoAssert(instanceIDOffset == static_cast<int>(2 * sizeof(void*)));
    HalvoAssert(cachedPtrOffset == static_cast<int>(3 * sizeof(void*)));
    SetScriptingWrapperLayout(instanceIDOffset, cachedPtrOffset);
}

// Runs parallel to the class table the base fills: entry i holds the vtable of class id i in the
// current domain, or null if that id has no scripting class.
void MonoManager::RebuildClassIDToScriptingClass()
{
    ScriptingManager::RebuildClassIDToScriptingClass();
    m_ClassIDToVTable.assign(m_ClassIDToScriptingClass.size(), nullptr);
    MonoDomain* domain = mono_domain_get();
    for (size_t i = 0; i < m_ClassIDToScriptingClass.size(); ++i)
        if (m_ClassIDToScriptingClass[i] != nullptr)
            m_ClassIDToVTable[i] = mono_class_vtable(domain, m_ClassIDToScriptingClass[i]);
    // Published again after each rebuild, because the assign above may have moved the vector's
    // storage.
    gClassIDToVTable = m_ClassIDToVTable.data();
    gClassIDToVTableSize = m_ClassIDToVTable.size();
}

// Searches the core library first and then the images by index; the first match wins. A script
// class with the same namespace and name as a core library class is therefore not found here.
MonoClass* MonoManager::FindClass(const char* nameSpace, const char* name)
{
    if (MonoClass* klass = mono_class_from_name(mono_get_corlib(), nameSpace, name))
        return klass;
    for (MonoImage* image : m_AssemblyImages)
    {
        if (image == nullptr)
            continue;
        if (MonoClass* klass = mono_class_from_name(image, nameSpace, name))
            return klass;
    }
    return nullptr;
}

// Takes the name before the namespace, the reverse of FindClass; both are plain strings, so the
// compiler won't catch a swap.
MonoClass* MonoManager::FindClassInAllAssemblies(const char* name, const char* nameSpace)
{
    return FindClass(nameSpace, name);
}

// Looks only in the engine image, unlike FindClass. Null comes back for a missing class whether
// quiet is set or not; quiet only suppresses the log entry.
MonoClass* MonoManager::FindEngineClass(const char* name, bool quiet)
{
    MonoImage* engine = GetEngineImage();
    MonoClass* klass = engine != nullptr ? mono_class_from_name(engine, kEngineNamespace, name) : nullptr;
    if (klass == nullptr && !quiet)
        LogError(FormatString("Mono Class %s couldn't be found! This might lead to random crashes later on!",
                              name),
                 __LINE__);
    return klass;
}

// The count -1 accepts a method with any number of parameters, so an overloaded name does not say
// which overload comes back. A missing class and a missing method log the same error.
MonoMethod* MonoManager::FindEngineMethod(const char* className, const char* methodName)
{
    MonoClass* klass = FindClassInAllAssemblies(className, kEngineNamespace);
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
    if (method == nullptr)
        LogError(
            FormatString("Mono Class %s and method %s couldn't be found! This might lead to random crashes "
                         "later on!",
                         className, methodName),
            __LINE__);
    return method;
}

// A name in m_AssemblyNames must match exactly and uses that slot's image; if the slot is null the
// answer is null, with no second try. Other names are put to the runtime, which finds only
// assemblies already loaded and loads nothing.
MonoClass* MonoManager::GetScriptClass(const char* className, const char* nameSpace, const char* assemblyName)
{
    if (className == nullptr || nameSpace == nullptr || assemblyName == nullptr)
        return nullptr;
    MonoImage* image = nullptr;
    const int index = GetAssemblyIndexFromAssemblyName(assemblyName);
    if (index != -1)
    {
        image = GetAssemblyImage(index);
    }
    else
    {
        MonoAssemblyName* name = mono_assembly_name_new(assemblyName);
        if (name == nullptr)
            return nullptr;
        MonoAssembly* assembly = mono_assembly_loaded(name);
        // This frees the strings inside the name; the structure itself needs the mono_free that
        // follows.
        mono_assembly_name_free(name);
        mono_free(name);
        image = assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
    }
    return image != nullptr ? mono_class_from_name(image, nameSpace, className) : nullptr;
}

// Null is never matched, although the list can hold null slots; it gives -1 like an unknown image.
int MonoManager::GetAssemblyIndexFromImage(MonoImage* image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
        if (m_AssemblyImages[i] == image && image != nullptr)
            return static_cast<int>(i);
    return -1;
}

// Compares the whole stored name, including case and any extension; with duplicates the lowest
// index wins.
int MonoManager::GetAssemblyIndexFromAssemblyName(const std::string& name) const
{
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
        if (m_AssemblyNames[i] == name)
            return static_cast<int>(i);
    return -1;
}

namespace
{
// The player loop's mouse-event step: the engine assembly's dispatcher, exceptions logged.
void SendMouseEventsToScripts(int guiUsedLastEvent, int skipRenderTextureCameras)
{
    // The hook carries no state, so the manager and its method are looked up on each call; if
    // either is null, the step does nothing.
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethod* method = manager != nullptr ? manager->GetCommonClasses().doSendMouseEvents : nullptr;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddInt(guiUsedLastEvent);
    invocation.AddInt(skipRenderTextureCameras);
    invocation.Invoke();
}

// After a font's texture was rebuilt: the font's managed side calls its script callback (the wrapper is
// made when the font has none yet).
void CallFontTextureRebuiltOnScripts(Font& font)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethod* method =
        manager != nullptr ? manager->GetCommonClasses().invokeFontTextureRebuildCallback : nullptr;
    // The wrapper is requested only when there is a method to call, so no managed object is made
    // for nothing.
    MonoObject* wrapper = method != nullptr ? reinterpret_cast<MonoObject*>(WrapObjectForScripts(&font)) : nullptr;
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = wrapper;
    invocation.logContext = &font;
    invocation.Invoke();
}
} // namespace

// The class library's console goes to the engine's console through the engine assembly's writer: once
// per engine image (the runtime never unloads it), before any script code runs.
void MonoManager::RouteConsoleToEngine()
{
    // Static, so it is shared by all managers and outlasts a reload: the same engine image is not
    // initialized twice.
    static MonoImage* routed = nullptr;
    MonoImage* engine = GetEngineImage();
    if (engine == nullptr || engine == routed)
        return;
    MonoClass* setup = mono_class_from_name(engine, "HalvoEngine", "ConsoleSetup");
    MonoMethod* init = setup != nullptr ? mono_class_get_method_from_name(setup, "Init", 0) : nullptr;
    if (init == nullptr)
    {
        ErrorString(
            "The engine assembly has no HalvoEngine.ConsoleSetup.Init: script console output stays unrouted");
        return;
    }
    // Marked before the call, so an Init that throws is reported once and not run again for this
    // image. A missing Init leaves the mark unset, and the next call looks for it again.
    routed = engine;
    MonoObject* exception = nullptr;
    mono_runtime_invoke(init, nullptr, nullptr, &exception);
    if (exception != nullptr)
        ReportScriptExceptionThroughHook(reinterpret_cast<MonoException*>(exception), 0, std::string());
}

// Needs the loaded engine image. The common classes are filled first, because the hooks below are
// chosen by which methods were found.
void MonoManager::SetupCommonClasses()
{
    // Answers kept from the common classes (which class is the engine's Object) go stale here.
    ++gScriptingClassTablesGeneration;
    FillCommonScriptingClasses(m_CommonScriptingClasses, *this);
    InstallScriptPassRunner(GetEngineImage());
    // The hook is set only when its method exists; otherwise a hook set earlier stays, and it
    // checks for the method itself.
    if (m_CommonScriptingClasses.doSendMouseEvents != nullptr)
        SetSendMouseEventsHook(&SendMouseEventsToScripts);
    if (m_CommonScriptingClasses.invokeFontTextureRebuildCallback != nullptr)
        SetFontTextureRebuiltFunction(&CallFontTextureRebuiltOnScripts);

    RouteConsoleToEngine();

    MonoMethod* setProjectFolder = FindEngineMethod("StackTraceUtility", "SetProjectFolder");
    if (setProjectFolder == nullptr)
        return;
    // "/home/game" becomes "/home/game/". An empty folder stays empty, as a lone slash would name
    // the root directory.
    std::string folder = GetProjectFolder();
    if (!folder.empty())
        folder += "/";
    void* arguments[] = {NewManagedString(folder)};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(setProjectFolder, nullptr, arguments, &exception);
    if (exception != nullptr)
        ReportScriptExceptionThroughHook(reinterpret_cast<MonoException*>(exception), 0, std::string());
}

MonoImage* MonoManager::GetEngineImage() const
{
    return GetAssemblyImage(0);
}

MonoImage* MonoManager::GetAssemblyImage(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_AssemblyImages.size())
        return nullptr;
    return m_AssemblyImages[static_cast<size_t>(index)];
}

// Null means either an id outside the table or an id without a scripting class.
MonoVTable* MonoManager::GetVTableForClassID(int classID) const
{
    if (classID < 0 || static_cast<size_t>(classID) >= m_ClassIDToVTable.size())
        return nullptr;
    return m_ClassIDToVTable[static_cast<size_t>(classID)];
}

MonoManager* GetMonoManagerPtr()
{
    return GetMonoManager<MonoManager>();
}

// The first namespace that has the class decides: if the class there lacks the method, the answer
// is null and the later namespaces are not tried.
MonoMethod* FindMethodInEngineNamespaces(const char* className, const char* methodName)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    static const char* const kNamespaces[] = {"HalvoEngine", "HalvoEditor", "HalvoEditorInternal"};
    for (const char* nameSpace : kNamespaces)
    {
        if (MonoClass* klass = manager->FindClassInAllAssemblies(className, nameSpace))
            return mono_class_get_method_from_name(klass, methodName, -1);
    }
    return nullptr;
}

// Only allocates: no managed constructor runs and the fields start at zero, so the caller has to
// fill in the link to the native object.
MonoObject* CreateWrapperForClassID(int classID)
{
    if (gClassIDToVTable == nullptr || classID < 0 || static_cast<size_t>(classID) >= gClassIDToVTableSize)
        return nullptr;
    MonoVTable* vtable = gClassIDToVTable[static_cast<size_t>(classID)];
    return vtable != nullptr ? mono_object_new_specific(vtable) : nullptr;
}

// Leaves out unchanged when the method is missing or throws, so the caller should set it to a
// usable value beforehand.
void PostprocessManagedStackTrace(const std::string& stackTrace, std::string& out)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || manager->GetCommonClasses().postprocessStacktrace == nullptr)
        return;
    mono_bool postprocess = 1;
    // Mono takes a reference argument as the object pointer itself but a value type by address,
    // hence the & on the flag only.
    void* arguments[] = {NewManagedString(stackTrace), &postprocess};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(manager->GetCommonClasses().postprocessStacktrace->monoMethod,
                                             nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        ConsolePrintf("Failed to postprocess stacktrace\n");
        return;
    }
    // A null result makes out empty, unlike the early returns above, which keep its old content.
    out = ManagedStringToUTF8(reinterpret_cast<MonoString*>(result));
}

// Replaces the reporter set before; passing null brings back the plain log entry.
void SetScriptExceptionReporter(ScriptExceptionReporter reporter)
{
    gScriptExceptionReporter = reporter;
}

// The reporter, if set, takes over entirely and nothing is logged here. Otherwise the text is the
// prefix followed by the class name and message; a null exception leaves just the prefix.
void ReportScriptExceptionThroughHook(MonoException* exception, int contextInstanceID,
                                      const std::string& prefix)
{
    if (gScriptExceptionReporter != nullptr)
    {
        gScriptExceptionReporter(exception, contextInstanceID, prefix);
        return;
    }
    LogMessageString(prefix + ReadExceptionText(exception), 0, kMonoManagerFile, __LINE__, kLogModeError,
                     contextInstanceID);
}

// The parent class is registered first if it has no record yet, since this registration refers to
// it by id.
void RegisterClass_MonoManager()
{
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_MonoManager, CLASS_GlobalGameManager, MonoManager::GetClassStringStatic(),
                          static_cast<int>(sizeof(MonoManager)), &ProduceObject<MonoManager>, false);
}
