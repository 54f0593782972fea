#pragma once
// What the game's case hosts share: a user folder of the run's own (the saved game, the player preferences
// and the persistent data start empty and are removed at the end), the classes of the game's scenes (sound
// over the kit's silent output, legacy animation, text and object resources, colliders and bodies,
// renderers that hear their transforms, text meshes, GUI layers, materials made from shader text), their
// managers, the mouse the touch table drives, and the world playing.

#include <string>

#include <mono/metadata/object.h>

#include "tests/External/glazework/Builder/FakeShaderDevice.h"
#include "tests/Managed/ManagedCaseHost.h"

class AudioManager;
class ResourceManager;
struct ScriptingObjectWrapper;

class GameSceneCaseHost : public ManagedCaseHost
{
protected:
    // The messages are numbered before the base binds the game's scripts, so each script's table holds its
    // engine messages (a body reports contacts only to an object that takes them).
    void SetUpGameScene(const char* folderName);
    void TearDownGameScene();

    std::string m_UserRoot;
    AudioManager* m_Audio = nullptr;
    // The shaders' device while materials are made.
    FakeShaderDevice m_ShaderDevice;
};

// Natives a host registers under its managed class's names.
namespace GameSceneServices
{
// A text asset or an object the case made (a stored customer, a dish) under a resource path, as a prefab
// would be; the container's paths are lower case, as scripts' paths are lowered before the look-up.
MonoBoolean AddTextResource(MonoString* path, MonoString* text);
MonoBoolean AddObjectResource(MonoString* path, ScriptingObjectWrapper* object);
// A case's template hierarchy stands in for a prefab of the resources file: persistent, so searches of the
// scene pass it by as they pass real prefabs.
MonoBoolean MarkAsPrefab(ScriptingObjectWrapper* object);
// The one-shots a source is playing over its clip (-1 for no source), and their clips' names in the order
// they started, comma-separated.
int OneShots(ScriptingObjectWrapper* source);
MonoString* OneShotClips(ScriptingObjectWrapper* source);
MonoString* UserRoot();
} // namespace GameSceneServices
