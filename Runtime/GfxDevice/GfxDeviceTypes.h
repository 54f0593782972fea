#pragma once
// The value types the graphics device interface takes: state descriptions and the device state objects
// made for them, the id enumerations the devices translate into API values, fog parameters, the light
// record, render-surface and combiner handles, and texture ids. Light on purpose: the devices, the
// vertex buffers and the render code include it without pulling in the device itself.

#include <cstdint>

#include "Runtime/Utilities/LinkedList.h"
#include "core-math/Color.h"
#include "core-math/Matrix4x4.h"

class VBO;
class DynamicVBO;
class GpuProgram;
class GpuProgramParameters;
class ShaderErrors;
class SubProgram;
struct ChannelAssignments;
struct VertexBufferData;
struct SkinJob;
class ImageReference;
namespace Glazework
{
class PropertySheet;
struct TextureStage; // a pass's fixed-function stage (External/glazework/Library/Pass.h)

// What a texture environment hands to the device for one unit: zeroed, then filled by TexEnv::Prepare.
struct TextureBinding
{
    uint32_t textureID;
    uint32_t samplerValue; // the caller's value, passed through unchanged
    float mipBias;
    uint32_t flags;        // bits 0-3 dimension, bits 4-7 texgen mode, bit 8 matrix is identity
    float matrix[16];      // column-major

    enum
    {
        kDimensionMask = 0xF,
        kTexGenShift = 4,
        kTexGenMask = 0xF0,
        kMatrixIsIdentity = 0x100,
    };
    int GetDimension() const { return static_cast<int>(flags & kDimensionMask); }
    int GetTexGen() const { return static_cast<int>((flags & kTexGenMask) >> kTexGenShift); }
    bool IsMatrixIdentity() const { return (flags & kMatrixIsIdentity) != 0; }
};
} // namespace Glazework

// A device texture id: 0 is no texture; CreateTextureID hands out the rest.
typedef int32_t TextureID;

// TransformType (core-math): scale kind in bits 0-1 (0 none, 1 uniform, 2 non-uniform), bit 2 an odd
// number of negative scale axes.
enum
{
    kTransformTypeScaleMask = 3,
    kTransformTypeOddNegativeShift = 2,
};

enum GfxPrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
    kPrimitiveTypeCount
};

// Flags of GfxDevice::Clear.
enum GfxClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

enum BlendMode
{
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor = 2,
    kBlendSrcColor = 3,
    kBlendOneMinusDstColor = 4,
    kBlendSrcAlpha = 5,
    kBlendOneMinusSrcColor = 6,
    kBlendDstAlpha = 7,
    kBlendOneMinusDstAlpha = 8,
    kBlendSrcAlphaSaturate = 9,
    kBlendOneMinusSrcAlpha = 10,
    kBlendModeCount
};

enum BlendOp
{
    kBlendOpAdd = 0,
    kBlendOpSub = 1,
    kBlendOpRevSub = 2,
    kBlendOpMin = 3,
    kBlendOpMax = 4,
    kBlendOpCount
};

// 0 means "no test" (depth test or alpha test off).
enum CompareFunction
{
    kFuncDisabled = 0,
    kFuncNever = 1,
    kFuncLess = 2,
    kFuncEqual = 3,
    kFuncLEqual = 4,
    kFuncGreater = 5,
    kFuncNotEqual = 6,
    kFuncGEqual = 7,
    kFuncAlways = 8,
    kFuncCount
};

enum StencilOp
{
    kStencilOpKeep = 0,
    kStencilOpZero = 1,
    kStencilOpReplace = 2,
    kStencilOpIncrSat = 3,
    kStencilOpDecrSat = 4,
    kStencilOpInvert = 5,
    kStencilOpIncrWrap = 6,
    kStencilOpDecrWrap = 7,
    kStencilOpCount
};

enum ColorWriteMask
{
    kColorWriteA = 1,
    kColorWriteB = 2,
    kColorWriteG = 4,
    kColorWriteR = 8,
    kColorWriteAll = 15,
};

