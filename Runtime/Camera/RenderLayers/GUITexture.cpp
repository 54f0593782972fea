/*
 * Draws textures as screen rectangles, optionally cut into nine cells so that the borders keep
 * their size. There are two paths: a GUITexture element draws with the shared shader and a
 * property sheet of its own, while DrawGUITexture, also reached through the drawing backend, draws
 * with a material. Both round the edges to whole pixels, fill a chunk of the device's dynamic
 * vertex buffer, release it and draw it once per shader pass. The shared shader and material are
 * made on demand and looked up again after they are destroyed. An element's sheet depends on the
 * cached texture size and mip limit, which Render compares with the live values before drawing.
 */
#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "External/glazework/Library/IntShader.h"
#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/SubShader.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GUITextureDrawing.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Shaders/VertexChannels.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Held by instance id: a level unload or the engine's clean-up may destroy either, and a stale one is then
// found missing and made again instead of being used.
struct GUITextureShared
{
    PPtr<Shader> shader;
    PPtr<Halvo::Material> material;
};
GUITextureShared gShared;

// The name is turned into an id on the first call and kept for later ones.
ShaderPropertyID MainTexID()
{
    static const ShaderPropertyID id = Glazework::PropertyNameToID("_MainTex");
    return id;
}

void EnsureSharedShader()
{
    if (gShared.shader.Get() == nullptr)
        gShared.shader = PPtr<Shader>(GetBuiltinResource<Shader>("Internal-GUITexture.shader"));
}

// Can leave the material null when the shader isn't found, so callers have to test what they fetch
// afterwards.
void EnsureSharedMaterial()
{
    EnsureSharedShader();
    Shader* shader = gShared.shader.Get();
    if (gShared.material.Get() == nullptr && shader != nullptr)
    {
        Halvo::Material* material = Halvo::Material::CreateMaterial(shader, 13);
        gShared.material = PPtr<Halvo::Material>(material);
        // The material may hold a different shader object from the one it was created with. Taking
        // its shader over keeps the elements' sheets and the shared material on the same one.
        if (material != nullptr)
            gShared.shader = PPtr<Shader>(material->GetShader());
    }
}

// A power of two has a single bit set, which v - 1 clears: 64 & 63 is 0, but 100 & 99 is 96. The
// first test rules out zero and negative sizes.
bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// The global limit drops the largest mip levels; a texture without mipmaps has none to drop, so
// its limit is 0.
int EffectiveMipLimit(const Texture& texture)
{
    return texture.HasMipMap() ? Texture::GetGlobalMipLimit() : 0;
}

// The share of the GL texture the data fills, at the texture's current mip limit.
void NonPowerOfTwoScale(const Texture& texture, float& sx, float& sy)
{
    // The result is the GL size divided by the data size: 100 texels of data in a 128-wide GL
    // texture give 1.28. Both sizes are shifted before the division, so the truncation of small
    // mip levels counts: 5 in 8 at limit 1 gives 4 / 2 = 2, not 1.6.
    const int limit = EffectiveMipLimit(texture);
    const int dataWidth = texture.GetDataWidth() >> limit;
    const int dataHeight = texture.GetDataHeight() >> limit;
    // Data one texel wide shifts to 0 at limit 1; the ratio then stays 1 instead of dividing by
    // zero.
    sx = dataWidth < 1 ? 1.0f
                       : static_cast<float>(texture.GetGLWidth() >> limit) / static_cast<float>(dataWidth);
    sy = dataHeight < 1 ? 1.0f
                        : static_cast<float>(texture.GetGLHeight() >> limit) / static_cast<float>(dataHeight);
    sx *= texture.GetUVScaleX();
    sy *= texture.GetUVScaleY();
}

// Indices of the nine cells of a 4 x 4 vertex grid, row-major.
void WriteNineSliceIndices(uint16_t* indices)
{
    // Writes 9 cells x 6 indices = 54, so the buffer must have room for that many. The centre cell
    // starts at vertex 5 and becomes the triangles 5, 9, 6 and 6, 9, 10.
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            const uint16_t a = static_cast<uint16_t>(r * 4 + c);
            *indices++ = a;
            *indices++ = static_cast<uint16_t>(a + 4);
            *indices++ = static_cast<uint16_t>(a + 1);
            *indices++ = static_cast<uint16_t>(a + 1);
            *indices++ = static_cast<uint16_t>(a + 4);
            *indices++ = static_cast<uint16_t>(a + 5);
        }
    }
}

