#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Scripting/InternalCallTable.h"

namespace
{
size_t CountWithPrefix(InternalCallGroup group, const char* prefix)
{
    size_t count = 0;
    for (size_t i = 0; i < group.count; ++i)
        if (std::strncmp(group.entries[i].name, prefix, std::strlen(prefix)) == 0)
            ++count;
    return count;
}

// The curve, clip and event classes make 30 calls; the animator's hash is one call in a group of its own.
TEST(AnimationCallCountTest, GroupsHoldTheClassesCalls)
{
    const InternalCallGroup animation = GetAnimationInternalCalls();
    EXPECT_EQ(30u, animation.count);
    EXPECT_EQ(16u, CountWithPrefix(animation, "HalvoEngine.AnimationCurve::"));
    EXPECT_EQ(13u, CountWithPrefix(animation, "HalvoEngine.AnimationClip::"));
    EXPECT_EQ(1u, CountWithPrefix(animation, "HalvoEngine.AnimationEvent::"));
    const InternalCallGroup animator = GetAnimatorInternalCalls();
    ASSERT_EQ(1u, animator.count);
    EXPECT_STREQ("HalvoEngine.Animator::StringToHash", animator.entries[0].name);
}

// The component and its states: 35 calls and 5.
TEST(AnimationCallCountTest, TheLegacyGroupHoldsTheComponentAndStateCalls)
{
    const InternalCallGroup legacy = GetLegacyAnimationInternalCalls();
    EXPECT_EQ(40u, legacy.count);
    EXPECT_EQ(35u, CountWithPrefix(legacy, "HalvoEngine.Animation::"));
    EXPECT_EQ(5u, CountWithPrefix(legacy, "HalvoEngine.AnimationState::"));
}
} // namespace