enum CullMode
{
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
};

enum TextureDimension
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimAny = 5,
};

enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
};

enum TextureWrapMode
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
};

enum TexGenMode
{
    kTexGenUnknown = -1,
    kTexGenDisabled = 0,
    kTexGenSphereMap = 1,
    kTexGenObject = 2,
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5,
};

enum ColorMaterialMode
{
    kColorMatUnknown = -1,
    kColorMatDisabled = 0,
    kColorMatEmission = 1,
    kColorMatAmbientAndDiffuse = 2,
};

enum NormalizationMode
{
    kNormalizationDisabled = 0,
    kNormalizationScale = 1,
    kNormalizationFull = 2,
};

// Program stages of GfxDevice::SetShaders and SetTexture.
enum ShaderType
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderTypeCount = 3,
};

enum FogMode
{
    kFogUnknown = -1,
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
};

// Renderer types the devices report.
enum GfxDeviceRenderer
{
    kGfxRendererOpenGLES = 7,
    kGfxRendererOpenGLES20Mobile = 8,
};

struct GfxBlendState
{
    int32_t srcBlend;       // BlendMode
    int32_t dstBlend;       // BlendMode
    int32_t srcBlendAlpha;  // BlendMode
    int32_t dstBlendAlpha;  // BlendMode
    int32_t blendOp;        // BlendOp
    int32_t blendOpAlpha;   // BlendOp
    uint32_t renderTargetWriteMask; // ColorWriteMask bits
    int32_t alphaTest;      // CompareFunction
    int32_t alphaToMask;    // part of the cache key only

    // Opaque: one, zero, add, all channels, no alpha test.
    GfxBlendState()
        : srcBlend(kBlendOne), dstBlend(kBlendZero), srcBlendAlpha(kBlendOne), dstBlendAlpha(kBlendZero),
          blendOp(kBlendOpAdd), blendOpAlpha(kBlendOpAdd), renderTargetWriteMask(kColorWriteAll),
          alphaTest(kFuncDisabled), alphaToMask(0)
    {
    }
};

struct GfxDepthState
{
    uint8_t depthWrite;
    uint8_t padding[3];
    int32_t depthFunc; // CompareFunction

    GfxDepthState() : depthWrite(1), padding{0, 0, 0}, depthFunc(kFuncLEqual) {}
};

struct GfxStencilState
{
    uint8_t stencilEnable;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t padding;
    int32_t stencilFuncFront;  // CompareFunction
    int32_t stencilFailOpFront; // StencilOp
    int32_t depthFailOpFront;
    int32_t passOpFront;
    int32_t stencilFuncBack;
    int32_t stencilFailOpBack;
    int32_t depthFailOpBack;
    int32_t passOpBack;

    GfxStencilState()
        : stencilEnable(0), readMask(0xFF), writeMask(0xFF), padding(0), stencilFuncFront(kFuncAlways),
          stencilFailOpFront(kStencilOpKeep), depthFailOpFront(kStencilOpKeep), passOpFront(kStencilOpKeep),
          stencilFuncBack(kFuncAlways), stencilFailOpBack(kStencilOpKeep), depthFailOpBack(kStencilOpKeep),
          passOpBack(kStencilOpKeep)
    {
    }
};

struct GfxRasterState
{
    int32_t cullMode; // CullMode
    float depthBias;
    float slopeScaledDepthBias;

    GfxRasterState() : cullMode(kCullBack), depthBias(0.0f), slopeScaledDepthBias(0.0f) {}
};

static_assert(sizeof(GfxBlendState) == 36, "blend descriptions are compared as 36 bytes");
static_assert(sizeof(GfxStencilState) == 36, "stencil descriptions are compared as 36 bytes");

// State objects: made and owned by the device, shared by equal descriptions, compared by pointer,
// never changed after creation; valid until the device is destroyed.
struct DeviceBlendState
{
    GfxBlendState sourceState;
};

