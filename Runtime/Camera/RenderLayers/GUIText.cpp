/*
 * Lays out, measures and draws a string at its transform's viewport position. GetFontAndMaterial
 * settles which font and material to use, GetGenerator turns the text and its settings into a
 * mesh, and GetTextOffset gives the shift for the anchor. GetScreenRect and Render both build on
 * these three, so a change to one side of the placement arithmetic has to be matched in the other.
 * Each has two branches: whole pixels for pixel-correct text, and viewport fractions scaled by the
 * transform for the rest. The remaining code stores, loads and describes the fields.
 */
#include "Runtime/Camera/RenderLayers/GUIText.h"

#include <cmath>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/UTF8.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/FloatConversion.h"

namespace
{
const char* const kGUITextFile = "Runtime/Camera/RenderLayers/GUIText";

// Kept by instance id once found: an unload that destroys the font makes the next use look it up again.
PPtr<Font> gDefaultFont;

// A failed lookup stores a null pointer, so the next call tries again instead of remembering the
// failure.
Font* GetDefaultFont()
{
    Font* font = gDefaultFont.Get();
    if (font == nullptr)
    {
        font = GetBuiltinResource<Font>("Arial.ttf");
        gDefaultFont = PPtr<Font>(font);
    }
    return font;
}

// The returned position is in viewport fractions, 0 to 1 across the screen. Without a transform
// the text sits at the origin with scale 1, which keeps it visible; a scale of 0 would collapse
// text that isn't pixel-correct.
Vector3f WorldPosition(GUIElement& element, Vector3f& scale)
{
    scale = Vector3f(1.0f, 1.0f, 1.0f);
    Halvo::GameObject* gameObject = element.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    scale = transform->GetWorldScaleLossy();
    return transform->GetPosition();
}

// Describes one leaf field: the node is opened with its type name, filled with the value's basic
// data and closed again.
template <class T>
void TypeTreeField(TypeTreeTransfer& transfer, T& field, const char* name, const char* type, uint32_t flags)
{
    transfer.BeginTransfer(name, type, &field, flags);
    transfer.TransferBasicData(field);
    transfer.EndTransfer();
}
} // namespace

GUIText::GUIText(MemoryLabel label)
    : GUIElement(label), m_Alignment(0), m_Anchor(0), m_LineSpacing(1.0f), m_TabSize(4.0f),
      m_PixelCorrect(true), m_RichText(true), m_PixelOffset(0.0f, 0.0f), m_FontSize(0), m_FontStyle(0)
{
}

GUIText::~GUIText() {}

int GUIText::GetClassID() const
{
    return CLASS_GUIText;
}

// Restores the layout settings alone. The text, font, material, font size, font style and
// rich-text flag keep their values.
void GUIText::Reset()
{
    GUIElement::Reset();
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
}

void GUIText::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void GUIText::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

// Visits just the object references, since plain values such as the text or anchor hold nothing to
// remap. A new PPtr field must be added here as well as in the stream.
void GUIText::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Behaviour::TransferRemapPPtrs(transfer);
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
}

// Has to list the fields in the order Transfer streams them, with the alignment steps in the same
// places; otherwise the description no longer fits the stored bytes.
void GUIText::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(3);
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Text, "m_Text", 0x800);
    // A string can end on any byte, so the stream is padded before the 16-bit fields that follow.
    transfer.Align();
    TypeTreeField(transfer, m_Anchor, "m_Anchor", "SInt16", 0x800);
    TypeTreeField(transfer, m_Alignment, "m_Alignment", "SInt16", 0x800);
    // The offset is a parent node with two float children here, while Transfer streams just x and
    // y; the parent adds no bytes of its own.
    transfer.BeginTransfer("m_PixelOffset", "Vector2f", &m_PixelOffset, 0x200000);
    TypeTreeField(transfer, m_PixelOffset.x, "x", "float", 0);
    TypeTreeField(transfer, m_PixelOffset.y, "y", "float", 0);
    transfer.EndTransfer();
    TypeTreeField(transfer, m_LineSpacing, "m_LineSpacing", "float", 0);
    TypeTreeField(transfer, m_TabSize, "m_TabSize", "float", 0);
    transfer.BeginTransfer("m_Font", PPtr<Font>::GetTypeString(), &m_Font, 0);
    transfer.TransferPPtr(m_Font);
    transfer.EndTransfer();
    transfer.BeginTransfer("m_Material", PPtr<Halvo::Material>::GetTypeString(), &m_Material, 0);
    transfer.TransferPPtr(m_Material);
    transfer.EndTransfer();
    TypeTreeField(transfer, m_FontSize, "m_FontSize", "int", 0);
    TypeTreeField(transfer, m_FontStyle, "m_FontStyle", "int", 0);
    TypeTreeField(transfer, m_PixelCorrect, "m_PixelCorrect", "bool", 0);
    TypeTreeField(transfer, m_RichText, "m_RichText", "bool", 0);
    transfer.Align();
    transfer.EndTransfer();
}

