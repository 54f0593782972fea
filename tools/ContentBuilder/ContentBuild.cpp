/*
 * Drives one content build from start-up to exit code through a chain of steps, each of which logs
 * a reason and returns false to end the build. The scripting world and the script assets come
 * first, then the folder's base, then the managed builders, invoked by name on one runner class.
 * Each builder pass compares the live objects before and after itself to find what it made, and
 * hands those to the session's writer. The ids gathered that way feed the later steps that place
 * scripts and check references. The teardown runs whether or not the chain reached its end.
 */
#include "tools/ContentBuilder/ContentBuild.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/tokentype.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tools/ContentBuilder/ContentSession.h"
#include "tools/SampleData/SampleDataWriter.h"

namespace
{
const char* const kContentBuildFile = "tools/ContentBuilder/ContentBuild";
// The level whose shared assets hold the script assets: the first one the player loads.
const int kScriptsLevel = 0;

// Returns false so that a step can end with one statement. In the form "done || Refuse(...)" the
// right side runs, and the error is logged, only when the left side failed.
bool Refuse(const std::string& reason)
{
    LogMessageString("Game content not built: " + reason, 0, kContentBuildFile, 0, kLogModeError);
    return false;
}

// The game assemblies, as the folder's MonoManager lists them; scripts come from these from index 2 on. The
// probe folder adds the case runner's checks and the probe.
std::vector<std::string> GameAssemblyNames(bool probe)
{
    // The order matters: MakeScripts walks this list by position and passes over the first two
    // entries, so a new game assembly has to come after them.
    std::vector<std::string> names{kEngineAssembly, kEditorAssembly, kGameFirstpassAssembly, kSampleScriptAssembly,
                                   kGameDialectAssembly};
    if (probe)
    {
        // Appended last, at indexes 5 and 6, so the positions of the five fixed assemblies are the
        // same with and without the probe.
        names.push_back(kContentProbeRunnerAssembly);
        names.push_back(kContentProbeAssembly);
    }
    return names;
}

// The message alone for a build refusal; the class and message for any other exception. (Its stack text is
// not asked for: the runtime cannot always build it right after a native raised the exception.)
std::string ExceptionReason(MonoObject* exception)
{
    MonoClass* klass = mono_object_get_class(exception);
    MonoClassField* field = nullptr;
    // The text is read from the field where System.Exception keeps it, climbing from the thrown
    // class to its bases until the field is found. Reading a field runs no managed code, which a
    // call to the Message property would.
    for (MonoClass* each = klass; each != nullptr && field == nullptr; each = mono_class_get_parent(each))
        field = mono_class_get_field_from_name(each, "_message");
    std::string message;
    if (field != nullptr)
    {
        MonoString* text = nullptr;
        mono_field_get_value(exception, field, &text);
        if (text != nullptr)
            message = ScriptingStringToUTF8Lossy(text);
    }
    // Compared by class name alone, so the namespace of the refusal's class plays no part.
    if (std::strcmp(mono_class_get_name(klass), "ContentBuildException") == 0)
        return message;
    const std::string nameSpace = mono_class_get_namespace(klass);
    // A class Foo in the namespace Bar gives "Bar.Foo: text", and one without a namespace gives
    // "Foo: text". The part after the colon is empty when the exception has no message.
    return (nameSpace.empty() ? "" : nameSpace + ".") + mono_class_get_name(klass) + ": " + message;
}
} // namespace

namespace
{
// One build, used once: Run, then Stop. Objects made by the builders are remembered by instance
// id, not by pointer, and looked up again when needed, so one that is gone by then shows up as
// null and not as a dangling pointer.
class ContentBuild
{
public:
    explicit ContentBuild(const ContentBuildOptions& options) : m_Options(options) {}

    // The chain stops at the first false. Its order is needed: MakeScripts reads the assemblies
    // StartWorld loaded, StartFolder calls the runner LoadBuilders found and fills the scene list,
    // and AddScripts reads what the passes wrote. CheckReferences follows AddScripts because a
    // behaviour's reference to its script needs a place in the folder too.
    bool Run()
    {
        return StartWorld() && LoadBuilders() && MakeScripts() && StartFolder() && CheckBuilders() &&
               BuildResources() && BuildScenes() && AddScripts() && CheckReferences() && Write();
    }