// Fills 16 vertices row by row, the layout WriteNineSliceIndices relies on. The row direction is
// the caller's choice: DrawElement passes rising y values and DrawGUITexture falling ones.
void WriteGrid(ColorTexVertex* vertices, const float xs[4], const float us[4], const float ys[4],
               const float vs[4], ColorRGBA32 color)
{
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            vertices[r * 4 + c] = ColorTexVertex{xs[c], ys[r], 0.0f, color, us[c], vs[r]};
    }
}

// Returns 0 when the shader has no parsed form or no subshader, which makes the caller's pass loop
// do nothing and avoids asking for an active subshader that doesn't exist.
int ShaderPassCount(Shader& shader)
{
    IntShader* parsed = shader.GetParsedShader();
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
        return 0;
    return parsed->GetActiveSubShader().GetTotalPassCount();
}

// The quad drawing of GUITextureDrawing: the device matrices and the window's pixel projection.
class GUITextureBackend : public GUITextureDrawingBackend
{
public:
    // Saved states form a stack, so saves can be nested and each restore undoes the latest one. A
    // restore without a matching save does nothing.
    void SaveMatrices() override
    {
        m_Saved.emplace_back();
        SaveMatrixState(m_Saved.back());
    }
    void RestoreMatrices() override
    {
        if (m_Saved.empty())
            return;
        LoadMatrixState(m_Saved.back());
        m_Saved.pop_back();
    }
    void LoadPixelMatrix() override { LoadPixelMatrixForWindow(); }
    void DrawTexture(const Rectf& screenRect, Texture& texture, ColorRGBA32 color,
                     Halvo::Material* material) override
    {
        // The full source rectangle and zero borders select the plain four-vertex quad in
        // DrawGUITexture.
        DrawGUITexture(screenRect, &texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, color, material);
    }
    void DrawTextureWithBorders(const Rectf& screenRect, Texture& texture, int leftBorder, int rightBorder,
                                int topBorder, int bottomBorder, ColorRGBA32 color,
                                Halvo::Material* material) override
    {
        DrawGUITexture(screenRect, &texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder,
                       topBorder, bottomBorder, color, material);
    }
    void DrawTextureRegion(const Rectf& screenRect, Texture& texture, const Rectf& sourceRect, int leftBorder,
                           int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color,
                           Halvo::Material* material) override
    {
        DrawGUITexture(screenRect, &texture, sourceRect, leftBorder, rightBorder, topBorder, bottomBorder, color,
                       material);
    }

private:
    std::vector<MatrixState> m_Saved;
};
// Installed by address in InitializeClass, so it needs static lifetime.
GUITextureBackend gBackend;
} // namespace

// Halves go up on both sides of zero: 2.5 becomes 3 and -1.5 becomes -1. Edges an equal distance
// apart therefore stay so after rounding when they differ by whole pixels.
float RoundGUICoordinate(float v)
{
    // An exact floor: truncating after subtracting 0.99999994 in float arithmetic gives -2 for -1.5.
    return std::floor(v + 0.5f);
}

// The cached size starts at 0 x 0, so the first Render with a texture of real size sees a
// difference and builds the sheet for it.
GUITexture::GUITexture(MemoryLabel label)
    : GUIElement(label), m_LeftBorder(0), m_RightBorder(0), m_TopBorder(0), m_BottomBorder(0),
      m_Color(0.5f, 0.5f, 0.5f, 0.5f), m_PixelInset(0.0f, 0.0f, 0.0f, 0.0f), m_Sheet(nullptr),
      m_CachedWidth(0), m_CachedHeight(0), m_CachedMipLimit(Texture::GetGlobalMipLimit())
{
}

// The element holds one reference to its sheet, taken in BuildSheet, and gives it back here.
GUITexture::~GUITexture()
{
    if (m_Sheet != nullptr)
        m_Sheet->Release();
}

int GUITexture::GetClassID() const
{
    return CLASS_GUITexture;
}

// Texture and sheet are left as they are; colour and borders need no rebuild because DrawElement
// reads them at each draw.
void GUITexture::Reset()
{
    GUIElement::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_PixelInset = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

// The sheet needs the texture pointer, which is known only once loading has filled the fields. The
// cached size isn't refreshed here; Render does that and builds again if it differs.
void GUITexture::PostLoad(int mode)
{
    GUIElement::PostLoad(mode);
    BuildSheet();
}

void GUITexture::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void GUITexture::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void GUITexture::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Behaviour::TransferRemapPPtrs(transfer);
    transfer.Transfer(m_Texture, "m_Texture", 0x800);
}

