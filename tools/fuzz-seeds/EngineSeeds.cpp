/*
 * Builds engine objects and cache texts and stores them as seed files for the loaders.
 * WriteEngineSeeds hands AddSeedObjects to the sample data writer as a callback; the functions it
 * runs create objects with ordinary and out-of-range values, give them to the DataFolderWriter
 * under a file name and record them in the shared made list. The finished folder is flattened into
 * the seed folder, and several of its files are also stored cut short. WriteDownloadCacheSeeds
 * works apart from this, joining cache texts under a fixed clock. Both remove their temporary
 * folder after a failure too.
 */
#include "tools/fuzz-seeds/EngineSeeds.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "External/glazework/Library/PropertyNames.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/OcclusionKit.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Misc/DownloadCache.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"
#include "tools/OcclusionTomes/OcclusionTomeBuilder.h"
#include "tools/SampleData/SampleDataWriter.h"
#include "tools/fuzz-seeds/ParticleSeeds.h"

namespace
{
// Names of the files the objects are grouped into. WriteEngineSeeds uses several of them again, as
// paths inside the data folder and as stems of the truncated copies, so both sides must share one
// constant.
const char* const kPhysicsFile = "physics";
const char* const kCamerasFile = "cameras";
const char* const kMaterialsFile = "materials";
const char* const kLightsFile = "lights";
const char* const kGUIFile = "gui";
const char* const kOcclusionFile = "occlusion";
const char* const kTexturesFile = "textures";

// Puts a game object and its components into the physics file. Only the game object is recorded in
// made; the components go to the writer alone. Empty component slots are skipped.
void AddWithComponents(DataFolderWriter& writer, Halvo::GameObject& gameObject, std::vector<Object*>& made)
{
    made.push_back(&gameObject);
    writer.AddObject(kPhysicsFile, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Halvo::Component* component = gameObject.GetComponentAtIndex(i))
            writer.AddObject(kPhysicsFile, *component);
}

// Returns the first component that casts to T, so asking for Renderer also finds a MeshRenderer.
// The result is null when none matches, so it is tested before members are called on it.
template <class T> T* ComponentOf(Halvo::GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (T* component = DynamicObjectCast<T>(gameObject.GetComponentAtIndex(i)))
            return component;
    return nullptr;
}

// A file of meshes and colliders beside the sample scene: a mesh asset, game objects with each collider
// kind, a mesh filter and a mesh collider pointing at the mesh, and a small transform hierarchy.
void AddPhysicsObjects(DataFolderWriter& writer, std::vector<Object*>& made)
{
    // The class ID decides which type is created, so the static_cast holds only while the ID and
    // the pointer type name the same class. The same goes for every CreateByClassID call below.
    Mesh* mesh =
        static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
    if (mesh == nullptr)
        return;
    made.push_back(mesh);
    // Both resets run before any data is set, so whatever they change cannot undo the vertices and
    // indices below.
    mesh->Reset();
    mesh->ApplyReset();
    // Corners of a box from -1 to 1. The first four lie at z = -1 and the last four at z = 1 in
    // the same order, so corner n + 4 is straight across from corner n.
    const Vector3f corners[] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    mesh->SetVertices(corners, 8);
    // Six sides of two triangles make 36 indices, and the count passed below must follow this
    // table. Each triangle is wound so that the cross product of its edges from the first corner
    // points out of the box: 0, 2, 1 has the edges (2, 2, 0) and (2, 0, 0), which give (0, 0, -4)
    // for the side at z = -1.
    const int faces[] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                         3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    mesh->SetIndicesFromInt32(faces, 36, 0, kPrimitiveTriangles);
    // Needs vertices and indices in place, since normals are worked out from the triangles.
    mesh->RecalculateNormals();
    // Collision data cooked at load, both kinds.
    mesh->SetMeshUsageFlags(4 | 2);
    writer.AddObject(kPhysicsFile, *mesh);
    // The same box stored quantised.
    Mesh* packed =
        static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
    if (packed == nullptr)
        return;
    made.push_back(packed);
    packed->Reset();
    packed->ApplyReset();
    // The identity matrix moves nothing, so the copy has the same shape as the box above. The
    // source must be complete by now.
    packed->CopyTransformed(*mesh, Matrix4x4f::identity());
    packed->SetMeshCompression(2);
    writer.AddObject(kPhysicsFile, *packed);

    Halvo::GameObject* box =
        CreateGameObject("Box", "Transform", "MeshFilter", "MeshRenderer", "BoxCollider", nullptr);
    Halvo::GameObject* ball = CreateGameObject("Ball", "Transform", "SphereCollider", nullptr);
    Halvo::GameObject* pill = CreateGameObject("Pill", "Transform", "CapsuleCollider", nullptr);
    Halvo::GameObject* rock = CreateGameObject("Rock", "Transform", "MeshCollider", nullptr);
    // All four are tested before any is linked, because the box becomes the parent of two others
    // and the loops below dereference every pointer.
    for (Halvo::GameObject* gameObject : {box, ball, pill, rock})
        if (gameObject == nullptr)
            return;
    if (MeshFilter* filter = ComponentOf<MeshFilter>(*box))
        filter->SetSharedMesh(PPtr<Mesh>(mesh));
    if (MeshCollider* collider = ComponentOf<MeshCollider>(*rock))
    {
        collider->SetSharedMesh(PPtr<Mesh>(mesh));
        collider->SetConvex(true);
    }
    Transform* root = ComponentOf<Transform>(*box);
    // Parenting is done before any of these objects reaches the writer, so both ends of each link
    // are set when the transforms are added.
    for (Halvo::GameObject* child : {ball, pill})
        if (Transform* transform = ComponentOf<Transform>(*child))
            transform->SetParent(root);
    for (Halvo::GameObject* gameObject : {box, ball, pill, rock})
        AddWithComponents(writer, *gameObject, made);

    // Renderers for the loader and the renderers' post-load: a batched one whose subsets point past the
    // mesh's submeshes, with a batch root and light probes, and one of three materials on no mesh.
    Halvo::GameObject* batched = CreateGameObject("Batched", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    Halvo::GameObject* bare = CreateGameObject("Bare", "Transform", "MeshRenderer", nullptr);
    if (batched == nullptr || bare == nullptr)
        return;
    if (MeshFilter* filter = ComponentOf<MeshFilter>(*batched))
        filter->SetSharedMesh(PPtr<Mesh>(mesh));
    if (MeshRenderer* renderer = ComponentOf<MeshRenderer>(*batched))
    {
        renderer->SetMaterialCount(2);
        renderer->SetSubsetIndices(std::vector<uint32_t>{7u, 40000u});
        // The bare object lends its Transform as batch root, which is why both objects are created
        // and tested before either is set up.
        renderer->SetStaticBatchRoot(PPtr<Transform>(ComponentOf<Transform>(*bare)));
        renderer->SetUseLightProbes(true);
        renderer->SetLightmapIndex(3);
    }
    if (MeshRenderer* renderer = ComponentOf<MeshRenderer>(*bare))
        renderer->SetMaterialCount(3);
    for (Halvo::GameObject* gameObject : {batched, bare})
        AddWithComponents(writer, *gameObject, made);
}

// Cameras of every clear flag and rendering path, values outside the valid ranges among them, so the
// loader's consistency checks and the camera's post-load step see them.
void AddCameraObjects(DataFolderWriter& writer, std::vector<Object*>& made)
{
    struct Setting
    {
        uint32_t clearFlags;
        int renderingPath;
        bool orthographic;
        float nearPlane;
        float farPlane;
    };
    // Clear flags cover 0 to 4 and 9, rendering paths -1 to 2 and then -7 and 12. The plane pairs
    // include a negative near plane, both planes at zero, a near plane of 5 beyond a far plane of
    // 1, and equal planes.
    const Setting settings[] = {
        {1, -1, false, 0.3f, 1000.0f}, {2, 0, true, -2.0f, 50.0f}, {3, 1, false, 0.0f, 0.0f},
        {4, 2, false, 5.0f, 1.0f},     {9, -7, true, 1.0f, 1.0f},  {0, 12, false, -1.0f, -1.0f},
    };
    int index = 0;
    for (const Setting& setting : settings)
    {
        // The index is raised here, so every later use in this pass is one more than the number in
        // the name: Camera 0 is set up with index 1 and Camera 5 with index 6.
        const std::string name = "Camera " + std::to_string(index++);
        Halvo::GameObject* gameObject = CreateGameObject(name.c_str(), "Transform", "Camera", nullptr);
        if (gameObject == nullptr)
            return;
        if (Camera* camera = ComponentOf<Camera>(*gameObject))
        {
            camera->SetClearFlags(setting.clearFlags);
            camera->SetRenderingPath(setting.renderingPath);
            camera->SetOrthographic(setting.orthographic);
            camera->SetNear(setting.nearPlane);
            camera->SetFar(setting.farPlane);
            // True for an even index, which by name means Camera 1, 3 and 5.
            camera->SetHDR(index % 2 == 0);
            // The left edge moves by a tenth per camera and the width shrinks by the same amount,
            // so their sum stays 1. Camera 0 gets 0.1 and 0.9, Camera 5 gets 0.6 and 0.4.
            camera->SetNormalizedViewportRect(Rectf(0.1f * index, 0.0f, 1.0f - 0.1f * index, 0.5f));
            camera->SetDepth(static_cast<float>(-index));
        }
        made.push_back(gameObject);
        writer.AddObject(kCamerasFile, *gameObject);
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (Halvo::Component* component = gameObject->GetComponentAtIndex(i))
                writer.AddObject(kCamerasFile, *component);
    }

    // A camera drawing into a render texture of the same file: it joins the off-screen list on load.
    RenderTexture* target = static_cast<RenderTexture*>(
        Object::CreateByClassID(CLASS_RenderTexture, 0, kMemBaseObject, CreateAndRegister));
    if (target == nullptr)
        return;
    made.push_back(target);
    target->SetWidth(64);
    target->SetHeight(32);
    // The texture goes into the same file as the camera that draws into it, so the camera's
    // reference stays within one file.
    writer.AddObject(kCamerasFile, *target);
    Halvo::GameObject* offscreen = CreateGameObject("Offscreen Camera", "Transform", "Camera", nullptr);
    if (offscreen == nullptr)
        return;
    if (Camera* camera = ComponentOf<Camera>(*offscreen))
    {
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetTargetTexture(target);
    }
    made.push_back(offscreen);
    writer.AddObject(kCamerasFile, *offscreen);
    for (int i = 0; i < offscreen->GetComponentCount(); ++i)
        if (Halvo::Component* component = offscreen->GetComponentAtIndex(i))
            writer.AddObject(kCamerasFile, *component);

    // Sky components: one on a material of the same file, one pointing at the render texture (a reference
    // of the wrong class), one empty.
    Halvo::Material* sky = static_cast<Halvo::Material*>(
        Object::CreateByClassID(CLASS_Material, 0, kMemBaseObject, CreateAndRegister));
    if (sky == nullptr)
        return;
    made.push_back(sky);
    sky->Reset();
    sky->SetName("Sky");
    writer.AddObject(kCamerasFile, *sky);
    // Working with instance IDs lets one loop cover all three cases. The ID of a render texture
    // can be passed where a Material pointer would not compile, and 0 stands for no object.
    const InstanceID skyTargets[] = {sky->GetInstanceID(), target->GetInstanceID(), 0};
    int skyIndex = 0;
    for (InstanceID skyTarget : skyTargets)
    {
        const std::string name = "Sky Camera " + std::to_string(skyIndex++);
        Halvo::GameObject* gameObject = CreateGameObject(name.c_str(), "Transform", "Camera", "Skybox", nullptr);
        // A failed creation skips just this camera, because the remaining passes need nothing from
        // it.
        if (gameObject == nullptr)
            continue;
        made.push_back(gameObject);
        if (Skybox* skybox = ComponentOf<Skybox>(*gameObject))
            skybox->SetMaterialInstanceID(skyTarget);
        writer.AddObject(kCamerasFile, *gameObject);
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (Halvo::Component* component = gameObject->GetComponentAtIndex(i))
                writer.AddObject(kCamerasFile, *component);
    }
}

// Materials on the built-in diffuse shader and on none, their saved maps holding declared and undeclared
// names, extreme values and a colour of every range, so loading and the sheet build see them.
void AddMaterialObjects(DataFolderWriter& writer, std::vector<Object*>& made)
{
    // The shader must already be in made when this runs, since none of the functions that run
    // earlier in AddSeedObjects adds one. The last match wins. Without a match the pointer stays
    // null, and the materials marked onDiffuse are given a null shader.
    Shader* diffuse = nullptr;
    for (Object* object : made)
    {
        Shader* shader = DynamicObjectCast<Shader>(object);
        if (shader != nullptr && std::string(shader->GetName()) == "Normal-Diffuse")
            diffuse = shader;
    }
    struct Setting
    {
        const char* name;
        bool onDiffuse;
        float value;
        ColorRGBAf color;
        Vector2f scale;
    };
    const Setting settings[] = {
        {"Plain", true, 0.5f, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), Vector2f(1.0f, 1.0f)},
        {"Bright", true, 1e30f, ColorRGBAf(2.0f, 8.0f, -1.0f, 0.5f), Vector2f(-4.0f, 0.0f)},
        {"No Shader", false, -3.0f, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), Vector2f(1e-20f, 1e20f)},
    };
    for (const Setting& setting : settings)
    {
        Halvo::Material* material = static_cast<Halvo::Material*>(
            Object::CreateByClassID(CLASS_Material, 0, kMemBaseObject, CreateAndRegister));
        if (material == nullptr)
            return;
        made.push_back(material);
        material->Reset();
        material->SetName(setting.name);
        if (setting.onDiffuse)
            material->SetShader(diffuse);
        // This has to be a reference: entries put into a copy of the maps would never reach the
        // material that is written.
        Halvo::SavedProperties& saved = material->GetSavedProperties();
        // Values go straight into the maps under their property ID. No setter stands in between
        // that could turn away a name the shader does not declare.
        saved.colors[Glazework::PropertyNameToID("_Color")] = setting.color;
        saved.colors[Glazework::PropertyNameToID("_NotDeclared")] = setting.color;
        saved.floats[Glazework::PropertyNameToID("_Shininess")] = setting.value;
        Halvo::SavedTexEnv env;
        env.scale = setting.scale;
        // The offset reuses the float with both signs, so Bright gets 1e30 and -1e30 while No
        // Shader gets -3 and 3.
        env.offset = Vector2f(setting.value, -setting.value);
        saved.texEnvs[Glazework::PropertyNameToID("_MainTex")] = env;
        writer.AddObject(kMaterialsFile, *material);
    }
}

