// libFuzzer target for files of the player's real classes: the engine starts as the player does (every
// class registered, the global managers of a sample Data folder loaded), then every input is written to
// a file and loaded whole through the path-name persistent manager, its objects integrated (registered
// and woken through the awake queue) and destroyed again, and the file closed.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/fuzz/FuzzerSetup.h"
#include "tools/SampleData/SampleDataWriter.h"

namespace
{
std::string gFolder;
std::string gInputPath;
std::set<InstanceID> gEngineObjects;


std::set<InstanceID> LoadedObjectIDs()
{
    dynamic_array<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(CLASS_Object, &ids, true);
    return std::set<InstanceID>(ids.begin(), ids.end());
}

// Everything the input brought (or made while waking) goes again; the engine's own objects stay.
void DestroyInputObjects()
{
    const std::set<InstanceID> loaded = LoadedObjectIDs();
    for (int pass = 0; pass < 2; ++pass)
    {
        for (InstanceID id : loaded)
        {
            if (gEngineObjects.count(id) != 0)
                continue;
            Object* object = Object::FindLoadedObjectByID(id);
            if (object == nullptr)
                continue;
            // Game objects first, so their components go with them as in a scene change.
            const bool gameObject = DynamicObjectCast<Halvo::GameObject>(object) != nullptr;
            if (pass == 0 && gameObject)
                DestroyObjectChecked(object);
            else if (pass == 1)
                DestroySingleObject(object);
        }
    }
}
// Every texture the input brought is uploaded again and read whole: what the loader kept must match
// its fields.
void ReadLoadedTextures()
{
    dynamic_array<Object*> textures(kMemTextureTemp);
    Object::FindObjectsOfType(CLASS_Texture2D, &textures, false);
    for (Object* object : textures)
    {
        if (gEngineObjects.count(object->GetInstanceID()) != 0)
            continue;
        Texture2D* texture = static_cast<Texture2D*>(object);
        texture->UploadToGfxDevice(true);
        if (!texture->HasCPUCopy())
            continue;
        const int width = texture->GetDataWidth();
        const int height = texture->GetDataHeight();
        std::vector<ColorRGBAf> colors(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int image = 0; image < texture->GetImageCount(); ++image)
            texture->GetPixels(0, 0, width, height, 0, colors.data(), image);
        texture->GetPixel(0, width, -height);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsetup::InitializeFuzzerThread();
    // Every input is written to a file.
    const std::string folder = fuzzsetup::MakeFuzzFolder("engine");
    // No job-scheduler workers: nothing here uses them, and every leak check stops all threads.
    SetProcessorCountOverride(1);
    const std::string dataFolder = AppendPathName(folder, "Data");
    if (!WriteSampleDataFolder(dataFolder) || !PlayerInitEngineNoGraphics(dataFolder, folder) ||
        !PlayerInitEngineGraphics())
        std::abort();
    gInputPath = AppendPathName(folder, "input.assets");
    gFolder = folder;
    std::atexit([] { DeleteFileOrDirectoryRecursive(gFolder); });
    gEngineObjects = LoadedObjectIDs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteBytesToFile(data, size, gInputPath))
        std::abort();
    PersistentManager& manager = GetPersistentManager();
    dynamic_array<int32_t> pathIDs;
    dynamic_array<InstanceID> instanceIDs;
    if (manager.LoadFileCompletely(gInputPath, pathIDs, instanceIDs, -1, false, nullptr) == 0)
    {
        if (pathIDs.size() != instanceIDs.size())
            std::abort();
        manager.IntegrateAllThreadedObjects();
        ReadLoadedTextures();
    }
    DestroyInputObjects();
    // Closes the input and whatever it referred to; the next input is read afresh.
    manager.UnloadUnusedStreams();
    return 0;
}
