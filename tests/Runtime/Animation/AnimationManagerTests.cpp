/*
 * Checks how two animation services are reached through their globals: the animation manager
 * through its manager table slot, and the animator holder through an installed pointer. Both tests
 * also check that the global reads null once the object is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimatorHolder.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "tests/ManagerTest.h"

namespace
{
class AnimationManagerTest : public ManagerTest
{
protected:
    AnimationManagerTest()
        : ManagerTest({{CLASS_AnimationManager, &RegisterClass_AnimationManager}}, ClassStage::kInitialized)
    {
    }
};

TEST_F(AnimationManagerTest, UpdateThroughTheSlot)
{
    AnimationManager* animation =
        MakeManager<AnimationManager>(CLASS_AnimationManager, ManagerTable::kAnimationManager);
    ASSERT_NE(animation, nullptr);
    ServiceCallRecorder calls;
    // The call goes through the global accessor and not the local pointer, so it also proves that
    // the slot was filled.
    GetAnimationManagerPtr()->Update();
    EXPECT_EQ(calls.Stop(), (std::vector<std::string>{"AnimationManager::Update"}));
    DestroySingleObject(animation);
    EXPECT_EQ(GetAnimationManagerPtr(), nullptr);
}

TEST(AnimatorHolderTest, AbsentUntilInstalledAndIdleAtZeroDelta)
{
    EXPECT_EQ(GetAnimatorHolder(), nullptr);
    {
        AnimatorHolder holder;
        SetAnimatorHolder(&holder);
        ASSERT_EQ(GetAnimatorHolder(), &holder);

        ServiceCallRecorder calls;
        holder.UpdateFixedStepAnimators(0.02f);
        holder.UpdateFixedStepAnimatorsSecondPass(0.02f);
        holder.UpdateAnimatorsFirstPass(0.0f);
        holder.UpdateAnimatorsSecondPass(0.0f);
        // All four calls are recorded, yet the update count is 2: the two steps of 0.02 count and
        // the two zero deltas do not.
        EXPECT_EQ(calls.Stop().size(), 4u);
        EXPECT_EQ(holder.GetUpdateCount(), 2);
    }
    // A holder that goes away does not leave a dangling global.
    EXPECT_EQ(GetAnimatorHolder(), nullptr);
}
} // namespace