// Lights of every type with settings inside and outside their valid ranges, one pointing its cookie at a
// texture that is not square, and render settings with fog and strengths out of range, so the loader's
// consistency checks and post-load steps of both see them.
void AddLightObjects(DataFolderWriter& writer, std::vector<Object*>& made)
{
    Texture2D* cookie = static_cast<Texture2D*>(
        Object::CreateByClassID(CLASS_Texture2D, 0, kMemBaseObject, CreateAndRegister));
    if (cookie == nullptr)
        return;
    made.push_back(cookie);
    cookie->Reset();
    // Sides of 16 and 8 make the texture oblong. It is created ahead of the lights because the
    // first three of them and the render settings point at it.
    cookie->InitTexture(16, 8, kTexFormatAlpha8, 0, 1);
    writer.AddObject(kLightsFile, *cookie);
    struct Setting
    {
        int type;
        float range, spotAngle, cookieSize;
        int shadowType, shadowResolution;
        float bias, softness;
        bool withCookie;
    };
    // Types 0 to 3 are followed by 12. Ranges include 0 and -5, spot angles reach from 1e-4 to
    // 200, shadow types from -1 to 9 and shadow resolutions from -40 to 32. A row must list its
    // values in the order of the fields above, as neighbouring fields share a type and a swap
    // would still compile.
    const Setting settings[] = {
        {0, 10.0f, 30.0f, 10.0f, 0, -1, 0.05f, 4.0f, true},
        {1, 0.0f, 200.0f, -3.0f, 2, 7, -1.0f, 20.0f, true},
        {2, -5.0f, 0.5f, 1.0f, 1, 3, 11.0f, 0.0f, true},
        {3, 1.0f, 90.0f, 0.0f, 9, -40, 0.5f, 2.0f, false},
        {12, 1e-9f, 1e-4f, 5.0f, -1, 32, 0.0f, 8.0f, false},
    };
    int index = 0;
    for (const Setting& setting : settings)
    {
        const std::string name = "Light " + std::to_string(index++);
        Halvo::GameObject* gameObject = CreateGameObject(name.c_str(), "Transform", "Light", nullptr);
        if (gameObject == nullptr)
            return;
        if (Light* light = ComponentOf<Light>(*gameObject))
        {
            light->SetType(setting.type);
            light->SetRange(setting.range);
            light->SetSpotAngle(setting.spotAngle);
            light->SetCookieSize(setting.cookieSize);
            // The shadow fields are plain members written through this reference, so the values
            // are stored exactly as the table gives them.
            ShadowSettings& shadows = light->GetWritableShadows();
            shadows.m_Type = setting.shadowType;
            shadows.m_Resolution = setting.shadowResolution;
            shadows.m_Bias = setting.bias;
            shadows.m_Softness = setting.softness;
            if (setting.withCookie)
                light->SetCookie(cookie);
            // The index is already one ahead of the name here. Halos are on for Light 1 and Light
            // 3, and render modes run 1, 2, 0, 1, 2. The culling mask loses one high bit per
            // light, from 0x7FFFFFFF for Light 0 down to 0x07FFFFFF for Light 4.
            light->SetDrawHalo(index % 2 == 0);
            light->SetRenderMode(index % 3);
            light->SetCullingMask(0xFFFFFFFFu >> index);
        }
        made.push_back(gameObject);
        writer.AddObject(kLightsFile, *gameObject);
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (Halvo::Component* component = gameObject->GetComponentAtIndex(i))
                writer.AddObject(kLightsFile, *component);
    }
    RenderSettings* settingsObject = static_cast<RenderSettings*>(
        Object::CreateByClassID(CLASS_RenderSettings, 0, kMemBaseObject, CreateAndRegister));
    if (settingsObject == nullptr)
        return;
    made.push_back(settingsObject);
    settingsObject->Reset();
    settingsObject->SetUseFog(true);
    settingsObject->SetFogMode(7);
    settingsObject->SetFogDensity(2.5f);
    settingsObject->SetHaloStrength(-1.0f);
    // The same texture serves as spot cookie and as halo, so two fields of one object refer to one
    // target in the same file.
    settingsObject->SetSpotCookie(cookie);
    settingsObject->SetHaloTexture(cookie);
    writer.AddObject(kLightsFile, *settingsObject);
}
// GUI textures with insets and borders in and out of range (one pointing at a texture that is not a power
// of two) and GUI texts with empty, multi-line and ill-formed strings and out-of-range anchors.
void AddGUIObjects(DataFolderWriter& writer, std::vector<Object*>& made)
{
    Texture2D* texture = static_cast<Texture2D*>(
        Object::CreateByClassID(CLASS_Texture2D, 0, kMemBaseObject, CreateAndRegister));
    if (texture == nullptr)
        return;
    made.push_back(texture);
    texture->Reset();
    texture->InitTexture(100, 64, kTexFormatRGBA32, 0, 1);
    writer.AddObject(kGUIFile, *texture);
    // Takes the same steps as AddWithComponents, which is tied to the physics file, but for the
    // GUI file. It holds writer and made by reference, so it may be used only inside this call.
    const auto addWithComponents = [&](Halvo::GameObject& gameObject)
    {
        made.push_back(&gameObject);
        writer.AddObject(kGUIFile, gameObject);
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (Halvo::Component* component = gameObject.GetComponentAtIndex(i))
                writer.AddObject(kGUIFile, *component);
    };
    struct TextureSetting
    {
        Rectf inset;
        int left, right, top, bottom;
        bool withTexture;
    };
    // Borders are listed as left, right, top, bottom. The lowest one, -2147483647, is one above
    // the smallest 32-bit int, so its negation still fits. The third row has an inset without area
    // and no texture.
    const TextureSetting textures[] = {
        {Rectf(0.0f, 0.0f, 64.0f, 32.0f), 8, 8, 8, 8, true},
        {Rectf(-1e30f, 1e30f, -5.0f, 0.0f), -4, 100000, 0, -2147483647, true},
        {Rectf(0.5f, 0.5f, 0.0f, 0.0f), 0, 0, 0, 0, false},
    };
    // One counter serves both loops, so the texts carry on where the textures stop: GUI Texture 0
    // to 2, then GUI Text 3 to 6.
    int index = 0;
    for (const TextureSetting& setting : textures)
    {
        const std::string name = "GUI Texture " + std::to_string(index++);
        Halvo::GameObject* gameObject = CreateGameObject(name.c_str(), "Transform", "GUITexture", nullptr);
        if (gameObject == nullptr)
            return;
        if (GUITexture* element = ComponentOf<GUITexture>(*gameObject))
        {
            element->SetPixelInset(setting.inset);
            element->SetBorders(setting.left, setting.right, setting.top, setting.bottom);
            element->SetColor(ColorRGBAf(1.5f, -0.5f, 0.25f, 1.0f));
            if (setting.withTexture)
                element->SetTexture(texture);
        }
        addWithComponents(*gameObject);
    }
    struct TextSetting
    {
        const char* text;
        int anchor, alignment;
        bool pixelCorrect;
    };
    // The last string breaks UTF-8 in two ways. 0xC3 opens a two-byte sequence, but 0x28 is not a
    // continuation byte, and 0xF0 0x9F begins a four-byte sequence that the end of the string cuts
    // off.
    const TextSetting texts[] = {
        {"Halvo", 4, 1, true},
        {"", 8, 2, false},
        {"two\nlines\twith a tab", 11, -3, true},
        {"\xC3\x28 ill-formed \xF0\x9F", -1, 7, false},
    };
    for (const TextSetting& setting : texts)
    {
        const std::string name = "GUI Text " + std::to_string(index++);
        Halvo::GameObject* gameObject = CreateGameObject(name.c_str(), "Transform", "GUIText", nullptr);
        if (gameObject == nullptr)
            return;
        if (GUIText* element = ComponentOf<GUIText>(*gameObject))
        {
            element->SetText(setting.text);
            element->SetAnchor(setting.anchor);
            element->SetAlignment(setting.alignment);
            element->SetPixelCorrect(setting.pixelCorrect);
            // The index runs from 4 to 7 here, which gives the sizes 28, 35, 42 and 49.
            element->SetFontSize(index * 7);
        }
        addWithComponents(*gameObject);
    }
}

