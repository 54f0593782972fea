#pragma once
// Thin operations over the runtime that the scripting host calls instead of the runtime itself:
// classes, methods, objects. Null-tolerant: a null class, object or method gives null, 0 or false.
// GC handles over managed objects are those of ScriptingGCHandle.h. Main thread or an attached thread.

#include <vector>

typedef struct _MonoObject MonoObject;
typedef struct _MonoClass MonoClass;
typedef struct _MonoType MonoType;
typedef struct _MonoClassField MonoClassField;
typedef struct _MonoException MonoException;
typedef struct _MonoReflectionType MonoReflectionType;
struct ScriptingMethod;

// A new object of the class in the current domain; its constructor is not run.
MonoObject* CreateScriptingObject(MonoClass* klass);
// Runs the parameterless ".ctor" that the object's class itself declares, when there is one. A managed
// exception is handed out (null when none).
void RunDefaultConstructor(MonoObject* object, MonoException** exception);
// The same, reporting an exception with no context.
void RunDefaultConstructorLogException(MonoObject* object);

MonoClass* GetScriptingObjectClass(MonoObject* object);
const char* ScriptingClassGetName(MonoClass* klass);
const char* ScriptingClassGetNamespace(MonoClass* klass);
// Null at the root.
MonoClass* ScriptingClassGetParent(MonoClass* klass);
// The class behind a managed System.Type, through the registry's type cache.
MonoClass* ScriptingClassFromReflectionType(MonoReflectionType* type);
MonoClass* ScriptingClassFromType(MonoType* type);

// Appends a record for every method the class itself declares, in the runtime's order.
void GetClassMethods(MonoClass* klass, std::vector<ScriptingMethod*>& out);
// The record of the object's override of the method (the method itself when not overridden).
ScriptingMethod* GetVirtualMethodForObject(MonoObject* object, ScriptingMethod* method);
bool ScriptingMethodHasAttribute(ScriptingMethod* method, MonoClass* attributeClass);
const char* ScriptingMethodGetName(ScriptingMethod* method);
int ScriptingMethodGetParameterCount(ScriptingMethod* method);
// Null when the method returns nothing.
MonoClass* ScriptingMethodGetReturnClass(ScriptingMethod* method);
// Null when the method has no parameters.
MonoClass* ScriptingMethodGetFirstParameterClass(ScriptingMethod* method);

// For a generic instance (type code 21) of the core library's List`1: that class's element array field
// ("_items"); else null.
MonoClassField* GetListFieldForSerialization(int typeCode, MonoType* type);

// The engine assembly's class of that name in the HalvoEngine namespace; logs
// "Unable to find type HalvoEngine.<name>" when missing.
MonoClass* GetEngineClassByName(const char* name);
