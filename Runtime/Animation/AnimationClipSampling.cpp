/*
 * Forwards sampling requests through a single replaceable function pointer, a plain global that
 * the setter overwrites.
 */
#include "Runtime/Animation/AnimationClipSampling.h"

#include "Runtime/Utilities/MissingSeamLog.h"

namespace
{
AnimationClipSampler gSampler = nullptr;
}

void SetAnimationClipSampler(AnimationClipSampler sampler)
{
    gSampler = sampler;
}

AnimationClipSampler GetAnimationClipSampler()
{
    return gSampler;
}

void SampleAnimationClip(Halvo::GameObject& gameObject, Object& clip, float time)
{
    // Without a sampler the call still returns normally, so callers get no sign that the pose is
    // unchanged.
    if (gSampler != nullptr)
        gSampler(gameObject, clip, time);
    else
        LogMissingSeamOnce("AnimationClipSampler", "sampling an animation clip poses nothing");
}
