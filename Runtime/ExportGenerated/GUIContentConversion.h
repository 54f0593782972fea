#pragma once
// A script's GUIContent (text, image, tooltip as its first three fields) into the GUI's shared temporary.

typedef struct _MonoObject MonoObject;
struct GUIContent;

// Null content gives an empty temporary. The result is overwritten by the next conversion.
GUIContent& ManagedGUIContentToTemp(MonoObject* content);