struct DeviceDepthState
{
    GfxDepthState sourceState;
    uint32_t depthFunc; // API compare function
};

struct DeviceStencilState
{
    GfxStencilState sourceState;
    // API values of the eight ids, in description order.
    uint32_t stencilFuncFront;
    uint32_t stencilFailOpFront;
    uint32_t depthFailOpFront;
    uint32_t depthPassOpFront;
    uint32_t stencilFuncBack;
    uint32_t stencilFailOpBack;
    uint32_t depthFailOpBack;
    uint32_t depthPassOpBack;
};

struct DeviceRasterState
{
    GfxRasterState sourceState;
};

// Fog: mode -1 means not yet applied (after InvalidateState), 0 off.
struct GfxFogParams
{
    int32_t mode; // FogMode
    ColorRGBAf color;
    float start;
    float end;
    float density;

    GfxFogParams() : mode(kFogDisabled), color(0.0f, 0.0f, 0.0f, 0.0f), start(0.0f), end(0.0f), density(0.0f) {}
};

// The record handed to GfxDevice::SetLight. Position w is 0 for a directional light (then xyz is its
// forward direction); spot angle -1 means no cone.
struct GfxVertexLight
{
    float position[4];
    float spotDirection[4];
    ColorRGBAf color;
    float range;
    float quadAtten;
    float spotAngle;
    int32_t type; // light type: 0 spot, 1 directional, 2 point

    GfxVertexLight()
        : position{0.0f, 0.0f, 0.0f, 1.0f}, spotDirection{0.0f, 0.0f, 1.0f, 1.0f}, color(0.0f, 0.0f, 0.0f, 1.0f),
          range(0.0f), quadAtten(0.0f), spotAngle(0.0f), type(1)
    {
    }
};

// A value of a pass that is a literal or a reference to a shader property (propertyID -1: literal).
struct FloatVal
{
    float val;
    int32_t propertyID;

    FloatVal() : val(0.0f), propertyID(-1) {}
    explicit FloatVal(float value, int32_t id = -1) : val(value), propertyID(id) {}
};

// Four components, or one whole-vector reference (propertyID other than -1; the components are unused).
struct VectorVal
{
    FloatVal x, y, z, w;
    int32_t propertyID;

    VectorVal() : propertyID(-1) {}
    VectorVal(float vx, float vy, float vz, float vw) : x(vx), y(vy), z(vz), w(vw), propertyID(-1) {}
};

// A render surface of a render texture; the device owns what object points at. Null: the back buffer.
struct RenderSurfaceBase;
struct RenderSurfaceHandle
{
    RenderSurfaceBase* object;

    RenderSurfaceHandle() : object(nullptr) {}
    explicit RenderSurfaceHandle(RenderSurfaceBase* surface) : object(surface) {}
    bool IsValid() const { return object != nullptr; }
};

// A device's texture-combiner object; null when the device could not make one.
struct TextureCombinersHandle
{
    void* object;

    TextureCombinersHandle() : object(nullptr) {}
    explicit TextureCombinersHandle(void* combiners) : object(combiners) {}
    bool IsValid() const { return object != nullptr; }
};

// What the device's vertex-buffer registry needs of a buffer: VBO and DynamicVBO derive from it, so the
// device lists and re-creates them without knowing their classes.
class GfxRecreatableBuffer
{
public:
    GfxRecreatableBuffer() : m_DeviceListNode(this) {}
    virtual ~GfxRecreatableBuffer() {}
    GfxRecreatableBuffer(const GfxRecreatableBuffer&) = delete;
    GfxRecreatableBuffer& operator=(const GfxRecreatableBuffer&) = delete;

    // Re-makes the buffer's API objects after the drawing context was lost or replaced.
    virtual void Recreate() = 0;

    // The registry's link; unlinked when the buffer is destroyed.
    ListNode<GfxRecreatableBuffer> m_DeviceListNode;
};