// Fonts: a bitmap font with a character table, kerning pairs and a start offset; a dynamic font whose
// embedded face is not a font file; a dynamic font without names, at a negative size, with an unknown
// rendering mode and a fallback that points at itself.
void AddFontObjects(DataFolderWriter& writer, std::vector<Object*>& made)
{
    // Creates, records, resets and names a font, but leaves AddObject to the caller, who fills in
    // the rest first. The result is null when creation fails, and each use below tests for that.
    const auto makeFont = [&](const char* name) -> Font*
    {
        Font* font = static_cast<Font*>(Object::CreateByClassID(CLASS_Font, 0, kMemBaseObject, CreateAndRegister));
        if (font == nullptr)
            return nullptr;
        made.push_back(font);
        font->Reset();
        font->SetName(name);
        return font;
    };
    if (Font* bitmap = makeFont("Bitmap Font"))
    {
        bitmap->SetAsciiStartOffset(32);
        bitmap->SetFontSize(12);
        // The three entries differ in how far they stray. The first is ordinary, the second has
        // the largest 32-bit index, and the third has an index above 65535, a negative width and
        // the flipped flag.
        std::vector<CharacterInfo> characters(3);
        characters[0].index = 33;
        characters[0].width = 7.0f;
        characters[1].index = 0xFFFFFFFFu;
        characters[1].width = 3.0f;
        characters[2].index = 70000;
        characters[2].width = -1.0f;
        characters[2].flipped = true;
        bitmap->SetCharacterInfos(characters);
        // The key is a pair of characters and the value belongs to that order only: A followed by
        // V gets -2, while V followed by A has no entry.
        KerningPair pair;
        pair.first.first = 'A';
        pair.first.second = 'V';
        pair.second = -2.0f;
        bitmap->GetKerningValues().push_back(pair);
        writer.AddObject(kGUIFile, *bitmap);
    }
    if (Font* dynamic = makeFont("Dynamic Font"))
    {
        dynamic->SetConvertCase(Font::kDynamicFont);
        dynamic->SetFontSize(16);
        dynamic->SetFontNamesNoRebuild({"Arial Bold Italic", ""});
        dynamic->SetFontData(std::vector<char>{'\0', '\1', '\0', '\0', 't', 'r', 'u', 'e'});
        writer.AddObject(kGUIFile, *dynamic);
    }
    // Kept outside the if, unlike the other two fonts, because the text table below points at it.
    // It may be null, and then Odd Text is given no font, just as Plain Text is.
    Font* odd = makeFont("Odd Font");
    if (odd != nullptr)
    {
        odd->SetConvertCase(Font::kDynamicFont);
        odd->SetFontSize(-40);
        odd->SetFontRenderingMode(9);
        // Following this entry leads back to the same font, so a walk along the fallbacks meets a
        // cycle of length one.
        odd->GetFallbackFonts().push_back(PPtr<Font>(odd));
        writer.AddObject(kGUIFile, *odd);
    }
    // Text meshes: one on the odd font asking for a glyph size no texture holds, with out-of-range anchor and
    // alignment and a tab in its text; one without a font (the built-in one) and an empty text.
    const struct
    {
        const char* name;
        const char* text;
        Font* font;
        int fontSize;
        int anchor;
        int alignment;
    } texts[] = {{"Odd Text", "A\tB\nline two", odd, 65535, 40, -3}, {"Plain Text", "", nullptr, 0, 4, 1}};
    for (const auto& t : texts)
    {
        // The MeshRenderer is created with the TextMesh, and both are written by the component
        // loop below along with the Transform.
        Halvo::GameObject* gameObject = CreateGameObject(t.name, "Transform", "MeshRenderer", "TextMesh", nullptr);
        if (gameObject == nullptr)
            continue;
        made.push_back(gameObject);
        if (TextMesh* text = ComponentOf<TextMesh>(*gameObject))
        {
            text->SetFont(t.font);
            text->SetFontSize(t.fontSize);
            text->SetAnchor(t.anchor);
            text->SetAlignment(t.alignment);
            text->SetCharacterSize(0.5f);
        }
        writer.AddObject(kGUIFile, *gameObject);
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (Halvo::Component* component = gameObject->GetComponentAtIndex(i))
                writer.AddObject(kGUIFile, *component);
    }
    // Render textures: a cube of a size that is not a power of two, and one with formats out of range,
    // a negative size and both flags.
    RenderTexture* cube =
        static_cast<RenderTexture*>(Object::CreateByClassID(CLASS_RenderTexture, 0, kMemBaseObject, CreateAndRegister));
    if (cube != nullptr)
    {
        made.push_back(cube);
        cube->SetDimension(kTexDimCUBE);
        // The sides also differ from each other, although the dimension is set to a cube. Only 48
        // is not a power of two; 32 is.
        cube->SetWidth(48);
        cube->SetHeight(32);
        cube->SetMipMap(true);
        writer.AddObject(kGUIFile, *cube);
    }
    RenderTexture* odder =
        static_cast<RenderTexture*>(Object::CreateByClassID(CLASS_RenderTexture, 0, kMemBaseObject, CreateAndRegister));
    if (odder != nullptr)
    {
        made.push_back(odder);
        odder->SetWidth(-7);
        // 1 << 20 is 1048576. Together with the width of -7 the area comes to -7340032, which
        // still fits a 32-bit int.
        odder->SetHeight(1 << 20);
        odder->SetColorFormat(11);
        odder->SetMipMap(true);
        odder->GetSettings().m_WrapMode = 9;
        writer.AddObject(kGUIFile, *odder);
    }
}

