#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimatorHolder.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/ServiceCallTrace.h"

namespace
{
std::vector<std::string> gCalls;

void Record(const char* name)
{
    gCalls.push_back(name);
}

TEST(AnimationManagerTest, UpdateThroughTheSlot)
{
    RegisterMaximumClassID(221);
    Object::RegisterClassCallbacks(CLASS_Object, &RegisterClass_Object, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_GameManager, &RegisterClass_GameManager, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager, nullptr,
                                   nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_AnimationManager, &RegisterClass_AnimationManager, nullptr, nullptr,
                                   nullptr);
    Object::InitializeAllClasses();
    Object::CallClassInitializers();
    InitializeManagerTable();

    AnimationManager* animation = static_cast<AnimationManager*>(
        Object::CreateByClassID(CLASS_AnimationManager, 0, kMemBaseObject, CreateAndRegister));
    ASSERT_NE(animation, nullptr);
    SetManagerInTable(ManagerTable::kAnimationManager, animation);
    gCalls.clear();
    SetServiceCallObserver(&Record);
    GetAnimationManagerPtr()->Update();
    SetServiceCallObserver(nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"AnimationManager::Update"}));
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

        gCalls.clear();
        SetServiceCallObserver(&Record);
        holder.UpdateFixedStepAnimators(0.02f);
        holder.UpdateFixedStepAnimatorsSecondPass(0.02f);
        holder.UpdateAnimatorsFirstPass(0.0f);
        holder.UpdateAnimatorsSecondPass(0.0f);
        SetServiceCallObserver(nullptr);
        EXPECT_EQ(gCalls.size(), 4u);
        EXPECT_EQ(holder.GetUpdateCount(), 2);
    }
    // A holder that goes away does not leave a dangling global.
    EXPECT_EQ(GetAnimatorHolder(), nullptr);
}
} // namespace
