#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderView.h"
#include "tests/ManagerTest.h"

namespace
{
// The render view the graphics layer asks of the cameras: filled when the render manager class registers,
// and answering "none" until a render manager exists.
class RenderViewHooksTest : public ManagerTest
{
protected:
    RenderViewHooksTest() : ManagerTest({&RegisterClass_RenderManager}) {}
};

TEST_F(RenderViewHooksTest, RegisteringTheRenderManagerFillsEveryHook)
{
    const RenderViewHooks& hooks = GetRenderViewHooks();
    EXPECT_NE(hooks.targetPixelSize, nullptr);
    EXPECT_NE(hooks.currentCamera, nullptr);
    EXPECT_NE(hooks.setWindowViewport, nullptr);
}

TEST_F(RenderViewHooksTest, WithoutARenderManagerThereIsNoTargetAndNoCamera)
{
    int width = -1, height = -1;
    EXPECT_FALSE(GetRenderViewHooks().targetPixelSize(width, height));
    EXPECT_EQ(width, -1);
    Rectf rect;
    Matrix4x4f projection;
    bool hdr = false;
    EXPECT_FALSE(GetRenderViewHooks().currentCamera(rect, projection, hdr));
}

TEST_F(RenderViewHooksTest, WithoutACameraTheTargetIsTheWindow)
{
    RenderManager* manager = MakeManager<RenderManager>(CLASS_RenderManager, ManagerTable::kRenderManager);
    ASSERT_NE(manager, nullptr);
    manager->SetWindowRect(Rectf(0.0f, 0.0f, 320.4f, 239.6f));
    int width = 0, height = 0;
    ASSERT_TRUE(GetRenderViewHooks().targetPixelSize(width, height));
    // Sizes truncate after adding a half, as the cameras round their rects.
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    Rectf rect;
    Matrix4x4f projection;
    bool hdr = false;
    EXPECT_FALSE(GetRenderViewHooks().currentCamera(rect, projection, hdr));
}
} // namespace