// Renderers in LOD groups (one group with more than eight LODs, one renderer claimed by two groups, a
// disabled group) and scene settings whose tome names them.
void AddOcclusionObjects(DataFolderWriter& writer, std::vector<Object*>& made)
{
    // Filled in creation order, so position n is LOD renderer n. The group table and the object
    // list of the scene settings both rely on these positions.
    std::vector<Renderer*> renderers;
    for (int i = 0; i < 4; ++i)
    {
        const std::string name = "LOD renderer " + std::to_string(i);
        Halvo::GameObject* gameObject = CreateGameObject(name.c_str(), "Transform", "MeshRenderer", nullptr);
        if (gameObject == nullptr)
            return;
        made.push_back(gameObject);
        writer.AddObject(kOcclusionFile, *gameObject);
        for (int c = 0; c < gameObject->GetComponentCount(); ++c)
            if (Halvo::Component* component = gameObject->GetComponentAtIndex(c))
                writer.AddObject(kOcclusionFile, *component);
        if (Renderer* renderer = ComponentOf<Renderer>(*gameObject))
            renderers.push_back(renderer);
    }
    // The table below names renderers up to position 3, so a shorter list would be indexed past
    // its end.
    if (renderers.size() < 4)
        return;
    struct Group
    {
        std::vector<float> heights;
        std::vector<std::vector<int>> members;
        float transition;
        bool enabled;
    };
    // The two lists of a group must be equally long, because the loop walks heights and uses the
    // same i for members, and each member must be below 4. The second group has ten LODs, with
    // renderer 3 in the first and the last and none in the eight between. Renderers 1 and 2 belong
    // to both the first and the third group, and the third lists its heights in rising order.
    const Group groups[] = {
        {{0.6f, 0.3f, 0.1f}, {{0}, {1}, {0, 2}}, 0.1f, true},
        {{0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f}, {{3}, {}, {}, {}, {}, {}, {}, {}, {}, {3}},
         0.0f, true},
        {{0.05f, 0.5f}, {{1}, {2}}, 0.2f, false},
    };
    int index = 0;
    for (const Group& group : groups)
    {
        const std::string name = "LOD group " + std::to_string(index++);
        Halvo::GameObject* gameObject = CreateGameObject(name.c_str(), "Transform", "LODGroup", nullptr);
        if (gameObject == nullptr)
            return;
        if (LODGroup* lodGroup = ComponentOf<LODGroup>(*gameObject))
        {
            std::vector<LOD> lods;
            for (size_t i = 0; i < group.heights.size(); ++i)
            {
                // Each LOD is filled completely before it is copied into the list, and the list is
                // complete before the group receives it.
                LOD lod(group.heights[i]);
                for (int member : group.members[i])
                    lod.renderers.push_back(LODRenderer{PPtr<Renderer>(renderers[static_cast<size_t>(member)])});
                lods.push_back(lod);
            }
            lodGroup->SetLODs(lods);
            lodGroup->SetScreenRelativeTransitionHeight(group.transition);
            // The index is already raised, so the sizes are 1.5, 3 and 4.5 and no group has size
            // 0.
            lodGroup->SetSize(1.5f * static_cast<float>(index));
            lodGroup->SetEnabled(group.enabled);
        }
        made.push_back(gameObject);
        writer.AddObject(kOcclusionFile, *gameObject);
        for (int c = 0; c < gameObject->GetComponentCount(); ++c)
            if (Halvo::Component* component = gameObject->GetComponentAtIndex(c))
                writer.AddObject(kOcclusionFile, *component);
    }
    SceneSettings* settings = static_cast<SceneSettings*>(
        Object::CreateByClassID(CLASS_SceneSettings, 0, kMemBaseObject, CreateAndRegister));
    if (settings == nullptr)
        return;
    made.push_back(settings);
    OcclusionTomeDescription tome;
    // There are five IDs but only four renderers in the list passed along with the tome, so 7 lies
    // past its last position, 3. The first cell lists 0 and 1, the second 2 to 4, and the third is
    // empty.
    tome.userIDs = {2, 0, 1, 3, 7};
    tome.viewCells = {{0, 1}, {2, 3, 4}, {}};
    tome.gateCount = 2;
    const std::vector<uint8_t> bytes = BuildOcclusionTome(tome);
    std::vector<PPtr<Renderer>> objects;
    // Keeps the order of renderers, so position n in this list is LOD renderer n.
    for (Renderer* renderer : renderers)
        objects.push_back(PPtr<Renderer>(renderer));
    settings->SetQueryMode(1);
    settings->SetOcclusionData(GetOcclusionKit().LoadTome(bytes.data(), bytes.size()), objects);
    writer.AddObject(kOcclusionFile, *settings);
}

