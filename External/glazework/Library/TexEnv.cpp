/*
 * Holds what one texture property samples and how it is placed, and turns that into a
 * TextureBinding for a draw. SetTexture chooses the id and joins the texture's list of users,
 * through which SetUVScale and SetMipBias later arrive. The placement setters store their value
 * and recompute the texture matrix. For a draw, Prepare settles the id, gets the final matrix from
 * GetMatrix and fills the binding, which ApplyToUnit then passes to the device. The identity flag
 * is cautious: placement setters only clear it, and ResetMatrix raises it again.
 */
#include "External/glazework/Library/TexEnv.h"

#include <cmath>
#include <cstring>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Library/TexEnvTexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Placement values this close to their neutral value count as neutral, so rounding noise such as a
// scale of 1.0000005 does not cost the identity flag.
const float kPlacementEpsilon = 1e-6f;
const int kTransformUnits = 8;

bool NearlyEqual(float a, float b)
{
    return std::fabs(a - b) <= kPlacementEpsilon;
}
} // namespace

namespace Glazework
{
TexEnv::TexEnv()
    : m_BoundDimension(kTexDimNone), m_PropertyDimension(kTexDimNone), m_AssignedTextureID(0),
      m_TextureIDInUse(0), m_TextureLink(this), m_OwnerSheet(nullptr),
      m_ScaleOffset(nullptr), m_UVScale{1.0f, 1.0f}, m_MipBias(0.0f),
      m_MatrixProperty(-1), m_Scale{1.0f, 1.0f}, m_Offset{0.0f, 0.0f}, m_Pivot{0.0f, 0.0f}, m_Rotation(0.0f),
      m_MatrixIsIdentity(1), m_TexGen(kTexGenDisabled), m_DefaultTexture(-1)
{
}

TexEnv::TexEnv(const char* matrixName, const char* defaultTextureName, int dimension, int texGen) : TexEnv()
{
    // A property without a default texture name keeps no default texture.
    if (defaultTextureName != nullptr && defaultTextureName[0] != '\0')
        m_DefaultTexture = PropertyNameToID(defaultTextureName);
    if (matrixName != nullptr && matrixName[0] != '\0')
    {
        // The matrix will come from a sheet at draw time and its value is unknown here, so it
        // cannot be flagged as identity.
        m_MatrixProperty = PropertyNameToID(matrixName);
        m_MatrixIsIdentity = 0;
    }
    m_BoundDimension = dimension;
    m_PropertyDimension = dimension;
    m_TexGen = static_cast<uint32_t>(texGen);
}

// The owner sheet and the scale-offset vector start as null because they belong to the source's
// sheet: a shared pointer would let a texture change seen by the copy write into the source's
// vector or notify its material.
TexEnv::TexEnv(const TexEnv& other)
    : m_BoundDimension(other.m_BoundDimension), m_PropertyDimension(other.m_PropertyDimension),
      m_AssignedTextureID(other.m_AssignedTextureID), m_TextureIDInUse(other.m_TextureIDInUse),
      m_TextureLink(this), m_OwnerSheet(nullptr),
      m_ScaleOffset(nullptr), m_UVScale{other.m_UVScale[0], other.m_UVScale[1]}, m_MipBias(other.m_MipBias),
      m_TextureMatrix(other.m_TextureMatrix),
      m_MatrixProperty(other.m_MatrixProperty), m_Scale{other.m_Scale[0], other.m_Scale[1]},
      m_Offset{other.m_Offset[0], other.m_Offset[1]}, m_Pivot{other.m_Pivot[0], other.m_Pivot[1]},
      m_Rotation(other.m_Rotation), m_MatrixIsIdentity(other.m_MatrixIsIdentity), m_TexGen(other.m_TexGen),
      m_DefaultTexture(other.m_DefaultTexture)
{
    // Joining the source's list needs no head: the copy goes right after the source.
    if (other.m_TextureLink.IsInList())
        m_TextureLink.InsertAfter(const_cast<ListNode<TexEnv>&>(other.m_TextureLink));
}

TexEnv::~TexEnv()
{
    m_TextureLink.RemoveFromList();
}

// Copies the texture's facts after resetting the old ones, and links last. A dimension mismatch is
// only logged; the texture stays bound.
void TexEnv::SetTexture(TextureID id, int dimension, Texture* texture, Vector4f* scaleOffset)
{
    // The vector is only remembered here; SetUVScale is what writes to it, through
    // RefreshScaleOffsetVector.
    m_ScaleOffset = scaleOffset;
    m_AssignedTextureID = static_cast<uint32_t>(id);

    if (id != 0)
        m_TextureIDInUse = static_cast<uint32_t>(id);
    else if (m_DefaultTexture == -1)
        m_TextureIDInUse = 0;
    else if (IsBuiltinTexturePropertyID(m_DefaultTexture))
    {
        // The default's id is copied at this moment, so a default that is rebound later shows up
        // here only after another SetTexture.
        const TexEnv* builtin = GetBuiltinTexEnv(GetBuiltinPropertyIndex(m_DefaultTexture));
        m_TextureIDInUse = builtin != nullptr ? static_cast<uint32_t>(builtin->GetTextureIDInUse()) : 0;
    }
    else
    {
        const TexEnv* global = GetGlobalProperties()->GetTexEnv(m_DefaultTexture);
        m_TextureIDInUse = global != nullptr ? static_cast<uint32_t>(global->GetTextureIDInUse()) : 0;
    }

    m_BoundDimension = dimension;
    // These are reset before the null check below, so an environment bound by id alone does not
    // keep the UV scale and mip bias of the previous texture.
    m_UVScale[0] = 1.0f;
    m_UVScale[1] = 1.0f;
    m_MipBias = 0.0f;
    // Rebinding leaves the list of the texture bound before.
    m_TextureLink.RemoveFromList();

    if (texture == nullptr)
        return;
    TextureFacts facts;
    GetTextureFacts(*texture, facts);
    m_UVScale[0] = facts.uvScaleX;
    m_UVScale[1] = facts.uvScaleY;
    m_MipBias = facts.mipBias;
    LinkToTexture(*texture, m_TextureLink);
    // An undeclared dimension (0) accepts any texture like "any" (5): otherwise every texture set on a
    // name no shader declares, and every built-in texture, would log a mismatch.
    if (m_PropertyDimension != kTexDimNone && m_PropertyDimension != kTexDimAny &&
        m_PropertyDimension != facts.dimension)
    {
        ErrorString(FormatString("Error assigning %s texture to %s texture property: Dimensions must match",
                                 GetTextureDimensionName(facts.dimension),
                                 GetTextureDimensionName(m_PropertyDimension)));
    }
}

// Passes the current scale-offset vector back to SetTexture, which would otherwise replace it.
// With no texture the texel size reads (1, 1, 1, 1).
void TexEnv::SetTextureAndTexelSize(Texture* texture, Vector4f* outTexelSize, int builtinVectorIndex)
{
    Vector4f texelSize(1.0f, 1.0f, 1.0f, 1.0f);
    if (texture != nullptr)
    {
        TextureFacts facts;
        GetTextureFacts(*texture, facts);
        SetTexture(facts.textureID, facts.dimension, texture, m_ScaleOffset);
        texelSize = Vector4f(facts.texelSizeX, facts.texelSizeY, static_cast<float>(facts.dataWidth),
                             static_cast<float>(facts.dataHeight));
    }
    else
        SetTexture(0, kTexDimNone, nullptr, m_ScaleOffset);

    if (outTexelSize != nullptr)
        *outTexelSize = texelSize;
    if (builtinVectorIndex == -1)
        return;
    // By this point the texture is bound and outTexelSize is written; a bad index skips only the
    // device's built-in vector.
    if (builtinVectorIndex < 0 || builtinVectorIndex >= kShaderVecCount)
    {
        ErrorString(FormatString("Built-in vector index %d is out of range", builtinVectorIndex));
        return;
    }
    if (GfxDevice* device = GetGraphicsDevice())
        device->GetBuiltinParamValues().SetVectorParam(builtinVectorIndex, texelSize);
}

// Replaces only the id in use. The assigned id, both dimensions and the placement keep their
// values.
void TexEnv::SetTextureInfo(TextureID id, float uvScaleX, float uvScaleY)
{
    m_TextureIDInUse = static_cast<uint32_t>(id);
    m_MipBias = 0.0f;
    // Leaving the list stops the former texture from overwriting the UV scale and mip bias set
    // here.
    m_TextureLink.RemoveFromList();
    m_ScaleOffset = nullptr;
    m_UVScale[0] = uvScaleX;
    m_UVScale[1] = uvScaleY;
}

// The texture matrix needs no rebuild, because GetMatrix applies the UV scale each time it is
// read. The vector has the UV scale multiplied in, so it must be refreshed before the material is
// told.
void TexEnv::SetUVScale(float x, float y)
{
    m_UVScale[0] = x;
    m_UVScale[1] = y;
    RefreshScaleOffsetVector();
    NotifyOwnerPropertiesChanged();
}

void TexEnv::SetMipBias(float bias)
{
    m_MipBias = bias;
    NotifyOwnerPropertiesChanged();
}

void TexEnv::RefreshScaleOffsetVector()
{
    // The UV scale multiplies the scale: a scale of 2 with a UV scale of 0.5 stores 1.
    if (m_ScaleOffset != nullptr)
        m_ScaleOffset->Set(m_Scale[0] * m_UVScale[0], m_Scale[1] * m_UVScale[1], m_Offset[0], m_Offset[1]);
}

void TexEnv::NotifyOwnerPropertiesChanged()
{
    // An environment without a sheet, or whose sheet has no material, has nobody to notify.
    if (m_OwnerSheet != nullptr && m_OwnerSheet->GetOwnerMaterial() != nullptr)
        NotifyMaterialPropertiesChanged(m_OwnerSheet->GetOwnerMaterial());
}

void TexEnv::SetScale(float x, float y)
{
    // Both components must be near 1 to be snapped; (1, 2) is stored as given. Snapping does not
    // raise the identity flag, since an offset or rotation may still be in force.
    if (NearlyEqual(x, 1.0f) && NearlyEqual(y, 1.0f))
    {
        m_Scale[0] = 1.0f;
        m_Scale[1] = 1.0f;
    }
    else
    {
        m_Scale[0] = x;
        m_Scale[1] = y;
        m_MatrixIsIdentity = 0;
    }
    RebuildMatrix();
}

void TexEnv::SetOffset(float x, float y)
{
    if (NearlyEqual(x, 0.0f) && NearlyEqual(y, 0.0f))
    {
        m_Offset[0] = 0.0f;
        m_Offset[1] = 0.0f;
    }
    else
    {
        m_Offset[0] = x;
        m_Offset[1] = y;
        m_MatrixIsIdentity = 0;
    }
    RebuildMatrix();
}

// The identity flag needs no change: with scale 1 and no rotation the pivot terms cancel in
// RebuildMatrix, and another scale or a rotation has already cleared it.
void TexEnv::SetPivot(float x, float y)
{
    m_Pivot[0] = x;
    m_Pivot[1] = y;
    RebuildMatrix();
}

void TexEnv::SetRotation(float degrees)
{
    if (std::fabs(degrees) >= kPlacementEpsilon)
        m_MatrixIsIdentity = 0;
    m_Rotation = degrees;
    RebuildMatrix();
}

void TexEnv::SetScaleOffsetComponent(int component, float value)
{
    if (component < 0 || component > 3)
    {
        ErrorString(FormatString("Texture scale and offset component %d is out of range", component));
        return;
    }
    // Cleared without looking at the value, so even writing a scale of 1 ends the identity state.
    m_MatrixIsIdentity = 0;
    // Components 0 and 1 index the scale directly; 2 and 3 become offset 0 and 1.
    if (component < 2)
        m_Scale[component] = value;
    else
        m_Offset[component - 2] = value;
    if (m_Rotation != 0.0f)
    {
        RebuildMatrix();
        return;
    }
    m_TextureMatrix.Get(0, 0) = m_Scale[0];
    m_TextureMatrix.Get(1, 1) = m_Scale[1];
    m_TextureMatrix.Get(0, 3) = m_Offset[0];
    m_TextureMatrix.Get(1, 3) = m_Offset[1];
}

// Moves the pivot to the origin, scales, rotates, then moves back by pivot plus offset, so the
// pivot itself lands on pivot plus offset. With 90 degrees, scale 1, pivot (0.5, 0.5) and no
// offset, c is about 0 and s is 1: the translations become 0 and 1, and (u, v) maps to (v, 1 - u).
void TexEnv::RebuildMatrix()
{
    float c = 1.0f;
    float s = 0.0f;
    // Skipping the trigonometry at exactly 0 keeps c and s exact, so an unrotated matrix has no
    // rounding error in its off-diagonal entries.
    if (m_Rotation != 0.0f)
    {
        const float radians = m_Rotation / 360.0f * 2.0f * static_cast<float>(M_PI);
        c = std::cos(radians);
        s = std::sin(radians);
    }
    const float sx = m_Scale[0], sy = m_Scale[1];
    const float ox = m_Offset[0], oy = m_Offset[1];
    const float px = m_Pivot[0], py = m_Pivot[1];
    Matrix4x4f& m = m_TextureMatrix;
    m.SetIdentity();
    m.Get(0, 0) = c * sx;
    m.Get(0, 1) = s * sy;
    m.Get(0, 3) = px + ox - c * sx * px - s * sy * py;
    m.Get(1, 0) = -s * sx;
    m.Get(1, 1) = c * sy;
    m.Get(1, 3) = s * sx * px + py + oy - c * sy * py;
}

// The matrix property is dropped because GetMatrix would prefer it to this matrix. The placement
// fields are not derived from the new matrix, so the next SetScale, SetOffset, SetPivot or
// SetRotation replaces it with one built from those fields.
void TexEnv::SetMatrix(const Matrix4x4f& matrix)
{
    m_MatrixProperty = -1;
    m_TextureMatrix = matrix;
    m_MatrixIsIdentity = 0;
}

void TexEnv::ResetMatrix()
{
    m_MatrixProperty = -1;
    m_TextureMatrix.SetIdentity();
    m_MatrixIsIdentity = 1;
    // The fields must be cleared along with the matrix, or the next placement setter would rebuild
    // it from the old values.
    m_Scale[0] = 1.0f;
    m_Scale[1] = 1.0f;
    m_Offset[0] = 0.0f;
    m_Offset[1] = 0.0f;
    m_Pivot[0] = 0.0f;
    m_Pivot[1] = 0.0f;
    m_Rotation = 0.0f;
}

void TexEnv::SetMatrixProperty(ShaderPropertyID id)
{
    // Passing -1 makes GetMatrix use the stored texture matrix again, but leaves the identity flag
    // as it was.
    m_MatrixProperty = id;
    if (id != -1)
        m_MatrixIsIdentity = 0;
}

void TexEnv::GetMatrix(const PropertySheet* sheet, Matrix4x4f& outMatrix, bool& outIsIdentity) const
{
    if (m_MatrixProperty != -1)
    {
        // Looked up on each call, so a changed property value takes effect without touching this
        // environment. The result is reported as not identity whatever its value.
        outMatrix = ResolveTexEnvMatrix(*this, sheet);
        outIsIdentity = false;
    }
    else
    {
        outMatrix = m_TextureMatrix;
        outIsIdentity = m_MatrixIsIdentity != 0;
    }
    if (m_UVScale[0] != 1.0f || m_UVScale[1] != 1.0f)
    {
        // Scaling whole rows applies the UV scale after the placement, translation included: scale
        // 2, offset 0.5 and UV scale 0.5 give 1 and 0.25.
        for (int column = 0; column < 4; ++column)
        {
            outMatrix.Get(0, column) *= m_UVScale[0];
            outMatrix.Get(1, column) *= m_UVScale[1];
        }
        outIsIdentity = false;
    }
}

// Not const: the fallback texture is stored as the id in use, so later calls skip this lookup
// until SetTexture or SetTextureInfo replaces the id.
void TexEnv::Prepare(uint32_t samplerValue, const PropertySheet* sheet, TextureBinding& outBinding)
{
    std::memset(&outBinding, 0, sizeof(outBinding));
    if (m_TextureIDInUse == 0)
    {
        m_TextureIDInUse = static_cast<uint32_t>(GetDefaultTextureForDimension(m_PropertyDimension));
        if (m_BoundDimension == kTexDimNone || m_BoundDimension == kTexDimAny)
            m_BoundDimension = kTexDim2D;
    }
    outBinding.textureID = m_TextureIDInUse;
    outBinding.samplerValue = samplerValue;
    outBinding.mipBias = m_MipBias;
    // Dimension and texgen mode share one word with the identity bit; each is masked to its own
    // field so that a stray high bit cannot spill over.
    outBinding.flags = (static_cast<uint32_t>(m_BoundDimension) & TextureBinding::kDimensionMask) |
                       ((m_TexGen << TextureBinding::kTexGenShift) & TextureBinding::kTexGenMask);
    Matrix4x4f matrix;
    bool isIdentity = false;
    GetMatrix(sheet, matrix, isIdentity);
    // The matrix is copied even when it is identity, so the binding is complete without the flag.
    std::memcpy(outBinding.matrix, matrix.m_Data, sizeof(outBinding.matrix));
    if (isIdentity)
        outBinding.flags |= TextureBinding::kMatrixIsIdentity;
}

// Works from the binding alone, so the environment may change after Prepare without affecting this
// call. Does nothing without a device. Units outside 0 to 7 get the texture but no transform.
void TexEnv::ApplyToUnit(int unit, uint32_t samplerValue, const TextureBinding& binding)
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    const TextureDimension dimension = static_cast<TextureDimension>(binding.GetDimension());
    device->SetTexture(kShaderFragment, unit, static_cast<int>(samplerValue),
                       static_cast<TextureID>(binding.textureID), dimension, binding.mipBias);
    if (unit >= 0 && unit < kTransformUnits)
        device->SetTextureTransform(unit, dimension, static_cast<TexGenMode>(binding.GetTexGen()),
                                    binding.IsMatrixIdentity(), binding.matrix);
}

bool TexEnv::IsTexGenSupported(int mode)
{
    // The two texgen capabilities are the unnamed flags the ES 2.0 caps raise and the ES 1.1 caps leave
    // clear.
    if (mode == kTexGenCubeReflect)
        return gGraphicsCaps.reservedFlag1;
    if (mode == kTexGenEyeLinear)
        return gGraphicsCaps.reservedFlag2;
    return true;
}
} // namespace Glazework
