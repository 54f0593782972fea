#include "tools/SampleData/SampleDataWriter.h"

#include "External/glazework/Library/PropertyNames.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Shader.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Shaders/BuiltinShaders.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"
#include "tools/SerializedFileWriter/ObjectDataWriter.h"

#include <cmath>

namespace
{
const char* const kSampleDataFile = "tools/SampleData/SampleDataWriter";

const SampleCamera kSampleCameras[] = {
    // Above the floor and behind its near edge, so the cube and the floor show below the middle of the
    // screen and every vertex lies in front of the camera.
    {"Main Camera", {0.0f, 0.0f, 1.0f, 1.0f}, {0.19f, 0.30f, 0.47f}, {0.0f, 1.0f, -6.0f}},
    // A second camera over the top right quarter, drawn later, so a screenshot shows the order and the
    // viewport; it looks level at the cube's centre.
    {"Overlay Camera", {0.5f, 0.5f, 0.5f, 0.5f}, {0.9f, 0.6f, 0.1f}, {0.0f, 0.5f, -6.0f}},
};

const SampleShape kSampleShapes[] = {
    // Resting on the floor.
    {"Cube", "Cube.fbx", {0.0f, 0.5f, 0.0f}},
    {"Floor", "New-Plane.fbx", {0.0f, 0.0f, 0.0f}},
};

// Local identifiers as the engine's built-in resource table names them; the built-in shaders come first,
// from the engine's table of built-in shader texts.
const SampleBuiltinResource kSampleBuiltinResources[] = {
    {"Material", "Default-Diffuse.mat", 10302},
    {"Material", "Font.mat", 10104},
    {"Mesh", "Cube.fbx", 10202},
    {"Mesh", "New-Cylinder.fbx", 10206},
    {"Mesh", "New-Sphere.fbx", 10207},
    {"Mesh", "New-Capsule.fbx", 10208},
    {"Mesh", "New-Plane.fbx", 10209},
    {"Texture2D", "Soft.psd", 10001},
};

// The default spot cookie: full in the middle, falling smoothly to nothing at the rim of the cone, so a
// spot light without a cookie of its own lights a soft disc.
void FillSoftCookie(Texture2D& texture)
{
    const int size = 32;
    texture.InitTexture(size, size, kTexFormatAlpha8, 0, 1);
    texture.GetSettings().m_WrapMode = TextureSettings::kWrapClamp;
    uint8_t* pixel = texture.GetRawImageData(0);
    const float centre = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = (x - centre) / centre;
            const float dy = (y - centre) / centre;
            float v = 1.0f - std::sqrt(dx * dx + dy * dy);
            v = v < 0.0f ? 0.0f : v;
            // Smooth step, so the disc has no hard edge.
            v = v * v * (3.0f - 2.0f * v);
            *pixel++ = static_cast<uint8_t>(v * 255.0f + 0.5f);
        }
}

const int kRingSegments = 12;
const float kPi = 3.14159265358979f;

// A horizontal circle of points at height y.
void AddRing(std::vector<Vector3f>& vertices, float y, float radius)
{
    for (int i = 0; i < kRingSegments; ++i)
    {
        const float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(kRingSegments);
        vertices.push_back(Vector3f(radius * std::cos(angle), y, radius * std::sin(angle)));
    }
}

// Rings of a sphere of the radius around height centerY, from latitude `from` to `to` (radians).
void AddSphereRings(std::vector<Vector3f>& vertices, float centerY, float radius, float from, float to)
{
    const int kRings = 4;
    for (int i = 0; i <= kRings; ++i)
    {
        const float latitude = from + (to - from) * static_cast<float>(i) / static_cast<float>(kRings);
        AddRing(vertices, centerY + radius * std::sin(latitude), radius * std::cos(latitude));
    }
}

