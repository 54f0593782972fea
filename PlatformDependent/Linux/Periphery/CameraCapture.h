#pragma once
// Video capture from one of the device's cameras: MyAVController opens a capture session on a camera chosen
// by index, picks the session preset whose width is closest to the one asked for, and copies every frame,
// turned upside down, into the owner's destination buffer, raising the "updated" flag. The capture
// framework is not here: CameraCaptureProfile lists the cameras and the presets the session accepts, and
// the session's "cameraQueue" worker thread delivers synthetic 32-bit BGRA frames the owner (a test)
// submits.
//
// Threading: set-up, start, pause, stop and the destination buffer belong to the owner's thread; frames are
// copied on the worker. The owner reads the pixels only while it holds LockImageBuffer, which the copy of a
// frame takes too, so a frame never lands half over a read.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

enum CaptureSessionPresetIndex
{
    kCapturePresetLow = 0,
    kCapturePresetMedium = 1,
    kCapturePreset640x480 = 2,
    kCapturePreset1280x720 = 3,
    kCapturePresetCount = 4,
};

struct CaptureSessionPreset
{
    int width;
    int height;
    // The platform constant; null when the system does not have it.
    const char* preset;
};

struct CameraDeviceRecord
{
    bool frontFacing = false;
};

struct CameraCaptureProfile
{
    // The video capture devices in the system's order: a back camera, then a front one.
    std::vector<CameraDeviceRecord> devices = {CameraDeviceRecord{false}, CameraDeviceRecord{true}};
    // Bit per preset index: the constant exists on the system, and the session accepts it.
    unsigned availablePresets = 0xF;
    unsigned acceptedPresets = 0xF;
};
const CameraCaptureProfile& GetCameraCaptureProfile();
void SetCameraCaptureProfile(const CameraCaptureProfile& profile);
void ResetCameraCaptureProfile();

// The preset table as filled at start-up from the profile.
const CaptureSessionPreset& GetCaptureSessionPreset(int index);

// One frame as the capture output hands it over: W x H pixels, bytesPerRow bytes per row (at least W x 4 on
// a real camera, but not trusted), rows top first.
struct CaptureFrame
{
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::vector<uint8_t> pixels;
};
// A frame with a pattern that differs per row, column and seed; pixels holds height x bytesPerRow bytes.
CaptureFrame MakeSyntheticFrame(int width, int height, int bytesPerRow, uint8_t seed);

class MyAVController
{
public:
    MyAVController() = default;
    ~MyAVController();
    MyAVController(const MyAVController&) = delete;
    MyAVController& operator=(const MyAVController&) = delete;

    // initCapture:width:height:fps:. The height is not used. A device index outside the list of cameras
    // logs an error and leaves the controller without a session (false); start then does nothing.
    bool initCapture(int deviceIndex, int width, int height, int fps);
    // The session runs; frames submitted while it does not run are dropped.
    void start();
    void pause();
    // Stops the session, waits for the worker and releases the session.
    void stop();

    bool HasCaptureSession() const { return m_HasSession; }
    // The chosen preset index, -1 when the session keeps its default.
    int GetSessionPreset() const { return m_SessionPreset; }
    // Seconds; 0 without a limit.
    double GetMinFrameDuration() const { return m_MinFrameDuration; }
    bool IsFrontFacing() const { return m_isFrontFacing; }
    bool IsRunning() const { return m_Running.load(); }

    // The synthetic source: hands the frame to the session's worker. A frame that is still waiting when the
    // next one comes is late and discarded. False when the session is not running.
    bool SubmitFrame(CaptureFrame frame);
    // A frame of the chosen preset's size (the low preset's without a choice), rows W x 4 bytes.
    bool SubmitPresetFrame(uint8_t seed);
    // Blocks until the worker has delivered every submitted frame.
    void WaitUntilIdle();
    int GetDroppedFrameCount() const { return m_DroppedFrames.load(); }

    // The frame callback, on the worker: stores W and H, copies the rows in reverse order, each at most one
    // destination row and never past the buffer's capacity, then raises the flag.
    void captureOutput(const CaptureFrame& frame);

    // Bytes of one destination row for frames W pixels wide: (W + 1) x 4; 0 for W < 0.
    static size_t GetImageBufferRowBytes(int width);
    // What a buffer for W x H frames holds: H rows of GetImageBufferRowBytes(W).
    static size_t GetImageBufferSize(int width, int height);
    // The owner's buffer (null for none) of capacity bytes; it must stay valid until replaced or stop.
    void SetImageBuffer(uint8_t* buffer, size_t capacity);
    // Held while the owner reads the destination pixels.
    std::unique_lock<std::mutex> LockImageBuffer() { return std::unique_lock<std::mutex>(m_BufferMutex); }

    bool IsUpdated() const { return m_IsUpdated.load(); }
    void ClearUpdated() { m_IsUpdated.store(false); }
    int GetWidth() const { return m_Width.load(); }
    int GetHeight() const { return m_Height.load(); }

private:
    void WorkerLoop();

    bool m_HasSession = false;
    int m_SessionPreset = -1;
    double m_MinFrameDuration = 0.0;
    bool m_isFrontFacing = false;

    std::mutex m_BufferMutex;
    uint8_t* m_ImageBuffer = nullptr;
    size_t m_ImageBufferCapacity = 0;
    std::atomic<bool> m_IsUpdated{false};
    std::atomic<int> m_Width{0};
    std::atomic<int> m_Height{0};

    // The "cameraQueue" worker and its one waiting frame.
    std::mutex m_QueueMutex;
    std::condition_variable m_QueueChanged;
    std::deque<CaptureFrame> m_Pending;
    bool m_Delivering = false;
    bool m_Quit = false;
    std::atomic<bool> m_Running{false};
    std::atomic<int> m_DroppedFrames{0};
    std::thread m_Worker;
};
