#pragma once
// The one embedded runtime of a scripting test executable. The runtime cannot be restarted in a process,
// so every test of the executable shares it: the first Start() brings it up over the sample data's
// Managed folder, and it is stopped once after the last test. Tests that need a runtime that failed or
// never started run that part in a child process (EXPECT_EXIT).

#include <string>

typedef struct _MonoDomain MonoDomain;
typedef struct _MonoImage MonoImage;
typedef struct _MonoClass MonoClass;
typedef struct _MonoObject MonoObject;

namespace ScriptingTestRuntime
{
// The script domain; fails the calling test (and answers null) when the runtime cannot start.
MonoDomain* Start();

// The sample Data folder's Managed folder: the class libraries and the engine assembly.
const std::string& ManagedFolder();
// A fixture script assembly built for the tests ("HalvoTestScripts.dll").
std::string FixtureAssemblyPath(const std::string& fileName);

// The executable's own project folder, made on first use in the test temporary folder, with an empty
// Managed folder: managers under test load their script assemblies from there. One folder per process, so
// every load of a file reads the same path.
const std::string& ProjectFolder();
// Copies the source file into the project's Managed folder under name; a failure fails the calling test.
void CopyIntoManaged(const std::string& source, const std::string& name);

// Loads an assembly file into the domain (once; a second call answers the same image). Null, with a
// failed expectation, when it does not load.
MonoImage* LoadAssembly(const std::string& path);

// The managed exception's Message, read through the property; "" for null.
std::string ExceptionMessage(MonoObject* exception);
// The class's full name ("System.NullReferenceException"); "" for null.
std::string ClassFullName(MonoClass* klass);
} // namespace ScriptingTestRuntime