// The primitives' meshes in the sizes they are made in: unit cube, sphere of diameter 1, capsule and
// cylinder of height 2 and radius 0.5, a 10 x 10 plane on the ground.
std::vector<Vector3f> PrimitiveVertices(const std::string& name)
{
    std::vector<Vector3f> vertices;
    if (name == "Cube.fbx")
    {
        for (int corner = 0; corner < 8; ++corner)
            vertices.push_back(Vector3f((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                                        (corner & 4) ? 0.5f : -0.5f));
    }
    else if (name == "New-Sphere.fbx")
    {
        vertices.push_back(Vector3f(0.0f, -0.5f, 0.0f));
        AddSphereRings(vertices, 0.0f, 0.5f, -kPi * 0.4f, kPi * 0.4f);
        vertices.push_back(Vector3f(0.0f, 0.5f, 0.0f));
    }
    else if (name == "New-Capsule.fbx")
    {
        vertices.push_back(Vector3f(0.0f, -1.0f, 0.0f));
        AddSphereRings(vertices, -0.5f, 0.5f, -kPi * 0.4f, 0.0f);
        AddSphereRings(vertices, 0.5f, 0.5f, 0.0f, kPi * 0.4f);
        vertices.push_back(Vector3f(0.0f, 1.0f, 0.0f));
    }
    else if (name == "New-Cylinder.fbx")
    {
        vertices.push_back(Vector3f(0.0f, -1.0f, 0.0f));
        AddRing(vertices, -1.0f, 0.5f);
        AddRing(vertices, 1.0f, 0.5f);
        vertices.push_back(Vector3f(0.0f, 1.0f, 0.0f));
    }
    else if (name == "New-Plane.fbx")
    {
        for (int z = -5; z <= 5; ++z)
            for (int x = -5; x <= 5; ++x)
                vertices.push_back(Vector3f(static_cast<float>(x), 0.0f, static_cast<float>(z)));
    }
    return vertices;
}

// Two triangles (a, b, c) and (a, c, d) for the quad (a, b, c, d).
void AddQuad(std::vector<uint16_t>& triangles, int a, int b, int c, int d)
{
    const int indices[6] = {a, b, c, a, c, d};
    for (int index : indices)
        triangles.push_back(static_cast<uint16_t>(index));
}

// The cube's six faces over its corners (corner bits: 1 +x, 2 +y, 4 +z) and the plane's grid cells;
// the other primitives are point sets only.
std::vector<uint16_t> PrimitiveTriangles(const std::string& name)
{
    std::vector<uint16_t> triangles;
    if (name == "Cube.fbx")
    {
        AddQuad(triangles, 0, 2, 6, 4);
        AddQuad(triangles, 1, 5, 7, 3);
        AddQuad(triangles, 0, 4, 5, 1);
        AddQuad(triangles, 2, 3, 7, 6);
        AddQuad(triangles, 0, 1, 3, 2);
        AddQuad(triangles, 4, 6, 7, 5);
    }
    else if (name == "New-Plane.fbx")
    {
        const int side = 11;
        for (int z = 0; z + 1 < side; ++z)
            for (int x = 0; x + 1 < side; ++x)
            {
                const int a = z * side + x;
                AddQuad(triangles, a, a + side, a + side + 1, a + 1);
            }
    }
    return triangles;
}

template <class T> T* CreateAsset(int classID, const std::string& name, std::vector<Object*>& made)
{
    T* asset = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
    if (asset == nullptr)
        return nullptr;
    asset->Reset();
    asset->ApplyReset();
    // Built-in assets are named without their source file's extension.
    asset->SetName(name.substr(0, name.rfind('.')).c_str());
    made.push_back(asset);
    return asset;
}

// The writer parses no shaders, so the values the built-in diffuse shader declares are saved here as a
// material made from it would save them: white, and the main texture unset at scale 1, offset 0.
void SaveDiffuseProperties(Halvo::Material& material)
{
    Halvo::SavedProperties& saved = material.GetSavedProperties();
    saved.colors[Glazework::PropertyNameToID("_Color")] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    saved.texEnvs[Glazework::PropertyNameToID("_MainTex")] = Halvo::SavedTexEnv();
}

// Answers the objects by built-in name; false when one could not be made or added.
bool AddBuiltinResources(DataFolderWriter& writer, std::vector<Object*>& made,
                         std::map<std::string, Object*>& byName)
{
    bool ok = true;
    // The script mapper of mainData names every shader of the build.
    ScriptMapper* mapper = nullptr;
    for (Object* object : made)
        mapper = mapper != nullptr ? mapper : DynamicObjectCast<ScriptMapper>(object);
    size_t shaderCount = 0;
    const BuiltinShaderText* shaders = GetBuiltinShaderTexts(&shaderCount);
    for (size_t i = 0; i < shaderCount; ++i)
    {
        Shader* shader = CreateAsset<Shader>(CLASS_Shader, shaders[i].resourceName, made);
        if (shader == nullptr || !writer.AddBuiltinResource(*shader, shaders[i].localIdentifier))
        {
            ok = false;
            continue;
        }
        // Stored, not parsed: the writer has no shader parser; the player parses on load.
        shader->SetScriptText(TextAsset::ScriptString(shaders[i].text, STLAllocator<char>(kMemTextAsset)));
        if (mapper != nullptr)
            mapper->AddShader(shader, shaders[i].scriptName);
        byName[shaders[i].resourceName] = shader;
    }
    for (const SampleBuiltinResource& resource : kSampleBuiltinResources)
    {
        const std::string className = resource.className;
        Object* object = nullptr;
        if (className == "Material")
        {
            Halvo::Material* material = CreateAsset<Halvo::Material>(CLASS_Material, resource.name, made);
            const char* shaderName =
                std::string(resource.name) == "Font.mat" ? "Font.shader" : "Normal-Diffuse.shader";
            if (material != nullptr)
            {
                material->SetShader(DynamicObjectCast<Shader>(byName[shaderName]));
                if (std::string(resource.name) == "Default-Diffuse.mat")
                    SaveDiffuseProperties(*material);
            }
            object = material;
        }
        else if (className == "Mesh")
        {
            Mesh* mesh = CreateAsset<Mesh>(CLASS_Mesh, resource.name, made);
            const std::vector<Vector3f> vertices = PrimitiveVertices(resource.name);
            const std::vector<uint16_t> triangles = PrimitiveTriangles(resource.name);
            if (mesh != nullptr)
            {
                mesh->SetVertices(vertices.data(), vertices.size());
                mesh->SetTriangles(triangles.data(), triangles.size());
            }
            object = mesh;
        }
        else if (className == "Texture2D")
        {
            Texture2D* texture = CreateAsset<Texture2D>(CLASS_Texture2D, resource.name, made);
            if (texture != nullptr)
                FillSoftCookie(*texture);
            object = texture;
        }
        if (object == nullptr || !writer.AddBuiltinResource(*object, resource.localIdentifier))
        {
            ok = false;
            continue;
        }
        byName[resource.name] = object;
    }
    return ok;
}

// Adds the game object and every component to the first level.
void AddToFirstLevel(DataFolderWriter& writer, Halvo::GameObject& gameObject)
{
    writer.AddSceneObject(0, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Halvo::Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr)
            writer.AddSceneObject(0, *component);
    }
}

