/*
 * Turns a fixed list of class name, identifier and asset name into a sorted table of built-in
 * assets that carry instance ids. Initialisation resolves each row's class name to a class id,
 * asks the persistent manager for the instance id of that identifier in the resource file, and
 * sorts once at the end. The table is one function-local static shared by the initialise and
 * cleanup functions, and its flag decides whether a fill takes place. Cleanup resets that flag, so
 * the pair can be run again in the same process.
 */
#include "Runtime/Misc/BuiltinResourceTable.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Serialize/PersistentManager.h"

// Also the path under which each row's instance id is requested, so a change here changes the file
// that all the ids refer to.
const char* const kBuiltinResourcesPath = "Library/halvo default resources";
const char* const kBuiltinResourcesDataFolderName = "halvo default resources";

namespace
{
// The compile-time form of an entry. It holds no class id or instance id, because both are only
// looked up when the table is filled.
struct BuiltinResourceRow
{
    // Must match a registered class name or an entry of kClassIDTable exactly, including case,
    // since the fallback compares with strcmp.
    const char* className;
    // Picks the object inside the resource file, so it has to agree with the file's contents. The
    // order of the rows is free because the finished table is sorted.
    int32_t localIdentifier;
    const char* name;
};

// One name may stand for several objects of different classes ("Arial.ttf": font, texture, material).
const BuiltinResourceRow kBuiltinResourceRows[] = {
    {"Shader", 6, "Normal-VertexLit.shader"},
    {"Shader", 1, "Normal-DiffuseFast.shader"},
    {"Shader", 7, "Normal-Diffuse.shader"},
    {"Shader", 2, "Normal-Bumped.shader"},
    {"Shader", 3, "Normal-Glossy.shader"},
    {"Shader", 4, "Normal-BumpSpec.shader"},
    {"Shader", 5, "Normal-DiffuseDetail.shader"},
    {"Shader", 14, "Illumin-VertexLit.shader"},
    {"Shader", 10, "Illumin-Diffuse.shader"},
    {"Shader", 11, "Illumin-Bumped.shader"},
    {"Shader", 12, "Illumin-Glossy.shader"},
    {"Shader", 13, "Illumin-BumpSpec.shader"},
    {"Shader", 24, "Reflect-VertexLit.shader"},
    {"Shader", 25, "Reflect-BumpNolight.shader"},
    {"Shader", 20, "Reflect-Diffuse.shader"},
    {"Shader", 21, "Reflect-Bumped.shader"},
    {"Shader", 26, "Reflect-BumpVertexLit.shader"},
    {"Shader", 22, "Reflect-Glossy.shader"},
    {"Shader", 23, "Reflect-BumpSpec.shader"},
    {"Shader", 34, "Alpha-VertexLit.shader"},
    {"Shader", 30, "Alpha-Diffuse.shader"},
    {"Shader", 31, "Alpha-Bumped.shader"},
    {"Shader", 32, "Alpha-Glossy.shader"},
    {"Shader", 33, "Alpha-BumpSpec.shader"},
    {"Shader", 50, "AlphaTest-VertexLit.shader"},
    {"Shader", 51, "AlphaTest-Diffuse.shader"},
    {"Shader", 52, "AlphaTest-Bumped.shader"},
    {"Shader", 53, "AlphaTest-Glossy.shader"},
    {"Shader", 54, "AlphaTest-BumpSpec.shader"},
    {"Shader", 8, "Normal-Parallax.shader"},
    {"Shader", 9, "Normal-ParallaxSpec.shader"},
    {"Shader", 15, "Illumin-Parallax.shader"},
    {"Shader", 16, "Illumin-ParallaxSpec.shader"},
    {"Shader", 27, "Reflect-Parallax.shader"},
    {"Shader", 28, "Reflect-ParallaxSpec.shader"},
    {"Shader", 35, "Alpha-Parallax.shader"},
    {"Shader", 36, "Alpha-ParallaxSpec.shader"},
    {"Shader", 60, "Shadow-ScreenBlur.shader"},
    {"Shader", 61, "Camera-DepthTexture.shader"},
    {"Shader", 62, "Camera-DepthNormalTexture.shader"},
    {"Shader", 63, "Internal-PrePassLighting.shader"},
    {"Shader", 64, "Internal-PrePassCollectShadows.shader"},
    {"Shader", 65, "Internal-CombineDepthNormals.shader"},
    {"Shader", 66, "Internal-BlitCopy.shader"},
    {"Shader", 67, "Shadow-ScreenBlurRotated.shader"},
    {"Shader", 68, "Internal-Clear.shader"},
    {"Shader", 100, "Decal.shader"},
    {"Shader", 101, "Flare.shader"},
    {"Shader", 102, "Internal-Flare.shader"},
    {"Shader", 103, "skybox cubed.shader"},
    {"Shader", 104, "skybox.shader"},
    {"Shader", 105, "Internal-Halo.shader"},
    {"Shader", 200, "Particle Add.shader"},
    {"Shader", 201, "Particle AddMultiply.shader"},
    {"Shader", 202, "Particle AddSmooth.shader"},
    {"Shader", 203, "Particle Alpha Blend.shader"},
    {"Shader", 205, "Particle Multiply.shader"},
    {"Shader", 206, "Particle MultiplyDouble.shader"},
    {"Shader", 207, "Particle Premultiply Blend.shader"},
    {"Shader", 208, "Particle VertexLit Blended.shader"},
    {"Shader", 9000, "Internal-GUITextureClip.shader"},
    {"Shader", 9001, "Internal-GUITextureClipText.shader"},
    {"Shader", 9002, "Internal-GUITexture.shader"},
    {"Shader", 9003, "Internal-GUITextureBlit.shader"},
    {"Shader", 10101, "Font.shader"},
    {"Texture2D", 10001, "Soft.psd"},
    {"Texture2D", 10103, "Arial.ttf"},
    {"Texture2D", 10300, "Default-Particle.psd"},
    {"Texture2D", 10401, "EscToExit_back.png"},
    {"Texture2D", 10402, "EscToExit_text.png"},
    {"Texture2D", 10411, "WarningSign.psd"},
    {"Texture2D", 11001, "GameSkin/box.png"},
    {"Texture2D", 11002, "GameSkin/button active.png"},
    {"Texture2D", 11003, "GameSkin/button hover.png"},
    {"Texture2D", 11004, "GameSkin/button on hover.png"},
    {"Texture2D", 11005, "GameSkin/button on.png"},
    {"Texture2D", 11006, "GameSkin/button.png"},
    {"Texture2D", 11007, "GameSkin/horizontal scrollbar thumb.png"},
    {"Texture2D", 11008, "GameSkin/horizontal scrollbar.png"},
    {"Texture2D", 11009, "GameSkin/horizontalslider.png"},
    {"Texture2D", 11010, "GameSkin/slider thumb active.png"},
    {"Texture2D", 11011, "GameSkin/slider thumb.png"},
    {"Texture2D", 11012, "GameSkin/slidert humb hover.png"},
    {"Texture2D", 11013, "GameSkin/toggle active.png"},
    {"Texture2D", 11014, "GameSkin/toggle hover.png"},
    {"Texture2D", 11015, "GameSkin/toggle on hover.png"},
    {"Texture2D", 11016, "GameSkin/toggle on.png"},
    {"Texture2D", 11017, "GameSkin/toggle on active.png"},
    {"Texture2D", 11018, "GameSkin/toggle.png"},
    {"Texture2D", 11019, "GameSkin/vertical scrollbar thumb.png"},
    {"Texture2D", 11020, "GameSkin/vertical scrollbar.png"},
    {"Texture2D", 11021, "GameSkin/verticalslider.png"},
    {"Texture2D", 11022, "GameSkin/window on.png"},
    {"Texture2D", 11023, "GameSkin/window.png"},
    {"Texture2D", 11024, "GameSkin/textfield.png"},
    {"Texture2D", 11025, "GameSkin/textfield on.png"},
    {"Texture2D", 11026, "GameSkin/textfield hover.png"},
    {"Material", 10100, "Arial.ttf"},
    {"Material", 10301, "Default-Particle.mat"},
    {"Material", 10302, "Default-Diffuse.mat"},
    // The GUI text's material when it has none of its own.
    {"Material", 10104, "Font.mat"},
    {"Font", 10102, "Arial.ttf"},
    {"Mesh", 10202, "Cube.fbx"},
    {"Mesh", 10206, "New-Cylinder.fbx"},
    {"Mesh", 10207, "New-Sphere.fbx"},
    {"Mesh", 10208, "New-Capsule.fbx"},
    {"Mesh", 10209, "New-Plane.fbx"},
    {"Mesh", 10200, "Sphere.fbx"},
    {"Mesh", 10203, "Cylinder.fbx"},
    {"Mesh", 10204, "Plane.fbx"},
    {"Mesh", 10205, "Capsule.fbx"},
    {"MonoBehaviour", 11000, "GameSkin/GameSkin.guiskin"},
    {"MonoScript", 11998, "DeveloperConsole"},
    {"MonoScript", 11999, "UserAuthorizationDialog"},
    {"MonoScript", 12000, "Terrain"},
    {"MonoScript", 12001, "GUISkin"},
};

// A class not registered in this build keeps its engine id, so its rows still name the right objects.
int BuiltinClassID(const char* className)
{
    // The registry is asked first, and -1 is its answer for a name it doesn't know.
    const int classID = Object::StringToClassID(className);
    if (classID != -1)
        return classID;
    // A linear scan is enough here: it runs only for unregistered classes, at most once per row
    // during a fill.
    for (const ClassIDEntry& entry : kClassIDTable)
    {
        if (std::strcmp(entry.name, className) == 0)
            return entry.classID;
    }
    // Neither source knows the name. The caller doesn't filter this value, so such a row enters
    // the table with class id -1.
    return -1;
}
} // namespace