// 2D textures of the uncompressed, block and PVRTC kinds, with and without mip chains and of sides that are
// not powers of two, a cube map, and lightmap settings whose entries point at them (and at nothing), so the
// loader checks their image data against their fields and the uploads and reads run over what it keeps.
void AddTextureObjects(DataFolderWriter& writer, std::vector<Object*>& made)
{
    struct Setting
    {
        int width, height, format, options;
    };
    // The sides of 5 and 3 fall outside whole 4 by 4 blocks but belong to an uncompressed format.
    // The DXT1 entry of 8 by 4 is two such blocks of 8 bytes each, 16 bytes in all.
    const Setting settings[] = {
        {8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask}, {5, 3, kTexFormatRGB24, 0},
        {8, 4, kTexFormatDXT1, 0},                          {8, 8, kTexFormatDXT5, Texture2D::kMipmapMask},
        {8, 8, kTexFormatPVRTC_RGBA4, 0},                   {4, 4, kTexFormatAlpha8, 0},
    };
    std::vector<LightmapData> lightmaps;
    // One running value fills all the textures, so the bytes are the same on every run and differ
    // from one pixel byte to the next. Each step keeps the low eight bits: 17 gives 17 * 31 + 7 =
    // 534, stored as 22, and then come 177 and 118.
    uint8_t value = 17;
    for (const Setting& setting : settings)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            Object::CreateByClassID(CLASS_Texture2D, 0, kMemBaseObject, CreateAndRegister));
        if (texture == nullptr)
            return;
        made.push_back(texture);
        texture->Reset();
        // The result is tested because the loop below writes into the image data this call sets
        // up.
        if (!texture->InitTexture(setting.width, setting.height, setting.format, setting.options, 1))
            return;
        uint8_t* pixels = texture->GetRawImageData(0);
        for (int i = 0; i < texture->GetRawImageDataSize(); ++i)
            pixels[i] = value = static_cast<uint8_t>(value * 31 + 7);
        // An odd width gives 1, so only the texture 5 wide differs from the others, which get 0.
        texture->GetSettings().m_WrapMode = setting.width % 2;
        writer.AddObject(kTexturesFile, *texture);
        LightmapData data;
        // The lightmap refers to the texture by instance ID, so the entries can be gathered now
        // and handed to the settings object, which is created later.
        data.m_Lightmap.SetInstanceID(texture->GetInstanceID());
        lightmaps.push_back(data);
    }
    Cubemap* cube =
        static_cast<Cubemap*>(Object::CreateByClassID(CLASS_Cubemap, 0, kMemBaseObject, CreateAndRegister));
    if (cube == nullptr)
        return;
    made.push_back(cube);
    cube->Reset();
    if (!cube->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask))
        return;
    std::memset(cube->GetRawImageData(0), 0x5A, static_cast<size_t>(cube->GetRawImageDataSize()));
    writer.AddObject(kTexturesFile, *cube);

    LightmapSettings* settingsObject = static_cast<LightmapSettings*>(
        Object::CreateByClassID(CLASS_LightmapSettings, 0, kMemBaseObject, CreateAndRegister));
    if (settingsObject == nullptr)
        return;
    made.push_back(settingsObject);
    settingsObject->Reset();
    // A seventh entry with no lightmap of its own; its indirect map is the first texture. Reading
    // front is valid because the loop above either added an entry for every setting or left the
    // function.
    lightmaps.push_back(LightmapData());
    lightmaps.back().m_IndirectLightmap.SetInstanceID(lightmaps.front().m_Lightmap.GetInstanceID());
    settingsObject->SetLightmaps(lightmaps);
    settingsObject->SetLightmapsMode(2);
    settingsObject->SetBakedColorSpace(1);
    writer.AddObject(kTexturesFile, *settingsObject);
}

