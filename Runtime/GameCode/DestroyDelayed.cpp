/*
 * Turns the object into its instance id, 0 for null, and queues a callback on that id, so the
 * waiting call keeps no raw pointer to the object.
 */
#include "Runtime/GameCode/DestroyDelayed.h"

#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
void DestroyObjectCallback(Object* object, void*)
{
    DestroyObjectChecked(object, false);
}
} // namespace

void DestroyObjectDelayed(Object* object, float delaySeconds)
{
    const InstanceID id = object != nullptr ? object->GetInstanceID() : 0;
    ScheduleDelayedCall(&DestroyObjectCallback, PPtr<Object>(id), delaySeconds, nullptr, 0.0f, nullptr,
                        kRunFixedFrameRate | kRunDynamicFrameRate);
}