    // Has to cope with a Run that ended at any step, so holders may be missing, lists may be empty
    // and the runtime may not have started. The session pointer is cleared first because the
    // session is a member and goes away with this object.
    void Stop()
    {
        SetContentSession(nullptr);
        for (InstanceID id : m_Holders)
            if (Object* holder = Object::FindLoadedObjectByID(id))
                DestroyObjectChecked(holder);
        DestroySampleObjects(m_Session.made);
        // The runtime goes last, because behaviours destroyed above can still hold managed
        // instances.
        if (IsMonoInitialized())
            CleanupMono();
    }

private:
    // Brings up the runtime, the engine's classes and the script manager in the order they depend
    // on each other: the authoring calls are registered with a running runtime, and the classes
    // are registered before a manager is created by class id.
    bool StartWorld()
    {
        const std::string managed = AppendPathName(m_Options.dataFolder, "Managed");
        if (!InitializeMono({managed}, managed))
            return Refuse("the scripting runtime did not start over " + managed);
        RegisterContentAuthoringCalls();
        RegisterAllEngineClasses();
        Object::InitializeAllClasses();
        GetMessageHandler().BuildMessageTable();
        InitializeManagerTable();
        RegisterDefaultTagsAndLayers();
        Object::CallClassInitializers();
        // Edit mode: what the builders make never plays.
        SetIsWorldPlaying(false);
        SetProjectFolder(m_Options.dataFolder);
        m_Mono = static_cast<MonoManager*>(
            Object::CreateByClassID(CLASS_MonoManager, 0, kMemBaseObject, CreateAndRegister));
        if (m_Mono == nullptr)
            return Refuse("no script manager");
        // Recorded before the reload below can fail, so that Stop hands it to DestroySampleObjects
        // in that case too.
        m_Session.made.push_back(m_Mono);
        // The names are set before the load mask is built from them. StartFolder gives the
        // writer's options the same list from the same function, which keeps the two in step.
        m_Mono->SetAssemblyNames(GameAssemblyNames(m_Options.probe));
        SetManagerInTable(ManagerTable::kMonoManager, m_Mono);
        if (m_Mono->ReloadAssembly(m_Mono->BuildAssemblyLoadMask()) != MonoManager::kReloadSucceeded)
            return Refuse("the game assemblies did not load from " + managed);
        return true;
    }

