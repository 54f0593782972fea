#include "Runtime/IMGUI/TextMeshGenerator2.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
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
int gGeneratedCount = 0;
const uint32_t kHideAndDontSave = 13;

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

TextMeshGenerator2::TextMeshGenerator2(const TextMeshSettings& settings, Font* font)
    : m_Settings(settings), m_HasSettings(true), m_LastUsedFrame(0), m_Bounds(0.0f, 0.0f, 0.0f, 0.0f)
{
    if (gLayout.layout != nullptr)
        m_Bounds = gLayout.layout(*this);
    else if (font != nullptr)
        Generate(*font);
}

TextMeshGenerator2::~TextMeshGenerator2()
{
    if (m_Mesh != nullptr)
        DestroySingleObject(m_Mesh);
}

int TextMeshGenerator2::GetGeneratedCount()
{
    return gGeneratedCount;
}

void TextMeshGenerator2::Generate(Font& font)
{
    ++gGeneratedCount;
    const std::u16string& text = m_Settings.text;
    const int size = m_Settings.fontSize;
    const unsigned style = static_cast<unsigned>(m_Settings.fontStyle);
    std::vector<uint16_t> units(text.begin(), text.end());
    if (!units.empty())
        font.RequestCharacters(units.data(), units.size(), size, style);

    std::vector<Vector3f> positions;
    std::vector<Vector2f> uv;
    std::vector<ColorRGBA32> colors;
    std::vector<int32_t> indices;
    const float lineHeight = font.GetLineSpacing(size) * m_Settings.lineSpacing;
    const ColorRGBA32 white(255, 255, 255, 255);
    float widest = 0.0f;
    int lineCount = 1;
    size_t lineStart = 0;
    float x = 0.0f;
    // Each line is laid out from x = 0, then moved by its alignment once its width is known.
    const auto closeLine = [&](size_t firstVertex) {
        float shift = 0.0f;
        if (m_Settings.alignment == 1)
            shift = -0.5f * x;
        else if (m_Settings.alignment == 2)
            shift = -x;
        for (size_t v = firstVertex; v < positions.size(); ++v)
            positions[v].x += shift;
        widest = std::max(widest, x);
    };
    for (size_t i = 0; i < units.size(); ++i)
    {
        const uint16_t c = units[i];
        if (c == '\n')
        {
            closeLine(lineStart);
            lineStart = positions.size();
            x = 0.0f;
            ++lineCount;
            continue;
        }
        const float top = static_cast<float>(lineCount - 1) * lineHeight;
        if (c == '\t')
        {
            const float tab = m_Settings.tabSize * font.GetCharacterWidth(' ', size, style);
            x = tab > 0.0f ? (std::floor(x / tab) + 1.0f) * tab : x;
            continue;
        }
        Rectf vert;
        Rectf texRect;
        bool flipped = false;
        font.GetCharacterRenderInfo(c, size, style, vert, texRect, flipped);
        if (vert.width != 0.0f && vert.height != 0.0f)
        {
            // The glyph's rectangle counts up from the line's top; the layout's y runs down.
            const float left = x + vert.x;
            const float right = left + vert.width;
            const float upper = top - vert.y;
            const float lower = top - (vert.y + vert.height);
            const float u0 = texRect.x;
            const float u1 = texRect.x + texRect.width;
            const float vTop = texRect.y + texRect.height;
            const float vBottom = texRect.y;
            const int32_t first = static_cast<int32_t>(positions.size());
            positions.push_back(Vector3f(left, upper, 0.0f));
            positions.push_back(Vector3f(right, upper, 0.0f));
            positions.push_back(Vector3f(right, lower, 0.0f));
            positions.push_back(Vector3f(left, lower, 0.0f));
            if (flipped)
            {
                // Stored transposed: the glyph's top edge runs down the texture's right column.
                uv.push_back(Vector2f(u1, vBottom));
                uv.push_back(Vector2f(u1, vTop));
                uv.push_back(Vector2f(u0, vTop));
                uv.push_back(Vector2f(u0, vBottom));
            }
            else
            {
                uv.push_back(Vector2f(u0, vTop));
                uv.push_back(Vector2f(u1, vTop));
                uv.push_back(Vector2f(u1, vBottom));
                uv.push_back(Vector2f(u0, vBottom));
            }
            for (int k = 0; k < 4; ++k)
                colors.push_back(white);
            const int32_t quad[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
            indices.insert(indices.end(), quad, quad + 6);
        }
        x += font.GetCharacterWidth(c, size, style);
    }
    closeLine(lineStart);

    float rectX = 0.0f;
    if (m_Settings.alignment == 1)
        rectX = -0.5f * widest;
    else if (m_Settings.alignment == 2)
        rectX = -widest;
    m_Bounds = Rectf(rectX, 0.0f, widest, static_cast<float>(lineCount) * lineHeight);

    m_Mesh = static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
    if (m_Mesh == nullptr)
        return;
    m_Mesh->Reset();
    m_Mesh->PostLoad(4);
    m_Mesh->SetHideFlags(kHideAndDontSave);
    m_Mesh->SetVertices(positions.data(), positions.size());
    m_Mesh->SetUV(0, uv.data(), uv.size());
    m_Mesh->SetColors32(colors.data(), colors.size());
    m_Mesh->SetIndicesFromInt32(indices.data(), indices.size(), 0, kPrimitiveTriangles);
    m_Mesh->RecalculateBounds();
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
    TextMeshGenerator2* generator = HALVO_NEW(TextMeshGenerator2, kMemDefault)(settings, font);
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
