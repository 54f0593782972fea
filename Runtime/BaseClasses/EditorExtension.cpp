#include "Runtime/BaseClasses/EditorExtension.h"

int EditorExtension::GetClassID() const
{
    return CLASS_EditorExtension;
}

bool EditorExtension::IsPrefabAsset() const
{
    return false;
}

void RegisterClass_EditorExtension()
{
    if (Object::ClassIDToRecord(CLASS_Object) == nullptr)
        RegisterClass_Object();
    Object::RegisterClass(CLASS_EditorExtension, CLASS_Object, "EditorExtension",
                          static_cast<int>(sizeof(EditorExtension)), &ProduceObject<EditorExtension>, false);
}