// Runs inside the sample data writer with the writer and list it passes in. The list is shared and
// grows from step to step, which is how AddMaterialObjects can search it for a shader. A step that
// cannot create an object returns early on its own, and the steps after it still run.
void AddSeedObjects(DataFolderWriter& writer, std::vector<Object*>& made)
{
    AddTextureObjects(writer, made);
    AddPhysicsObjects(writer, made);
    AddCameraObjects(writer, made);
    AddMaterialObjects(writer, made);
    AddLightObjects(writer, made);
    AddGUIObjects(writer, made);
    AddFontObjects(writer, made);
    AddOcclusionObjects(writer, made);
    AddParticleSeedObjects(writer, made);
}

// Copies of a file cut short at several points, so the reader meets object data that ends inside one of
// its objects (a camera, a material).
bool WriteTruncatedCopies(const std::string& path, const std::string& folder,
                          const std::string& stem = "cameras")
{
    std::string bytes;
    if (!ReadStringFromFile(&bytes, path))
        return false;
    // A file of 400 bytes is cut to 399, 391, 360, 300 and 200. The sizes are unsigned, so for a
    // file of 30 bytes the subtraction of 40 wraps round to a huge number, which the test in the
    // loop drops.
    const size_t cuts[] = {bytes.size() - 1, bytes.size() - 9, bytes.size() - 40, bytes.size() * 3 / 4,
                           bytes.size() / 2};
    int index = 0;
    for (size_t cut : cuts)
    {
        // Also covers an empty file, where every cut is either 0 or wrapped. Dropped cuts do not
        // raise the index, so the names count up without gaps.
        if (cut == 0 || cut >= bytes.size())
            continue;
        const std::string name = "engine-" + stem + "-truncated-" + std::to_string(index++);
        if (!WriteBytesToFile(bytes.data(), cut, AppendPathName(folder, name)))
            return false;
    }
    return true;
}

