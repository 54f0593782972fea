// HalvoEngine.Gradient: the release of a script's native gradient.

#include <mono/metadata/object.h>

#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Threads/Thread.h"
#include "core-math/Gradient.h"

namespace
{
void DeleteGradient(void* gradient)
{
    delete static_cast<Gradient*>(gradient);
}

// The finaliser calls it on the runtime's finaliser thread: there the record is queued for the main thread.
// The field is cleared before the record goes, so a second call finds nothing to free.
void Gradient_Cleanup(MonoObject* self)
{
    void* gradient = GetNativePointerField(self);
    if (gradient == nullptr)
        return;
    SetNativePointerField(self, nullptr);
    if (!IsCurrentThread(Thread::mainThreadId))
    {
        QueueMainThreadRelease(&DeleteGradient, gradient);
        return;
    }
    RunQueuedMainThreadReleases();
    DeleteGradient(gradient);
}

const InternalCallEntry kGradientInternalCalls[] = {
    {"HalvoEngine.Gradient::Cleanup", reinterpret_cast<const void*>(&Gradient_Cleanup)},
};
} // namespace

InternalCallGroup GetGradientInternalCalls()
{
    return {kGradientInternalCalls, sizeof(kGradientInternalCalls) / sizeof(kGradientInternalCalls[0])};
}
