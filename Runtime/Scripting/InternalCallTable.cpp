#include "Runtime/Scripting/InternalCallTable.h"

#include <vector>

#include <mono/metadata/loader.h>

#include "Runtime/ExportGenerated/ControllerColliderHitConversion.h"
#include "Runtime/ExportGenerated/GameCenterBindings.h"

namespace
{
struct GroupSource
{
    InternalCallGroup (*group)();
    // The group's natives may wait for a thread that runs scripts (the social platform's completions) in
    // ways the engine does not bracket (its locks and the audio kit's releases are): they keep the
    // runtime's switch to the GC-safe state around the call, so a collection that thread starts does not
    // wait for this one.
    bool mayWaitForScriptThread;
};

const GroupSource kGroups[] = {
    {&GetBehaviourInternalCalls, false}, {&GetTimeInternalCalls, false}, {&GetRandomInternalCalls, false},
    {&GetDebugInternalCalls, false}, {&GetObjectInternalCalls, false}, {&GetComponentInternalCalls, false},
    {&GetGameObjectInternalCalls, false}, {&GetTransformInternalCalls, false}, {&GetMathInternalCalls, false},
    {&GetGradientInternalCalls, false}, {&GetCameraInternalCalls, false}, {&GetRenderLayerInternalCalls, false},
    {&GetScreenInternalCalls, false}, {&GetFontInternalCalls, false}, {&GetRenderTextureInternalCalls, false},
    {&GetTextureInternalCalls, false}, {&GetMeshInternalCalls, false}, {&GetMaterialInternalCalls, false},
    {&GetPhysicsInternalCalls, false}, {&GetSkinnedMeshRendererInternalCalls, false},
    {&GetParticleInternalCalls, false}, {&GetRendererInternalCalls, false}, {&GetInputInternalCalls, false},
    {&GetApplicationInternalCalls, false}, {&GetAssetInternalCalls, false}, {&GetAudioInternalCalls, false},
    {&GetGUIInternalCalls, false}, {&GetGUIStyleInternalCalls, false}, {&GetWWWInternalCalls, false},
    {&GetGameCenterInternalCalls, true}, {&GetAnimationInternalCalls, false},
    {&GetLegacyAnimationInternalCalls, false}, {&GetAnimatorInternalCalls, false},
    {&GetBehaviourPassInternalCalls, false},
};

struct Table
{
    std::vector<InternalCallEntry> entries;
    std::vector<bool> mayWait;
};

const Table& AllEntries()
{
    static const Table table = []
    {
        Table all;
        for (const GroupSource& source : kGroups)
        {
            const InternalCallGroup part = source.group();
            all.entries.insert(all.entries.end(), part.entries, part.entries + part.count);
            all.mayWait.insert(all.mayWait.end(), part.count, source.mayWaitForScriptThread);
        }
        return all;
    }();
    return table;
}
} // namespace

const InternalCallEntry* GetAllInternalCalls(size_t* count)
{
    const std::vector<InternalCallEntry>& entries = AllEntries().entries;
    if (count != nullptr)
        *count = entries.size();
    return entries.data();
}

void RegisterAllScriptingInternalCalls()
{
    // The social platform's callbacks reach the runtime that registers its calls.
    InstallGameCenterScripting();
    // Controller hits reach scripts as managed objects of the engine assembly.
    InstallControllerColliderHitConversion();
    // The runtime copies each name into its own table under its loader lock. The natives read and write
    // managed memory, which is sound only in the GC-unsafe state the managed caller is in: they are
    // registered without the runtime's switch to the safe state, which also cost more than most natives.
    const Table& table = AllEntries();
    for (size_t i = 0; i < table.entries.size(); ++i)
    {
        if (table.mayWait[i])
            mono_add_internal_call(table.entries[i].name, table.entries[i].function);
        else
            mono_dangerous_add_raw_internal_call(table.entries[i].name, table.entries[i].function);
    }
}
