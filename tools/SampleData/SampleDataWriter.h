#pragma once
// Writes the player's sample Data folder: "mainData" with every global manager of the build at local
// id slot + 1, a first level of a few game objects (two cameras, two mesh renderers with a material of
// their own each, a directional light and the level's render settings), and the built-in resources file
// with what the player loads by name (the primitives' meshes, the default and font materials and their
// shaders). Options leave slots out, write another manager class in a slot, or add
// scene objects, so tests can build broken folders with the same code.
//
// Registers the player's class list for its own use and cleans the class callbacks up again, so the
// engine can start afterwards in the same process. One thread, before the engine starts.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core-math/Vector2.h"
#include "core-math/Vector3.h"

class DataFolderWriter;
class Object;

struct SampleDataOptions
{
    // Slots written without an object.
    std::set<int> omittedSlots;
    // slot -> class id of the manager written there instead of the slot's own class.
    std::map<int, int> replacedSlots;
    // Adds more objects; what it makes goes into made and is destroyed after writing.
    std::function<void(DataFolderWriter& writer, std::vector<Object*>& made)> addObjects;
    // The cameras, cube and floor of the first level.
    bool sampleScene = true;
    // The built-in resources file (SampleBuiltinResources); the scene's meshes and material point into it.
    bool builtinResources = true;
    // The player settings' OpenGL ES version (1: ES 2.0, 0: ES 1.1); -1 keeps the default.
    int targetGlesGraphics = -1;
    // The MonoManager's assembly list; empty gives SampleAssemblyNames().
    std::vector<std::string> assemblyNames;
    // The build settings' level list (project paths); empty gives the sample's one level.
    std::vector<std::string> buildLevels;
};

// One camera of the sample level: its game object's name, normalised viewport rectangle (x, y, width,
// height from the bottom left), clear colour, world position and rotation (Euler angles in degrees, as
// Transform::SetLocalEulerAngles takes them), and its perspective (vertical field of view in degrees, near
// and far clip distances). Cameras draw in the listed order.
struct SampleCamera
{
    const char* name;
    float viewport[4];
    float clearColor[3];
    float position[3];
    float eulerAngles[3];
    float fieldOfView;
    float nearClip;
    float farClip;
};
// The cameras of the sample level, in drawing order.
const SampleCamera* GetSampleCameras(int* count);

// One mesh renderer of the sample level: its game object's name, the built-in mesh its filter names, its
// world position (no rotation, unit scale) and the main colour of its own material (the built-in diffuse
// shader, no texture), which the level's shared-assets file holds under the shape's name.
struct SampleShape
{
    const char* name;
    const char* meshName;
    float position[3];
    float color[4];
};
const SampleShape* GetSampleShapes(int* count);

// The sample level's directional light: its game object's name, rotation (Euler angles in degrees; the
// light shines along the rotated +z), colour and intensity.
struct SampleLight
{
    const char* name;
    float eulerAngles[3];
    float color[4];
    float intensity;
};
const SampleLight& GetSampleLight();

// The sample level's render settings: ambient light and fog (mode 1 linear, 2 exponential, 3 exponential
// squared).
struct SampleRenderSettings
{
    float ambient[4];
    bool fog;
    int fogMode;
    float fogColor[4];
    float fogDensity;
    float linearFogStart;
    float linearFogEnd;
};
const SampleRenderSettings& GetSampleRenderSettings();

// A built-in mesh of the sample resources as the folder stores it: positions, normals and uv (one of each
// per vertex) and triangles (three indices each, clockwise seen from the side the normals face, possibly
// none).
struct SamplePrimitiveMesh
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uv;
    std::vector<uint16_t> triangles;
};
// Empty for an unknown name.
SamplePrimitiveMesh GetSamplePrimitiveMesh(const std::string& meshName);

