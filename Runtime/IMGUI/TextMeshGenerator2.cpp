#include "Runtime/IMGUI/TextMeshGenerator2.h"

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"

namespace
{
const int kUnusedFramesBeforeDrop = 6;

std::vector<TextMeshGenerator2*>& Generators()
{
    static std::vector<TextMeshGenerator2*> generators;
    return generators;
}

int CurrentRenderFrame()
{
    const TimeManager* time = GetTimeManager<TimeManager>();
    return time != nullptr ? time->GetDrawFrameCount() : 0;
}
} // namespace

TextMeshGenerator2& TextMeshGenerator2::Get(const std::string& text)
{
    const int frame = CurrentRenderFrame();
    for (TextMeshGenerator2* generator : Generators())
    {
        if (generator->m_Text == text)
        {
            generator->m_LastUsedFrame = frame;
            return *generator;
        }
    }
    TextMeshGenerator2* generator = HALVO_NEW(TextMeshGenerator2, kMemDefault)(text);
    generator->m_LastUsedFrame = frame;
    Generators().push_back(generator);
    return *generator;
}

void TextMeshGenerator2::Flush()
{
    TraceServiceCall("TextMeshGenerator2::Flush");
    for (TextMeshGenerator2* generator : Generators())
        HALVO_DELETE(generator, kMemDefault);
    Generators().clear();
}

void TextMeshGenerator2::GarbageCollectUnused()
{
    TraceServiceCall("TextMeshGenerator2::GarbageCollectUnused");
    const int frame = CurrentRenderFrame();
    std::vector<TextMeshGenerator2*>& generators = Generators();
    size_t kept = 0;
    for (TextMeshGenerator2* generator : generators)
    {
        if (frame - generator->m_LastUsedFrame >= kUnusedFramesBeforeDrop)
            HALVO_DELETE(generator, kMemDefault);
        else
            generators[kept++] = generator;
    }
    generators.resize(kept);
}

int TextMeshGenerator2::GetCachedCount()
{
    return static_cast<int>(Generators().size());
}
