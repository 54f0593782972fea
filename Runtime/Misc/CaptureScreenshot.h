#pragma once
// Screenshots. A script's request is only recorded; the platform layer captures it while it presents
// the next finished frame (read back from the graphics device or, super-sized, rendered again in
// sub-pixel tiles), and one writer thread encodes the image as PNG and writes the file, so the main
// thread never waits for the encoding. Everything here but ScreenshotWriterThread belongs to the main
// thread.

#include <string>

class Image;

enum
{
    kMaxScreenshotSuperSize = 16,
};

// What the writer thread gets; the thread owns it and frees it with its image (labelled memory).
struct ScreenshotJob
{
    std::string path;
    Image* image;
};

// Records a request for the file name inside the user's Documents folder, super-size factor clamped to
// 0-16 (below 2 the frame is read back as it is). A new request replaces one still pending.
void QueueScreenshot(const std::string& fileName, int superSize);
bool IsScreenshotPending();
// The pending request's full path and factor; empty and 0 when none waits.
std::string GetPendingScreenshotPath();
int GetPendingScreenshotSuperSize();

// Captures the pending request from the current render target and hands it to the writer thread; does
// nothing without a request and drops the request in every case. A capture that fails (no render
// manager or device, a window rectangle that is not a size, an image that cannot be made, a read-back
// that fails) logs "Failed to capture screen shot" and writes nothing.
void CaptureScreenshotNow();

// How many captures ended in a written file, and how many failed (captured or stored), since the process
// started. The writer thread counts its file once it is written: wait for it before relying on the
// figures.
struct ScreenshotResults
{
    int written;
    int failed;
};
ScreenshotResults GetScreenshotResults();

// Waits until the writer thread has written its file; called at shutdown and by tests.
void WaitForScreenshotThread();

// The writer thread's entry: converts the job's image to RGB24, writes it as PNG to the job's path
// (logging "Failed to store screen shot" on failure) and frees the job.
void* ScreenshotWriterThread(void* job);
