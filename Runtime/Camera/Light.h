#pragma once
// The scene light, so far as scripts reach it: its type, its colour as the user set it, its intensity and
// the final colour derived from them. The render loops' light data (spot terms, cookies, shadows, halo and
// flare, the scene's light list) join it later; membership of the behaviour managers is a no-op until then.
// Main thread only.

#include <cstdint>

#include "Runtime/GameCode/Behaviour.h"
#include "core-math/Color.h"

class Light : public Behaviour
{
public:
    enum LightType
    {
        kLightSpot = 0,
        kLightDirectional = 1,
        kLightPoint = 2,
        kLightArea = 3
    };

    explicit Light(MemoryLabel label);
    ~Light() override;

    int GetClassID() const override;
    void Reset() override;
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    void AddToManager() override {}
    void RemoveFromManager() override {}

    const ColorRGBAf& GetColor() const { return m_Color; }
    // Stores the colour, marks the device record stale and derives the final colour again.
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    void SetIntensity(float intensity);
    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }

    // m_Color times the intensity, every channel alpha included.
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    // Cleared by every change the device's light record must follow; set again by whoever rebuilds it.
    bool IsDeviceRecordValid() const { return m_DeviceRecordValid; }
    void SetDeviceRecordValid() { m_DeviceRecordValid = true; }

    // The Behaviour part, then m_Type, m_Color, m_Intensity.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Light; }
    static const char* GetClassStringStatic() { return "Light"; }

private:
    void Precalc();

    int32_t m_Type;
    ColorRGBAf m_Color;
    ColorRGBAf m_FinalColor;
    float m_Intensity;
    bool m_DeviceRecordValid;
};

template <class TransferFunction> inline void Light::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Intensity, "m_Intensity");
}

// Registers Behaviour (and its bases) first when they are missing.
void RegisterClass_Light();
