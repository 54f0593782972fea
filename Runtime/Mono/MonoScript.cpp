/*
 * Binds a script asset to its managed class and turns the handler names the engine calls into a
 * table read by index. Rebuild asks the script manager for the class under the stored names and
 * passes it to SetScriptClass, which classifies it, fills the name map and then the method cache
 * from that map. Each handler found is checked against the parameters its message allows; a
 * rejected one leaves a null slot, in most cases after a logged error. The tables hold borrowed
 * method records, so they must be built again whenever the manager loads assemblies.
 */
#include "Runtime/Mono/MonoScript.h"

#include <initializer_list>

#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kMonoScriptFile = "Runtime/Mono/MonoScript";
// The metadata's abstract bit of a type's flags; the runtime's headers do not export its name.
const uint32_t kTypeAttributeAbstract = 0x80;

// Order must follow ScriptMessageIndex, since the index is the only link between the two. "Start"
// and "Main" appear twice on purpose: slots 4 and 5 are for the plain form, slots 10 and 11 also
// take the coroutine form, and CheckFixedMessage tells them apart by return type.
const char* const kMessageNames[kScriptMessageCount] = {
    "Update",         "LateUpdate",   "FixedUpdate", "Awake",      "Start",
    "Main",           "OnRenderObject", "OnEnable",  "OnDisable",  "OnDisableINTERNAL",
    "Start",          "Main",         "OnRenderImage", "OnDrawGizmos", "OnGUI",
    "OnValidate",     "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead",
};

// Both hooks are null until the behaviour class installs them; the destructor uses them as a pair
// or not at all.
GetBehaviourScriptFunction gGetBehaviourScript = nullptr;
ReleaseScriptBehaviourFunction gReleaseBehaviour = nullptr;

// Null while there is no script manager. The two Check methods dereference the result untested,
// which holds because they are reached only through SetScriptClass after it has seen a non-null
// result.
const CommonScriptingClasses* CommonClasses()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

int ParameterCount(ScriptingMethod* method)
{
    // A method whose signature the runtime cannot give counts as having no parameters;
    // ParameterClasses then answers an empty list for it.
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    return signature != nullptr ? static_cast<int>(mono_signature_get_param_count(signature)) : 0;
}

// The declared classes of the method's parameters, in order.
std::vector<MonoClass*> ParameterClasses(ScriptingMethod* method)
{
    std::vector<MonoClass*> classes;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    if (signature == nullptr)
        return classes;
    // The runtime keeps its place in this iterator: it must start as null, and a null type ends
    // the walk.
    void* iterator = nullptr;
    while (MonoType* type = mono_signature_get_params(signature, &iterator))
        classes.push_back(mono_class_from_mono_type(type));
    return classes;
}

MonoClass* ReturnClass(ScriptingMethod* method)
{
    // A void method still yields a class (System.Void); null means that the signature or its
    // return type could not be read.
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    if (signature == nullptr)
        return nullptr;
    MonoType* type = mono_signature_get_return_type(signature);
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

// A parameter declared as `declared` takes an argument of class `passed`.
bool Accepts(MonoClass* declared, MonoClass* passed, const CommonScriptingClasses& common)
{
    // Tested first, so that an unreadable declared class cannot equal a common class that is
    // itself null and pass as System.Object.
    if (declared == nullptr)
        return false;
    if (declared == common.systemObject)
        return true;
    // The direction matters: the declared parameter may be a base of what the engine passes, never
    // the reverse. If the engine's class was not found, only a System.Object parameter is
    // accepted.
    return passed != nullptr && ScriptingClassIsSubclassOf(passed, declared);
}

// The fallback keeps error texts readable when the expected class is missing from the loaded
// assemblies.
std::string ClassDisplayName(MonoClass* klass, const char* fallback)
{
    return klass != nullptr ? std::string(mono_class_get_name(klass)) : std::string(fallback);
}

struct ExpectedParameter
{
    MonoClass* klass;
    const char* fallbackName;
};

// At most two parameters; a fixed list needs no allocation per check.
struct ExpectedParameters
{
    ExpectedParameter items[2] = {};
    size_t count = 0;

    ExpectedParameters() = default;
    ExpectedParameters(std::initializer_list<ExpectedParameter> list)
    {
        // Entries after the second are dropped without notice, so a message with three parameters
        // needs a larger array here first.
        for (const ExpectedParameter& parameter : list)
            if (count < 2)
                items[count++] = parameter;
    }
    size_t size() const { return count; }
    const ExpectedParameter& operator[](size_t i) const { return items[i]; }
};
} // namespace

