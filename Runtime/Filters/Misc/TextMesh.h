#pragma once
// The component that shows a string in the scene: the text is laid out by the text-mesh cache in font
// pixels, copied into a mesh of the component's own (scaled to world units, y mirrored so lines run down)
// and handed to the game object's MeshRenderer, which draws it with whatever material it holds. Without a
// font of its own it uses the built-in "Arial.ttf". Main thread only.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/PersistentPointer.h"

class Font;
class Mesh;

class TextMesh : public Halvo::Component
{
public:
    explicit TextMesh(MemoryLabel label);
    // Destroys the generated mesh.
    ~TextMesh() override;

    int GetClassID() const override;
    void Reset() override;
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    const std::string& GetText() const { return m_Text; }
    // An equal text changes nothing; another one regenerates the mesh.
    void SetText(const std::string& text);
    // The text's font, else the built-in "Arial.ttf" (looked up once for all text meshes); null when
    // neither exists.
    Font* GetFont() const;
    void SetFont(Font* font);
    // The generated mesh, made (hidden, not saved) on first use; owned by the text mesh.
    Mesh* GetMesh();
    // Lays the text out again and replaces the mesh's content.
    void ApplyToMesh();
    // Hands the mesh to the game object's MeshRenderer when the object is active.
    void SetupMeshRenderer();

    float GetOffsetZ() const { return m_OffsetZ; }
    void SetOffsetZ(float offset) { m_OffsetZ = offset; }
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment) { m_Alignment = static_cast<int16_t>(alignment); }
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor) { m_Anchor = static_cast<int16_t>(anchor); }
    float GetCharacterSize() const { return m_CharacterSize; }
    void SetCharacterSize(float size) { m_CharacterSize = size; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size) { m_TabSize = size; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    int GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int style) { m_FontStyle = style; }
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool richText) { m_RichText = richText; }

    // Stored form version 3: the text before the numbers, the font last.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_TextMesh; }
    static const char* GetClassStringStatic() { return "TextMesh"; }
    // Installed as the font's rebuild hook: every live text mesh regenerates.
    static void RebuildAll();

private:
    std::string m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ;
    int16_t m_Alignment;
    int16_t m_Anchor;
    float m_CharacterSize;
    float m_LineSpacing;
    float m_TabSize;
    int m_FontSize;
    int m_FontStyle;
    bool m_RichText;
    Mesh* m_Mesh;
};

template <class TransferFunction> inline void TextMesh::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
}

// Registers Component first when it is missing.
void RegisterClass_TextMesh();
// Registers the "OnDidAddComponent" handler and installs the fonts' rebuild hook.
void InitializeClass_TextMesh();
void CleanupClass_TextMesh();