// The sample level's textured quad: a square standing upright at its centre, facing the main camera (its
// normal is -z), showing a checker texture of textureSize texels with cells of cellSize. The sample script
// loads the texture by its resource path, paints the block (x, y, width, height) in blockColor and applies
// it; it also loads imageResource, a text asset holding a PNG of imageSize, into a texture of its own.
// Colours are the stored bytes (r, g, b, a).
struct SampleTexturedQuad
{
    const char* name;
    float position[3];
    float size;
    int textureSize;
    int cellSize;
    uint8_t cellColors[2][4];
    int block[4];
    uint8_t blockColor[4];
    const char* textureResource;
    const char* imageResource;
    int imageSize[2];
};
const SampleTexturedQuad& GetSampleTexturedQuad();
// The texel (x, y) of the quad's texture as the script leaves it: the checker (cell (x + y) parity picks the
// colour), with the painted block over it.
void GetSampleQuadTexel(int x, int y, uint8_t rgba[4]);
// The quad's mesh: four corners around the origin, uv (0, 0) at the bottom left.
SamplePrimitiveMesh GetSampleQuadMesh();

// The sample level's GUI texture, drawn by the main camera's GUI layer (the first camera carries one): a
// game object of that name whose transform puts the texture's centre at position and its size at size (both
// shares of the camera's viewport, from the bottom left), showing a textureSize square texture of one
// colour (stored bytes r, g, b, a) at the element's default grey tint, which shows the texel as it is. The
// sample's button script on the same object logs its clicks.
struct SampleGUITexture
{
    const char* name;
    float position[2];
    float size[2];
    int textureSize;
    uint8_t color[4];
};
const SampleGUITexture& GetSampleGUITexture();

// One object of the sample built-in resources file.
struct SampleBuiltinResource
{
    const char* className;
    const char* name;
    int localIdentifier;
};
// What the sample built-in resources file holds besides the built-in shaders (GetBuiltinShaderTexts), by
// its built-in table names and local identifiers.
const SampleBuiltinResource* GetSampleBuiltinResources(int* count);

// The engine assembly the sample's MonoManager names (index 0 of its assembly list).
const char* const kEngineAssembly = "HalvoEngine.dll";
// Index 1 is the editor's assembly, which the player never loads; from index 2 on the game's assemblies,
// each loaded when its file is in the Managed folder: the first pass, the game scripts with the sample's
// (kSampleScriptAssembly) over it, then the script-dialect assembly.
const char* const kEditorAssembly = "HalvoEditor.dll";
const char* const kGameFirstpassAssembly = "Assembly-CSharp-firstpass.dll";
const char* const kSampleScriptAssembly = "Assembly-CSharp.dll";
const char* const kGameDialectAssembly = "Assembly-HalvoScript-firstpass.dll";
// kSampleScriptAssembly's index in SampleAssemblyNames().
const int kSampleScriptAssemblyIndex = 3;
// The assembly list of the sample's MonoManager, in its order.
std::vector<std::string> SampleAssemblyNames();
// The stored form of a MonoManager with no script references and these assembly file names.
std::vector<uint8_t> WriteMonoManagerData(const std::vector<std::string>& assemblyNames);

// The part every Data folder of the build shares, for this tool and others: every global manager slot of
// the options (the MonoManager and BuildSettings from their stored forms) and, with builtinResources, the
// built-in resources file, whose objects come back by built-in name. What it makes goes into made. Needs
// the engine classes registered and initialised; false (logged) when something could not be made or added.
bool AddSampleFolderBase(DataFolderWriter& writer, std::vector<Object*>& made, const SampleDataOptions& options,
                         std::map<std::string, Object*>& builtins);
// Destroys what the writing code made (game objects with their hierarchies) and clears the list.
void DestroySampleObjects(std::vector<Object*>& made);

// False (logged) when the folder could not be written.
bool WriteSampleDataFolder(const std::string& dataFolder,
                           const SampleDataOptions& options = SampleDataOptions());
