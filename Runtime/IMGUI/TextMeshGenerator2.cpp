#include "Runtime/IMGUI/TextMeshGenerator2.h"

#include <cmath>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Utilities/MissingSeamLog.h"

namespace
{
const int kUnusedFramesBeforeDrop = 6;

std::vector<TextMeshGenerator2*>& Generators()
{
    static std::vector<TextMeshGenerator2*> generators;
    return generators;
}

TextMeshLayout gLayout = {nullptr, nullptr};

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
        if (!generator->m_HasSettings && generator->m_Text == text)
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

bool TextMeshSettings::operator==(const TextMeshSettings& other) const
{
    return text == other.text && font == other.font && anchor == other.anchor &&
           alignment == other.alignment && wordWrapWidth == other.wordWrapWidth && tabSize == other.tabSize &&
           lineSpacing == other.lineSpacing && richText == other.richText &&
           pixelCorrect == other.pixelCorrect && fontSize == other.fontSize && fontStyle == other.fontStyle;
}

TextMeshGenerator2::TextMeshGenerator2(const TextMeshSettings& settings)
    : m_Settings(settings), m_HasSettings(true), m_LastUsedFrame(0), m_Bounds(0.0f, 0.0f, 0.0f, 0.0f)
{
    if (gLayout.layout != nullptr)
        m_Bounds = gLayout.layout(*this);
}

TextMeshGenerator2& TextMeshGenerator2::Get(const std::u16string& text, Font* font, int anchor, int alignment,
                                            float wordWrapWidth, float tabSize, float lineSpacing,
                                            bool richText, bool pixelCorrect, int fontSize, int fontStyle)
{
    TextMeshSettings settings;
    settings.text = text;
    settings.font = font != nullptr ? font->GetInstanceID() : 0;
    settings.anchor = anchor;
    settings.alignment = alignment;
    settings.wordWrapWidth = wordWrapWidth;
    settings.tabSize = tabSize;
    settings.lineSpacing = lineSpacing;
    settings.richText = richText;
    settings.pixelCorrect = pixelCorrect;
    settings.fontSize = fontSize;
    settings.fontStyle = fontStyle;
    const int frame = CurrentRenderFrame();
    for (TextMeshGenerator2* generator : Generators())
    {
        if (generator->m_HasSettings && generator->m_Settings == settings)
        {
            generator->m_LastUsedFrame = frame;
            return *generator;
        }
    }
    TextMeshGenerator2* generator = HALVO_NEW(TextMeshGenerator2, kMemDefault)(settings);
    generator->m_LastUsedFrame = frame;
    Generators().push_back(generator);
    return *generator;
}

void TextMeshGenerator2::SetLayout(const TextMeshLayout& layout)
{
    gLayout = layout;
    Flush();
}

bool TextMeshGenerator2::HasLayout()
{
    return gLayout.layout != nullptr;
}

Vector2f TextMeshGenerator2::GetTextOffset(const Rectf& rect) const
{
    const int anchor = m_Settings.anchor;
    const int column = anchor % 3;
    const int row = anchor / 3;
    const float textHeight = m_Bounds.height;
    float x = rect.x;
    if (column == 1)
        x = rect.x + rect.width * 0.5f;
    else if (column == 2)
        x = rect.x + rect.width;
    float y = rect.y;
    if (row == 1)
        y = (2.0f * rect.y + rect.height - textHeight) * 0.5f;
    else if (row == 2)
        y = rect.y + rect.height - textHeight;
    if (m_Settings.pixelCorrect)
    {
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector2f(x, y);
}

void TextMeshGenerator2::Render(const ChannelAssignments& channels)
{
    m_LastUsedFrame = CurrentRenderFrame();
    if (gLayout.render != nullptr)
        gLayout.render(*this, channels);
    else if (!m_Settings.text.empty() || !m_Text.empty())
        LogMissingSeamOnce("text layout (TextMeshGenerator2::SetLayout)", "text draws nothing");
}