// The sort order of the table. A binary search over the entries has to compare in this same order,
// name first and class id second.
bool operator<(const BuiltinResource& lhs, const BuiltinResource& rhs)
{
    // Case and punctuation count: "skybox cubed.shader" sorts before "skybox.shader", because at
    // the first difference the space (32) is less than the dot (46).
    const int byName = std::strcmp(lhs.name, rhs.name);
    if (byName != 0)
        return byName < 0;
    // Separates entries that share a name, such as the three "Arial.ttf" rows, which end up next
    // to each other in ascending class id.
    return lhs.classID < rhs.classID;
}

BuiltinResourceTable& GetResourceManager()
{
    // Constructed on the first call, so it doesn't depend on the initialisation order of globals
    // in other source files. Later calls return the same object.
    static BuiltinResourceTable table;
    return table;
}

void InitializeBuiltinResources()
{
    BuiltinResourceTable& table = GetResourceManager();
    // Without this check a second call would append every row again. CleanupBuiltinResources
    // clears the flag, after which a call fills the table anew.
    if (table.initialised)
        return;
    table.resourceFile = kBuiltinResourcesPath;
    // Set before the rows are resolved, so a nested call during the fill returns at once. The
    // entries are complete and sorted only when this function returns.
    table.initialised = true;
    PersistentManager& persistentManager = GetPersistentManager();
    // One slot per row, so the push_back calls below never reallocate.
    table.resources.reserve(sizeof(kBuiltinResourceRows) / sizeof(kBuiltinResourceRows[0]));
    for (const BuiltinResourceRow& row : kBuiltinResourceRows)
    {
        BuiltinResource resource;
        // Copies only the pointer. The text is a string literal, so it outlives the table and
        // needs no freeing.
        resource.name = row.name;
        resource.classID = BuiltinClassID(row.className);
        resource.localIdentifier = row.localIdentifier;
        // The class plays no part in this lookup. For "Cube.fbx" it asks for identifier 10202 in
        // "Library/halvo default resources", so the identifier alone has to tell the file's
        // objects apart.
        resource.instanceID =
            persistentManager.GetInstanceIDFromPathAndFileID(table.resourceFile, row.localIdentifier);
        table.resources.push_back(resource);
    }
    // Sorting once after the loop is cheaper than keeping the order on each insertion. std::sort
    // isn't stable, but that matters only for rows equal in both name and class id.
    std::sort(table.resources.begin(), table.resources.end());
}

void CleanupBuiltinResources()
{
    BuiltinResourceTable& table = GetResourceManager();
    // Invalidates pointers and iterators to entries. The vector keeps its capacity, so a later
    // fill can reuse the memory.
    table.resources.clear();
    table.resourceFile.clear();
    // Lets the next InitializeBuiltinResources run in full and request the instance ids again.
    table.initialised = false;
}