// An index out of range gives an empty string rather than null, so the result can be printed or
// compared directly.
const char* GetScriptMessageName(int index)
{
    return index >= 0 && index < kScriptMessageCount ? kMessageNames[index] : "";
}

void SetMonoScriptBehaviourHooks(GetBehaviourScriptFunction getScript, ReleaseScriptBehaviourFunction release)
{
    gGetBehaviourScript = getScript;
    gReleaseBehaviour = release;
}

bool HasMonoScriptBehaviourHooks()
{
    return gGetBehaviourScript != nullptr && gReleaseBehaviour != nullptr;
}

// The names allocate under the text asset label whatever label the object itself got. The
// not-initialized type is what lets PostLoad recognise a script that never looked its class up.
MonoScript::MonoScript(MemoryLabel label)
    : TextAsset(label), m_ExecutionOrder(0), m_PropertiesHash(0), m_ClassName(STLAllocator<char>(kMemTextAsset)),
      m_Namespace(STLAllocator<char>(kMemTextAsset)), m_AssemblyName(STLAllocator<char>(kMemTextAsset)),
      m_IsEditorScript(false), m_Class(nullptr), m_ScriptType(kScriptTypeNotInitialized)
{
}

MonoScript::~MonoScript()
{
    // The behaviours running this script lose their instance (and their pending calls) first.
    if (gGetBehaviourScript != nullptr && gReleaseBehaviour != nullptr &&
        Object::ClassIDToRecord(CLASS_MonoBehaviour) != nullptr)
    {
        // The list is gathered before any release, so the walk does not depend on what a release
        // does to the live object lists.
        dynamic_array<Object*> behaviours(kMemScriptManagerTemp);
        Object::FindObjectsOfType(CLASS_MonoBehaviour, &behaviours, false);
        const InstanceID self = GetInstanceID();
        for (Object* behaviour : behaviours)
        {
            // The id test keeps a script without an id from matching behaviours whose script id is
            // 0.
            if (behaviour != nullptr && self != 0 && gGetBehaviourScript(*behaviour) == self)
                gReleaseBehaviour(*behaviour);
        }
    }
    ClearTables();
    m_Methods.clear();
}

int MonoScript::GetClassID() const
{
    return CLASS_MonoScript;
}

void MonoScript::PostLoad(int mode)
{
    TextAsset::PostLoad(mode);
    // Loaders wake what they read from files with mode 3. Such a script has never looked its class up, and
    // behaviours bind to it as soon as they are read, so it is built then too.
    const bool readFromFile = (mode & 1) != 0 && m_ScriptType == kScriptTypeNotInitialized;
    // Mode 4 has bit 2 clear and always rebuilds. Mode 3 rebuilds just the first time: once any
    // lookup has run, even a failed one, the type is no longer not-initialized and the tables stay
    // as they are.
    if ((mode & 2) == 0 || readFromFile)
        Rebuild();
}

void MonoScript::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void MonoScript::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void MonoScript::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    // Only the base fields are visited: the script's own fields are numbers, strings and a flag,
    // with no object references to remap.
    NamedObject::Transfer(transfer);
}

void MonoScript::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

// Only stores the names, null becoming empty. The class and tables still belong to the old
// identity until Rebuild runs.
void MonoScript::SetClassIdentity(const char* className, const char* nameSpace, const char* assemblyName)
{
    m_ClassName = className != nullptr ? className : "";
    m_Namespace = nameSpace != nullptr ? nameSpace : "";
    m_AssemblyName = assemblyName != nullptr ? assemblyName : "";
}

void MonoScript::Rebuild()
{
    // Behaviours read on the loading thread build their script there too; class lookups call the runtime.
    ScriptingGCUnsafeScope managed;
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetScriptClass(m_ClassName.c_str(), m_Namespace.c_str(),
                                                                    m_AssemblyName.c_str())
                                          : nullptr;
    // Without a manager this installs null and marks the class as not found, so a later mode 3
    // PostLoad will not try again; an explicit Rebuild is needed.
    SetScriptClass(klass);
}