// Flattens a folder tree into one folder. Each level adds its folder name and a dash to the
// prefix, so a file "b c" in the subfolder "a" under the prefix "engine-" becomes "engine-a-b-c".
// The first failure ends the whole copy, and files already copied stay.
bool CopyFolderFiles(const std::string& from, const std::string& prefix, const std::string& to)
{
    std::set<std::string> paths;
    if (!GetFolderContents(from, paths))
        return false;
    for (const std::string& path : paths)
    {
        if (IsDirectoryCreated(path))
        {
            if (!CopyFolderFiles(path, prefix + GetLastPathNameComponent(path) + "-", to))
                return false;
            continue;
        }
        std::string bytes;
        if (!ReadStringFromFile(&bytes, path))
            return false;
        std::string name = prefix + GetLastPathNameComponent(path);
        // Runs over the joined name, so spaces in the folder names gathered in the prefix are
        // replaced too.
        for (char& c : name)
            if (c == ' ')
                c = '-';
        if (!WriteBytesToFile(bytes.data(), bytes.size(), AppendPathName(to, name)))
            return false;
    }
    return true;
}

// Creates a new folder with a unique name, or returns an empty string, which both callers treat as
// failure. The caller has to delete the folder.
std::string MakeTempFolder()
{
    // Must be a writable array, since mkdtemp replaces the X characters in place. It returns a
    // pointer to this same local array, so the name is copied into a string before the function
    // ends.
    char pattern[] = "/tmp/halvo-fuzz-seeds-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? std::string(made) : std::string();
}
} // namespace

