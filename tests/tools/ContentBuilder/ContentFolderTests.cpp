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

        struct Expected
        {
            const char* clip;
            float length;
            std::vector<std::string> events;
        };
        const Expected expected[] = {
            {"GateArrive", 1.0f, {"OpenGate"}},
            {"GateLeave", 1.0f, {"SetReady"}},
            {"IntroClose", 1.5f, {"FinishIntro", "StartCustomers"}},
            // The menu panel: its opening makes it pressable, its closing hides it.
            {"PanelOpen", 0.5f, {"OnOpened"}},
            {"PanelClose", 0.5f, {"OnClosed"}},
        };
        EXPECT_EQ(clips.size(), std::size(expected)) << "only the flows that need events have clips";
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
                EXPECT_EQ(events[i].functionName, want.events[i]) << want.clip << " event " << i;
                EXPECT_FLOAT_EQ(events[i].time, want.length) << want.clip << " event " << i;
            }
        }
        for (InstanceID id : loaded)
            DestroySingleObject(Object::FindLoadedObjectByID(id));
    }
    SetProjectFolder(previousFolder);
}
} // namespace
