/*
 * Turns a list of subshaders into the choices rendering asks for: the subshader for each path, the
 * active one, the queue and the projector flag. ResolveDependencies removes entries from that list
 * and AddFallback appends to it. PostParse stores its choices as indices into the list, so it has
 * to run after both. Other shaders are reached by name through a single installed function, shared
 * by all shaders.
 */
#include "External/glazework/Library/IntShader.h"

#include <climits>
#include <cstdlib>

#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/PropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
int gGlobalMaximumShaderLOD = INT_MAX;
IntShaderLookupFunc gIntShaderLookupFunc = nullptr;

struct QueueName
{
    const char* name;
    int queue;
};
const QueueName kQueueNames[] = {{"BACKGROUND", kQueueBackground},
                                 {"GEOMETRY", kQueueGeometry},
                                 {"ALPHATEST", kQueueAlphaTest},
                                 {"TRANSPARENT", kQueueTransparent},
                                 {"OVERLAY", kQueueOverlay}};

std::string ToUpperASCII(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}
} // namespace

namespace Glazework
{
int GetGlobalMaximumShaderLOD()
{
    return gGlobalMaximumShaderLOD;
}

void SetGlobalMaximumShaderLOD(int lod)
{
    gGlobalMaximumShaderLOD = lod;
}
} // namespace Glazework

void SetIntShaderLookupFunc(IntShaderLookupFunc func)
{
    gIntShaderLookupFunc = func;
}

IntShader* FindIntShader(const std::string& name, ShaderDependencyList* dependencies, bool searchDependencies)
{
    return gIntShaderLookupFunc != nullptr ? gIntShaderLookupFunc(name, dependencies, searchDependencies) : nullptr;
}

int ParseQueueTag(const std::string& value)
{
    const std::string upper = ToUpperASCII(value);
    for (const QueueName& entry : kQueueNames)
    {
        const std::string name(entry.name);
        // Only as many characters as the entry's name has are compared, so "GEOMETRY+10" matches
        // GEOMETRY and leaves "+10" for the number.
        if (upper.compare(0, name.size(), name) != 0)
            continue;
        if (upper.size() == name.size())
            return entry.queue;
        const char* rest = upper.c_str() + name.size();
        char* end = nullptr;
        const long offset = std::strtol(rest, &end, 10);
        // What follows the name is no number, as in "GeometryX". No other entry can match either,
        // so the value ends as an undefined queue.
        if (end == rest)
            continue;
        // An offset that leaves the queue range would overflow the queue or sort it nowhere: clamp it.
        const long queue = offset < -kQueueMaximum || offset > kQueueMaximum ? (offset < 0 ? -1 : kQueueMaximum + 1)
                                                                             : entry.queue + offset;
        // A huge offset arrives here as -1 or 5001, so one test catches both cases. "Overlay+2000"
        // gives 6000 and becomes 5000; "Background-1500" gives -500 and becomes 0.
        if (queue < kQueueMinimum || queue > kQueueMaximum)
        {
            const int clamped = queue < kQueueMinimum ? kQueueMinimum : kQueueMaximum;
            ErrorString(FormatString("Queue '%s' is outside %d to %d; using %d", value.c_str(), kQueueMinimum,
                                     kQueueMaximum, clamped));
            return clamped;
        }
        return static_cast<int>(queue);
    }
    ErrorString("Undefined Queue: '" + value + "'");
    return kQueueGeometry;
}

IntShader::IntShader()
    : m_PathSubShader{-1, -1, -1, -1}, m_ActiveSubShader(0), m_Queue(kQueueGeometry), m_MaximumLOD(-1),
      m_IgnoreProjector(false), m_DefaultProperties(nullptr)
{
}

IntShader::~IntShader()
{
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    for (SubShader* subShader : m_SubShaders)
        delete subShader;
}

void IntShader::SetDefaultProperties(Glazework::PropertySheet* sheet)
{
    // The held reference is given up first, so passing the sheet already held needs a second
    // reference from the caller. Null leaves the shader without defaults.
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    m_DefaultProperties = sheet;
}