// Returns true only if the data folder, its copies and all truncated copies were written. After a
// failure, seeds written up to then remain in the folder.
bool WriteEngineSeeds(const std::string& folder)
{
    const std::string temp = MakeTempFolder();
    if (temp.empty())
        return false;
    const std::string data = AppendPathName(temp, "Data");
    SampleDataOptions options;
    options.addObjects = &AddSeedObjects;
    // The order matters: the data folder must exist before it is copied or cut, and && skips
    // everything after the first failure. The result is kept rather than returned at once so the
    // temporary folder is deleted either way. The default stem of WriteTruncatedCopies matches the
    // cameras file; every other file passes its own name as stem.
    bool ok = WriteSampleDataFolder(data, options) && CopyFolderFiles(data, "engine-", folder) &&
              WriteTruncatedCopies(AppendPathName(data, kCamerasFile), folder) &&
              WriteTruncatedCopies(AppendPathName(data, kMaterialsFile), folder, kMaterialsFile) &&
              WriteTruncatedCopies(AppendPathName(data, kLightsFile), folder, kLightsFile) &&
              WriteTruncatedCopies(AppendPathName(data, kGUIFile), folder, kGUIFile) &&
              WriteTruncatedCopies(AppendPathName(data, kOcclusionFile), folder, kOcclusionFile) &&
              WriteTruncatedCopies(AppendPathName(data, kParticleSeedFile), folder, kParticleSeedFile);
    DeleteFileOrDirectoryRecursive(temp);
    return ok;
}

// Joins the three texts with a zero byte after the first and the second; the third runs to the end
// of the seed. An empty text keeps its place, so "plain", "x" and "" give plain, zero, x, zero.
std::string DownloadCacheSeed(const std::string& folderName, const std::string& entryInfo,
                              const std::string& cacheInfo)
{
    std::string seed = folderName;
    // Added as a single character, because appending the literal "\0" would stop at its first zero
    // and add nothing.
    seed.push_back('\0');
    seed += entryInfo;
    seed.push_back('\0');
    seed += cacheInfo;
    return seed;
}

// Writes well-formed seeds first and broken ones after them, numbered in one sequence: cache-0 to
// cache-2, then cache-3 to cache-6.
bool WriteDownloadCacheSeeds(const std::string& folder)
{
    const std::string temp = MakeTempFolder();
    if (temp.empty())
        return false;
    // Entry info files as the cache itself writes them; the clock is fixed so seeds stay the same.
    SetCacheClock([]() -> int64_t { return 1700000000; });
    struct Entry
    {
        const char* name;
        std::vector<std::string> files;
    };
    // The three entries have two, one and no file names, so the info text is also written for an
    // empty list.
    const Entry entries[] = {
        {"0123456789abcdef0123456789abcdef01234567", {"CAB-scene", "CAB-scene.resS"}},
        {"f00dcafe@3", {"level0"}},
        {"plain", {}},
    };
    // Failures are gathered here instead of returned, because the clock and the temporary folder
    // must be put right at the end. Once it is false, && skips the remaining writes.
    bool ok = true;
    int index = 0;
    for (const Entry& entry : entries)
    {
        const std::string entryFolder = AppendPathName(temp, entry.name);
        CreateDirectoryRecursive(entryFolder);
        std::string info;
        // The info file has to be written before it is read back, and && guarantees that order as
        // well as skipping the read if writing fails.
        ok = ok && WriteEntryInfo(entryFolder, entry.files) > 0 &&
             ReadStringFromFile(&info, AppendPathName(entryFolder, kCacheInfoFileName));
        // The seed carries the entry's own name and not the path of the temporary folder, whose
        // random part would make the seeds differ between runs.
        const std::string seed = DownloadCacheSeed(entry.name, info, "1712960000\n1\n1700000000\n");
        ok = ok && WriteBytesToFile(seed.data(), seed.size(),
                                    AppendPathName(folder, "cache-" + std::to_string(index++)));
    }
    // Broken ones: an expired entry, a count beyond the names, a marker that is not negative, no cache info.
    const std::string broken[] = {
        DownloadCacheSeed("old@12", "-1\n5\n1\nfile\n", "0\n1\n5\n"),
        DownloadCacheSeed("short@-4", "-1\n1700000000\n9\na\nb\n", "not a number\n"),
        DownloadCacheSeed("unmarked", "7\n1700000000\n1\nx\n", ""),
        DownloadCacheSeed("http://host/path/file.halvo3d?x=1@@7", "-1\n", "18446744073709551615\n"),
    };
    // These texts are used as they stand and never pass through WriteEntryInfo. In the second one,
    // for example, the count says 9 but only the names a and b follow.
    for (const std::string& seed : broken)
        ok = ok && WriteBytesToFile(seed.data(), seed.size(),
                                    AppendPathName(folder, "cache-" + std::to_string(index++)));
    // Takes the fixed clock away again, since the setting outlives this function. No return lies
    // between the two calls, so this line is reached after a failure as well.
    SetCacheClock(nullptr);
    DeleteFileOrDirectoryRecursive(temp);
    return ok;
}
