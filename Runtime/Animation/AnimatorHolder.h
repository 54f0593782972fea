#pragma once
// The global holder of the skeletal animators. It may be absent (null until one is installed); the
// player loop then skips the animator passes. Each pass does nothing at a delta time of 0. Main thread
// only; the installed holder is not owned by the slot.

class AnimatorHolder
{
public:
    AnimatorHolder();
    virtual ~AnimatorHolder();

    // Inside each fixed step.
    virtual void UpdateFixedStepAnimators(float deltaTime);
    virtual void UpdateFixedStepAnimatorsSecondPass(float deltaTime);
    // Before and after the per-frame animation update.
    virtual void UpdateAnimatorsFirstPass(float deltaTime);
    virtual void UpdateAnimatorsSecondPass(float deltaTime);

    // How many passes ran with a non-zero delta time.
    int GetUpdateCount() const { return m_UpdateCount; }

private:
    int m_UpdateCount;
};

AnimatorHolder* GetAnimatorHolder();
// Null removes the holder; the caller keeps ownership.
void SetAnimatorHolder(AnimatorHolder* holder);
