// Text drawn while no text layout is installed: the missing seam is logged once by name instead of the
// text silently drawing nothing; an empty text needs no layout and logs nothing.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Utilities/MissingSeamLog.h"
#include "tests/LogCapture.h"

namespace
{
const char* const kMissingLayout =
    "No text layout (TextMeshGenerator2::SetLayout) is installed: text draws nothing";

TEST(TextMeshLayoutSeamTest, TextWithoutALayoutLogsTheSeamOnce)
{
    TextMeshGenerator2::SetLayout(TextMeshLayout{nullptr, nullptr});
    ResetMissingSeamLog();
    const ChannelAssignments channels;
    LogCapture log;
    TextMeshGenerator2::Get(u"", nullptr, 0, 3, 0.0f, 16.0f, 1.0f, false, true, 0, 0).Render(channels);
    EXPECT_TRUE(log.Entries().empty()) << log.Console();

    TextMeshGenerator2& text =
        TextMeshGenerator2::Get(u"Halvo", nullptr, 0, 3, 0.0f, 16.0f, 1.0f, false, true, 0, 0);
    text.Render(channels);
    text.Render(channels);
    TextMeshGenerator2::Get("plain").Render(channels);
    EXPECT_EQ(1u, log.CountMessages(kMissingLayout)) << log.Console();
    EXPECT_EQ(1u, log.Entries().size()) << log.Console();
    TextMeshGenerator2::Flush();
    ResetMissingSeamLog();
}
} // namespace