void MonoScript::ClearTables()
{
    m_MethodCache.clear();
    m_DirectEntries.clear();
    m_Class = nullptr;
}

// On false the method cache is empty and the script type tells why. An abstract or underived class
// still stays in m_Class, so a non-null GetClass does not prove the script usable; test the type
// or the return value.
bool MonoScript::SetScriptClass(MonoClass* klass)
{
    ClearTables();
    if (klass == nullptr)
    {
        m_ScriptType = kScriptTypeClassNotFound;
        return false;
    }
    m_Class = klass;
    if ((mono_class_get_flags(klass) & kTypeAttributeAbstract) != 0)
    {
        m_ScriptType = kScriptTypeClassIsAbstract;
        return false;
    }
    const CommonScriptingClasses* common = CommonClasses();
    if (common != nullptr && ScriptingClassIsSubclassOf(klass, common->monoBehaviour))
        m_ScriptType = kScriptTypeMonoBehaviourDerived;
    else if (common != nullptr && ScriptingClassIsSubclassOf(klass, common->scriptableObject))
        m_ScriptType = kScriptTypeScriptableObjectDerived;
    else
    {
        m_ScriptType = kScriptTypeClassNotDerived;
        return false;
    }
    // The map must come first, because BuildMethodCache finds its handlers through
    // FindMethodByName, which reads it.
    BuildMethodMap();
    BuildMethodCache();
    return true;
}

void MonoScript::BuildMethodMap()
{
    // Emptied before refilling because emplace below keeps existing entries: records from before
    // an assembly load would otherwise survive under the same names.
    m_Methods.clear();
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || m_Class == nullptr)
        return;
    std::vector<ScriptingMethod*> methods;
    manager->GetScriptingMethodRegistry().AllMethods(m_Class, methods, kScriptingMethodInstanceOnly);
    // The class's own methods come first, so the nearest declaration of a name wins.
    for (ScriptingMethod* method : methods)
    {
        // One record is kept per name, so overloads are not weighed against each other: with
        // Awake() and Awake(int) in one class, whichever the registry lists first is the only one
        // checked.
        if (method != nullptr && method->monoMethod != nullptr)
            m_Methods.emplace(mono_method_get_name(method->monoMethod), method);
    }
}

// Builds a string and searches a map on each call, so it suits setup work; per-frame calls should
// go through GetMethod.
ScriptingMethod* MonoScript::FindMethodByName(const char* name) const
{
    if (m_Class == nullptr || name == nullptr)
        return nullptr;
    std::map<std::string, ScriptingMethod*>::const_iterator it = m_Methods.find(name);
    return it != m_Methods.end() ? it->second : nullptr;
}

ScriptingMethod* MonoScript::GetMethod(int index) const
{
    // The cache is empty before the first build and after a failed one, so this range test also
    // covers scripts with no usable class.
    if (index < 0 || static_cast<size_t>(index) >= m_MethodCache.size())
        return nullptr;
    return m_MethodCache[static_cast<size_t>(index)];
}

void MonoScript::LogScriptError(const std::string& message) const
{
    MonoManager* manager = GetMonoManagerPtr();
    // The line number logged is this one for every script error, so the message text is what tells
    // the checks apart.
    LogMessageString(message, 0, kMonoScriptFile, __LINE__, kScriptErrorLogMode, GetInstanceID(),
                     manager != nullptr ? manager->GetInstanceID() : 0);
}

