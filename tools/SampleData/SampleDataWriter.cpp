#include "tools/SampleData/SampleDataWriter.h"
#include "tools/SampleData/SampleSkinnedBar.h"

#include "External/glazework/Library/PropertyNames.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Graphics/Shader.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageIO.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Shaders/BuiltinShaders.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"
#include "tools/SampleData/SampleAudio.h"
#include "tools/SampleData/SampleFountain.h"
#include "tools/SampleData/SampleGameParts.h"
#include "tools/SampleData/SampleMeshObjects.h"
#include "tools/SampleData/SamplePhysics.h"
#include "tools/SampleData/SampleSkinTextures.h"
#include "tools/SampleData/SampleSpinner.h"
#include "tools/SampleData/SampleWalker.h"
#include "Runtime/BaseClasses/Tags.h"
#include "tools/SampleData/SampleTextMesh.h"
#include "tools/SerializedFileWriter/ObjectDataWriter.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace
{
const char* const kSampleDataFile = "tools/SampleData/SampleDataWriter";

const SampleCamera kSampleCameras[] = {
    // Above the floor and behind its near edge, looking a little down, so the cube's front, top and right
    // faces and the floor show and every vertex lies in front of the camera.
    {"Main Camera", {0.0f, 0.0f, 1.0f, 1.0f}, {0.19f, 0.30f, 0.47f}, {0.0f, 2.5f, -6.5f}, {18.0f, 0.0f, 0.0f},
     60.0f, 0.3f, 1000.0f},
    // A second camera over the top right quarter, drawn later, so a screenshot shows the order and the
    // viewport; it looks level at the cube's front face from closer by.
    {"Overlay Camera", {0.5f, 0.5f, 0.5f, 0.5f}, {0.9f, 0.6f, 0.1f}, {-1.3f, 0.5f, -5.5f}, {0.0f, 0.0f, 0.0f},
     60.0f, 0.3f, 1000.0f},
};

const SampleShape kSampleShapes[] = {
    // Resting on the floor, left of the middle so the camera sees its right face too. The colours keep
    // every lit channel below 1, so the screenshot shows the lighting unclipped.
    {"Cube", "Cube.fbx", {-1.3f, 0.5f, 0.0f}, {0.85f, 0.35f, 0.2f, 1.0f}},
    {"Floor", "New-Plane.fbx", {0.0f, 0.0f, 0.0f}, {0.45f, 0.6f, 0.35f, 1.0f}},
};

// Low and right of the cube, nearer the main camera than the cube and below the overlay camera's quarter.
// The block covers whole cells, so every edge of colour in the texture falls on a cell edge.
const SampleTexturedQuad kSampleTexturedQuad = {"Checker Quad",
                                                {0.9f, 0.45f, -3.5f},
                                                0.8f,
                                                64,
                                                8,
                                                {{204, 191, 178, 255}, {38, 51, 64, 255}},
                                                {32, 16, 16, 16},
                                                {51, 89, 230, 255},
                                                "SampleChecker",
                                                "SampleImage",
                                                {3, 2}};

// Low on the left, clear of the checker quad and of the overlay camera's quarter; its colour differs from
// everything behind it.
const SampleGUITexture kSampleGUITexture = {"Button", {0.22f, 0.1f}, {0.26f, 0.07f}, 8, {240, 200, 40, 255}};

// The game's shared parts (SampleGameParts.h): the sheet quad high on the left, in front of everything the
// main camera sees there and out of the overlay camera's view; the stick low in the middle of the screen,
// clear of the button; the capsule on the floor's far left.
const SampleSheetQuad kSampleSheetQuad = {"Sheet Quad", {-1.2f, 2.9f, -2.2f}, "SheetTextures/sample-sheet",
                                          {16, 8}, {90, 170, 220, 255}};
const SampleMoveStick kSampleMoveStick = {"Move Stick", {300, 24, 120, 120}, 8, {230, 90, 140, 255}};
const SampleStickWalker kSampleStickWalker = {"Stick Walker", {-2.6f, 1.05f, 1.5f}, {0.55f, 0.5f, 0.7f, 1.0f}};

// Lights the cube's visible faces and the floor each by another amount.
const SampleLight kSampleLight = {"Directional Light", {50.0f, -30.0f, 0.0f}, {1.0f, 0.96f, 0.84f, 1.0f}, 0.5f};

// Exponential-squared fog that the floor's far cells visibly fade into.
const SampleRenderSettings kSampleRenderSettings = {
    {0.25f, 0.25f, 0.3f, 1.0f}, true, 3, {0.6f, 0.65f, 0.7f, 1.0f}, 0.07f, 0.0f, 300.0f};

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

// Collects a mesh's vertices and triangles; each triangle is turned to face where its vertices' normals
// point, so the generators below need not keep track of winding.
class MeshBuilder
{
public:
    int AddVertex(const Vector3f& position, const Vector3f& normal, float u, float v)
    {
        const int index = static_cast<int>(m_Mesh.positions.size());
        m_Mesh.positions.push_back(position);
        m_Mesh.normals.push_back(normal);
        m_Mesh.uv.push_back(Vector2f(u, v));
        return index;
    }

    // Clockwise seen from outside: the face normal by the right-handed cross product of (b - a) and
    // (c - a) then points along the vertices' normals.
    void AddTriangle(int a, int b, int c)
    {
        const std::vector<Vector3f>& positions = m_Mesh.positions;
        const std::vector<Vector3f>& normals = m_Mesh.normals;
        const Vector3f faceNormal = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        const Vector3f vertexNormals = normals[a] + normals[b] + normals[c];
        if (Dot(faceNormal, vertexNormals) < 0.0f)
            std::swap(b, c);
        for (int index : {a, b, c})
            m_Mesh.triangles.push_back(static_cast<uint16_t>(index));
    }

    void AddQuad(int a, int b, int c, int d)
    {
        AddTriangle(a, b, c);
        AddTriangle(a, c, d);
    }

    SamplePrimitiveMesh Finish() { return std::move(m_Mesh); }

private:
    SamplePrimitiveMesh m_Mesh;
};

// A horizontal circle at height y, its first point repeated at the end so the texture wraps once; the
// normals point from `center` through each point (or are `normal` when given). Answers the first index.
int AddRing(MeshBuilder& mesh, float y, float radius, const Vector3f& center, float v, const Vector3f* normal = nullptr)
{
    int first = -1;
    for (int i = 0; i <= kRingSegments; ++i)
    {
        const float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(kRingSegments);
        const Vector3f position(radius * std::cos(angle), y, radius * std::sin(angle));
        const int index = mesh.AddVertex(position, normal != nullptr ? *normal : Normalize(position - center),
                                         static_cast<float>(i) / static_cast<float>(kRingSegments), v);
        first = first < 0 ? index : first;
    }
    return first;
}

// Quads between two rings made by AddRing.
void JoinRings(MeshBuilder& mesh, int lower, int upper)
{
    for (int i = 0; i < kRingSegments; ++i)
        mesh.AddQuad(lower + i, upper + i, upper + i + 1, lower + i + 1);
}

// Triangles from a single point to every segment of a ring.
void Fan(MeshBuilder& mesh, int apex, int ring)
{
    for (int i = 0; i < kRingSegments; ++i)
        mesh.AddTriangle(apex, ring + i, ring + i + 1);
}

// Rings of a sphere of the radius around height centerY, from latitude `from` to `to` (radians), joined to
// the ring before them when there is one; answers the last ring. v runs from vFrom to vTo.
int AddSphereRings(MeshBuilder& mesh, float centerY, float radius, float from, float to, float vFrom, float vTo,
                   int previousRing)
{
    const int kRings = 4;
    const Vector3f center(0.0f, centerY, 0.0f);
    int ring = previousRing;
    for (int i = 0; i <= kRings; ++i)
    {
        const float share = static_cast<float>(i) / static_cast<float>(kRings);
        const float latitude = from + (to - from) * share;
        const int next = AddRing(mesh, centerY + radius * std::sin(latitude), radius * std::cos(latitude), center,
                                 vFrom + (vTo - vFrom) * share);
        if (ring >= 0)
            JoinRings(mesh, ring, next);
        ring = next;
    }
    return ring;
}

// The primitives' meshes in the sizes they are made in: unit cube, sphere of diameter 1, capsule and
// cylinder of height 2 and radius 0.5, a 10 x 10 plane on the ground. Every face has its outward normals.
SamplePrimitiveMesh BuildPrimitiveMesh(const std::string& name)
{
    MeshBuilder mesh;
    if (name == "Cube.fbx")
    {
        // Four vertices a face, so each face keeps its own normal.
        const Vector3f normals[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                     Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
        for (const Vector3f& n : normals)
        {
            const Vector3f t = std::fabs(n.y) > 0.5f ? Vector3f(0, 0, 1) : Vector3f(0, 1, 0);
            const Vector3f s = Cross(n, t);
            const Vector3f c = n * 0.5f;
            const int a = mesh.AddVertex(c - s * 0.5f - t * 0.5f, n, 0.0f, 0.0f);
            const int b = mesh.AddVertex(c - s * 0.5f + t * 0.5f, n, 0.0f, 1.0f);
            const int d = mesh.AddVertex(c + s * 0.5f + t * 0.5f, n, 1.0f, 1.0f);
            const int e = mesh.AddVertex(c + s * 0.5f - t * 0.5f, n, 1.0f, 0.0f);
            mesh.AddQuad(a, b, d, e);
        }
    }
    else if (name == "New-Sphere.fbx")
    {
        const int bottom = mesh.AddVertex(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(0, -1, 0), 0.5f, 0.0f);
        const int first = AddRing(mesh, 0.5f * std::sin(-kPi * 0.4f), 0.5f * std::cos(-kPi * 0.4f),
                                  Vector3f(0, 0, 0), 0.1f);
        Fan(mesh, bottom, first);
        const int last = AddSphereRings(mesh, 0.0f, 0.5f, -kPi * 0.4f, kPi * 0.4f, 0.1f, 0.9f, first);
        const int top = mesh.AddVertex(Vector3f(0.0f, 0.5f, 0.0f), Vector3f(0, 1, 0), 0.5f, 1.0f);
        Fan(mesh, top, last);
    }
    else if (name == "New-Capsule.fbx")
    {
        const int bottom = mesh.AddVertex(Vector3f(0.0f, -1.0f, 0.0f), Vector3f(0, -1, 0), 0.5f, 0.0f);
        const int first = AddRing(mesh, -0.5f + 0.5f * std::sin(-kPi * 0.4f), 0.5f * std::cos(-kPi * 0.4f),
                                  Vector3f(0, -0.5f, 0), 0.05f);
        Fan(mesh, bottom, first);
        int ring = AddSphereRings(mesh, -0.5f, 0.5f, -kPi * 0.4f, 0.0f, 0.05f, 0.25f, first);
        ring = AddSphereRings(mesh, 0.5f, 0.5f, 0.0f, kPi * 0.4f, 0.75f, 0.95f, ring);
        const int top = mesh.AddVertex(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0, 1, 0), 0.5f, 1.0f);
        Fan(mesh, top, ring);
    }
    else if (name == "New-Cylinder.fbx")
    {
        // The caps and the side meet at an edge: the rings there are doubled, with the caps' normals and
        // the side's.
        const Vector3f down(0, -1, 0);
        const Vector3f up(0, 1, 0);
        const int bottom = mesh.AddVertex(Vector3f(0.0f, -1.0f, 0.0f), down, 0.5f, 0.0f);
        Fan(mesh, bottom, AddRing(mesh, -1.0f, 0.5f, Vector3f(0, 0, 0), 0.0f, &down));
        const int lower = AddRing(mesh, -1.0f, 0.5f, Vector3f(0, -1.0f, 0), 0.0f);
        const int upper = AddRing(mesh, 1.0f, 0.5f, Vector3f(0, 1.0f, 0), 1.0f);
        JoinRings(mesh, lower, upper);
        const int top = mesh.AddVertex(Vector3f(0.0f, 1.0f, 0.0f), up, 0.5f, 1.0f);
        Fan(mesh, top, AddRing(mesh, 1.0f, 0.5f, Vector3f(0, 0, 0), 1.0f, &up));
    }
    else if (name == "New-Plane.fbx")
    {
        const int side = 11;
        for (int z = -5; z <= 5; ++z)
            for (int x = -5; x <= 5; ++x)
                mesh.AddVertex(Vector3f(static_cast<float>(x), 0.0f, static_cast<float>(z)), Vector3f(0, 1, 0),
                               (x + 5) / 10.0f, (z + 5) / 10.0f);
        for (int z = 0; z + 1 < side; ++z)
            for (int x = 0; x + 1 < side; ++x)
            {
                const int a = z * side + x;
                mesh.AddQuad(a, a + side, a + side + 1, a + 1);
            }
    }
    return mesh.Finish();
}

// Copies the built mesh into the asset: positions first, then what belongs to each vertex.
void FillMesh(Mesh& mesh, const SamplePrimitiveMesh& built)
{
    mesh.SetVertices(built.positions.data(), built.positions.size());
    mesh.SetNormals(built.normals.data(), built.normals.size());
    mesh.SetUV(0, built.uv.data(), built.uv.size());
    mesh.SetIndices(built.triangles.data(), built.triangles.size(), 0, kPrimitiveTriangles,
                    kMeshIndices16Bit | kMeshRebuildCollision);
    mesh.RecalculateBounds();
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

// The built-in dynamic font "Arial.ttf": its face is read from the system's DejaVu Sans when the data is
// built and stored in the font, its texture is sized by the font when it loads.
const char* const kBuiltinFontFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kBuiltinFontSize = 16;
const int kBuiltinFontLocalID = 10102;
const int kBuiltinFontTextureLocalID = 10103;
const int kBuiltinFontMaterialLocalID = 10100;

bool ReadFontFace(const char* path, std::vector<char>& data)
{
    const int64_t length = GetFileLength(path);
    if (length <= 0)
        return false;
    data.resize(static_cast<size_t>(length));
    return ReadFromFile(path, data.data(), data.size());
}

// The font, its texture and its material, all under the name "Arial.ttf"; false when the face file is
// missing or unreadable.
bool AddBuiltinFont(DataFolderWriter& writer, std::vector<Object*>& made, std::map<std::string, Object*>& byName)
{
    std::vector<char> face;
    if (!ReadFontFace(kBuiltinFontFace, face))
    {
        LogMessageString(std::string("The built-in font's face could not be read from ") + kBuiltinFontFace, 0,
                         kSampleDataFile, __LINE__, kLogModeError);
        return false;
    }
    float lineSpacing = static_cast<float>(kBuiltinFontSize);
    float ascent = 0.0f;
    if (!MeasureFontFile(face, kBuiltinFontSize, lineSpacing, ascent))
    {
        LogMessageString(std::string("The built-in font's face does not open: ") + kBuiltinFontFace, 0,
                         kSampleDataFile, __LINE__, kLogModeError);
        return false;
    }
    Texture2D* texture = CreateAsset<Texture2D>(CLASS_Texture2D, "Arial.ttf", made);
    Halvo::Material* material = CreateAsset<Halvo::Material>(CLASS_Material, "Arial.ttf", made);
    Font* font = CreateAsset<Font>(CLASS_Font, "Arial.ttf", made);
    if (texture == nullptr || material == nullptr || font == nullptr)
        return false;
    material->SetShader(DynamicObjectCast<Shader>(byName["Font.shader"]));
    Halvo::SavedTexEnv mainTex;
    mainTex.texture = PPtr<Texture>(texture);
    material->GetSavedProperties().texEnvs[Glazework::PropertyNameToID("_MainTex")] = mainTex;
    // The built-in font material shows the built-in font's glyphs.
    if (Halvo::Material* fontMaterial = DynamicObjectCast<Halvo::Material>(byName["Font.mat"]))
        fontMaterial->GetSavedProperties().texEnvs[Glazework::PropertyNameToID("_MainTex")] = mainTex;
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(kBuiltinFontSize);
    font->SetLineSpacing(lineSpacing);
    font->SetAscent(ascent);
    font->SetFontNamesNoRebuild({"Arial"});
    font->SetFontData(face);
    font->SetTexture(texture);
    font->SetDefaultMaterial(material);
    if (!writer.AddBuiltinResource(*texture, kBuiltinFontTextureLocalID) ||
        !writer.AddBuiltinResource(*material, kBuiltinFontMaterialLocalID) ||
        !writer.AddBuiltinResource(*font, kBuiltinFontLocalID))
        return false;
    byName["Arial.ttf"] = font;
    return true;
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
            if (mesh != nullptr)
                FillMesh(*mesh, BuildPrimitiveMesh(resource.name));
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
    ok = AddBuiltinFont(writer, made, byName) && ok;
    // The built-in GUI skin's textures (the skin itself needs the scripting runtime).
    ok = AddSampleSkinTextures(writer, made, byName) && ok;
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

// The shape's own material: the built-in diffuse shader with the shape's colour. Null without the
// built-in resources.
Halvo::Material* CreateShapeMaterial(const SampleShape& shape, const std::map<std::string, Object*>& builtins,
                                     std::vector<Object*>& made)
{
    const std::map<std::string, Object*>::const_iterator shader = builtins.find("Normal-Diffuse.shader");
    if (shader == builtins.end())
        return nullptr;
    Halvo::Material* material = CreateAsset<Halvo::Material>(CLASS_Material, shape.name, made);
    if (material == nullptr)
        return nullptr;
    material->SetShader(DynamicObjectCast<Shader>(shader->second));
    SaveDiffuseProperties(*material);
    material->GetSavedProperties().colors[Glazework::PropertyNameToID("_Color")] =
        ColorRGBAf(shape.color[0], shape.color[1], shape.color[2], shape.color[3]);
    return material;
}

// A renderer showing a built-in mesh with its own material; without the built-in resources it has
// neither.
Halvo::GameObject* CreateShape(const SampleShape& shape, const std::map<std::string, Object*>& builtins,
                               Halvo::Material* material)
{
    const char* meshName = shape.meshName;
    Halvo::GameObject* gameObject =
        CreateGameObject(shape.name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    if (gameObject == nullptr)
        return nullptr;
    if (Transform* transform = ComponentOf<Transform>(*gameObject))
        transform->SetLocalPosition(Vector3f(shape.position[0], shape.position[1], shape.position[2]));
    const std::map<std::string, Object*>::const_iterator mesh = builtins.find(meshName);
    MeshFilter* filter = ComponentOf<MeshFilter>(*gameObject);
    if (filter != nullptr && mesh != builtins.end())
        filter->SetSharedMesh(PPtr<Mesh>(DynamicObjectCast<Mesh>(mesh->second)));
    Renderer* renderer = ComponentOf<Renderer>(*gameObject);
    if (renderer != nullptr && material != nullptr)
    {
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Halvo::Material>(material), 0);
    }
    return gameObject;
}

// The level's fog and ambient light.
RenderSettings* CreateSampleRenderSettings(std::vector<Object*>& made)
{
    RenderSettings* settings = static_cast<RenderSettings*>(
        Object::CreateByClassID(CLASS_RenderSettings, 0, kMemBaseObject, CreateAndRegister));
    if (settings == nullptr)
        return nullptr;
    made.push_back(settings);
    settings->Reset();
    const SampleRenderSettings& s = kSampleRenderSettings;
    settings->SetAmbientLight(ColorRGBAf(s.ambient[0], s.ambient[1], s.ambient[2], s.ambient[3]));
    settings->SetUseFog(s.fog);
    settings->SetFogMode(s.fogMode);
    settings->SetFogColor(ColorRGBAf(s.fogColor[0], s.fogColor[1], s.fogColor[2], s.fogColor[3]));
    settings->SetFogDensity(s.fogDensity);
    settings->SetLinearFogStart(s.linearFogStart);
    settings->SetLinearFogEnd(s.linearFogEnd);
    return settings;
}

Halvo::GameObject* CreateSampleLight()
{
    Halvo::GameObject* gameObject = CreateGameObject(kSampleLight.name, "Transform", "Light", nullptr);
    if (gameObject == nullptr)
        return nullptr;
    if (Transform* transform = ComponentOf<Transform>(*gameObject))
        transform->SetLocalEulerAngles(
            Vector3f(kSampleLight.eulerAngles[0], kSampleLight.eulerAngles[1], kSampleLight.eulerAngles[2]));
    if (Light* light = ComponentOf<Light>(*gameObject))
    {
        light->SetType(Light::kLightDirectional);
        light->SetColor(ColorRGBAf(kSampleLight.color[0], kSampleLight.color[1], kSampleLight.color[2],
                                   kSampleLight.color[3]));
        light->SetIntensity(kSampleLight.intensity);
    }
    return gameObject;
}

// The level's resource manager among what was made; null before it is made.
ResourceManager* FindMadeResourceManager(const std::vector<Object*>& made)
{
    ResourceManager* resources = nullptr;
    for (Object* object : made)
        if (object->GetClassID() == CLASS_ResourceManager)
            resources = static_cast<ResourceManager*>(object);
    return resources;
}

// The container's paths are lower case: scripts' paths are lowered before the lookup.
void AddLowerCasedResource(ResourceManager& resources, const char* name, Object* object)
{
    std::string path = name;
    for (char& c : path)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    resources.AddResource(path, object);
}

// A quad object at the position showing the mesh through the one material.
Halvo::GameObject* CreateQuadObject(const char* name, const float position[3], Mesh* mesh,
                                    Halvo::Material* material)
{
    Halvo::GameObject* gameObject = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    if (gameObject == nullptr)
        return nullptr;
    if (Transform* transform = ComponentOf<Transform>(*gameObject))
        transform->SetLocalPosition(Vector3f(position[0], position[1], position[2]));
    if (MeshFilter* filter = ComponentOf<MeshFilter>(*gameObject))
        filter->SetSharedMesh(PPtr<Mesh>(mesh));
    if (Renderer* renderer = ComponentOf<Renderer>(*gameObject))
    {
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Halvo::Material>(material), 0);
    }
    return gameObject;
}

// A square texture of one colour, without mip maps, among the level's shared assets.
Texture2D* CreateSolidTexture(DataFolderWriter& writer, std::vector<Object*>& made, const char* name, int size,
                              const uint8_t color[4])
{
    Texture2D* texture = CreateAsset<Texture2D>(CLASS_Texture2D, name, made);
    if (texture == nullptr || !texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1))
        return nullptr;
    uint8_t* texel = texture->GetRawImageData(0);
    for (int i = 0; i < size * size; ++i, texel += 4)
        std::memcpy(texel, color, 4);
    writer.AddSharedAsset(0, *texture);
    return texture;
}

// The checker quad: its mesh, texture and material go with the level's shared assets; the texture and the
// PNG text asset are listed in the resource manager under their paths for the script to load.
Halvo::GameObject* CreateTexturedQuad(DataFolderWriter& writer, std::vector<Object*>& made,
                                      const std::map<std::string, Object*>& builtins)
{
    const SampleTexturedQuad& quad = kSampleTexturedQuad;
    ResourceManager* resources = FindMadeResourceManager(made);
    const std::map<std::string, Object*>::const_iterator shader = builtins.find("Normal-Diffuse.shader");
    if (resources == nullptr || shader == builtins.end())
        return nullptr;

    Texture2D* texture = CreateAsset<Texture2D>(CLASS_Texture2D, quad.textureResource, made);
    Mesh* mesh = CreateAsset<Mesh>(CLASS_Mesh, "Sample Quad", made);
    Halvo::Material* material = CreateAsset<Halvo::Material>(CLASS_Material, quad.name, made);
    TextAsset* image = CreateAsset<TextAsset>(CLASS_TextAsset, quad.imageResource, made);
    if (texture == nullptr || mesh == nullptr || material == nullptr || image == nullptr ||
        !texture->InitTexture(quad.textureSize, quad.textureSize, kTexFormatRGBA32, Texture2D::kMipmapMask, 1))
        return nullptr;
    uint8_t* texel = texture->GetRawImageData(0);
    for (int y = 0; y < quad.textureSize; ++y)
        for (int x = 0; x < quad.textureSize; ++x, texel += 4)
            std::memcpy(texel, quad.cellColors[((x / quad.cellSize) + (y / quad.cellSize)) & 1], 4);
    texture->RebuildMipMap();
    FillMesh(*mesh, GetSampleQuadMesh());
    material->SetShader(DynamicObjectCast<Shader>(shader->second));
    SaveDiffuseProperties(*material);
    material->GetSavedProperties().texEnvs[Glazework::PropertyNameToID("_MainTex")].texture =
        PPtr<Texture>(texture);

    // A small picture of two colours, as the engine's own encoder writes it.
    Image picture(kTexFormatRGBA32, quad.imageSize[0], quad.imageSize[1]);
    for (int y = 0; y < quad.imageSize[1]; ++y)
        for (int x = 0; x < quad.imageSize[0]; ++x)
            picture.SetPixelRGBA(x, y, quad.cellColors[(x + y) & 1]);
    dynamic_array<uint8_t> png;
    if (!EncodeImageToPNG(picture, png))
        return nullptr;
    image->SetScriptText(TextAsset::ScriptString(reinterpret_cast<const char*>(png.data()), png.size(),
                                                 STLAllocator<char>(kMemTextAsset)));

    for (Object* asset : std::initializer_list<Object*>{texture, mesh, material, image})
        writer.AddSharedAsset(0, *asset);
    AddLowerCasedResource(*resources, quad.textureResource, texture);
    AddLowerCasedResource(*resources, quad.imageResource, image);
    return CreateQuadObject(quad.name, quad.position, mesh, material);
}

// The GUI texture's object; its texture goes with the level's shared assets.
Halvo::GameObject* CreateGUITexture(DataFolderWriter& writer, std::vector<Object*>& made)
{
    const SampleGUITexture& gui = kSampleGUITexture;
    Texture2D* texture = CreateSolidTexture(writer, made, "Sample Button", gui.textureSize, gui.color);
    if (texture == nullptr)
        return nullptr;
    Halvo::GameObject* gameObject = CreateGameObject(gui.name, "Transform", "GUITexture", nullptr);
    if (gameObject == nullptr)
        return nullptr;
    if (Transform* transform = ComponentOf<Transform>(*gameObject))
    {
        transform->SetLocalPosition(Vector3f(gui.position[0], gui.position[1], 0.0f));
        transform->SetLocalScale(Vector3f(gui.size[0], gui.size[1], 1.0f));
    }
    if (GUITexture* element = ComponentOf<GUITexture>(*gameObject))
        element->SetStoredTexture(texture);
    return gameObject;
}

// The sheet quad: the checker quad's mesh on a white diffuse material without a texture, and its
// picture as a PNG text asset under its resource path, for the sheet loader.
Halvo::GameObject* CreateSampleSheetQuad(DataFolderWriter& writer, std::vector<Object*>& made,
                                         const std::map<std::string, Object*>& builtins)
{
    const SampleSheetQuad& quad = kSampleSheetQuad;
    ResourceManager* resources = FindMadeResourceManager(made);
    const std::map<std::string, Object*>::const_iterator shader = builtins.find("Normal-Diffuse.shader");
    if (resources == nullptr || shader == builtins.end())
        return nullptr;
    Mesh* mesh = CreateAsset<Mesh>(CLASS_Mesh, "Sheet Quad Mesh", made);
    Halvo::Material* material = CreateAsset<Halvo::Material>(CLASS_Material, quad.name, made);
    TextAsset* picture = CreateAsset<TextAsset>(CLASS_TextAsset, "sample-sheet", made);
    if (mesh == nullptr || material == nullptr || picture == nullptr)
        return nullptr;
    FillMesh(*mesh, GetSampleQuadMesh());
    material->SetShader(DynamicObjectCast<Shader>(shader->second));
    SaveDiffuseProperties(*material);
    Image image(kTexFormatRGBA32, quad.pictureSize[0], quad.pictureSize[1]);
    for (int y = 0; y < quad.pictureSize[1]; ++y)
        for (int x = 0; x < quad.pictureSize[0]; ++x)
            image.SetPixelRGBA(x, y, quad.pictureColor);
    dynamic_array<uint8_t> png;
    if (!EncodeImageToPNG(image, png))
        return nullptr;
    picture->SetScriptText(TextAsset::ScriptString(reinterpret_cast<const char*>(png.data()), png.size(),
                                                   STLAllocator<char>(kMemTextAsset)));
    for (Object* asset : std::initializer_list<Object*>{mesh, material, picture})
        writer.AddSharedAsset(0, *asset);
    AddLowerCasedResource(*resources, quad.pictureResource, picture);
    return CreateQuadObject(quad.name, quad.position, mesh, material);
}

// The stick's picture, placed by its pixel inset alone.
Halvo::GameObject* CreateSampleMoveStick(DataFolderWriter& writer, std::vector<Object*>& made)
{
    const SampleMoveStick& stick = kSampleMoveStick;
    Texture2D* texture = CreateSolidTexture(writer, made, "Move Stick", stick.textureSize, stick.color);
    if (texture == nullptr)
        return nullptr;
    Halvo::GameObject* gameObject = CreateGameObject(stick.name, "Transform", "GUITexture", nullptr);
    if (gameObject == nullptr)
        return nullptr;
    if (Transform* transform = ComponentOf<Transform>(*gameObject))
        transform->SetLocalScale(Vector3f(0.0f, 0.0f, 1.0f));
    if (GUITexture* element = ComponentOf<GUITexture>(*gameObject))
    {
        element->SetStoredTexture(texture);
        element->SetPixelInset(Rectf(static_cast<float>(stick.inset[0]), static_cast<float>(stick.inset[1]),
                                     static_cast<float>(stick.inset[2]), static_cast<float>(stick.inset[3])));
    }
    return gameObject;
}

// The capsule the stick walks: its controller keeps the built-in capsule's size.
Halvo::GameObject* CreateSampleStickWalker(DataFolderWriter& writer, std::vector<Object*>& made,
                                           const std::map<std::string, Object*>& builtins)
{
    const SampleStickWalker& walker = kSampleStickWalker;
    const SampleShape shape = {walker.name, "New-Capsule.fbx",
                               {walker.position[0], walker.position[1], walker.position[2]},
                               {walker.color[0], walker.color[1], walker.color[2], walker.color[3]}};
    Halvo::Material* material = CreateShapeMaterial(shape, builtins, made);
    if (material != nullptr)
        writer.AddSharedAsset(0, *material);
    Halvo::GameObject* gameObject = CreateShape(shape, builtins, material);
    std::string error;
    if (gameObject != nullptr && AddComponentByName(*gameObject, "CharacterController", &error) == nullptr)
    {
        ErrorString("The stick walker has no character controller: " + error);
        return nullptr;
    }
    return gameObject;
}

void AddSampleScene(DataFolderWriter& writer, std::vector<Object*>& made,
                    const std::map<std::string, Object*>& builtins)
{
    std::vector<Halvo::GameObject*> gameObjects;
    for (const SampleCamera& description : kSampleCameras)
    {
        // The main camera draws the level's GUI elements and finds the one under the pointer.
        Halvo::GameObject* gameObject =
            gameObjects.empty() ? CreateGameObject(description.name, "Transform", "Camera", "GUILayer", nullptr)
                                : CreateGameObject(description.name, "Transform", "Camera", nullptr);
        if (gameObject == nullptr)
            continue;
        // Tagged as the main camera: the game's input dispatcher casts its rays through it.
        if (gameObjects.empty())
            gameObject->SetTag(kMainCameraTag);
        gameObjects.push_back(gameObject);
        if (Transform* transform = ComponentOf<Transform>(*gameObject))
        {
            transform->SetLocalPosition(
                Vector3f(description.position[0], description.position[1], description.position[2]));
            transform->SetLocalEulerAngles(Vector3f(description.eulerAngles[0], description.eulerAngles[1],
                                                    description.eulerAngles[2]));
        }
        Camera* camera = ComponentOf<Camera>(*gameObject);
        if (camera == nullptr)
            continue;
        camera->SetFieldOfView(description.fieldOfView);
        camera->SetNear(description.nearClip);
        camera->SetFar(description.farClip);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(
            ColorRGBAf(description.clearColor[0], description.clearColor[1], description.clearColor[2]));
        camera->SetNormalizedViewportRect(Rectf(description.viewport[0], description.viewport[1],
                                                description.viewport[2], description.viewport[3]));
        if (gameObjects.size() > 1)
            camera->SetDepth(static_cast<float>(gameObjects.size() - 1));
        if (std::string(description.name) != GetSampleSkinnedBar().cameraName)
            camera->SetCullingMask(~(1u << GetSampleSkinnedBar().layer));
    }
    // The text mesh goes into the level before the cameras.
    gameObjects.insert(gameObjects.begin(),
                       CreateSampleTextMesh(builtins.count("Font.mat") != 0 ? builtins.at("Font.mat") : nullptr));
    for (const SampleShape& shape : kSampleShapes)
    {
        Halvo::Material* material = CreateShapeMaterial(shape, builtins, made);
        if (material != nullptr)
            writer.AddSharedAsset(0, *material);
        gameObjects.push_back(CreateShape(shape, builtins, material));
    }
    AddSampleColliders(gameObjects);
    // The crate falls onto the floor's box.
    {
        const SampleShape crate = {kSampleCrateName, "Cube.fbx",
                                   {kSampleCratePosition[0], kSampleCratePosition[1], kSampleCratePosition[2]},
                                   {0.6f, 0.45f, 0.25f, 1.0f}};
        Halvo::Material* material = CreateShapeMaterial(crate, builtins, made);
        if (material != nullptr)
            writer.AddSharedAsset(0, *material);
        Halvo::GameObject* gameObject = CreateShape(crate, builtins, material);
        if (gameObject != nullptr && AddSampleCrateBody(*gameObject))
            gameObjects.push_back(gameObject);
    }
    // The batched cubes and the scripted mesh's object; the cubes share the first one's material.
    int meshObjectCount = 0;
    const SampleMeshObject* meshObjects = GetSampleMeshObjects(&meshObjectCount);
    Halvo::Material* sharedMaterial = nullptr;
    for (int i = 0; i < meshObjectCount; ++i)
    {
        const SampleMeshObject& object = meshObjects[i];
        Halvo::Material* material = object.sharesMaterial ? sharedMaterial : nullptr;
        if (material == nullptr)
        {
            material = CreateShapeMaterial(object.shape, builtins, made);
            if (material != nullptr)
                writer.AddSharedAsset(0, *material);
            if (object.sharesMaterial)
                sharedMaterial = material;
        }
        Halvo::GameObject* gameObject = CreateShape(object.shape, builtins, material);
        if (gameObject != nullptr)
            if (Transform* transform = ComponentOf<Transform>(*gameObject))
                transform->SetLocalScale(Vector3f(object.scale, object.scale, object.scale));
        gameObjects.push_back(gameObject);
    }
    // The spinner: a cube its Animation turns (SampleSpinner.h).
    Halvo::Material* spinnerMaterial = CreateShapeMaterial(GetSampleSpinner().shape, builtins, made);
    if (spinnerMaterial != nullptr)
        writer.AddSharedAsset(0, *spinnerMaterial);
    gameObjects.push_back(
        AddSampleSpinnerAnimation(writer, made, CreateShape(GetSampleSpinner().shape, builtins, spinnerMaterial)));
    // The walker: a character controller its script drops onto the floor (SampleWalker.h).
    gameObjects.push_back(CreateSampleWalker());
    gameObjects.push_back(CreateTexturedQuad(writer, made, builtins));
    AddSampleMeshCollider(gameObjects.back());
    gameObjects.push_back(CreateSampleLight());
    gameObjects.push_back(CreateGUITexture(writer, made));
    // The game's shared parts (SampleGameParts.h).
    gameObjects.push_back(CreateSampleSheetQuad(writer, made, builtins));
    gameObjects.push_back(CreateSampleMoveStick(writer, made));
    gameObjects.push_back(CreateSampleStickWalker(writer, made, builtins));
    AddSampleSkinnedBar(writer, made, builtins, gameObjects);
    AddSampleAudio(writer, made, gameObjects, kSampleCameras[0].name);
    // The fountain's particles bounce off the floor (SampleFountain.h).
    AddSampleFountain(writer, made, builtins, gameObjects);
    if (RenderSettings* settings = CreateSampleRenderSettings(made))
        writer.AddSceneObject(0, *settings);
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
    return {kEngineAssembly, kEditorAssembly, kGameFirstpassAssembly, kSampleScriptAssembly, kGameDialectAssembly};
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

bool AddSampleFolderBase(DataFolderWriter& writer, std::vector<Object*>& made, const SampleDataOptions& options,
                         std::map<std::string, Object*>& builtins)
{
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
                                             WriteMonoManagerData(options.assemblyNames.empty()
                                                                      ? SampleAssemblyNames()
                                                                      : options.assemblyNames)) &&
                 ok;
            continue;
        }
        if (classID == -1)
            continue;
        if (classID == CLASS_BuildSettings)
        {
            const std::vector<std::string> levels =
                options.buildLevels.empty() ? std::vector<std::string>{"Assets/Sample.scene"} : options.buildLevels;
            ok = writer.AddGlobalManagerData(slot, CLASS_BuildSettings, WriteBuildSettingsData(levels)) && ok;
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
        if (classID == CLASS_PlayerSettings && options.targetGlesGraphics >= 0)
            static_cast<PlayerSettings*>(manager)->SetTargetGlesGraphics(options.targetGlesGraphics);
        made.push_back(manager);
        ok = writer.AddGlobalManager(*manager, slot) && ok;
    }
    if (options.builtinResources)
        ok = AddBuiltinResources(writer, made, builtins) && ok;
    return ok;
}

