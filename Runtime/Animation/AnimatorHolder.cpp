/*
 * Counts animator passes and holds the global pointer to the installed holder. The four passes
 * share one counter, and each traces its call before it tests the delta time, so a pass at 0 still
 * shows in the trace but not in the count.
 */
#include "Runtime/Animation/AnimatorHolder.h"

#include "Runtime/Misc/ServiceCallTrace.h"

namespace
{
AnimatorHolder* gAnimatorHolder = nullptr;
}

AnimatorHolder::AnimatorHolder() : m_UpdateCount(0) {}

AnimatorHolder::~AnimatorHolder()
{
    // A holder that was already replaced must not clear its successor's slot.
    if (gAnimatorHolder == this)
        gAnimatorHolder = nullptr;
}

void AnimatorHolder::UpdateFixedStepAnimators(float deltaTime)
{
    TraceServiceCall("AnimatorHolder::UpdateFixedStepAnimators");
    if (deltaTime != 0.0f)
        ++m_UpdateCount;
}

void AnimatorHolder::UpdateFixedStepAnimatorsSecondPass(float deltaTime)
{
    TraceServiceCall("AnimatorHolder::UpdateFixedStepAnimatorsSecondPass");
    if (deltaTime != 0.0f)
        ++m_UpdateCount;
}

void AnimatorHolder::UpdateAnimatorsFirstPass(float deltaTime)
{
    TraceServiceCall("AnimatorHolder::UpdateAnimatorsFirstPass");
    if (deltaTime != 0.0f)
        ++m_UpdateCount;
}

void AnimatorHolder::UpdateAnimatorsSecondPass(float deltaTime)
{
    TraceServiceCall("AnimatorHolder::UpdateAnimatorsSecondPass");
    if (deltaTime != 0.0f)
        ++m_UpdateCount;
}

AnimatorHolder* GetAnimatorHolder()
{
    return gAnimatorHolder;
}

void SetAnimatorHolder(AnimatorHolder* holder)
{
    gAnimatorHolder = holder;
}
