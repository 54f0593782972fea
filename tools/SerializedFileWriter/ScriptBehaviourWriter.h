#pragma once
// The stored form of a script behaviour with fields, for tools that make behaviours without running
// their scripts: the behaviour's own fields as its write transfer gives them, then the persistent fields
// of a script instance through the script-field write pass, in one transfer (the bytes a bound behaviour
// of that instance writes). Needs the scripting runtime running with its MonoManager; one thread.

#include <cstdint>
#include <vector>

typedef struct _MonoObject MonoObject;
typedef struct _MonoClass MonoClass;
class MonoBehaviour;

// False (logged) when the behaviour is bound to an instance of its own (it writes its fields itself),
// instance or klass is missing, or the transfer failed.
bool WriteScriptBehaviourData(MonoBehaviour& behaviour, MonoObject* instance, MonoClass* klass,
                              std::vector<uint8_t>& data);