namespace
{
template <class T>
void TypeTreeField(TypeTreeTransfer& transfer, T& field, const char* name, const char* type, uint32_t flags)
{
    transfer.BeginTransfer(name, type, &field, flags);
    transfer.TransferBasicData(field);
    transfer.EndTransfer();
}
} // namespace

// Begin and End calls must pair up: what is described between them becomes a child of the open
// node, so r, g, b and a sit under m_Color.
void GUITexture::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(1);
    Behaviour::Transfer(transfer);
    transfer.BeginTransfer("m_Texture", PPtr<Texture>::GetTypeString(), &m_Texture, 0x800);
    transfer.TransferPPtr(m_Texture);
    transfer.EndTransfer();
    transfer.BeginTransfer("m_Color", "ColorRGBA", &m_Color, 0x800);
    TypeTreeField(transfer, m_Color.r, "r", "float", 0);
    TypeTreeField(transfer, m_Color.g, "g", "float", 0);
    TypeTreeField(transfer, m_Color.b, "b", "float", 0);
    TypeTreeField(transfer, m_Color.a, "a", "float", 0);
    transfer.EndTransfer();
    transfer.BeginTransfer("m_PixelInset", "Rectf", &m_PixelInset, 0);
    TypeTreeField(transfer, m_PixelInset.x, "x", "float", 0);
    TypeTreeField(transfer, m_PixelInset.y, "y", "float", 0);
    TypeTreeField(transfer, m_PixelInset.width, "width", "float", 0);
    TypeTreeField(transfer, m_PixelInset.height, "height", "float", 0);
    transfer.EndTransfer();
    TypeTreeField(transfer, m_LeftBorder, "m_LeftBorder", "int", 0);
    TypeTreeField(transfer, m_RightBorder, "m_RightBorder", "int", 0);
    TypeTreeField(transfer, m_TopBorder, "m_TopBorder", "int", 0);
    TypeTreeField(transfer, m_BottomBorder, "m_BottomBorder", "int", 0);
    transfer.EndTransfer();
}

Rectf GUITexture::GetScreenRect(const Rectf& cameraPixelRect)
{
    Vector3f pos(0.0f, 0.0f, 0.0f);
    // Scale starts at 0, so an element without a transform is just its pixel inset, measured from
    // the camera's corner.
    Vector3f scale(0.0f, 0.0f, 0.0f);
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr)
    {
        pos = transform->GetPosition();
        scale = transform->GetWorldScaleLossy();
    }
    const float cw = cameraPixelRect.width;
    const float ch = cameraPixelRect.height;
    const Rectf& inset = m_PixelInset;
    Rectf r;
    // The transform gives a share of the camera's area and the inset adds pixels. With a camera
    // 800 wide, position 0.5, scale 0.1 and an inset of x = -32, width = 64, the left edge is 360
    // - 32 = 328 and the width 440 - 32 + 64 - 328 = 144, which is 80 from the scale plus 64 from
    // the inset.
    r.x = cw * (pos.x - 0.5f * scale.x) + inset.x;
    r.width = cw * (pos.x + 0.5f * scale.x) + inset.x + inset.width - r.x;
    r.y = ch * (pos.y - 0.5f * scale.y) + inset.y;
    r.height = ch * (pos.y + 0.5f * scale.y) + inset.y + inset.height - r.y;
    return r;
}

// The cached values are set before BuildSheet because it reads the size to decide on scaling. With
// null, BuildSheet returns early and the previous sheet stays, but nothing is drawn, as Render and
// DrawElement both stop without a texture.
void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
    if (texture != nullptr)
    {
        m_CachedWidth = texture->GetGLWidth();
        m_CachedHeight = texture->GetGLHeight();
        m_CachedMipLimit = EffectiveMipLimit(*texture);
    }
    else
        m_CachedMipLimit = Texture::GetGlobalMipLimit();
    BuildSheet();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture.Get();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    BuildSheet();
}