void DestroySampleObjects(std::vector<Object*>& made)
{
    DestroyMade(made);
}

bool WriteSampleDataFolder(const std::string& dataFolder, const SampleDataOptions& options)
{
    RegisterAllEngineClasses();
    Object::InitializeAllClasses();
    InitializeManagerTable();
    Object::CallClassInitializers();

    DataFolderWriter writer;
    std::vector<Object*> made;
    std::map<std::string, Object*> builtins;
    bool ok = AddSampleFolderBase(writer, made, options, builtins);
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

SamplePrimitiveMesh GetSamplePrimitiveMesh(const std::string& meshName)
{
    return BuildPrimitiveMesh(meshName);
}

const SampleLight& GetSampleLight()
{
    return kSampleLight;
}

const SampleRenderSettings& GetSampleRenderSettings()
{
    return kSampleRenderSettings;
}

const SampleBuiltinResource* GetSampleBuiltinResources(int* count)
{
    *count = static_cast<int>(sizeof(kSampleBuiltinResources) / sizeof(kSampleBuiltinResources[0]));
    return kSampleBuiltinResources;
}

const SampleGUITexture& GetSampleGUITexture()
{
    return kSampleGUITexture;
}

const SampleSheetQuad& GetSampleSheetQuad()
{
    return kSampleSheetQuad;
}

const SampleMoveStick& GetSampleMoveStick()
{
    return kSampleMoveStick;
}

const SampleStickWalker& GetSampleStickWalker()
{
    return kSampleStickWalker;
}

const SampleTexturedQuad& GetSampleTexturedQuad()
{
    return kSampleTexturedQuad;
}

void GetSampleQuadTexel(int x, int y, uint8_t rgba[4])
{
    const SampleTexturedQuad& quad = kSampleTexturedQuad;
    const int* block = quad.block;
    const bool painted = x >= block[0] && x < block[0] + block[2] && y >= block[1] && y < block[1] + block[3];
    std::memcpy(rgba, painted ? quad.blockColor : quad.cellColors[((x / quad.cellSize) + (y / quad.cellSize)) & 1],
                4);
}

SamplePrimitiveMesh GetSampleQuadMesh()
{
    const float h = kSampleTexturedQuad.size * 0.5f;
    SamplePrimitiveMesh mesh;
    const Vector3f normal(0.0f, 0.0f, -1.0f);
    const float corners[4][4] = {{-h, -h, 0, 0}, {h, -h, 1, 0}, {h, h, 1, 1}, {-h, h, 0, 1}};
    for (const auto& c : corners)
    {
        mesh.positions.push_back(Vector3f(c[0], c[1], 0.0f));
        mesh.normals.push_back(normal);
        mesh.uv.push_back(Vector2f(c[2], c[3]));
    }
    // Clockwise seen from -z, where the normal faces.
    mesh.triangles = {0, 3, 2, 0, 2, 1};
    return mesh;
}