template <class T> T* ComponentOf(Halvo::GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        T* component = DynamicObjectCast<T>(gameObject.GetComponentAtIndex(i));
        if (component != nullptr)
            return component;
    }
    return nullptr;
}

// A renderer showing a built-in mesh with the default material; without the built-in resources it has
// neither.
Halvo::GameObject* CreateShape(const SampleShape& shape, const std::map<std::string, Object*>& builtins)
{
    const char* meshName = shape.meshName;
    Halvo::GameObject* gameObject =
        CreateGameObject(shape.name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    if (gameObject == nullptr)
        return nullptr;
    if (Transform* transform = ComponentOf<Transform>(*gameObject))
        transform->SetLocalPosition(Vector3f(shape.position[0], shape.position[1], shape.position[2]));
    const std::map<std::string, Object*>::const_iterator mesh = builtins.find(meshName);
    const std::map<std::string, Object*>::const_iterator material = builtins.find("Default-Diffuse.mat");
    MeshFilter* filter = ComponentOf<MeshFilter>(*gameObject);
    if (filter != nullptr && mesh != builtins.end())
        filter->SetSharedMesh(PPtr<Mesh>(DynamicObjectCast<Mesh>(mesh->second)));
    Renderer* renderer = ComponentOf<Renderer>(*gameObject);
    if (renderer != nullptr && material != builtins.end())
        renderer->SetMaterial(PPtr<Halvo::Material>(DynamicObjectCast<Halvo::Material>(material->second)), 0);
    return gameObject;
}

void AddSampleScene(DataFolderWriter& writer, std::vector<Object*>& made,
                    const std::map<std::string, Object*>& builtins)
{
    std::vector<Halvo::GameObject*> gameObjects;
    for (const SampleCamera& description : kSampleCameras)
    {
        Halvo::GameObject* gameObject = CreateGameObject(description.name, "Transform", "Camera", nullptr);
        if (gameObject == nullptr)
            continue;
        gameObjects.push_back(gameObject);
        if (Transform* transform = ComponentOf<Transform>(*gameObject))
            transform->SetLocalPosition(
                Vector3f(description.position[0], description.position[1], description.position[2]));
        Camera* camera = ComponentOf<Camera>(*gameObject);
        if (camera == nullptr)
            continue;
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(
            ColorRGBAf(description.clearColor[0], description.clearColor[1], description.clearColor[2]));
        camera->SetNormalizedViewportRect(Rectf(description.viewport[0], description.viewport[1],
                                                description.viewport[2], description.viewport[3]));
        if (gameObjects.size() > 1)
            camera->SetDepth(static_cast<float>(gameObjects.size() - 1));
    }
    for (const SampleShape& shape : kSampleShapes)
        gameObjects.push_back(CreateShape(shape, builtins));
    for (Halvo::GameObject* gameObject : gameObjects)
    {
        if (gameObject == nullptr)
            continue;
        made.push_back(gameObject);
        AddToFirstLevel(writer, *gameObject);
    }
}

void DestroyMade(std::vector<Object*>& made)
{
    std::vector<InstanceID> ids;
    for (Object* object : made)
        ids.push_back(object->GetInstanceID());
    for (InstanceID id : ids)
    {
        Object* object = Object::FindLoadedObjectByID(id);
        if (object == nullptr)
            continue;
        if (DynamicObjectCast<Halvo::GameObject>(object) != nullptr)
            DestroyObjectChecked(object);
        else
            DestroySingleObject(object);
    }
    made.clear();
}
} // namespace