// Each border counts both as screen pixels and as texels of the GL texture when drawing. No
// rebuild is needed, since the sheet doesn't hold them.
void GUITexture::SetBorders(int left, int right, int top, int bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

// Replaces the element's property sheet with one that binds the texture and its UV scale. It
// judges the size by the cached values, so callers that know of a new size must store it first, as
// SetTexture and Render do.
void GUITexture::BuildSheet()
{
    // Without a texture there is no sheet to build, and no shader to look for (a tool storing a level
    // has no built-in resources to find it in).
    Texture* texture = m_Texture.Get();
    if (texture == nullptr)
        return;
    // May swap the shared shader for the material's, so the shader is fetched after this call and
    // not before.
    EnsureSharedMaterial();
    // Without the shared shader there is nothing to build the sheet from; the older one stays.
    Shader* shader = gShared.shader.Get();
    if (shader == nullptr)
        return;
    Glazework::PropertySheet* sheet = shader->CreatePropertySheet();
    if (sheet == nullptr)
        return;
    // The old sheet is released only now that a new one exists; a failed creation leaves the
    // element with its previous sheet.
    if (m_Sheet != nullptr)
        m_Sheet->Release();
    m_Sheet = sheet;
    m_Sheet->SetTexture(MainTexID(), texture);

    // Without a texture entry for the property or a place for its scale, the sheet stays bound to
    // the texture but gets no scaling.
    Glazework::TexEnvProperty* property = m_Sheet->GetTexEnvProperty(MainTexID());
    if (property == nullptr || property->scaleOffset == nullptr)
        return;
    // Just 2D textures with a side that isn't a power of two need the ratio: their GL size can be
    // larger than their data. Others get a scale of 1.
    if (texture->GetDimension() == kTexDim2D &&
        (!IsPowerOfTwo(m_CachedWidth) || !IsPowerOfTwo(m_CachedHeight)))
    {
        float sx = 1.0f;
        float sy = 1.0f;
        NonPowerOfTwoScale(*texture, sx, sy);
        property->texEnv.SetTextureInfo(texture->GetTextureID(), sx, sy);
        *property->scaleOffset = Vector4f(sx, sy, 0.0f, 0.0f);
    }
    else
        *property->scaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}

void GUITexture::Render(const Rectf& cameraPixelRect)
{
    Texture* texture = m_Texture.Get();
    if (texture == nullptr)
        return;
    const int limit = EffectiveMipLimit(*texture);
    // The UV ratio depends on the GL size and the mip limit, and either can change while the
    // texture object stays the same, so the sheet is rebuilt on a difference in any of them.
    if (texture->GetGLWidth() != m_CachedWidth || texture->GetGLHeight() != m_CachedHeight ||
        limit != m_CachedMipLimit)
    {
        m_CachedWidth = texture->GetGLWidth();
        m_CachedHeight = texture->GetGLHeight();
        m_CachedMipLimit = limit;
        BuildSheet();
    }
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    MatrixState saved;
    SaveMatrixState(saved);
    // Pixel coordinates start at 0 for this camera, whatever its offset in the window, which
    // matches the rectangle GetScreenRect returns.
    SetPixelOrthoProjection(Rectf(0.0f, 0.0f, cameraPixelRect.width, cameraPixelRect.height), *device, true,
                            false);
    // DrawElement has several early returns; keeping them inside that call means the matrices are
    // restored in each case.
    DrawElement(GetScreenRect(cameraPixelRect));
    LoadMatrixState(saved);
}

// Draws the texture as a nine-cell grid even without borders; the outer cells then have zero width
// or height and cover no pixels.
void GUITexture::DrawElement(const Rectf& rect)
{
    // The shader alone is enough here, because the element supplies its own sheet instead of the
    // shared material.
    EnsureSharedShader();
    Texture* texture = m_Texture.Get();
    GfxDevice* device = GetGraphicsDevice();
    DynamicVBO* vbo = device != nullptr ? device->GetDynamicVBO() : nullptr;
    if (texture == nullptr || vbo == nullptr)
        return;
    const ColorRGBA32 color(m_Color);
    const float gw = static_cast<float>(texture->GetGLWidth());
    const float gh = static_cast<float>(texture->GetGLHeight());
    // Edges are rounded, not sizes, so neighbours that share an edge still meet: a rectangle from
    // 10.4 to 30.7 covers 10 to 31, and one starting at 30.7 also starts at 31.
    const float x0 = RoundGUICoordinate(rect.x);
    const float x1 = RoundGUICoordinate(rect.x + rect.width);
    const float y0 = RoundGUICoordinate(rect.y);
    const float y1 = RoundGUICoordinate(rect.y + rect.height);

    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    if (!vbo->GetChunk(kColorTexVertexChannels, 16, 54, DynamicVBO::kDrawIndexedTriangles, &vertexMemory,
                       &indexMemory))
        return;
    const float L = static_cast<float>(m_LeftBorder);
    const float R = static_cast<float>(m_RightBorder);
    const float T = static_cast<float>(m_TopBorder);
    const float B = static_cast<float>(m_BottomBorder);
    // Inner columns lie one border width in from each side, on screen and in the texture. With x0
    // = 100, x1 = 300, borders of 16 and a 64-wide texture, x is 100, 116, 284, 300 and u is 0,
    // 0.25, 0.75, 1, so the corners stay unscaled and the middle stretches.
    const float xs[4] = {x0, x0 + L, x1 - R, x1};
    const float us[4] = {0.0f, L / gw, 1.0f - R / gw, 1.0f};
    // y grows upward in this projection, so the first row is the bottom edge and the bottom border
    // comes first, in step with v.
    const float ys[4] = {y0, y0 + B, y1 - T, y1};
    const float vs[4] = {0.0f, B / gh, 1.0f - T / gh, 1.0f};
    WriteGrid(static_cast<ColorTexVertex*>(vertexMemory), xs, us, ys, vs, color);
    WriteNineSliceIndices(static_cast<uint16_t*>(indexMemory));
    // The counts match those requested, and the chunk has to be released before DrawChunk can use
    // it.
    vbo->ReleaseChunk(16, 54);

    Shader* shader = gShared.shader.Get();
    if (shader == nullptr)
        return;
    const int passes = ShaderPassCount(*shader);
    for (int i = 0; i < passes; ++i)
    {
        // The element's sheet goes in with each pass; a pass that returns no channels is skipped.
        if (const ChannelAssignments* channels = shader->ApplyPass(0, i, m_Sheet))
            vbo->DrawChunk(*channels);
    }
}

// The counterpart of BuildSheet for draws through a material. It reads the texture's live size
// instead of a cached one, and its scale includes the texture's own UV scale on both branches; for
// other than power-of-two sizes NonPowerOfTwoScale has already multiplied it in.
void SetGUITextureProperty(Glazework::PropertySheet& sheet, Texture& texture)
{
    sheet.SetTexture(MainTexID(), &texture);
    Glazework::TexEnvProperty* property = sheet.GetTexEnvProperty(MainTexID());
    if (property == nullptr || property->scaleOffset == nullptr)
        return;
    if (texture.GetDimension() != kTexDim2D ||
        (IsPowerOfTwo(texture.GetGLWidth()) && IsPowerOfTwo(texture.GetGLHeight())))
    {
        *property->scaleOffset = Vector4f(texture.GetUVScaleX(), texture.GetUVScaleY(), 0.0f, 0.0f);
        return;
    }
    float sx = 1.0f;
    float sy = 1.0f;
    NonPowerOfTwoScale(texture, sx, sy);
    property->texEnv.SetTextureInfo(texture.GetTextureID(), sx, sy);
    *property->scaleOffset = Vector4f(sx, sy, 0.0f, 0.0f);
}

// Draws the part of the texture given by sourceRect, in UV units, into screenRect in pixels. The
// larger y gets the smaller v, the reverse of DrawElement, so a caller's projection must have y
// growing downward for the image to stand upright.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color,
                    Halvo::Material* material)
{
    // Prepares the fallback material used further down when the caller passes none.
    EnsureSharedMaterial();
    if (texture == nullptr)
    {
        LogMessage("DrawGUITexture: texture is null", 0, __FILE__, __LINE__, kLogModeError);
        return;
    }
    GfxDevice* device = GetGraphicsDevice();
    DynamicVBO* vbo = device != nullptr ? device->GetDynamicVBO() : nullptr;
    if (vbo == nullptr)
        return;
    const float gw = static_cast<float>(texture->GetGLWidth());
    const float gh = static_cast<float>(texture->GetGLHeight());
    const float x0 = RoundGUICoordinate(screenRect.x);
    const float x1 = RoundGUICoordinate(screenRect.x + screenRect.width);
    const float y0 = RoundGUICoordinate(screenRect.y);
    const float y1 = RoundGUICoordinate(screenRect.y + screenRect.height);
    const float uMin = sourceRect.x;
    const float uMax = sourceRect.x + sourceRect.width;
    const float vMin = sourceRect.y;
    const float vMax = sourceRect.y + sourceRect.height;

    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    // Without borders the grid's outer cells would be empty, so 4 vertices and 6 indices do the
    // work of 16 and 54.
    if (leftBorder == 0 && rightBorder == 0 && topBorder == 0 && bottomBorder == 0)
    {
        if (!vbo->GetChunk(kColorTexVertexChannels, 4, 6, DynamicVBO::kDrawIndexedTriangles, &vertexMemory,
                           &indexMemory))
            return;
        ColorTexVertex* v = static_cast<ColorTexVertex*>(vertexMemory);
        v[0] = ColorTexVertex{x0, y1, 0.0f, color, uMin, vMin};
        v[1] = ColorTexVertex{x1, y1, 0.0f, color, uMax, vMin};
        v[2] = ColorTexVertex{x0, y0, 0.0f, color, uMin, vMax};
        v[3] = ColorTexVertex{x1, y0, 0.0f, color, uMax, vMax};
        // The two triangles share the diagonal between vertices 1 and 2 and follow the same
        // winding as the grid cells.
        static const uint16_t kQuad[6] = {0, 2, 1, 1, 2, 3};
        std::memcpy(indexMemory, kQuad, sizeof(kQuad));
        vbo->ReleaseChunk(4, 6);
    }
    else
    {
        if (!vbo->GetChunk(kColorTexVertexChannels, 16, 54, DynamicVBO::kDrawIndexedTriangles, &vertexMemory,
                           &indexMemory))
            return;
        const float L = static_cast<float>(leftBorder);
        const float R = static_cast<float>(rightBorder);
        const float T = static_cast<float>(topBorder);
        const float B = static_cast<float>(bottomBorder);
        const float xs[4] = {x0, x0 + L, x1 - R, x1};
        // Border widths are converted with the GL size and measured inward from the source
        // rectangle: uMin = 0.25 with a left border of 16 on a 64-wide texture puts the inner
        // column at 0.5.
        const float us[4] = {uMin, uMin + L / gw, uMax - R / gw, uMax};
        // Rows run from the larger y to the smaller while v rises: y0 = 50, y1 = 150, a bottom
        // border of 8 and a top border of 12 give 150, 142, 62, 50.
        const float ys[4] = {y1, y1 - B, y0 + T, y0};
        const float vs[4] = {vMin, vMin + B / gh, vMax - T / gh, vMax};
        WriteGrid(static_cast<ColorTexVertex*>(vertexMemory), xs, us, ys, vs, color);
        WriteNineSliceIndices(static_cast<uint16_t*>(indexMemory));
        vbo->ReleaseChunk(16, 54);
    }

    // A caller's material takes precedence; the shared one may still be null if its shader wasn't
    // found, and then nothing is drawn.
    Halvo::Material* drawMaterial = material != nullptr ? material : gShared.material.Get();
    if (drawMaterial == nullptr)
        return;
    // The property sheet written below must exist first, so it is built on a material's first use.
    if (!drawMaterial->HasBuiltProperties())
        drawMaterial->BuildProperties();
    drawMaterial->SetPropertiesChanged();
    // The texture goes in through the drawing material's writable sheet, so consecutive draws with
    // one material each have to set it again before their passes.
    if (Glazework::PropertySheet* sheet = drawMaterial->GetWritableProperties())
        SetGUITextureProperty(*sheet, *texture);
    const int passes = drawMaterial->GetPassCount();
    for (int i = 0; i < passes; ++i)
    {
        if (const ChannelAssignments* channels = drawMaterial->SetPass(i, 0))
            vbo->DrawChunk(*channels);
    }
}

