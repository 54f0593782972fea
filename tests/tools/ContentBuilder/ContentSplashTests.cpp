// The player over the game's Data folder at a fixed step: two seconds of it end 0 with no error line, and a
// frame inside the splash's intro shows the splash skeleton: the title sprite in its atlas cell's colour at the sprite's centre, and the
// label's pixels only in the box its anchor and line height give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/ClassRegistration.h"
#include "tools/ContentBuilder/ContentAtlas.h"

namespace
{
// The screen the device profile gives, and the scenes' camera: 10 units from the bottom to the top.
const int kScreenWidth = 768;
const int kScreenHeight = 1024;
const float kPixelsPerUnit = kScreenHeight / 10.0f;
// The splash skeleton: the title's centre and size, the label's anchor (its top left), the clear colour.
const float kTitleCentre[2] = {0.0f, 1.0f};
const float kTitleSize = 4.0f;
const float kLabelAnchor[2] = {-2.0f, -2.0f};
const uint8_t kBackground[3] = {242, 217, 140};
// The label's bitmap text draws a glyph pixel of the 32 pixel content font as 1/64 unit; hanging from its
// top left, a line with its descenders stays within 1.5 times the size below the anchor.
const float kLabelLineUnits = 32.0f * 1.5f / 64.0f;

float ScreenX(float x)
{
    return kScreenWidth * 0.5f + x * kPixelsPerUnit;
}

float ScreenY(float y)
{
    return kScreenHeight * 0.5f + y * kPixelsPerUnit;
}

// The lines of the output that report a fault: every log line but the game scripts' own progress lines
// (the floor's scripts log what they do once the splash has gone), and any exception.
std::string FaultLines(const std::string& output)
{
    const std::string scriptLine = "(Filename: Runtime/ExportGenerated/DebugBindings ";
    std::string faults;
    size_t start = 0;
    while (start < output.size())
    {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        if ((line.find("(Filename: ") != std::string::npos && line.find(scriptLine) == std::string::npos) ||
            line.find("Exception") != std::string::npos)
            faults += line + "\n";
        start = end + 1;
    }
    return faults;
}

std::string RunPlayer(const std::string& user, int frames, int* status)
{
    const std::string command = std::string("MONO_DEBUG=no-gdb-backtrace '") + HALVO_CONTENT_PLAYER + "' --data '" +
                                HALVO_GAME_DATA + "' --frames " + std::to_string(frames) +
                                " --fixed-delta 0.015625 --headless --user-root '" + user + "' --screenshot splash.png 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    *status = pclose(pipe);
    return output;
}

// The output without the text table's own log line, which the floor writes when it starts (every line of
// the log, plain ones too, names its source file).
std::string WithoutTableLog(std::string output)
{
    const std::string table = "LocalizationManager: text ";
    for (size_t at = output.find(table); at != std::string::npos; at = output.find(table, at))
    {
        const size_t source = output.find("(Filename: ", at);
        const size_t end = source == std::string::npos ? std::string::npos : output.find('\n', source);
        output.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    return output;
}

TEST(ContentSplash, ThePlayerShowsTheSplashSkeleton)
{
    RegisterTestClasses({&RegisterClass_Texture2D});
    const std::string user = std::string(HALVO_CONTENT_SCRATCH) + "/splash-user";
    DeleteFileOrDirectory(user);
    // Two seconds of the game from its first scene, through the splash's end, end well and log no fault;
    // the splash itself shows while its one-second intro plays.
    int status = -1;
    const std::string longRun = RunPlayer(user, 120, &status);
    ASSERT_EQ(status, 0) << longRun;
    EXPECT_EQ(FaultLines(WithoutTableLog(longRun)), "") << "no error or warning line:\n" << longRun;
    DeleteFileOrDirectory(user);
    const std::string output = RunPlayer(user, 30, &status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("(Filename: "), std::string::npos) << "no error or warning line:\n" << output;

    const std::string shot = user + "/Documents/splash.png";
    const int64_t length = GetFileLength(shot);
    ASSERT_GT(length, 0) << output;
    std::vector<uint8_t> png(static_cast<size_t>(length));
    ASSERT_TRUE(ReadFromFile(shot, png.data(), png.size()));
    Texture2D* picture =
        static_cast<Texture2D*>(Object::CreateByClassID(CLASS_Texture2D, 0, kMemBaseObject, CreateAndRegister));
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(DecodePNGIntoTexture(*picture, png.data(), png.size()));
    ASSERT_EQ(picture->GetDataWidth(), kScreenWidth);
    ASSERT_EQ(picture->GetDataHeight(), kScreenHeight);
    const uint8_t* texels = picture->GetRawImageData(0);
    // ARGB, rows from the bottom.
    auto rgb = [&](int x, int y, int channel) { return texels[(static_cast<size_t>(y) * kScreenWidth + x) * 4 + 1 + channel]; };
    auto near = [&](int x, int y, const uint8_t color[3]) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(rgb(x, y, c) - color[c]) > 2)
                return false;
        return true;
    };

    uint8_t title[4];
    GetContentAtlasCellColor(kContentAtlasSeed, 0, title);
    const int cx = static_cast<int>(ScreenX(kTitleCentre[0]));
    const int cy = static_cast<int>(ScreenY(kTitleCentre[1]));
    EXPECT_TRUE(near(cx, cy, title)) << "the title's centre shows cell 0's colour: " << int(rgb(cx, cy, 0)) << " "
                                     << int(rgb(cx, cy, 1)) << " " << int(rgb(cx, cy, 2));

    const float titleLeft = ScreenX(kTitleCentre[0] - kTitleSize / 2);
    const float titleRight = ScreenX(kTitleCentre[0] + kTitleSize / 2);
    const float titleBottom = ScreenY(kTitleCentre[1] - kTitleSize / 2);
    const float titleTop = ScreenY(kTitleCentre[1] + kTitleSize / 2);
    const float labelLeft = ScreenX(kLabelAnchor[0]) - 2.0f;
    const float labelTop = ScreenY(kLabelAnchor[1]) + 2.0f;
    const float labelBottom = ScreenY(kLabelAnchor[1] - kLabelLineUnits) - 2.0f;
    int labelPixels = 0;
    int strays = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
        {
            if (near(x, y, kBackground))
                continue;
            const bool inTitle = x >= titleLeft - 1 && x <= titleRight + 1 && y >= titleBottom - 1 && y <= titleTop + 1;
            const bool inLabel = x >= labelLeft && y <= labelTop && y >= labelBottom;
            labelPixels += inLabel && !inTitle ? 1 : 0;
            if (!inTitle && !inLabel && ++strays <= 5)
                ADD_FAILURE() << "a pixel outside the title and the label at " << x << ", " << y;
        }
    EXPECT_EQ(strays, 0);
    EXPECT_GT(labelPixels, 500) << "the label shows";
    DestroySingleObject(picture);
}
} // namespace