// Returns the method when its slot may hold it, or null to leave the slot empty. Null does not
// always come with a logged error: a coroutine Start is passed over quietly in slot 4 because slot
// 10 takes it.
ScriptingMethod* MonoScript::CheckFixedMessage(int index, ScriptingMethod* method)
{
    const CommonScriptingClasses& common = *CommonClasses();
    const char* name = kMessageNames[index];
    const int count = ParameterCount(method);

    ExpectedParameters expected;
    bool hasShape = true;
    switch (index)
    {
    case kScriptRenderImageFilter:
        expected = {{common.renderTexture, "RenderTexture"}, {common.renderTexture, "RenderTexture"}};
        break;
    case kScriptSerializeNetView:
        // The sender info is optional. One parameter is checked against BitStream alone; any other
        // count is measured against two, so a handler with none or three is told that it needs
        // exactly 2.
        if (count == 1)
            expected = {{common.bitStream, "BitStream"}};
        else
            expected = {{common.bitStream, "BitStream"}, {common.networkMessageInfo, "NetworkMessageInfo"}};
        break;
    case kScriptNetworkInstantiate:
        expected = {{common.networkMessageInfo, "NetworkMessageInfo"}};
        break;
    case kScriptAudioFilterRead:
        expected = {{common.floatSingleArray, "Single[]"}, {common.int_32, "Int32"}};
        break;
    default:
        hasShape = false;
        break;
    }

    if (!hasShape)
    {
        // Start and Main come through here once per slot, so a Start with parameters logs this
        // error twice.
        if (count != 0)
        {
            LogScriptError(std::string("Script error: ") + name + "() can not take parameters.");
            return nullptr;
        }
        MonoClass* returned = ReturnClass(method);
        // The null test keeps an unreadable return type from matching a missing IEnumerator class.
        if (returned != nullptr && returned == common.iEnumerator)
        {
            if (index == kScriptCoroutineStart || index == kScriptCoroutineMain)
                return method;
            if (index == kScriptStart || index == kScriptMain)
                return nullptr;
            LogScriptError(std::string("Script error: ") + name + "() can not be a coroutine.");
            return nullptr;
        }
        // A Start that is no coroutine passes in both slots, 4 and 10. Whoever calls it must
        // choose one slot by return type, or it would run twice.
        return method;
    }

    if (count != static_cast<int>(expected.size()))
    {
        LogScriptError(FormatString("Script error: %s.\n", name) +
                       FormatString("%sThe function must have exactly %i parameters.\n%s", "",
                                    static_cast<int>(expected.size()), "The function will be ignored."));
        return nullptr;
    }
    const std::vector<MonoClass*> declared = ParameterClasses(method);
    bool accepted = declared.size() == expected.size();
    for (size_t i = 0; accepted && i < expected.size(); ++i)
        accepted = Accepts(declared[i], expected[i].klass, common);
    if (!accepted)
    {
        std::string text = FormatString("Script error: %s.\n", name) + "The function parameters have to be of type: ";
        for (size_t i = 0; i < expected.size(); ++i)
        {
            text += ClassDisplayName(expected[i].klass, expected[i].fallbackName);
            text += i + 1 < expected.size() ? " and " : ".";
        }
        text += "\nThe function will be ignored.";
        LogScriptError(text);
        return nullptr;
    }
    return method;
}

ScriptingMethod* MonoScript::CheckEngineMessage(int messageIndex, ScriptingMethod* method)
{
    const CommonScriptingClasses& common = *CommonClasses();
    const MessageIdentifier message = GetMessageHandler().GetMessageIdentifier(messageIndex);
    const int count = ParameterCount(method);
    // A handler may ignore the value a message carries, so one without parameters fits every
    // message.
    if (count == 0)
        return method;
    const std::string head = std::string("Script error: ") + message.name + "\n";
    if (count >= 2)
    {
        LogScriptError(head + "The message must have 0 or 1 parameters.\n" + "The message will be ignored.");
        return nullptr;
    }
    const int parameterType = message.parameterType;
    if (parameterType == ParameterTypeNone)
    {
        LogScriptError(head + "The message may not have any parameters.\n" + "The message will be ignored.");
        return nullptr;
    }

    const std::vector<MonoClass*> declared = ParameterClasses(method);
    MonoClass* type = declared.empty() ? nullptr : declared[0];
    std::string expectedName;
    bool accepted = false;
    bool decided = false;

    // A match by name settles it at once, but a mismatch does not reject: the broader tests below
    // may still accept a base class or System.Object.
    if (message.scriptParameterTypeName != nullptr && type != nullptr)
    {
        MonoManager* manager = GetMonoManagerPtr();
        MonoClass* named = manager != nullptr ? manager->FindEngineClass(message.scriptParameterTypeName, true)
                                              : nullptr;
        if (named != nullptr && named == type)
            accepted = decided = true;
    }
    if (!decided && parameterType == ParameterTypeCollision)
    {
        // Decided either way: for a collision, no later test can accept another type.
        decided = true;
        accepted = type != nullptr && (type == common.collision || type == common.systemObject);
        expectedName = "Collision";
    }
    if (!decided && type != nullptr && type == common.systemObject)
        accepted = decided = true;
    // Parameter types between 0 and ParameterTypeInt are native class ids. The declared class is
    // mapped to its nearest engine class, and the message's class must derive from that: a handler
    // declaring a base class passes, one declaring a more derived engine class does not.
    if (!decided && parameterType > 0 && parameterType < ParameterTypeInt && type != nullptr)
    {
        const int declaredClassID = ScriptingClassToClassID(type);
        if (declaredClassID != -1 && Object::IsDerivedFrom(parameterType, declaredClassID))
            accepted = decided = true;
    }
    if (!decided && parameterType == ParameterTypeControllerColliderHit)
        accepted = decided = true;
    if (!decided && type != nullptr)
    {
        // Primitive types must match exactly, as nothing is converted: a Double parameter is
        // refused for a float message, an Int64 for an int message.
        const int code = mono_type_get_type(mono_class_get_type(type));
        if ((code == MONO_TYPE_R4 && parameterType == ParameterTypeFloat) ||
            (code == MONO_TYPE_I4 && parameterType == ParameterTypeInt) ||
            (code == MONO_TYPE_BOOLEAN && parameterType == ParameterTypeBool))
            accepted = decided = true;
    }
    if (!decided && parameterType > 0 && parameterType < ParameterTypeInt)
        expectedName = Object::ClassIDToString(parameterType);

    if (accepted)
        return method;
    LogScriptError(head + "This message parameter has to be of type: " + expectedName + "\n" +
                   "The message will be ignored.");
    return nullptr;
}

