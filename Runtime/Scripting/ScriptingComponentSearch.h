#pragma once
// The components of a game object found by a managed System.Type, as the GetComponent family of the
// bindings asks for them. A type is an engine class when the class registry knows a class id for exactly
// that managed class, else a script class.
//
// Engine class: a component whose class is that class or derives from it, except that Transform (4),
// Camera (20) and Animation (111) match only themselves. Script class: a script behaviour (class id 114
// exactly) whose script class is the type, derives from it or implements it.
//
// Main thread only, inside script code (the results are managed objects of the current domain).

#include <cstddef>

namespace Halvo
{
class GameObject;
}
class Object;
typedef struct _MonoArray MonoArray;
typedef struct _MonoClass MonoClass;
typedef struct _MonoObject MonoObject;
typedef struct _MonoReflectionType MonoReflectionType;

// The first matching component in component order, wrapped; null for a null type or when none matches.
// The game object's active state is not consulted.
MonoObject* GetComponentByScriptingType(Halvo::GameObject& gameObject, MonoReflectionType* type);

// Every match, wrapped, never null. With includeChildren the game object's own matches come first, then
// each child's subtree in child order (depth first); without includeInactive a game object that is not
// active in the hierarchy adds nothing, though its children are still visited. The element class is the
// type's class when typedResult is set, else Component; a null type gives an empty Component array.
MonoArray* GetComponentsByScriptingType(Halvo::GameObject& gameObject, MonoReflectionType* type, bool typedResult,
                                        bool includeChildren, bool includeInactive);

// The same matches wrapped into a caller's array, as many as fit, the rest of it cleared (a wrapper that is
// not of the array's element class is stored as null, as in a new array); the count of all of them. A null
// array takes none.
size_t GetComponentsByScriptingTypeInto(Halvo::GameObject& gameObject, MonoReflectionType* type,
                                        bool includeChildren, bool includeInactive, MonoArray* into);

// An array of elementClass holding the objects' wrappers in order (null stays null, and so does a
// wrapper that is not of the element class); null when there is no element class. The wrappers are made before the array, each pinned by its object's handle.
MonoArray* CreateScriptingObjectArray(MonoClass* elementClass, Object* const* objects, size_t count);