void GUIText::SetMaterial(Halvo::Material* material)
{
    m_Material = PPtr<Halvo::Material>(material);
}

void GUIText::SetFont(Font* font)
{
    m_Font = PPtr<Font>(font);
}

// Works in two steps: a set font first lends its own material, and the default font then fills
// what is still missing. A text with a material but no font, for example, ends up with the default
// font and keeps its own material.
GUIText::FontAndMaterial GUIText::GetFontAndMaterial()
{
    FontAndMaterial result = {m_Font.Get(), m_Material.Get()};
    if (result.font != nullptr && result.material == nullptr)
        result.material = result.font->GetDefaultMaterial();
    if (result.font == nullptr || result.material == nullptr)
    {
        Font* defaultFont = GetDefaultFont();
        if (defaultFont == nullptr)
        {
            LogMessage("Couldn't load default font!", 0, kGUITextFile, __LINE__, kLogModeLog);
            return FontAndMaterial{nullptr, nullptr};
        }
        Halvo::Material* defaultMaterial = defaultFont->GetDefaultMaterial();
        // Gives up the whole pair even if just the font was missing, so a caller gets two usable
        // pointers or two nulls.
        if (defaultMaterial == nullptr)
        {
            LogMessage("Couldn't load default font material!", 0, kGUITextFile, __LINE__, kLogModeLog);
            return FontAndMaterial{nullptr, nullptr};
        }
        if (result.font == nullptr)
            result.font = defaultFont;
        if (result.material == nullptr)
            result.material = defaultMaterial;
    }
    return result;
}

// Measuring and drawing pass through here with the same settings, so both see the same layout. The
// text is converted from UTF-8 to UTF-16 on each call.
TextMeshGenerator2& GUIText::GetGenerator(Font& font)
{
    const UTF16String text(m_Text);
    return TextMeshGenerator2::Get(text, &font, m_Anchor, m_Alignment, 0.0f, m_TabSize, m_LineSpacing,
                                   m_RichText, m_PixelCorrect, m_FontSize, m_FontStyle);
}

Vector2f GUIText::GetTextOffset(TextMeshGenerator2& generator)
{
    const Rectf& bounds = generator.GetTextRect();
    Vector2f offset = generator.GetTextOffset(Rectf(0.0f, 0.0f, -bounds.width, 2.0f * bounds.height));
    // The offset is rounded here and the position separately in both callers. The sum is then a
    // whole number, which keeps pixel-correct text on the pixel grid.
    if (m_PixelCorrect)
        offset = Vector2f(Roundf(offset.x), Roundf(offset.y));
    return offset;
}