void MonoScript::BuildMethodCache()
{
    MessageHandler& handler = GetMessageHandler();
    const int engineMessages = handler.GetMessageCount();
    // Sized for every message, with or without a handler, so that indices stay fixed. With 50
    // engine messages the table has 70 entries, and engine message 3 sits at 23.
    m_MethodCache.assign(static_cast<size_t>(kScriptMessageCount + engineMessages), nullptr);
    m_DirectEntries.assign(m_MethodCache.size(), nullptr);

    for (int i = 0; i < kScriptMessageCount; ++i)
    {
        ScriptingMethod* method = FindMethodByName(kMessageNames[i]);
        if (method != nullptr)
            m_MethodCache[static_cast<size_t>(i)] = CheckFixedMessage(i, method);
    }
    for (int k = 0; k < engineMessages; ++k)
    {
        const MessageIdentifier message = handler.GetMessageIdentifier(k);
        // A skipped message keeps its null slot; compacting the table would shift the index of
        // each later message.
        if (!message.ReachesScripts() || message.name == nullptr)
            continue;
        ScriptingMethod* method = FindMethodByName(message.name);
        if (method != nullptr)
            m_MethodCache[static_cast<size_t>(kScriptMessageCount + k)] = CheckEngineMessage(k, method);
    }
    // Direct entries stay empty: this runtime offers none.
    for (size_t i = 0; i < m_MethodCache.size(); ++i)
        m_DirectEntries[i] = m_MethodCache[i] != nullptr ? m_MethodCache[i]->fastMonoMethod : nullptr;
}

MonoScript* CreateMonoScriptForClass(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (klass == nullptr || manager == nullptr)
        return nullptr;
    // The class is not installed directly: the script gets only its names, and the PostLoad below
    // looks it up again through the manager. The names must therefore be set before PostLoad, and
    // callers should check the script type, since that lookup can fail.
    Object* object = Object::CreateByClassID(CLASS_MonoScript, 0, kMemTextAsset, CreateAndRegister);
    MonoScript* script = DynamicObjectCast<MonoScript>(object);
    if (script == nullptr)
        return nullptr;
    script->Reset();
    MonoImage* image = mono_class_get_image(klass);
    const char* assemblyName = image != nullptr ? mono_image_get_name(image) : nullptr;
    script->SetClassIdentity(mono_class_get_name(klass), mono_class_get_namespace(klass), assemblyName);
    manager->GetScripts().Register(script->GetInstanceID());
    script->PostLoad(4);
    return script;
}

// Must run before CreateMonoScriptForClass, which makes its object through the class id registered
// here.
void RegisterClass_MonoScript()
{
    if (Object::ClassIDToRecord(CLASS_TextAsset) == nullptr)
        RegisterClass_TextAsset();
    Object::RegisterClass(CLASS_MonoScript, CLASS_TextAsset, "MonoScript", static_cast<int>(sizeof(MonoScript)),
                          &ProduceObject<MonoScript>, false);
}
