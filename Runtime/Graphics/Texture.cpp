#include "Runtime/Graphics/Texture.h"

namespace
{
int gGlobalMipLimit = 0;
}

int Texture::GetClassID() const
{
    return CLASS_Texture;
}

bool Texture::IsLeafForGarbageCollection() const
{
    return true;
}

bool Texture::HasMipMap() const
{
    return false;
}

void Texture::ApplySettings() {}

void Texture::SetGlobalMipLimit(int limit, bool)
{
    gGlobalMipLimit = limit;
}

int Texture::GetGlobalMipLimit()
{
    return gGlobalMipLimit;
}

void RegisterClass_Texture()
{
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    Object::RegisterClass(CLASS_Texture, CLASS_NamedObject, "Texture", static_cast<int>(sizeof(Texture)),
                          &ProduceAbstractObject, true);
}
