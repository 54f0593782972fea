// The render manager's OnRenderObject walk with no callback installed: the behaviours stay listed and the
// missing seam is logged once by name instead of the call silently doing nothing.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/MissingSeamLog.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"

namespace
{
using RenderManagerSeamTest = CameraFixture;

TEST_F(RenderManagerSeamTest, AListedBehaviourWithoutTheCallbackLogsTheSeamOnce)
{
    ResetMissingSeamLog();
    SetRenderObjectCallback(nullptr);
    ListNode<Behaviour> node(MakeCamera("listed"));
    m_Manager->GetRenderObjectBehaviours().PushFront(node);

    LogCapture log;
    m_Manager->InvokeOnRenderObject();
    m_Manager->InvokeOnRenderObject();
    EXPECT_EQ(1u, log.CountMessages(
                      "No RenderObjectCallback is installed: behaviours' OnRenderObject is not called"))
        << log.Console();
    EXPECT_EQ(&node, m_Manager->GetRenderObjectBehaviours().back());
    node.RemoveFromList();

    // An empty list needs no callback: nothing to report.
    ResetMissingSeamLog();
    log.Clear();
    m_Manager->InvokeOnRenderObject();
    EXPECT_TRUE(log.Entries().empty()) << log.Console();
}
} // namespace
