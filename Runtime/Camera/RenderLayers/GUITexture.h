#pragma once
// The GUI element that shows a texture as a screen rectangle, optionally nine-sliced with fixed pixel
// borders, and DrawGUITexture, which draws any texture into a screen rectangle for the immediate-mode
// GUI and the default cursor. Both draw through the built-in "Internal-GUITexture.shader"; without it
// (no built-ins loaded) the quads are built but no pass draws them. Main thread only.

#include <cstdint>

#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "core-math/Color.h"

class Texture;
class Shader;
namespace Glazework
{
class PropertySheet;
}
namespace Halvo
{
class Material;
}

class GUITexture : public GUIElement
{
public:
    explicit GUITexture(MemoryLabel label);
    // Releases the sheet.
    ~GUITexture() override;

    int GetClassID() const override;
    void Reset() override;
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    void Render(const Rectf& cameraPixelRect) override;
    // The viewport-scaled transform rectangle plus the pixel inset.
    Rectf GetScreenRect(const Rectf& cameraPixelRect) override;

    // Caches the texture's GL size and effective mip limit, then rebuilds the sheet.
    void SetTexture(Texture* texture);
    Texture* GetTexture() const;
    // Only the reference, for tools that store levels without graphics: the sheet is built when the
    // element loads.
    void SetStoredTexture(Texture* texture) { m_Texture = PPtr<Texture>(texture); }
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    void SetBorders(int left, int right, int top, int bottom);
    int GetLeftBorder() const { return m_LeftBorder; }
    int GetRightBorder() const { return m_RightBorder; }
    int GetTopBorder() const { return m_TopBorder; }
    int GetBottomBorder() const { return m_BottomBorder; }
    // Null until a texture was set or loaded.
    Glazework::PropertySheet* GetSheet() const { return m_Sheet; }

    // Referenced object first, then the colour, the inset and the four borders.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_GUITexture; }
    static const char* GetClassStringStatic() { return "GUITexture"; }

    // Start-up installs the screen-texture drawing of the default cursor; cleanup removes it and forgets
    // the shared shader and material.
    static void InitializeClass();
    static void CleanupClass();

private:
    void BuildSheet();
    void DrawElement(const Rectf& rect);

    int m_LeftBorder;
    int m_RightBorder;
    int m_TopBorder;
    int m_BottomBorder;
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color;
    Rectf m_PixelInset;
    Glazework::PropertySheet* m_Sheet;
    int m_CachedWidth;
    int m_CachedHeight;
    int m_CachedMipLimit;
};

template <class TransferFunction> inline void GUITexture::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", 0x800);
    transfer.Transfer(m_Color, "m_Color", 0x800);
    transfer.Transfer(m_PixelInset.x, "x");
    transfer.Transfer(m_PixelInset.y, "y");
    transfer.Transfer(m_PixelInset.width, "width");
    transfer.Transfer(m_PixelInset.height, "height");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

// floor(v + 0.5), as the screen edges are rounded.
float RoundGUICoordinate(float v);

// The texture's sourceRect (texture coordinates) into screenRect (pixels, y down), nine-sliced by the
// borders, in the colour, with the material's passes (null: the shared GUI texture material). A null
// texture logs "DrawGUITexture: texture is null" and draws nothing.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color,
                    Halvo::Material* material);
void DrawGUITextureFullRect(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder,
                            int topBorder, int bottomBorder, ColorRGBA32 color, Halvo::Material* material);

// Sets "_MainTex" of the sheet to the texture and its scale vector to the texture's usable share.
void SetGUITextureProperty(Glazework::PropertySheet& sheet, Texture& texture);

void RegisterClass_GUITexture();