void IntShader::ResolveDependencies(const std::string& shaderName, ShaderDependencyList* dependencies,
                                    bool searchDependencies)
{
    // A missing dependency is only reported and the shader is kept. The lookup also matters for
    // its effect on the dependency list it is handed.
    for (const std::pair<std::string, std::string>& dependency : m_Dependencies)
        if (FindIntShader(dependency.second, dependencies, searchDependencies) == nullptr)
            ConsolePrintf("Shader '%s': dependency '%s' shader '%s' not found\n", shaderName.c_str(),
                          dependency.first.c_str(), dependency.second.c_str());
    // Walking from the back keeps the indices still to be visited valid while entries are erased.
    for (size_t i = m_SubShaders.size(); i-- > 0;)
    {
        if (m_SubShaders[i]->FilterUnsupportedPasses(m_DefaultProperties))
            continue;
        delete m_SubShaders[i];
        m_SubShaders.erase(m_SubShaders.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (SubShader* subShader : m_SubShaders)
        subShader->OrPassBits(m_DefaultProperties);
}

void IntShader::AddFallback(const std::string& shaderName, ShaderDependencyList* dependencies, bool searchDependencies)
{
    if (m_FallbackName.empty())
        return;
    IntShader* fallback = FindIntShader(m_FallbackName, dependencies, searchDependencies);
    // A shader that names itself counts as not found, since cloning its own list would only double
    // the same alternatives.
    if (fallback == nullptr || fallback == this)
    {
        ConsolePrintf("Shader '%s': fallback shader '%s' not found\n", shaderName.c_str(), m_FallbackName.c_str());
        return;
    }
    // Copied by index: the fallback's list is not ours, but stays as it is while we append.
    const int count = fallback->GetSubShaderCount();
    // The destructor deletes each entry of the list, so it must hold clones; sharing the
    // fallback's pointers would delete them twice.
    for (int i = 0; i < count; ++i)
        m_SubShaders.push_back(fallback->GetSubShader(i).Clone());
}

void IntShader::PostParse()
{
    // The path choice below reads these flags, so they have to be computed first.
    for (SubShader* subShader : m_SubShaders)
        subShader->ComputePassKindFlags();

    // With a limit of 200 and subshaders of level 400, 200 and 100, index 0 is passed over for
    // each path and index 1 becomes active.
    const int limit = m_MaximumLOD == -1 ? Glazework::GetGlobalMaximumShaderLOD() : m_MaximumLOD;
    int active = -1;
    for (int path = 0; path < kShaderPathCount; ++path)
    {
        m_PathSubShader[path] = -1;
        for (int i = 0; i < GetSubShaderCount(); ++i)
        {
            const SubShader& subShader = *m_SubShaders[static_cast<size_t>(i)];
            if (subShader.GetLOD() > limit)
                continue;
            // The first subshader within the limit becomes active whatever kinds of passes it has,
            // even if no path ends up using it.
            if (active == -1)
                active = i;
            // Bit n of the flags stands for path n, and list order is the ranking: the first match
            // ends the search for this path.
            if ((subShader.GetPassKindFlags() & (1u << path)) != 0)
            {
                m_PathSubShader[path] = i;
                break;
            }
        }
        // A path whose subshader comes after an earlier path's would skip a better alternative; the
        // lightmapped vertex-lit path keeps its own choice.
        if (path != kShaderPathVertexLitLightmapped && m_PathSubShader[path] != -1)
            for (int earlier = 0; earlier < path; ++earlier)
                if (m_PathSubShader[earlier] != -1 && m_PathSubShader[earlier] < m_PathSubShader[path])
                {
                    // With vertex-lit on subshader 0 and forward on 1, forward is dropped to -1;
                    // with both on 1, both stay. The lightmapped path is exempt itself but still
                    // counts as an earlier one here.
                    m_PathSubShader[path] = -1;
                    break;
                }
    }
    // When no subshader is within the limit, the first one is used anyway. In an empty list index
    // 0 names nothing, hence the return below before the active subshader is read.
    m_ActiveSubShader = active == -1 ? 0 : active;

    m_Queue = kQueueGeometry;
    m_IgnoreProjector = false;
    if (m_SubShaders.empty())
        return;
    const SubShader& activeSubShader = GetActiveSubShader();
    const int32_t queue = activeSubShader.GetTag(Glazework::GetTagID("QUEUE"));
    if (queue != -1)
        m_Queue = ParseQueueTag(Glazework::GetTagName(queue));
    const int32_t ignoreProjector = activeSubShader.GetTag(Glazework::GetTagID("IGNOREPROJECTOR"));
    m_IgnoreProjector = ignoreProjector != -1 && Glazework::GetTagName(ignoreProjector) == "true";
}

Glazework::PropertySheet* IntShader::MakeProperties() const
{
    // Without defaults the caller still gets a new, empty sheet to own, not null.
    if (m_DefaultProperties == nullptr)
        return new Glazework::PropertySheet();
    return new Glazework::PropertySheet(*m_DefaultProperties);
}

int32_t IntShader::GetTag(int32_t tag, bool activeSubShaderOnly) const
{
    if (m_SubShaders.empty())
        return -1;
    const int32_t value = GetActiveSubShader().GetTag(tag);
    if (value != -1 || activeSubShaderOnly)
        return value;
    for (const SubShader* subShader : m_SubShaders)
    {
        const int32_t found = subShader->GetTag(tag);
        if (found != -1)
            return found;
    }
    return -1;
}

int IntShader::FindSubShaderWithTag(int32_t tag, int32_t value) const
{
    for (int i = 0; i < GetSubShaderCount(); ++i)
        if (m_SubShaders[static_cast<size_t>(i)]->GetTag(tag) == value)
            return i;
    return -1;
}

Pass* IntShader::FindPassWithLightMode(int kind) const
{
    const char* name = Glazework::GetLightModeName(kind);
    if (name == nullptr)
        return nullptr;
    const int32_t lightModeTag = Glazework::GetTagID("LIGHTMODE");
    const int32_t value = Glazework::GetTagID(name);
    // Goes through the subshaders in list order and ignores both the active one and the level of
    // detail, so the pass found may belong to an alternative that is not being drawn.
    for (const SubShader* subShader : m_SubShaders)
        for (int i = 0; i < subShader->GetValidPassCount() && i < subShader->GetTotalPassCount(); ++i)
        {
            Pass* pass = subShader->GetPass(i);
            // The test accepts either of two values; giving the same one twice asks for a single
            // light mode.
            if (Pass::IsShadowPass(*pass, lightModeTag, value, value))
                return pass;
        }
    return nullptr;
}
