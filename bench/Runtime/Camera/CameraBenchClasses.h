#pragma once
// What the camera benchmarks that build shaders, materials, cameras and lights share: the classes they
// register, and their start and end around a device that builds passes without a GPU.

#include <benchmark/benchmark.h>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/RatioReporter.h"
#include "tests/External/glazework/Builder/FakeShaderDevice.h"

inline void RegisterCameraBenchClasses()
{
    RegisterMaximumClassID(221);
    const struct
    {
        int id;
        ClassCallbackFunction registerClass;
        ClassCallbackFunction initialize;
        ClassCallbackFunction cleanup;
    } classes[] = {
        {CLASS_EditorExtension, &RegisterClass_EditorExtension, nullptr, nullptr},
        {CLASS_GameObject, &RegisterClass_GameObject, nullptr, nullptr},
        {CLASS_Component, &RegisterClass_Component, nullptr, nullptr},
        {CLASS_Behaviour, &RegisterClass_Behaviour, &Behaviour::InitializeClass, &Behaviour::CleanupClass},
        {CLASS_Transform, &RegisterClass_Transform, nullptr, nullptr},
        {CLASS_Camera, &RegisterClass_Camera, &Camera::InitializeClass, nullptr},
        {CLASS_RenderManager, &RegisterClass_RenderManager, nullptr, nullptr},
        {CLASS_NamedObject, &RegisterClass_NamedObject, nullptr, nullptr},
        {CLASS_TextAsset, &RegisterClass_TextAsset, nullptr, nullptr},
        {CLASS_Shader, &RegisterClass_Shader, &Shader::InitializeClass, &Shader::CleanupClass},
        {CLASS_Material, &RegisterClass_Material, nullptr, nullptr},
        {CLASS_Light, &RegisterClass_Light, nullptr, nullptr},
    };
    for (const auto& c : classes)
        Object::RegisterClassCallbacks(c.id, c.registerClass, c.initialize, nullptr, c.cleanup);
    Object::InitializeAllClasses();
    Object::CallClassInitializers();
}

// The main thread's memory, the benchmark flags, the classes, the managers, the shader builder and a
// device without GPU that builds the shaders' passes as the ES 2.0 device would (nothing is drawn). Null
// when the command line holds flags the benchmarks do not know.
inline FakeShaderDevice* StartShaderBench(int* argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(*argc, argv))
        return nullptr;
    RegisterCameraBenchClasses();
    InitializeManagerTable();
    InstallShaderBuilder();
    return new FakeShaderDevice();
}

// Undoes StartShaderBench once the benchmark's own objects are gone.
inline void StopShaderBench(FakeShaderDevice* device)
{
    Shader::CleanupClass();
    delete device;
    UninstallShaderBuilder();
    Glazework::CleanupShaderLibrary();
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
}