Rectf GUIText::GetScreenRect(const Rectf&)
{
    if (m_Text.empty())
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    Font* font = GetFontAndMaterial().font;
    if (font == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    TextMeshGenerator2& generator = GetGenerator(*font);
    const float W = generator.GetTextRect().width;
    const float H = generator.GetTextRect().height;
    const Vector2f offset = GetTextOffset(generator);
    Vector3f scale;
    const Vector3f pos = WorldPosition(*this, scale);
    Rectf window;
    if (RenderManager* manager = GetRenderManagerPtr())
        window = manager->GetWindowRect();
    const float ww = window.width;
    const float wh = window.height;
    if (m_PixelCorrect)
    {
        // With x = 0.25 in a window 801 wide and a pixel offset of 3, 200.25 + 3 rounds to 203.
        const float px = Roundf(pos.x * ww + m_PixelOffset.x);
        const float py = Roundf(pos.y * wh + m_PixelOffset.y);
        // The offset leads to the top edge, while the rectangle starts at its lower y, hence the
        // subtraction of H. For py = 300, offset 0 and H = 20 it covers 280 to 300.
        return Rectf(px + offset.x, py + offset.y - H, W, H);
    }
    // Converts mesh units to viewport fractions. With a pixel scale of 0.1 and a transform scale
    // of 1, k is 0.005: a text 100 units wide takes half the window, 400 pixels of 800.
    const float k = 0.05f * font->GetPixelScale();
    const float sx = k * scale.x;
    const float sy = k * scale.y;
    Rectf r(ww * (pos.x + offset.x * sx), wh * (pos.y + sy * (offset.y - H)), ww * W * sx, wh * H * sy);
    // A negative y scale turns the rectangle upside down. It is put upright here: y = 300 with
    // height -40 becomes y = 260 with height 40.
    if (r.height < 0.0f)
    {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

void GUIText::Render(const Rectf& cameraPixelRect)
{
    if (m_Text.empty())
        return;
    const FontAndMaterial fm = GetFontAndMaterial();
    GfxDevice* device = GetGraphicsDevice();
    if (fm.font == nullptr || fm.material == nullptr || device == nullptr)
        return;
    TextMeshGenerator2& generator = GetGenerator(*fm.font);
    const float W = generator.GetTextRect().width;
    Vector2f offset = GetTextOffset(generator);

    MatrixState saved;
    // The device matrices are replaced below, so no return may be added between here and the
    // restore at the end.
    SaveMatrixState(saved);
    // Centred (1) and right-aligned (2) text needs the mesh moved right by half or all of its
    // width. With W = 80 and an offset of -40, centring gives 0. GetScreenRect leaves this out
    // because it describes the block's edges, which the alignment doesn't move.
    if (m_Alignment == 1)
        offset.x += m_PixelCorrect ? Roundf(W * 0.5f) : W * 0.5f;
    else if (m_Alignment == 2)
        offset.x += W;

    Vector3f scale;
    Vector3f pos = WorldPosition(*this, scale);
    Matrix4x4f view;
    if (m_PixelCorrect)
    {
        SetPixelOrthoProjection(Rectf(0.0f, 0.0f, cameraPixelRect.width, cameraPixelRect.height), *device,
                                true, false);
        const float px = Roundf(pos.x * cameraPixelRect.width + m_PixelOffset.x);
        const float py = Roundf(pos.y * cameraPixelRect.height + m_PixelOffset.y);
        // The mesh has y growing downward and the projection upward, so y is mirrored. A vertex is
        // shifted first, then flipped, then moved to (px, py). The shift uses -offset.y because
        // the flip negates it again: an offset of 20 ends up as py + 20, the top edge
        // GetScreenRect assumes.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        Matrix4x4f shift;
        shift.SetTranslate(Vector3f(offset.x, -offset.y, 0.0f));
        view.SetTranslate(Vector3f(px, py, 0.0f));
        view *= flip;
        view *= shift;
    }
    else
    {
        Matrix4x4f projection;
        // The projection spans 0 to 1 on both axes, so the transform's position can be used
        // directly and the text grows with the camera's area.
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device->SetProjectionMatrix(projection);
        const float k = 0.05f * fm.font->GetPixelScale();
        const float sx = k * scale.x;
        // sy carries the mirroring itself, so subtracting offset.y * sy below moves the text up:
        // with sy = -0.005 and an offset of 20, y rises by 0.1.
        const float sy = -k * scale.y;
        Matrix4x4f scaling;
        scaling.SetScale(Vector3f(sx, sy, 1.0f));
        view.SetTranslate(Vector3f(pos.x + offset.x * sx, pos.y - offset.y * sy, 0.0f));
        view *= scaling;
    }
    device->SetViewMatrix(view);

    const int passes = fm.material->GetPassCount();
    for (int i = 0; i < passes; ++i)
    {
        // A pass that yields no channel assignments can't be drawn and is skipped; later passes
        // still run.
        if (const ChannelAssignments* channels = fm.material->SetPass(i, 0))
            generator.Render(*channels);
    }
    LoadMatrixState(saved);
}

void RegisterClass_GUIText()
{
    // GUIElement has to be on record before a class derived from it can be registered.
    if (Object::ClassIDToRecord(CLASS_GUIElement) == nullptr)
        RegisterClass_GUIElement();
    Object::RegisterClass(CLASS_GUIText, CLASS_GUIElement, "GUIText", static_cast<int>(sizeof(GUIText)),
                          &ProduceObject<GUIText>, false);
}
