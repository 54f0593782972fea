#include "Runtime/Camera/Light.h"

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
template <class T> void TypeTreeBasic(TypeTreeTransfer& transfer, T& field, const char* name, const char* type,
                                      uint32_t flags)
{
    transfer.BeginTransfer(name, type, &field, flags);
    transfer.TransferBasicData(field);
    transfer.EndTransfer();
}
} // namespace

Light::Light(MemoryLabel label)
    : Behaviour(label), m_Type(kLightPoint), m_Color(1.0f, 1.0f, 1.0f, 1.0f), m_FinalColor(1.0f, 1.0f, 1.0f, 1.0f),
      m_Intensity(1.0f), m_DeviceRecordValid(false)
{
}

Light::~Light() = default;

int Light::GetClassID() const
{
    return CLASS_Light;
}

void Light::Reset()
{
    Behaviour::Reset();
    m_Type = kLightPoint;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    Precalc();
}

void Light::PostLoad(int mode)
{
    Behaviour::PostLoad(mode);
    Precalc();
}

void Light::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Light::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Light::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(3);
    Behaviour::Transfer(transfer);
    TypeTreeBasic(transfer, m_Type, "m_Type", "int", 0x800);
    transfer.BeginTransfer("m_Color", "ColorRGBA", &m_Color, 0x800 | 0x200000);
    TypeTreeBasic(transfer, m_Color.r, "r", "float", 1);
    TypeTreeBasic(transfer, m_Color.g, "g", "float", 1);
    TypeTreeBasic(transfer, m_Color.b, "b", "float", 1);
    TypeTreeBasic(transfer, m_Color.a, "a", "float", 1);
    transfer.EndTransfer();
    TypeTreeBasic(transfer, m_Intensity, "m_Intensity", "float", 0);
    transfer.EndTransfer();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    m_DeviceRecordValid = false;
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = intensity;
    m_DeviceRecordValid = false;
    Precalc();
}

void Light::Precalc()
{
    // The gamma-space colour; the linear-space conversion arrives with the render loops that read it.
    m_FinalColor = ColorRGBAf(m_Color.r * m_Intensity, m_Color.g * m_Intensity, m_Color.b * m_Intensity,
                              m_Color.a * m_Intensity);
}

void RegisterClass_Light()
{
    if (Object::ClassIDToRecord(CLASS_Behaviour) == nullptr)
        RegisterClass_Behaviour();
    Object::RegisterClass(CLASS_Light, CLASS_Behaviour, "Light", static_cast<int>(sizeof(Light)),
                          &ProduceObject<Light>, false);
}
