// The game's Data folder as the build writes it, read back file by file: the floor's legacy clips carry the
// events their flows need, at their ends and in order.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"

namespace
{
// The floor is the second scene of the build list: level 1, whose assets are its shared assets.
const int kFloorLevel = 1;

TEST(ContentFolder, TheFloorsClipsCarryTheirFlowsEvents)
{
    RegisterAllEngineClasses();
    Object::InitializeAllClasses();
    InitializeManagerTable();
    Object::CallClassInitializers();
    const std::string previousFolder = GetProjectFolder();
    SetProjectFolder(HALVO_GAME_DATA);
    std::vector<InstanceID> loaded;
    {
        PathNamePersistentManager manager(2);
        manager.SetPathRemap(kBuiltinResourcesPath, DataFolderBuiltinResourcesPath(HALVO_GAME_DATA));
        dynamic_array<int32_t> pathIDs;
        dynamic_array<InstanceID> ids;
        ASSERT_EQ(manager.LoadFileCompletely(DataFolderSharedAssetsFileName(kFloorLevel), pathIDs, ids, -1, false,
                                             nullptr),
                  0);
        manager.IntegrateAllThreadedObjects();
        std::map<std::string, AnimationClip*> clips;
        for (InstanceID id : ids)
        {
            loaded.push_back(id);
            if (AnimationClip* clip = DynamicObjectCast<AnimationClip>(Object::FindLoadedObjectByID(id)))
                clips[clip->GetName()] = clip;
        }

        struct Event
        {
            std::string function;
            float time;
        };
        struct Expected
        {
            const char* clip;
            float length;
            std::vector<Event> events;
        };
        // The gate's lights start with its arrival; its third clip and the lights' own clips carry nothing.
        const Expected expected[] = {
            {"GateArrive", 1.0f, {{"PlayLights", 0.0f}, {"OpenGate", 1.0f}}},
            {"GateLeave", 1.0f, {{"SetReady", 1.0f}}},
            {"GateWave", 1.0f, {}},
            {"GateLight", 0.5f, {}},
            {"IntroClose", 1.5f, {{"EmitStartParticles", 0.0f}, {"FinishIntro", 1.5f}, {"StartCustomers", 1.5f}}},
            // The title held over the floor, the host's clips switching its parts, the bell's.
            {"IntroPlay", 1.0f, {{"PlayBannerFromStart", 0.0f}}},
            {"HostIdle", 1.0f, {{"ShowFront", 1.0f}, {"PlayGroupFirst", 1.0f}, {"PlayPoseFirst", 1.0f}, {"RefreshPose", 1.0f}}},
            {"HostGreeting", 1.0f, {{"ShowBack", 1.0f}, {"PlayGroupSecond", 1.0f}, {"PlayPoseSecond", 1.0f}, {"HideBack", 1.0f}}},
            {"BellWake", 0.5f, {}},
            {"BellRest", 0.5f, {}},
            // The menu panel: its opening makes it pressable, its closing hides it.
            {"PanelOpen", 0.5f, {{"OnOpened", 0.5f}}},
            {"PanelClose", 0.5f, {{"OnClosed", 0.5f}}},
        };
        EXPECT_GE(clips.size(), sizeof(expected) / sizeof(expected[0])) << "the flows' clips";
        for (const Expected& want : expected)
        {
            AnimationClip* clip = clips[want.clip];
            ASSERT_NE(clip, nullptr) << want.clip;
            EXPECT_EQ(clip->GetAnimationType(), 1) << want.clip << " is a legacy clip";
            float start = 0.0f;
            float stop = 0.0f;
            clip->GetRange(start, stop);
            EXPECT_FLOAT_EQ(start, 0.0f) << want.clip;
            EXPECT_FLOAT_EQ(stop, want.length) << want.clip;
            const AnimationClip::Events& events = clip->GetEvents();
            ASSERT_EQ(events.size(), want.events.size()) << want.clip;
            for (size_t i = 0; i < events.size(); ++i)
            {
                EXPECT_EQ(events[i].functionName, want.events[i].function) << want.clip << " event " << i;
                EXPECT_FLOAT_EQ(events[i].time, want.events[i].time) << want.clip << " event " << i;
            }
        }
        for (InstanceID id : loaded)
            DestroySingleObject(Object::FindLoadedObjectByID(id));
    }
    SetProjectFolder(previousFolder);
}
} // namespace