// The source rectangle covers the whole texture, so inner columns and rows are measured from 0 and
// 1.
void DrawGUITextureFullRect(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder,
                            int topBorder, int bottomBorder, ColorRGBA32 color, Halvo::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder,
                   bottomBorder, color, material);
}

// From here on GUITextureDrawing reaches DrawGUITexture through the backend object.
void GUITexture::InitializeClass()
{
    SetGUITextureDrawingBackend(&gBackend);
}

void GUITexture::CleanupClass()
{
    // A backend that something else installed in the meantime is left in place.
    if (GetGUITextureDrawingBackend() == &gBackend)
        SetGUITextureDrawingBackend(nullptr);
    // Clears the held ids without destroying the objects; a later draw would look the shader up
    // and create the material anew.
    gShared.shader = PPtr<Shader>();
    gShared.material = PPtr<Halvo::Material>();
}

void RegisterClass_GUITexture()
{
    // GUIElement must be registered first, as its class id is named as the base below.
    if (Object::ClassIDToRecord(CLASS_GUIElement) == nullptr)
        RegisterClass_GUIElement();
    Object::RegisterClass(CLASS_GUITexture, CLASS_GUIElement, "GUITexture",
                          static_cast<int>(sizeof(GUITexture)), &ProduceObject<GUITexture>, false);
}