std::vector<std::string> SampleAssemblyNames()
{
    return {kEngineAssembly, kEditorAssembly, kSampleScriptAssembly};
}

std::vector<uint8_t> WriteMonoManagerData(const std::vector<std::string>& assemblyNames)
{
    ObjectDataWriter writer;
    writer.WriteCount(0); // m_Scripts
    writer.WriteCount(assemblyNames.size());
    for (const std::string& name : assemblyNames)
    {
        writer.WriteString(name);
        writer.Align();
    }
    std::vector<uint8_t> bytes;
    writer.Finish(bytes);
    return bytes;
}

bool WriteSampleDataFolder(const std::string& dataFolder, const SampleDataOptions& options)
{
    RegisterAllEngineClasses();
    Object::InitializeAllClasses();
    InitializeManagerTable();
    Object::CallClassInitializers();

    DataFolderWriter writer;
    std::vector<Object*> made;
    bool ok = true;
    for (int slot = 0; slot < ManagerTable::kGlobalManagerCount; ++slot)
    {
        if (options.omittedSlots.count(slot) != 0)
            continue;
        std::map<int, int>::const_iterator replaced = options.replacedSlots.find(slot);
        const int classID =
            replaced != options.replacedSlots.end() ? replaced->second : GetManagerTable().classIDs[slot];
        if (slot == ManagerTable::kMonoManager && replaced == options.replacedSlots.end())
        {
            // Written from its stored form, so the writer needs no scripting runtime.
            ok = writer.AddGlobalManagerData(slot, CLASS_MonoManager,
                                             WriteMonoManagerData(SampleAssemblyNames())) &&
                 ok;
            continue;
        }
        if (classID == -1)
            continue;
        if (classID == CLASS_BuildSettings)
        {
            ok = writer.AddGlobalManagerData(slot, CLASS_BuildSettings,
                                             WriteBuildSettingsData({"Assets/Sample.scene"})) &&
                 ok;
            continue;
        }
        Object* manager = Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister);
        if (manager == nullptr)
        {
            ok = false;
            continue;
        }
        manager->Reset();
        manager->ApplyReset();
        made.push_back(manager);
        ok = writer.AddGlobalManager(*manager, slot) && ok;
    }
    std::map<std::string, Object*> builtins;
    if (options.builtinResources)
        ok = AddBuiltinResources(writer, made, builtins) && ok;
    if (options.sampleScene)
        AddSampleScene(writer, made, builtins);
    if (options.addObjects)
        options.addObjects(writer, made);

    ok = ok && writer.Write(dataFolder);
    if (!ok)
        LogMessageString("The sample Data folder could not be written to " + dataFolder, 0, kSampleDataFile,
                         __LINE__, kLogModeError);

    DestroyMade(made);
    Object::CleanupAllClasses();
    return ok;
}

const SampleCamera* GetSampleCameras(int* count)
{
    *count = static_cast<int>(sizeof(kSampleCameras) / sizeof(kSampleCameras[0]));
    return kSampleCameras;
}

const SampleShape* GetSampleShapes(int* count)
{
    *count = static_cast<int>(sizeof(kSampleShapes) / sizeof(kSampleShapes[0]));
    return kSampleShapes;
}

void GetSamplePrimitiveMesh(const std::string& meshName, std::vector<float>& positions,
                            std::vector<uint16_t>& triangles)
{
    positions.clear();
    for (const Vector3f& v : PrimitiveVertices(meshName))
    {
        positions.push_back(v.x);
        positions.push_back(v.y);
        positions.push_back(v.z);
    }
    triangles = PrimitiveTriangles(meshName);
}

const SampleBuiltinResource* GetSampleBuiltinResources(int* count)
{
    *count = static_cast<int>(sizeof(kSampleBuiltinResources) / sizeof(kSampleBuiltinResources[0]));
    return kSampleBuiltinResources;
}
