/*
 * Builds a mesh from a text and hands it to the MeshRenderer on the same game object. ApplyToMesh
 * does the work: it takes the laid-out mesh from TextMeshGenerator2, copies it scaled and shifted
 * into a mesh that this component creates on demand and owns, and sets the renderer to it. Loading
 * an active component, changing the text and RebuildAll lead there, while the message for an added
 * component only connects the mesh.
 */
#include "Runtime/Filters/Misc/TextMesh.h"

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/UTF8.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "core-math/AABB.h"
#include "core-math/Matrix4x4.h"

namespace
{
// Hidden in the hierarchy and never saved: the mesh is the component's own.
const uint32_t kGeneratedMeshHideFlags = 13;

// By instance id, so an unload that destroys the font makes the next use look it up again.
PPtr<Font> gBuiltinFont;

Font* GetBuiltinFont()
{
    Font* font = gBuiltinFont.Get();
    if (font == nullptr)
    {
        font = GetBuiltinResource<Font>("Arial.ttf");
        gBuiltinFont = PPtr<Font>(font);
    }
    return font;
}

void OnDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<TextMesh*>(receiver)->SetupMeshRenderer();
}
} // namespace

TextMesh::TextMesh(MemoryLabel label)
    : Component(label), m_OffsetZ(0.0f), m_Alignment(0), m_Anchor(0), m_CharacterSize(1.0f), m_LineSpacing(1.0f),
      m_TabSize(4.0f), m_FontSize(0), m_FontStyle(0), m_RichText(true), m_Mesh(nullptr)
{
}

TextMesh::~TextMesh()
{
    if (m_Mesh != nullptr)
        DestroySingleObject(m_Mesh);
}

int TextMesh::GetClassID() const
{
    return CLASS_TextMesh;
}

void TextMesh::Reset()
{
    Component::Reset();
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_RichText = true;
}

void TextMesh::PostLoad(int mode)
{
    Component::PostLoad(mode);
    if (IsActive())
    {
        SetupMeshRenderer();
        ApplyToMesh();
    }
}

void TextMesh::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void TextMesh::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void TextMesh::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Component::TransferRemapPPtrs(transfer);
    transfer.Transfer(m_Font, "m_Font");
}

void TextMesh::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(3);
    Transfer(transfer);
    transfer.EndTransfer();
}

void TextMesh::SetText(const std::string& text)
{
    // An unchanged text returns before the layout, so setting the same text again and again costs
    // one comparison.
    if (text == m_Text)
        return;
    m_Text = text;
    ApplyToMesh();
}

Font* TextMesh::GetFont() const
{
    Font* font = m_Font.Get();
    return font != nullptr ? font : GetBuiltinFont();
}

void TextMesh::SetFont(Font* font)
{
    m_Font = PPtr<Font>(font);
}

Mesh* TextMesh::GetMesh()
{
    if (m_Mesh == nullptr)
    {
        // The new mesh is reset and loaded before it is handed out. A failed creation leaves
        // m_Mesh null, so the next call tries again.
        m_Mesh = static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
        if (m_Mesh == nullptr)
            return nullptr;
        m_Mesh->Reset();
        m_Mesh->PostLoad(4);
        m_Mesh->SetHideFlags(kGeneratedMeshHideFlags);
    }
    return m_Mesh;
}

void TextMesh::SetupMeshRenderer()
{
    if (!IsActive())
        return;
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    MeshRenderer* renderer = gameObject->QueryComponentExactType<MeshRenderer>();
    Mesh* mesh = GetMesh();
    if (renderer != nullptr && mesh != nullptr)
        renderer->SetSharedMesh(PPtr<Mesh>(mesh));
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    Font* font = GetFont();
    if (mesh == nullptr || font == nullptr)
        return;
    const UTF16String text(m_Text);
    TextMeshGenerator2& generator =
        TextMeshGenerator2::Get(text, font, m_Anchor, m_Alignment, 0.0f, m_TabSize, m_LineSpacing, m_RichText,
                                false, m_FontSize, m_FontStyle);
    const float w = generator.GetTextRect().width;
    const float h = generator.GetTextRect().height;
    Vector2f offset = generator.GetTextOffset(Rectf(0.0f, 0.0f, -w, 2.0f * h));
    // Shifts the text by its alignment: with w = 40, x grows by 20 for alignment 1, by 40 for 2
    // and by nothing for 0.
    if (m_Alignment == 1)
        offset.x += 0.5f * w;
    else if (m_Alignment == 2)
        offset.x += w;

    // One factor turns layout units into local units, so the offset is multiplied by it as well.
    // With k = 0.1, offset (20, 10) and m_OffsetZ 3, the point (5, 8, 0) is first scaled to (0.5,
    // -0.8, 0) and then moved to (2.5, 0.2, 3).
    const float k = m_CharacterSize * font->GetPixelScale();
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(offset.x * k, offset.y * k, m_OffsetZ));
    Matrix4x4f scale;
    scale.SetScale(Vector3f(k, -k, k));
    // The scale applies first, then the translation; the other order would scale the offset a
    // second time, flip its y and shrink or stretch m_OffsetZ too.
    const Matrix4x4f matrix = translate * scale;
    if (const Mesh* laidOut = generator.GetMesh())
    {
        mesh->CopyTransformed(*laidOut, matrix);
        AABB box;
        // The bounds are the laid-out box under the same matrix, so the vertices need not be
        // walked again.
        TransformAABB(laidOut->GetLocalAABB(), matrix, box);
        mesh->SetBounds(box);
    }
    else
    {
        // Without a laid-out mesh the old text must not stay visible.
        mesh->Clear(false);
    }

    // Set again on each rebuild, which also reaches a renderer added after this component.
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        if (MeshRenderer* renderer = gameObject->QueryComponentExactType<MeshRenderer>())
            renderer->SetSharedMesh(PPtr<Mesh>(mesh));
    }
}

void TextMesh::RebuildAll()
{
    dynamic_array<Object*> textMeshes;
    Object::FindObjectsOfType(CLASS_TextMesh, &textMeshes, false);
    for (Object* object : textMeshes)
        static_cast<TextMesh*>(object)->ApplyToMesh();
}

void RegisterClass_TextMesh()
{
    // The base class has to be registered before a class can name it as its parent.
    if (Object::ClassIDToRecord(CLASS_Component) == nullptr)
        RegisterClass_Component();
    Object::RegisterClass(CLASS_TextMesh, CLASS_Component, "TextMesh", static_cast<int>(sizeof(TextMesh)),
                          &ProduceObject<TextMesh>, false);
}

void InitializeClass_TextMesh()
{
    // Set before the message test, so the rebuild function is in place in tools without messages
    // too.
    SetRebuildAllTextMeshesFunction(&TextMesh::RebuildAll);
    // Tools that start the classes without a message table send no messages.
    if (kDidAddComponent.messageIndex < 0)
        return;
    RegisterMessageCallback(CLASS_TextMesh, kDidAddComponent, &OnDidAddComponent, 0);
}

void CleanupClass_TextMesh()
{
    // Takes back the function set at initialisation, so no rebuild is started through it after the
    // class is shut down.
    SetRebuildAllTextMeshesFunction(nullptr);
}
