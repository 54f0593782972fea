#pragma once
// The runtime shader: ordered subshader alternatives, which one each rendering path uses, the active one,
// the render queue, the default property values, the fallback and the dependencies. Built by the shader
// builder from a parsed text; the shader asset owns it and runs PostParse after every parse.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "External/glazework/Library/SubShader.h"

class Pass;

namespace Glazework
{
class PropertySheet;

// The global maximum level of detail a shader with its own maximum -1 uses (largest int at start).
int GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int lod);
} // namespace Glazework

// Render queues.
enum
{
    kQueueBackground = 1000,
    kQueueGeometry = 2000,
    kQueueAlphaTest = 2450,
    kQueueTransparent = 3000,
    kQueueOverlay = 4000,
    kQueueMinimum = 0,
    kQueueMaximum = 5000,
};

// Rendering paths.
enum
{
    kShaderPathVertexLit = 0,
    kShaderPathVertexLitLightmapped = 1,
    kShaderPathForward = 2,
    kShaderPathPrepass = 3,
    kShaderPathCount = 4,
};

// Instance ids of the shaders a shader depends on (UsePass, fallback), supplied by the shader asset.
typedef std::vector<int32_t> ShaderDependencyList;

class IntShader;
// Finds the built shader of the named shader asset: within dependencies when searchDependencies is set,
// else globally (a shader found is appended to dependencies when not there yet). Null when none, or when
// the shader is being built itself. Installed by the shader assets; without it nothing is found.
typedef IntShader* (*IntShaderLookupFunc)(const std::string& name, ShaderDependencyList* dependencies,
                                         bool searchDependencies);
void SetIntShaderLookupFunc(IntShaderLookupFunc func);
IntShader* FindIntShader(const std::string& name, ShaderDependencyList* dependencies, bool searchDependencies);

// The queue a "QUEUE" tag value names ("Transparent+1" 3001); without a match logs
// "Undefined Queue: '<value>'" and answers 2000. Offsets past the range are clamped to 0..5000 (logged).
int ParseQueueTag(const std::string& value);

class IntShader
{
public:
    typedef std::vector<SubShader*> SubShaders;
    typedef std::vector<std::pair<std::string, std::string>> Dependencies;

    IntShader();
    ~IntShader();
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;

    // Prints missing dependencies, removes subshaders that cannot run (last to first), computes channel
    // needs of the rest.
    // shaderName names this shader in the messages.
    void ResolveDependencies(const std::string& shaderName, ShaderDependencyList* dependencies,
                             bool searchDependencies);
    // Appends copies of the fallback shader's subshaders; a missing fallback is printed.
    void AddFallback(const std::string& shaderName, ShaderDependencyList* dependencies, bool searchDependencies);
    // Pass kinds, path choice, active subshader, queue and ignore-projector flag.
    void PostParse();
    // A new sheet copied from the default properties; the caller owns its reference.
    Glazework::PropertySheet* MakeProperties() const;
    // Tag value id of the active subshader, else of the first subshader with the tag; -1 when none.
    int32_t GetTag(int32_t tag, bool activeSubShaderOnly) const;
    int FindSubShaderWithTag(int32_t tag, int32_t value) const;
    Pass* FindPassWithLightMode(int kind) const;

    // Takes ownership.
    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }
    SubShaders& GetSubShaders() { return m_SubShaders; }
    const SubShaders& GetSubShaders() const { return m_SubShaders; }
    int GetSubShaderCount() const { return static_cast<int>(m_SubShaders.size()); }
    SubShader& GetSubShader(int index) const { return *m_SubShaders[static_cast<size_t>(index)]; }
    int GetSubShaderForPath(int path) const { return path >= 0 && path < kShaderPathCount ? m_PathSubShader[path] : -1; }
    int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    SubShader& GetActiveSubShader() const { return GetSubShader(m_ActiveSubShader); }
    int GetQueue() const { return m_Queue; }
    int GetMaximumLOD() const { return m_MaximumLOD; }
    void SetMaximumLOD(int lod) { m_MaximumLOD = lod; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    Glazework::PropertySheet* GetDefaultProperties() const { return m_DefaultProperties; }
    // Takes over the caller's reference; releases the old sheet.
    void SetDefaultProperties(Glazework::PropertySheet* sheet);
    const std::string& GetFallbackName() const { return m_FallbackName; }
    void SetFallbackName(const std::string& name) { m_FallbackName = name; }
    Dependencies& GetDependencies() { return m_Dependencies; }
    const Dependencies& GetDependencies() const { return m_Dependencies; }

private:
    SubShaders m_SubShaders;
    int32_t m_PathSubShader[kShaderPathCount];
    int32_t m_ActiveSubShader;
    int32_t m_Queue;
    int32_t m_MaximumLOD;
    bool m_IgnoreProjector;
    Glazework::PropertySheet* m_DefaultProperties;
    std::string m_FallbackName;
    Dependencies m_Dependencies;
};
