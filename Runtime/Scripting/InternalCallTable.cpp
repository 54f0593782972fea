#include "Runtime/Scripting/InternalCallTable.h"

#include <vector>

#include <mono/metadata/loader.h>

#include "Runtime/ExportGenerated/ControllerColliderHitConversion.h"
#include "Runtime/ExportGenerated/GameCenterBindings.h"

namespace
{
const std::vector<InternalCallEntry>& AllEntries()
{
    static const std::vector<InternalCallEntry> entries = []
    {
        std::vector<InternalCallEntry> all;
        for (InternalCallGroup (*group)() :
             {&GetBehaviourInternalCalls, &GetTimeInternalCalls, &GetRandomInternalCalls, &GetDebugInternalCalls,
              &GetObjectInternalCalls, &GetComponentInternalCalls, &GetGameObjectInternalCalls,
              &GetTransformInternalCalls, &GetMathInternalCalls, &GetGradientInternalCalls, &GetCameraInternalCalls,
              &GetRenderLayerInternalCalls, &GetScreenInternalCalls,
              &GetFontInternalCalls,
              &GetRenderTextureInternalCalls,
              &GetTextureInternalCalls, &GetMeshInternalCalls,
              &GetMaterialInternalCalls, &GetPhysicsInternalCalls,
              &GetSkinnedMeshRendererInternalCalls,
              &GetParticleInternalCalls,
              &GetRendererInternalCalls,
              &GetInputInternalCalls, &GetApplicationInternalCalls, &GetAssetInternalCalls, &GetAudioInternalCalls,
              &GetGUIInternalCalls, &GetGUIStyleInternalCalls, &GetWWWInternalCalls, &GetGameCenterInternalCalls,
              &GetAnimationInternalCalls,
              &GetLegacyAnimationInternalCalls,
              &GetAnimatorInternalCalls})
        {
            const InternalCallGroup part = group();
            all.insert(all.end(), part.entries, part.entries + part.count);
        }
        return all;
    }();
    return entries;
}
} // namespace

const InternalCallEntry* GetAllInternalCalls(size_t* count)
{
    const std::vector<InternalCallEntry>& entries = AllEntries();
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
    // The runtime copies each name into its own table under its loader lock.
    for (const InternalCallEntry& entry : AllEntries())
        mono_add_internal_call(entry.name, entry.function);
}