    // A null from one lookup is passed down to the next, so an assembly that does not open, one
    // without an image and one without the class all end in the same refusal. The class is looked
    // up outside any namespace; its methods are looked up later, one by one, in Invoke.
    bool LoadBuilders()
    {
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), m_Options.builderAssembly.c_str());
        MonoImage* image = assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
        m_Runner = image != nullptr ? mono_class_from_name(image, "", "ContentRunner") : nullptr;
        if (m_Runner == nullptr)
            return Refuse("the builder assembly " + m_Options.builderAssembly + " did not load");
        return true;
    }

    // One script asset per behaviour class of the game assemblies, so scripts can add any of them.
    bool MakeScripts()
    {
        MonoClass* behaviour = m_Mono->FindEngineClass("MonoBehaviour", true);
        // May come back null, and then only behaviour classes get script assets.
        MonoClass* scriptable = m_Mono->FindEngineClass("ScriptableObject", true);
        // Covers indexes 2 to 4 in a game build and 2 to 6 with the probe's assemblies.
        for (int index = 2; index < static_cast<int>(GameAssemblyNames(m_Options.probe).size()); ++index)
        {
            MonoImage* image = m_Mono->GetAssemblyImage(index);
            if (image == nullptr)
                continue;
            const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
            // Row 1 is the module's pseudo-class.
            for (int row = 1; row < rows; ++row)
            {
                // Token rows count from 1 while the loop variable is one less, hence the + 1. With
                // 10 rows in the table, the loop runs from 1 to 9 and asks for rows 2 to 10.
                MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row + 1));
                // Leaves out what cannot be instantiated as it stands: abstract classes, with
                // interfaces, which carry the same flag, and generic definitions, whose metadata
                // names hold a backtick before their parameter count. What remains must derive
                // from one of the two script base classes.
                if (klass == nullptr || (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0 ||
                    std::strchr(mono_class_get_name(klass), '`') != nullptr ||
                    !(mono_class_is_subclass_of(klass, behaviour, false) ||
                      (scriptable != nullptr && mono_class_is_subclass_of(klass, scriptable, false))))
                    continue;
                MonoScript* script = CreateMonoScriptForClass(klass);
                if (script == nullptr)
                    return Refuse(std::string("no script asset for ") + mono_class_get_name(klass));
                // The script goes on two lists: one for the teardown, and one that AddScripts
                // later works through to place it in the folder.
                m_Session.made.push_back(script);
                m_Scripts.push_back(script->GetInstanceID());
            }
        }
        return true;
    }

    bool StartFolder()
    {
        // Set before the first call into the builder assembly and left set until Stop, so the
        // session is in place during every managed call of the build.
        SetContentSession(&m_Session);
        MonoObject* list = nullptr;
        if (!Invoke("SceneList", 0, nullptr, "the scene list", &list) || list == nullptr)
            return Refuse("the builder assembly gives no scene list");
        MonoArray* names = reinterpret_cast<MonoArray*>(list);
        // A name's position here is its level index for the rest of the build: BuildScenes passes
        // it on as the level, and RunPass uses it to find the name again for the manifest.
        for (uintptr_t i = 0; i < mono_array_length(names); ++i)
            m_Scenes.push_back(ScriptingStringToUTF8(mono_array_get(names, MonoString*, i)));
        if (m_Scenes.empty())
            return Refuse("the scene list is empty");
        // Without this test a misspelled name would match nothing in IsSceneBuilt, and the build
        // would pass having checked fewer scenes than were asked for.
        for (const std::string& asked : m_Options.scenes)
            if (std::find(m_Scenes.begin(), m_Scenes.end(), asked) == m_Scenes.end())
                return Refuse("the scene \"" + asked + "\" asked for is not in the scene list");
        SampleDataOptions options;
        // The live script manager is written instead, with its scripts.
        options.omittedSlots.insert(ManagerTable::kMonoManager);
        options.assemblyNames = GameAssemblyNames(m_Options.probe);
        // A scene named Main is listed as "Assets/Scenes/Main.scene". The whole list goes in, even
        // when only some scenes are built, so positions and level indexes agree.
        for (const std::string& scene : m_Scenes)
            options.buildLevels.push_back("Assets/Scenes/" + scene + ".scene");
        if (!AddSampleFolderBase(m_Session.writer, m_Session.made, options, m_Session.builtins))
            return Refuse("the global managers or built-ins could not be made");
        // Picked out of the made objects by class id, so this has to come after the folder's base
        // has been added.
        for (Object* object : m_Session.made)
            if (object->GetClassID() == CLASS_ResourceManager)
                m_Session.resources = static_cast<ResourceManager*>(object);
        return m_Session.writer.AddGlobalManager(*m_Mono, ManagerTable::kMonoManager) ||
               Refuse("the script manager could not be added");
    }

    bool CheckBuilders()
    {
        // A value type is passed to mono_runtime_invoke by address, so the local must have the
        // managed bool's size and stay alive until the call returns.
        MonoBoolean probe = m_Options.probe ? 1 : 0;
        void* args[] = {&probe};
        return Invoke("CheckBuilders", 1, args, "the builders");
    }

    bool BuildResources()
    {
        // -1 stands for no level. RunPass gets the same value and sends everything from this pass
        // to the resources file.
        m_Session.levelIndex = -1;
        return RunPass("BuildResources", 0, nullptr, "the resources", -1);
    }

    bool BuildScenes()
    {
        // The index counts skipped scenes too, so a scene keeps its level in a partial build: of
        // A, B and C with only C asked for, C is still built as level 2.
        for (size_t i = 0; i < m_Scenes.size(); ++i)
        {
            if (!IsSceneBuilt(m_Scenes[i]))
                continue;
            // A string is a reference type, so the object itself goes into the argument array,
            // unlike the bool in CheckBuilders, whose address is passed.
            void* args[] = {mono_string_new(mono_domain_get(), m_Scenes[i].c_str())};
            // Set before the pass runs, so that the session and RunPass work with the same level.
            m_Session.levelIndex = static_cast<int>(i);
            if (!RunPass("BuildScene", 1, args, "the scene \"" + m_Scenes[i] + "\"", static_cast<int>(i)))
                return false;
        }
        return true;
    }

    // An empty request means the whole list is built.
    bool IsSceneBuilt(const std::string& scene) const
    {
        return m_Options.scenes.empty() ||
               std::find(m_Options.scenes.begin(), m_Options.scenes.end(), scene) != m_Options.scenes.end();
    }

    // The scripts go with the first level's shared assets; the ones no written behaviour runs are preloaded,
    // so they are found by name from the start.
    bool AddScripts()
    {
        // Needs every pass to be finished, because a script counts as used only once a behaviour
        // that runs it is in m_Written.
        std::set<InstanceID> used;
        for (InstanceID id : m_Written)
            if (MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(Object::FindLoadedObjectByID(id)))
                used.insert(behaviour->GetScript().GetInstanceID());
        for (InstanceID id : m_Scripts)
        {
            Object* script = Object::FindLoadedObjectByID(id);
            // The last argument asks for preloading and is true for an unused script. With scripts
            // 11 and 12 and written behaviours that run only 11, script 12 alone is preloaded. A
            // result of 0 means the asset was not added.
            if (script == nullptr || m_Session.writer.AddSharedAsset(kScriptsLevel, *script, used.count(id) == 0) == 0)
                return Refuse("a script asset could not be added");
            m_Mono->GetScripts().Register(id);
        }
        return true;
    }

    // Every reference of every written object must land in the folder; a root's link to its holder is the
    // one dropped on purpose.
    bool CheckReferences()
    {
        // Uses the remap transfer as a way to visit references: the transfer passes each id
        // through MapInstanceID, which returns it unchanged, so the object keeps its references
        // and only the findings are recorded here.
        class Checker : public GenerateIDFunctor
        {
        public:
            Checker(const DataFolderWriter& writer, const std::string& file) : m_Writer(writer), m_File(file) {}
            InstanceID MapInstanceID(InstanceID id, uint32_t) override
            {
                // Id 0 is a null reference and needs no target. After the first miss the other
                // references are let through unchecked, because one is enough to refuse the build.
                if (id == 0 || m_Missing != 0 || id == m_Dropped)
                    return id;
                Object* object = Object::FindLoadedObjectByID(id);
                std::string file;
                int32_t pathID = 0;
                // From an object in level1, a target in level1 or in a shared assets file passes,
                // while one in mainData or level2 is a miss even though the folder holds it.
                if (object == nullptr || !m_Writer.GetLocation(*object, &file, &pathID))
                    m_Missing = id;
                // A scene's objects are only for that scene: no other file may point into its level.
                else if (file != m_File && IsLevelFile(file))
                {
                    m_Missing = id;
                    m_OtherLevel = file;
                }
                return id;
            }
            const DataFolderWriter& m_Writer;
            const std::string m_File;
            // Stays 0 for any object that is not a root's transform. That exempts nothing further,
            // since id 0 is let through anyway.
            InstanceID m_Dropped = 0;
            InstanceID m_Missing = 0;
            // Set when the missing reference points into another scene's level file.
            std::string m_OtherLevel;
        };
        for (InstanceID id : m_Written)
        {
            Object* object = Object::FindLoadedObjectByID(id);
            std::string file;
            int32_t pathID = 0;
            // An object that is gone or has no place in the folder has nothing to check itself. A
            // written object that points at it is still caught by the checker.
            if (object == nullptr || !m_Session.writer.GetLocation(*object, &file, &pathID))
                continue;
            // Made anew for each object, because the file it lives in, its dropped link and its
            // findings are its own.
            Checker checker(m_Session.writer, file);
            // The one link dropped on purpose: a root's transform to its build's holder.
            Transform* transform = DynamicObjectCast<Transform>(object);
            Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
            Halvo::GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
            // m_Holders keeps the ids of game objects, but the reference in question is to a
            // transform. So the parent is recognised by its game object, and the parent
            // transform's own id is the one exempted.
            if (parentObject != nullptr && m_Holders.count(parentObject->GetInstanceID()) != 0)
                checker.m_Dropped = parent->GetInstanceID();
            PPtrRemapTransfer transfer(checker, 0, false);
            object->TransferRemapPPtrs(transfer);
            if (checker.m_Missing != 0)
                return Refuse(DescribeMissing(*object, checker.m_Missing, checker.m_OtherLevel));
        }
        return true;
    }

    static bool IsLevelFile(const std::string& file)
    {
        // "mainData", "level0" and "level12" are level files. "sharedassets0.assets" fails on its
        // prefix, and a name such as "level0.extra" fails on its dot.
        return file == "mainData" || (file.compare(0, 5, "level") == 0 && file.find('.') == std::string::npos);
    }

    // Builds the text of the refusal. For a behaviour of class Door on the game object Gate, whose
    // field key points at an unplaced material Iron, it reads: the field Door.key on "Gate" points
    // at Material "Iron", which nothing writes.
    std::string DescribeMissing(Object& from, InstanceID missing, const std::string& otherLevel)
    {
        Object* target = Object::FindLoadedObjectByID(missing);
        const std::string targetText =
            target != nullptr ? target->GetClassName() + " \"" + target->GetName() + "\"" : std::string("a lost object");
        // The object's own name serves for assets. For a component it is replaced by the name of
        // its game object, which is what identifies it in a scene.
        std::string owner = "\"" + std::string(from.GetName()) + "\"";
        std::string what = from.GetClassName();
        if (Halvo::Component* component = DynamicObjectCast<Halvo::Component>(&from))
            if (Halvo::GameObject* gameObject = component->GetGameObjectPtr())
                owner = "\"" + std::string(gameObject->GetName()) + "\"";
        std::string fields;
        if (MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&from))
        {
            what = behaviour->GetScriptClassNameOfBehaviour();
            MonoObject* instance = behaviour->GetInstance();
            // The runner compares managed objects, so the native target needs its wrapper. A lost
            // target has none, and the field names are then left out.
            MonoObject* pointee = target != nullptr ? reinterpret_cast<MonoObject*>(WrapObjectForScripts(target)) : nullptr;
            if (instance != nullptr && pointee != nullptr)
            {
                void* args[] = {instance, pointee};
                MonoObject* names = nullptr;
                // When this call fails it logs its own refusal and the names stay empty, so the
                // text falls back to "the field of Door" and the real reason is still reported.
                if (Invoke("FieldsPointingAt", 2, args, "the field names", &names) && names != nullptr)
                    fields = ScriptingStringToUTF8(reinterpret_cast<MonoString*>(names));
            }
        }
        return "the field " + (fields.empty() ? std::string("of ") + what : what + "." + fields) + " on " + owner +
               " points at " + targetText +
               (otherLevel.empty() ? ", which nothing writes" : ", which another scene holds (" + otherLevel + ")");
    }

    bool Write()
    {
        // A build of some scenes only checks them: its folder would lack the others' levels.
        if (!m_Options.scenes.empty())
            return true;
        // The hook sees the writer with all content added and runs before this method writes
        // anything, so its refusal leaves the folder as it was before this step.
        if (m_Options.beforeWrite && !m_Options.beforeWrite(m_Session.writer))
            return Refuse("the folder's last check refused it");
        if (!m_Session.writer.Write(m_Options.dataFolder))
            return Refuse("the folder " + m_Options.dataFolder + " could not be written");
        // Comes after the folder itself, so a manifest is written only when the writer has
        // succeeded.
        const std::string path = AppendPathName(m_Options.dataFolder, kContentManifestFile);
        return WriteStringToFile(m_Manifest, path) || Refuse("the manifest " + path + " could not be written");
    }

    static bool WriteStringToFile(const std::string& text, const std::string& path)
    {
        // Binary mode keeps the line ends as they are in the text, so the same content gives the
        // same bytes on every platform.
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        // The close is evaluated first, so the file is closed after a short write as well. Its
        // result counts because buffered bytes may reach the disk, or fail to, only at this point.
        return std::fclose(file) == 0 && written;
    }

    // Calls the runner's static method; false (logged) when it is missing or throws.
    bool Invoke(const char* method, int argumentCount, void** args, const std::string& what, MonoObject** result = nullptr)
    {
        // Found by name and number of arguments alone; the types are not compared, so the caller's
        // array has to match the managed signature.
        MonoMethod* found = mono_class_get_method_from_name(m_Runner, method, argumentCount);
        if (found == nullptr)
            return Refuse(std::string("the builder assembly has no ContentRunner.") + method);
        MonoObject* exception = nullptr;
        MonoObject* answer = mono_runtime_invoke(found, nullptr, args, &exception);
        if (exception != nullptr)
            return Refuse(what + ": " + ExceptionReason(exception));
        // Set only on success, so a caller's variable keeps its null after a refusal. A method
        // that returns nothing, or null, leaves null here as well.
        if (result != nullptr)
            *result = answer;
        return true;
    }

    // Runs one builder; its holder's hierarchy goes to the level (or the resources file), and every other
    // object it made to the level's shared assets (or the resources file).
    bool RunPass(const char* method, int argumentCount, void** args, const std::string& what, int level)
    {
        // Has to be taken before the builder runs. What is live afterwards but not in this set was
        // made by the pass, and what earlier passes made is in it and so is not added a second
        // time.
        std::set<InstanceID> before = LiveObjects();
        MonoObject* result = nullptr;
        if (!Invoke(method, argumentCount, args, what, &result))
            return false;
        Halvo::GameObject* holder = WrapperToObject<Halvo::GameObject>(reinterpret_cast<ScriptingObjectWrapper*>(result));
        if (holder == nullptr)
            return Refuse(what + ": the builder gave no holder");
        // Recorded before any later refusal in this pass, so that Stop can still find and destroy
        // the holder. CheckReferences uses the same set to recognise links to a holder.
        m_Holders.insert(holder->GetInstanceID());
        // Everything the sweep further down must not treat as a loose asset. The holder and its
        // components are put in without being given to the writer, since only its children belong
        // to the content.
        std::set<InstanceID> inHierarchy;
        inHierarchy.insert(holder->GetInstanceID());
        std::map<std::string, int> counts;
        Transform* holderTransform = holder->QueryComponentExactType<Transform>();
        if (holderTransform == nullptr)
            return Refuse(what + ": the holder has no transform");
        for (int c = 0; c < holder->GetComponentCount(); ++c)
            if (Halvo::Component* component = holder->GetComponentAtIndex(c))
                inHierarchy.insert(component->GetInstanceID());
        for (int i = 0; i < holderTransform->GetChildrenCount(); ++i)
            if (!AddHierarchy(*holderTransform->GetChild(i), level, inHierarchy, counts, what))
                return false;
        // A second snapshot, taken after the hierarchy has been added. Whatever is new and not in
        // the hierarchy is an asset the builder made, such as a material, or an object left in the
        // wrong place.
        for (InstanceID id : LiveObjects())
        {
            if (before.count(id) != 0 || inHierarchy.count(id) != 0)
                continue;
            Object* object = Object::FindLoadedObjectByID(id);
            std::string file;
            int32_t pathID = 0;
            if (object == nullptr)
                continue;
            // Listed by path already (in the resources file).
            if (m_Session.writer.GetLocation(*object, &file, &pathID))
            {
                m_Written.push_back(id);
                continue;
            }
            // Game objects and components are reached through the holder's children. One that
            // turns up here hangs below no holder, so it would have no place in the scene's
            // hierarchy.
            if (DynamicObjectCast<Halvo::GameObject>(object) != nullptr || DynamicObjectCast<Halvo::Component>(object) != nullptr)
                return Refuse(what + ": \"" + std::string(object->GetName()) + "\" (" + object->GetClassName() +
                              ") was made outside the build's holder");
            // Script assets are placed by AddScripts, which puts them all with one level.
            if (object->GetClassID() == CLASS_MonoScript)
                continue;
            const int32_t added = level < 0 ? m_Session.writer.AddObject(kContentResourcesFile, *object)
                                            : m_Session.writer.AddSharedAsset(level, *object);
            if (added == 0)
                return Refuse(what + ": the asset \"" + std::string(object->GetName()) + "\" could not be added");
            m_Written.push_back(id);
        }
        if (level >= 0)
        {
            m_Manifest += m_Scenes[static_cast<size_t>(level)] + "\n";
            // The map is sorted by class name, so the lines do not depend on the order of
            // creation. A scene Main with three Lamp behaviours and five transforms gives "Main",
            // then "  Lamp 3" and "  Transform 5".
            for (const std::pair<const std::string, int>& count : counts)
                m_Manifest += "  " + count.first + " " + std::to_string(count.second) + "\n";
        }
        return true;
    }

    // Adds a game object, then its components by index, then its children in the same way, so a
    // parent goes to the writer ahead of its descendants. The first failure ends the whole walk.
    bool AddHierarchy(Transform& transform, int level, std::set<InstanceID>& inHierarchy, std::map<std::string, int>& counts,
                      const std::string& what)
    {
        Halvo::GameObject* gameObject = transform.GetGameObjectPtr();
        if (gameObject == nullptr)
            return Refuse(what + ": a transform without its game object");
        std::vector<Object*> objects{gameObject};
        for (int c = 0; c < gameObject->GetComponentCount(); ++c)
            if (Halvo::Component* component = gameObject->GetComponentAtIndex(c))
                objects.push_back(component);
        for (Object* object : objects)
        {
            // Done for objects that already have a location too; otherwise RunPass's sweep would
            // meet them again and list them twice.
            inHierarchy.insert(object->GetInstanceID());
            std::string file;
            int32_t pathID = 0;
            // A prefab root is in the resources file already: it was listed by its path.
            if (!m_Session.writer.GetLocation(*object, &file, &pathID))
            {
                const int32_t added = level < 0 ? m_Session.writer.AddObject(kContentResourcesFile, *object)
                                                : m_Session.writer.AddSceneObject(level, *object);
                if (added == 0)
                    return Refuse(what + ": \"" + std::string(gameObject->GetName()) + "\" could not be added");
            }
            // Objects placed earlier are listed as well, so their references are checked and their
            // scripts count as used.
            m_Written.push_back(object->GetInstanceID());
            MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(object);
            // Behaviours are counted under the name of their script class, because their engine
            // class would put them all on one line. A name's first use starts its count at 0.
            ++counts[behaviour != nullptr ? behaviour->GetScriptClassNameOfBehaviour() : object->GetClassName()];
        }
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            if (!AddHierarchy(*transform.GetChild(i), level, inHierarchy, counts, what))
                return false;
        return true;
    }

    // Asks for everything derived from the root class, so assets, game objects and components are
    // all covered. The set makes membership tests quick and is sorted, so RunPass adds loose
    // assets in ascending order of id.
    static std::set<InstanceID> LiveObjects()
    {
        dynamic_array<InstanceID> ids;
        Object::FindAllDerivedObjectIDs(CLASS_Object, &ids, true);
        return std::set<InstanceID>(ids.begin(), ids.end());
    }

    // A reference, not a copy: the caller's options must outlive this object, as they do in
    // BuildGameContent.
    const ContentBuildOptions& m_Options;
    ContentSession m_Session;
    MonoManager* m_Mono = nullptr;
    MonoClass* m_Runner = nullptr;
    // The index in this list is the level index.
    std::vector<std::string> m_Scenes;
    std::vector<InstanceID> m_Scripts;
    // The game object each builder returned, by id. They are destroyed in Stop and never given to
    // the writer by a pass.
    std::set<InstanceID> m_Holders;
    // Every object added by a pass, in the order added.
    std::vector<InstanceID> m_Written;
    std::string m_Manifest;
};
} // namespace

// Stop is called for both outcomes, as a refused build leaves objects and a runtime behind. A
// build of selected scenes that passes its checks also returns 0, although it writes no folder.
int BuildGameContent(const ContentBuildOptions& options)
{
    ContentBuild build(options);
    const bool built = build.Run();
    build.Stop();
    return built ? 0 : 1;
}
