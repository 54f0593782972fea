/*
 * Creates the sheet, batch, map and data asset of the tile sample and stores their script fields.
 * Engine objects are made first, then each behaviour gets a managed instance carrying its instance
 * id, and the sample's own Fill method sets the fields of those instances. Object writers
 * registered at the end serialize the instances in place of the unbound behaviours. The instances
 * are held by handles in gTileHandles, so ReleaseSampleTileParts must run only after the writer
 * has finished with these objects.
 */
#include "tools/SampleData/SampleTilePartsScript.h"

#include <cstring>
#include <string>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "External/glazework/Library/PropertyNames.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/Shader.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"
#include "tools/SampleData/SampleDataWriter.h"
#include "tools/SampleData/SampleTileParts.h"
#include "tools/SerializedFileWriter/ScriptBehaviourWriter.h"

namespace
{
const char* const kSampleTilePartsFile = "tools/SampleData/SampleTilePartsScript";
const int kFirstpassIndex = 2;

// Strong handles to the managed instances. Native memory such as a captured lambda does not keep a
// managed object alive, so the writers registered by AddSampleTileParts hold a handle and look up
// its target when they run.
std::vector<uint32_t> gTileHandles;

void LogFailure(const std::string& message, int line)
{
    LogMessageString(message, 0, kSampleTilePartsFile, line, kLogModeError);
}

// Returns the first object of type T with the given name; a null name accepts the first of that
// type.
template <class T> T* FindMade(const std::vector<Object*>& made, const char* name)
{
    T* found = nullptr;
    for (Object* object : made)
    {
        T* candidate = DynamicObjectCast<T>(object);
        if (candidate != nullptr && (name == nullptr || std::string(candidate->GetName()) == name))
            found = found != nullptr ? found : candidate;
    }
    return found;
}

// A script asset of the first pass, preloaded: a behaviour read before its script is woken (the data
// asset, read through the map's reference) would not bind.
MonoScript* ScriptFor(DataFolderWriter& writer, std::vector<Object*>& made, const char* className)
{
    // Reusing a script already made keeps the level from getting two assets for one class. The
    // look-up goes by asset name, which is why SetName below gives the class name.
    if (MonoScript* existing = FindMade<MonoScript>(made, className))
        return existing;
    MonoScript* script =
        static_cast<MonoScript*>(Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    if (script == nullptr)
        return nullptr;
    made.push_back(script);
    script->Reset();
    script->ApplyReset();
    script->SetName(className);
    script->SetClassIdentity(className, "", kGameFirstpassAssembly);
    writer.AddSharedAsset(0, *script, true);
    return script;
}

// A managed stand-in for the engine object, whose fields are stored; only its instance id is read when a
// reference to it is written.
MonoObject* StandIn(MonoClass* klass, const Object& object, bool construct)
{
    // A null class is accepted and ends in a null result, so callers need only test what comes
    // back.
    MonoObject* wrapper = klass != nullptr ? CreateScriptingObject(klass) : nullptr;
    const int offset = GetScriptingWrapperInstanceIDOffset();
    if (wrapper == nullptr || offset <= 0)
        return nullptr;
    const InstanceID id = object.GetInstanceID();
    // The id goes straight into the wrapper's memory at the runtime's field offset, before the
    // constructor runs. An offset of zero or less was turned away above, as it would overwrite the
    // object's header.
    std::memcpy(reinterpret_cast<char*>(wrapper) + offset, &id, sizeof(id));
    if (construct)
        RunDefaultConstructorLogException(wrapper);
    // The handle is strong but not pinned, so use its target rather than a stored raw pointer.
    gTileHandles.push_back(mono_gchandle_new(wrapper, false));
    return wrapper;
}

Halvo::GameObject* MakeObject(std::vector<Object*>& made, const char* name, const float position[3], bool renderer)
{
    // Only the batch asks for a mesh filter and renderer; the sheet and the map start with a
    // transform alone.
    Halvo::GameObject* gameObject = renderer
                                        ? CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr)
                                        : CreateGameObject(name, "Transform", nullptr);
    if (gameObject == nullptr)
        return nullptr;
    made.push_back(gameObject);
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (Transform* transform = DynamicObjectCast<Transform>(gameObject->GetComponentAtIndex(i)))
            transform->SetLocalPosition(Vector3f(position[0], position[1], position[2]));
    return gameObject;
}

MonoBehaviour* AddBehaviour(Halvo::GameObject& gameObject, MonoScript& script)
{
    std::string error;
    // The script is never woken here: the behaviour stays unbound and binds when the player reads it.
    MonoBehaviour* behaviour =
        DynamicObjectCast<MonoBehaviour>(ProduceComponent(gameObject, CLASS_MonoBehaviour, &script, &error));
    if (behaviour == nullptr)
        LogFailure("The script behaviour of " + std::string(script.GetName()) + " could not be added: " + error,
                   __LINE__);
    return behaviour;
}

// Flattens the description into the float array that Fill reads, so the order here must match the
// script. Six values come first (four sprite sizes, tile size, version key), then the record count
// at index 6, then four floats per record, then the tiles row by row from the bottom. With three
// records the tiles start at 19 and the array holds 35 floats; tile (x, y) is at 19 + 4 * y + x,
// so the gap at (1, 1) is a -1 at index 24.
std::vector<float> Layout(const SampleTileParts& parts)
{
    std::vector<float> layout = {parts.sprites[0].width, parts.sprites[0].height, parts.sprites[1].width,
                                 parts.sprites[1].height, parts.tileSize, static_cast<float>(parts.versionKey)};
    const int records = static_cast<int>(sizeof(parts.records) / sizeof(parts.records[0]));
    layout.push_back(static_cast<float>(records));
    for (const SampleBatchRecord& record : parts.records)
    {
        layout.push_back(static_cast<float>(record.spriteId));
        layout.insert(layout.end(), record.position, record.position + 3);
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            layout.push_back(static_cast<float>(parts.tiles[y][x]));
    return layout;
}
} // namespace

bool AddSampleTileParts(DataFolderWriter& writer, std::vector<Object*>& made)
{
    const SampleTileParts& parts = GetSampleTileParts();
    MonoManager* manager = FindMade<MonoManager>(made, nullptr);
    // A missing manager yields null images, so the single test below covers it and manager can be
    // used freely after that.
    MonoImage* firstpass = manager != nullptr ? manager->GetAssemblyImage(kFirstpassIndex) : nullptr;
    MonoImage* scripts = manager != nullptr ? manager->GetAssemblyImage(kSampleScriptAssemblyIndex) : nullptr;
    Shader* diffuse = FindMade<Shader>(made, "Normal-Diffuse");
    if (firstpass == nullptr || scripts == nullptr || diffuse == nullptr)
    {
        LogFailure("The tile parts need the game assemblies and the built-in diffuse shader", __LINE__);
        return false;
    }
    // The order matters: classes, assets, behaviours and instances share these indices, which
    // stand for the sheet, batch, map and data asset.
    const char* classNames[] = {"SpriteSheet2D", "ProceduralMeshBase", "ProceduralColliderMesh", "TileMapData"};
    MonoClass* classes[4];
    MonoScript* assets[4];
    for (int i = 0; i < 4; ++i)
    {
        classes[i] = mono_class_from_name(firstpass, "", classNames[i]);
        assets[i] = ScriptFor(writer, made, classNames[i]);
        if (classes[i] == nullptr || assets[i] == nullptr)
        {
            LogFailure(std::string("The tile parts miss the class or script of ") + classNames[i], __LINE__);
            return false;
        }
    }
    MonoClass* helper = mono_class_from_name(scripts, "", "SampleTileParts");
    // The 6 is the parameter count and must match the arguments array below.
    MonoMethod* fill = helper != nullptr ? mono_class_get_method_from_name(helper, "Fill", 6) : nullptr;
    MonoClass* materialClass = manager->FindEngineClass("Material", true);
    if (fill == nullptr || materialClass == nullptr)
    {
        LogFailure("The sample script SampleTileParts.Fill is missing", __LINE__);
        return false;
    }

    Halvo::Material* material =
        static_cast<Halvo::Material*>(Object::CreateByClassID(CLASS_Material, 0, kMemBaseObject, CreateAndRegister));
    if (material == nullptr)
        return false;
    made.push_back(material);
    material->Reset();
    material->ApplyReset();
    material->SetName(parts.materialName);
    material->SetShader(diffuse);
    // The writer parses no shaders: the diffuse shader's two properties are saved as it declares them.
    Halvo::SavedProperties& saved = material->GetSavedProperties();
    saved.colors[Glazework::PropertyNameToID("_Color")] =
        ColorRGBAf(parts.color[0], parts.color[1], parts.color[2], parts.color[3]);
    // An empty entry stores the texture property without a texture.
    saved.texEnvs[Glazework::PropertyNameToID("_MainTex")] = Halvo::SavedTexEnv();
    writer.AddSharedAsset(0, *material);

    const float origin[3] = {0.0f, 0.0f, 0.0f};
    Halvo::GameObject* sheetObject = MakeObject(made, parts.sheetName, origin, false);
    Halvo::GameObject* batchObject = MakeObject(made, parts.batchName, parts.batchPosition, true);
    Halvo::GameObject* mapObject = MakeObject(made, parts.mapName, parts.mapPosition, false);
    if (sheetObject == nullptr || batchObject == nullptr || mapObject == nullptr)
        return false;
    // The fourth slot is filled below, as the data asset has no game object to attach to.
    MonoBehaviour* behaviours[4] = {AddBehaviour(*sheetObject, *assets[0]), AddBehaviour(*batchObject, *assets[1]),
                                    AddBehaviour(*mapObject, *assets[2]), nullptr};
    // The data asset: a behaviour without a game object.
    behaviours[3] =
        static_cast<MonoBehaviour*>(Object::CreateByClassID(CLASS_MonoBehaviour, 0, kMemBaseObject, CreateAndRegister));
    if (behaviours[3] != nullptr)
    {
        made.push_back(behaviours[3]);
        behaviours[3]->Reset();
        behaviours[3]->ApplyReset();
        behaviours[3]->SetScript(PPtr<MonoScriptReference>(assets[3]->GetInstanceID()));
        behaviours[3]->SetName(parts.dataName);
        // With the level's objects: those are read once the shared assets (its script among them) are
        // woken, and a behaviour binds to its script's class while it is read.
        writer.AddSceneObject(0, *behaviours[3]);
    }
    // Remembered because the vector may already hold handles from an earlier call. The loop adds
    // exactly one handle per behaviour, so behaviour i is at firstHandle + i.
    const size_t firstHandle = gTileHandles.size();
    MonoObject* instances[4];
    for (int i = 0; i < 4; ++i)
    {
        instances[i] = behaviours[i] != nullptr ? StandIn(classes[i], *behaviours[i], true) : nullptr;
        if (instances[i] == nullptr)
            return false;
    }
    // Made after the four behaviours so that its handle does not shift their indices. It serves
    // only as a reference, so its constructor is not run.
    MonoObject* materialReference = StandIn(materialClass, *material, false);
    const std::vector<float> layout = Layout(parts);
    MonoArray* values = mono_array_new(mono_domain_get(), mono_get_single_class(), layout.size());
    if (materialReference == nullptr || values == nullptr)
        return false;
    for (size_t i = 0; i < layout.size(); ++i)
        mono_array_set(values, float, i, layout[i]);
    // Reference arguments are passed as the object pointers themselves; a value type would need
    // the address of its data.
    void* arguments[6] = {instances[0], materialReference, instances[1], instances[2], instances[3], values};
    MonoObject* exception = nullptr;
    // The null instance marks a static method. A bool result comes back boxed, so it is unboxed
    // only after the exception and null tests.
    MonoObject* result = mono_runtime_invoke(fill, nullptr, arguments, &exception);
    if (exception != nullptr || result == nullptr || !*static_cast<bool*>(mono_object_unbox(result)))
    {
        LogFailure("SampleTileParts.Fill did not fill the tile parts", __LINE__);
        return false;
    }

    // The data asset is absent here because it was added to the level when it was created.
    for (Halvo::GameObject* gameObject : {sheetObject, batchObject, mapObject})
    {
        writer.AddSceneObject(0, *gameObject);
        for (int c = 0; c < gameObject->GetComponentCount(); ++c)
            if (Halvo::Component* component = gameObject->GetComponentAtIndex(c))
                writer.AddSceneObject(0, *component);
    }
    for (int i = 0; i < 4; ++i)
    {
        MonoClass* klass = classes[i];
        const uint32_t handle = gTileHandles[firstHandle + static_cast<size_t>(i)];
        // The lambda outlives this call, so it copies the class and handle instead of referring to
        // the local arrays. The instance is fetched from the handle when the behaviour is written,
        // which yields the fields that Fill set.
        if (!writer.SetObjectWriter(*behaviours[i], [klass, handle](Object& object, std::vector<uint8_t>& data) {
                return WriteScriptBehaviourData(static_cast<MonoBehaviour&>(object), mono_gchandle_get_target(handle),
                                                klass, data);
            }))
            return false;
    }
    return true;
}

// Once freed, the handles no longer lead to the instances, so a registered writer must not run
// after this. Clearing the list keeps a second call from freeing a handle twice.
void ReleaseSampleTileParts()
{
    for (uint32_t handle : gTileHandles)
        mono_gchandle_free(handle);
    gTileHandles.clear();
}
