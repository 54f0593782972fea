#pragma once
// Posing a game object's hierarchy from a clip at one time, without an Animation component: every curve
// of two or more keys is bound one key at a time below the game object and written. Main thread only.

class AnimationClip;
namespace Halvo
{
class GameObject;
}

// The time is wrapped into the clip's range by wrapMode first. Curves that do not bind are skipped.
void SampleAnimationClip(Halvo::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);
