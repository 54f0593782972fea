#pragma once
// The game's content build: starts the scripting runtime over the Data folder's Managed folder (the game
// assemblies must be there), registers the authoring calls, loads the builder assembly, runs its resources
// builders and then one builder per scene of the names table's list, and writes the folder: each scene as
// its level with its own shared assets, prefabs and named assets in the resources file listed by the
// resource container, a script asset for every behaviour class of the game assemblies and the MonoManager
// listing them, the build settings with the scene list, the global managers and built-ins the sample
// folder has, and a manifest of each scene's objects by class ("ContentManifest.txt").
//
// Strict: a builder that throws, a scene without a builder, a builder outside the list, a reference to an
// object the folder does not hold (a root's link to its build holder aside), or two resource paths equal in
// lower case refuse the build, logged naming the scene, object and field. One build per process.

#include <functional>
#include <string>
#include <vector>

class DataFolderWriter;

struct ContentBuildOptions
{
    std::string dataFolder;
    // The builder assembly (GameContent.dll) to run.
    std::string builderAssembly;
    // The probe folder: the builders add the probe scene's checks (ContentRunner.Probe is set).
    bool probe = false;
    // When not empty, only these scenes of the list are built (after the resources, in list order) and
    // checked, and nothing is written: a check of the content a scene's own builder and checks refuse.
    std::vector<std::string> scenes;
    // Called with the filled writer just before the folder is written (benchmarks time its Build); false
    // refuses the build.
    std::function<bool(DataFolderWriter& writer)> beforeWrite;
};

// 0 when the folder was written, 1 when the build was refused (logged).
int BuildGameContent(const ContentBuildOptions& options);

// The probe folder's extra assemblies, which its Managed folder must hold.
const char* const kContentProbeRunnerAssembly = "HalvoCaseRunner.dll";
const char* const kContentProbeAssembly = "GameContentProbe.dll";

// The manifest's file name in the Data folder.
const char* const kContentManifestFile = "ContentManifest.txt";
