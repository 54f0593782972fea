#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstring>

#include "Runtime/Misc/ServiceCallTrace.h"

namespace
{
GfxDevice* gDevice = nullptr;
}

GfxDevice::GfxDevice() : m_InsideFrame(false), m_PresentCount(0), m_InvalidateCount(0)
{
    std::memset(&m_Stats, 0, sizeof(m_Stats));
}

GfxDevice::~GfxDevice()
{
    if (gDevice == this)
        gDevice = nullptr;
}

int GfxDevice::GetFrameStatsPolicy()
{
    return 1;
}

void GfxDevice::ResetFrameStats()
{
    TraceServiceCall("GfxDevice::ResetFrameStats");
    std::memset(&m_Stats, 0, sizeof(m_Stats));
}

void GfxDevice::BeginFrame()
{
    TraceServiceCall("GfxDevice::BeginFrame");
    m_InsideFrame = true;
}

void GfxDevice::EndFrame()
{
    TraceServiceCall("GfxDevice::EndFrame");
    m_InsideFrame = false;
}

bool GfxDevice::IsInsideFrame() const
{
    return m_InsideFrame;
}

void GfxDevice::PresentFrame()
{
    TraceServiceCall("GfxDevice::PresentFrame");
    ++m_PresentCount;
}

bool GfxDevice::IsValidState()
{
    return true;
}

void GfxDevice::HandleInvalidState()
{
    TraceServiceCall("GfxDevice::HandleInvalidState");
}

void GfxDevice::FinishRendering()
{
    TraceServiceCall("GfxDevice::FinishRendering");
}

void GfxDevice::InvalidateState()
{
    TraceServiceCall("GfxDevice::InvalidateState");
    ++m_InvalidateCount;
}

bool GfxDevice::ReadbackPixels(int, int, int, int, uint8_t*)
{
    TraceServiceCall("GfxDevice::ReadbackPixels");
    return false;
}

void GfxDevice::FillRect(int, int, int, int, const ColorRGBA32&) {}

GfxDevice* GetGraphicsDevice()
{
    return gDevice;
}

bool IsGfxDevice()
{
    return gDevice != nullptr;
}

void SetGraphicsDevice(GfxDevice* device)
{
    gDevice = device;
}
