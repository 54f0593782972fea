#pragma once
// The GUI element that shows a string in a font at its transform's place in the viewport. Layout and
// the mesh come from the text-mesh cache; without a font or material of its own it uses the built-in
// "Arial.ttf" and that font's material. Pixel-correct text is drawn in whole screen pixels at the font's
// size; otherwise it scales with the screen. Main thread only.

#include <cstdint>
#include <string>

#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Serialize/PersistentPointer.h"

class Font;
class TextMeshGenerator2;
namespace Halvo
{
class Material;
}

class GUIText : public GUIElement
{
public:
    explicit GUIText(MemoryLabel label);
    ~GUIText() override;

    int GetClassID() const override;
    void Reset() override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    void Render(const Rectf& cameraPixelRect) override;
    // Placed by the window's size (the draw uses the camera's); empty for no text or no font.
    Rectf GetScreenRect(const Rectf& cameraPixelRect) override;

    struct FontAndMaterial
    {
        Font* font;
        Halvo::Material* material;
    };
    // Missing parts come from the font's material, then the default font; (null, null) when the
    // default is needed and missing.
    FontAndMaterial GetFontAndMaterial();
    Halvo::Material* GetMaterial() { return GetFontAndMaterial().material; }
    void SetMaterial(Halvo::Material* material);
    // The text's own material only (no font, no default), or null.
    Halvo::Material* GetOwnMaterial() const { return m_Material.Get(); }

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    void SetFont(Font* font);
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor) { m_Anchor = static_cast<int16_t>(anchor); }
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment) { m_Alignment = static_cast<int16_t>(alignment); }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    void SetPixelCorrect(bool value) { m_PixelCorrect = value; }
    const Vector2f& GetPixelOffset() const { return m_PixelOffset; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    float GetLineSpacing() const { return m_LineSpacing; }
    float GetTabSize() const { return m_TabSize; }
    bool GetRichText() const { return m_RichText; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    int GetFontStyle() const { return m_FontStyle; }

    // Anchor before alignment in the stream, unlike the member order.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_GUIText; }
    static const char* GetClassStringStatic() { return "GUIText"; }

private:
    TextMeshGenerator2& GetGenerator(Font& font);
    // (-W cx, H cy) for the anchor's column and row.
    Vector2f GetTextOffset(TextMeshGenerator2& generator);

    std::string m_Text;
    int16_t m_Alignment;
    int16_t m_Anchor;
    float m_LineSpacing;
    float m_TabSize;
    bool m_PixelCorrect;
    bool m_RichText;
    Vector2f m_PixelOffset;
    int m_FontSize;
    int m_FontStyle;
    PPtr<Font> m_Font;
    PPtr<Halvo::Material> m_Material;
};

template <class TransferFunction> inline void GUIText::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Text, "m_Text", 0x800);
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", 0x800);
    transfer.Transfer(m_Alignment, "m_Alignment", 0x800);
    transfer.Transfer(m_PixelOffset.x, "x");
    transfer.Transfer(m_PixelOffset.y, "y");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
}

void RegisterClass_GUIText();
