#pragma once
// A texture the graphics device renders into. As yet it has a size and no device surface; the class
// keeps track of every live render texture and of the active one so the level loader can release them
// all. Main thread only.

#include "Runtime/Graphics/Texture.h"

class RenderTexture : public Texture
{
public:
    explicit RenderTexture(MemoryLabel label);
    // Leaves the list of live render textures (and stops being the active one).
    ~RenderTexture() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    // A size below 1 is refused (logged). Releases the device surface.
    void SetSize(int width, int height);

    // Creating the device surface happens on first use; Release drops it.
    void Create() { m_Created = true; }
    void Release() { m_Created = false; }
    bool IsCreated() const { return m_Created; }

    // Releases the device surfaces of every render texture.
    static void ReleaseAll();
    // Renders go to the back buffer again.
    static void ClearActive();
    static void SetActive(RenderTexture* texture);
    static RenderTexture* GetActive();
    static int GetLiveCount();

    // NamedObject fields, then m_Width and m_Height.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_RenderTexture; }
    static const char* GetClassStringStatic() { return "RenderTexture"; }

private:
    int m_Width;
    int m_Height;
    bool m_Created;
};

template <class TransferFunction> inline void RenderTexture::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
}

// Registers Texture (and its bases) first when they are missing.
void RegisterClass_RenderTexture();
