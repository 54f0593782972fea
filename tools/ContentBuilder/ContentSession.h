#pragma once
// The state of one content build: the folder writer, what the build made, the built-ins by name, the
// resource container and its lower-case paths, and the first refusal. The authoring calls and the build
// share it; one build per process, main thread only.

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "tools/ContentBuilder/ContentGlyphs.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"

class ResourceManager;
class Shader;

// The resources file of the game's Data folder, as the container's references name it.
const char* const kContentResourcesFile = "resources.assets";

struct ContentSession
{
    DataFolderWriter writer;
    std::vector<Object*> made;
    std::map<std::string, Object*> builtins;
    ResourceManager* resources = nullptr;
    // Lower-case resource path -> the path as first given.
    std::map<std::string, std::string> resourcePaths;
    // Shaders stored from their text, by the text.
    std::map<std::string, Shader*> shaders;
    // Prefab roots in the order they were listed.
    std::vector<InstanceID> prefabRoots;
    // The last font atlas rendered, for the glyph and kerning calls that follow it.
    ContentGlyphAtlas glyphs;
    // While a pass runs: the file its loose objects go to, or the level of its scene.
    int levelIndex = -1;
};

// Null outside a build.
ContentSession* GetContentSession();
void SetContentSession(ContentSession* session);

// Lists the object in the resource container under the lower-cased path; false (the reason in *error) when
// the lower-case path is listed already.
bool AddContentResource(ContentSession& session, const std::string& path, Object& object, std::string* error);

// The authoring calls of HalvoContentAuthoring, for the runtime; once, before the builder assembly loads.
void RegisterContentAuthoringCalls();
