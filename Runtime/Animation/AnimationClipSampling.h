#pragma once
// Posing a game object's hierarchy as an animation clip is at a time, with the clip's own wrap mode (the
// scripts' GameObject.SampleAnimation). The curves and their evaluation belong to the animation clip
// class, which installs the sampler; until one is installed nothing is posed. Main thread only.

class Object;
namespace Halvo
{
class GameObject;
}

typedef void (*AnimationClipSampler)(Halvo::GameObject& gameObject, Object& clip, float time);

// Null removes the installed sampler.
void SetAnimationClipSampler(AnimationClipSampler sampler);
AnimationClipSampler GetAnimationClipSampler();
// clip is an animation clip (class id 74 or derived); the caller checked it.
void SampleAnimationClip(Halvo::GameObject& gameObject, Object& clip, float time);
