/*
 * Drives a camera controller through synthetic frames and checks which preset it picks, how it
 * copies pixels and how it guards its buffer. The usual path is to set up a capture, hand over a
 * destination buffer, start, submit a frame and wait for the worker; some tests pass a frame
 * straight in instead. Frames land with their rows reversed in destination rows one pixel wider
 * than the frame. The camera profile is shared by the tests, so the fixture resets it after each
 * one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "PlatformDependent/Linux/Periphery/CameraCapture.h"
#include "tests/LogCapture.h"

namespace
{
class CameraCaptureTest : public testing::Test
{
protected:
    void TearDown() override { ResetCameraCaptureProfile(); }
};

TEST_F(CameraCaptureTest, ThePresetIsTheClosestWidthTheSessionAccepts)
{
    const unsigned all = 0xF;
    // Dropping the 0x8 bit takes 1280x720 out of the choice, so a width of 1280 has to settle for
    // 640x480.
    const unsigned no720 = 0x7;
    // The widths to choose from are 192, 480, 640 and 1280. A width of 500 is 20 away from 480,
    // and 1000 is 360 away from 640 but only 280 from 1280. The extreme widths check that the
    // distance does not overflow into a wrong choice.
    const struct
    {
        int width;
        unsigned accepted;
        unsigned available;
        int preset;
    } cases[] = {
        {500, all, all, kCapturePresetMedium},
        {1000, all, all, kCapturePreset1280x720},
        {0, all, all, kCapturePresetLow},
        {1280, no720, all, kCapturePreset640x480},
        {1280, all, all, kCapturePreset1280x720},
        {1280, all, no720, kCapturePreset640x480},
        // 336 is as far from 192 as from 480: the earlier entry stays.
        {336, all, all, kCapturePresetLow},
        {-5000, all, all, kCapturePresetLow},
        {INT_MAX, all, all, kCapturePreset1280x720},
        {500, 0x0, all, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " accepted " << c.accepted);
        CameraCaptureProfile profile;
        profile.acceptedPresets = c.accepted;
        profile.availablePresets = c.available;
        // The profile has to be in place before the capture is set up, because the preset is
        // chosen there.
        SetCameraCaptureProfile(profile);
        MyAVController controller;
        // Set-up succeeds even in the last row, where no preset is accepted; only the preset of -1
        // tells.
        ASSERT_TRUE(controller.initCapture(0, c.width, 0, 30));
        EXPECT_EQ(c.preset, controller.GetSessionPreset());
    }
}

TEST_F(CameraCaptureTest, FramesOfTheChosenPresetArriveFromTheWorkerUpsideDown)
{
    MyAVController controller;
    ASSERT_TRUE(controller.initCapture(1, 500, 0, 20));
    EXPECT_TRUE(controller.IsFrontFacing());
    // The duration is the inverse of the requested rate: 1 / 20 = 0.05 seconds.
    EXPECT_DOUBLE_EQ(0.05, controller.GetMinFrameDuration());
    const int w = 480;
    const int h = 360;
    std::vector<uint8_t> buffer(MyAVController::GetImageBufferSize(w, h), 0xEE);
    controller.SetImageBuffer(buffer.data(), buffer.size());
    controller.start();
    ASSERT_TRUE(controller.SubmitPresetFrame(9));
    // The copy happens on the worker, so nothing below may be checked until it is idle.
    controller.WaitUntilIdle();
    EXPECT_TRUE(controller.IsUpdated());
    EXPECT_EQ(w, controller.GetWidth());
    EXPECT_EQ(h, controller.GetHeight());

    // The same size and seed give the same pixels, so this frame stands for the one the controller
    // made.
    const CaptureFrame expected = MakeSyntheticFrame(w, h, w * 4, 9);
    const size_t row = MyAVController::GetImageBufferRowBytes(w);
    // A destination row is (480 + 1) * 4 = 1924 bytes, while a source row is 1920.
    ASSERT_EQ(static_cast<size_t>(w + 1) * 4, row);
    auto lock = controller.LockImageBuffer();
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* destination = buffer.data() + y * row;
        // Row 0 of the buffer is compared with source row 359, row 1 with 358, and so on.
        ASSERT_EQ(0, std::memcmp(destination, &expected.pixels[(h - 1 - y) * w * 4], w * 4)) << "row " << y;
        // The row's extra pixel is not written.
        ASSERT_EQ(0xEE, destination[w * 4]);
    }
}

TEST_F(CameraCaptureTest, WithoutADestinationFramesOnlyUpdateTheSizeAndTheFlag)
{
    MyAVController controller;
    ASSERT_TRUE(controller.initCapture(0, 640, 0, 30));
    // The frame goes in directly on this thread, so neither a start nor a wait is needed.
    controller.captureOutput(MakeSyntheticFrame(4, 3, 16, 1));
    EXPECT_TRUE(controller.IsUpdated());
    EXPECT_EQ(4, controller.GetWidth());
    EXPECT_EQ(3, controller.GetHeight());
    controller.ClearUpdated();
    EXPECT_FALSE(controller.IsUpdated());
}

TEST_F(CameraCaptureTest, OddGeometriesNeverWritePastTheDestination)
{
    // These bytes lie behind the capacity told to the controller, so an overrun shows up as a
    // changed guard byte instead of damaging the heap.
    const size_t kGuard = 64;
    const struct
    {
        int width;
        int height;
        int bytesPerRow;
        // Rows the owner sized the buffer for, at the frame's width (rounded down into bytes).
        int bufferRows;
        int bufferWidth;
        int copiedRows;
        // This is the smaller of the source row and the destination row. For a width of 4 the
        // destination row is 20 bytes: a source row of 64 gives 20, one of 8 gives 8.
        size_t bytesPerCopiedRow;
    } cases[] = {
        {4, 3, 16, 3, 4, 3, 16},
        // Padded camera rows wider than a destination row: only a destination row each.
        {4, 3, 64, 3, 4, 3, 20},
        // Rows shorter than the width claims.
        {4, 3, 8, 3, 4, 3, 8},
        // A buffer sized for fewer rows or a narrower frame: only the rows that fit.
        {4, 5, 16, 2, 4, 2, 16},
        {8, 3, 32, 3, 4, 1, 32},
        // No width still has the one extra pixel per destination row.
        {0, 3, 16, 3, 4, 3, 4},
        {4, 0, 16, 3, 4, 0, 0},
        {-4, 3, 16, 3, 4, 0, 0},
        {4, -3, 16, 3, 4, 0, 0},
        {4, 3, -16, 3, 4, 0, 0},
        {4, 3, 0, 3, 4, 0, 0},
        // Destination rows too far apart for a second row to fit.
        {INT_MAX, 2, 16, 3, 4, 1, 16},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " rows of " << c.bytesPerRow);
        MyAVController controller;
        ASSERT_TRUE(controller.initCapture(0, 640, 0, 30));
        // The capacity may belong to a smaller frame than the one sent. A frame 8 wide needs rows
        // of 36 bytes, and a buffer for 3 rows at width 4 has room for just one of them.
        const size_t capacity = MyAVController::GetImageBufferSize(c.bufferWidth, c.bufferRows);
        std::vector<uint8_t> buffer(capacity + kGuard, 0xEE);
        controller.SetImageBuffer(buffer.data(), capacity);
        // The pixels are made with a usable geometry and the odd numbers are written over the
        // fields afterwards, so the frame always owns real data, even when it claims a width of
        // INT_MAX.
        CaptureFrame frame =
            MakeSyntheticFrame(c.width > 0 && c.width < 1000 ? c.width : 4, c.height > 0 ? c.height : 3,
                               c.bytesPerRow > 0 ? c.bytesPerRow : 16, 3);
        const CaptureFrame source = frame;
        frame.width = c.width;
        frame.height = c.height;
        frame.bytesPerRow = c.bytesPerRow;
        controller.captureOutput(frame);
        // A frame whose geometry allows no copy still sets the flag and the size.
        EXPECT_TRUE(controller.IsUpdated());
        EXPECT_EQ(c.width, controller.GetWidth());

        size_t written = 0;
        for (uint8_t byte : buffer)
            written += byte != 0xEE ? 1 : 0;
        // The pattern may contain the guard value itself; compare the rows instead of counting alone.
        const size_t destinationRow = MyAVController::GetImageBufferRowBytes(c.width);
        // Copying starts from the frame's last row, so when just 2 of 5 rows fit, they are source
        // rows 4 and 3.
        for (int y = 0; y < c.copiedRows; ++y)
            EXPECT_EQ(0, std::memcmp(buffer.data() + y * destinationRow,
                                     &source.pixels[(c.height - 1 - y) * source.bytesPerRow],
                                     c.bytesPerCopiedRow))
                << "row " << y;
        // A copied byte equal to 0xEE is not counted, so the count can only be an upper-bound
        // check.
        EXPECT_LE(written, static_cast<size_t>(c.copiedRows) * c.bytesPerCopiedRow);
        for (size_t i = capacity; i < buffer.size(); ++i)
            ASSERT_EQ(0xEE, buffer[i]) << "guard byte " << i - capacity;
    }
}

TEST_F(CameraCaptureTest, ACameraIndexOutsideTheListFailsCleanly)
{
    // With two cameras the valid indices are 0 and 1, which makes 2 the first one past the end.
    for (int index : {-1, 2, INT_MAX})
    {
        SCOPED_TRACE(index);
        LogCapture log;
        MyAVController controller;
        EXPECT_FALSE(controller.initCapture(index, 640, 480, 30));
        EXPECT_TRUE(
            log.HasMessage("Camera capture: no camera at index " + std::to_string(index) + " (there are 2)"));
        EXPECT_FALSE(controller.HasCaptureSession());
        // Starting without a session must leave the controller stopped and refusing frames.
        controller.start();
        EXPECT_FALSE(controller.IsRunning());
        EXPECT_FALSE(controller.SubmitPresetFrame(0));
    }
}

TEST_F(CameraCaptureTest, PausedOrStoppedSessionsTakeNoFrames)
{
    MyAVController controller;
    ASSERT_TRUE(controller.initCapture(0, 192, 0, 0));
    // A rate of 0 means no minimum duration, not a division by zero.
    EXPECT_DOUBLE_EQ(0.0, controller.GetMinFrameDuration());
    controller.start();
    controller.pause();
    EXPECT_FALSE(controller.SubmitPresetFrame(0));
    // Pausing keeps the session, so a second start is enough to take frames again; after stop the
    // session is gone.
    controller.start();
    EXPECT_TRUE(controller.SubmitPresetFrame(0));
    controller.WaitUntilIdle();
    EXPECT_EQ(192, controller.GetWidth());
    controller.stop();
    EXPECT_FALSE(controller.HasCaptureSession());
    EXPECT_FALSE(controller.SubmitPresetFrame(0));
}

TEST_F(CameraCaptureTest, AReaderHoldingTheLockNeverSeesTwoFramesMixed)
{
    MyAVController controller;
    // A width of 0 picks the lowest preset, which matches the 192 x 144 buffer below.
    ASSERT_TRUE(controller.initCapture(0, 0, 0, 60));
    const int w = 192;
    const int h = 144;
    const size_t row = MyAVController::GetImageBufferRowBytes(w);
    std::vector<uint8_t> buffer(MyAVController::GetImageBufferSize(w, h), 0);
    controller.SetImageBuffer(buffer.data(), buffer.size());
    controller.start();

    std::atomic<bool> done{false};
    std::thread reader(
        [&]
        {
            int mixed = 0;
            while (!done.load())
            {
                if (!controller.IsUpdated())
                    continue;
                // The flag is cleared and both rows are read under one lock, so no copy can slip
                // in between the two reads.
                auto lock = controller.LockImageBuffer();
                controller.ClearUpdated();
                // The top destination row is the frame's last row; both ends must come from one seed.
                const uint8_t seedTop = static_cast<uint8_t>(buffer[0] - (h - 1) * 31);
                const uint8_t seedBottom = buffer[(h - 1) * row];
                mixed += seedTop != seedBottom ? 1 : 0;
            }
            EXPECT_EQ(0, mixed);
        });
    // 200 frames fit in a byte without wrapping, so no two frames share a seed and any mix of two
    // is visible.
    for (int frame = 0; frame < 200; ++frame)
    {
        controller.SubmitPresetFrame(static_cast<uint8_t>(frame));
        // Waiting only on every fourth frame lets submissions run ahead of the worker in between.
        if (frame % 4 == 0)
            controller.WaitUntilIdle();
    }
    controller.WaitUntilIdle();
    done = true;
    // The reader uses the buffer and the controller by reference, so it must end before they go
    // out of scope.
    reader.join();
    controller.stop();
}
} // namespace
