#pragma once
// A texture environment: the value of one texture property. It holds the bound texture's id (or falls
// back to the property's default texture), the texture's placement on the surface (scale, offset,
// rotation about a pivot, kept as a texture matrix), the texture-coordinate generation mode and the
// dimension the property declares. While a texture is bound the environment is linked into that
// texture's list of users, so the texture can hand it a changed UV scale or mip bias; it leaves the
// list when rebound, unbound through SetTextureInfo, or destroyed. Main thread only.

#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LinkedList.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Vector4.h"

class Texture;

namespace Glazework
{
class PropertySheet;

class TexEnv
{
public:
    // Defaults: no texture, dimensions 0, identity matrix, scale (1, 1), no default texture, unlinked.
    TexEnv();
    // From a parsed texture property: the default texture and the matrix property by name (an empty or
    // null matrix name: none), the declared dimension (bound and property) and the texgen mode.
    TexEnv(const char* matrixName, const char* defaultTextureName, int dimension, int texGen);
    // Every field but the owner sheet and the scale-offset vector (null until a sheet links them); a
    // source linked into a texture's list has the copy linked into the same list.
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    ~TexEnv();

    // Binds a texture id of a dimension (texture may be null: then nothing is linked). The id in use
    // falls back to the default texture when id is 0. Logs when the dimensions do not match.
    void SetTexture(TextureID id, int dimension, Texture* texture, Vector4f* scaleOffset);
    // SetTexture with the texture's own id and dimension (null: 0 and 0), then writes (texel width,
    // texel height, data width, data height) to outTexelSize when given and to the device's built-in
    // vector builtinVectorIndex unless it is -1.
    void SetTextureAndTexelSize(Texture* texture, Vector4f* outTexelSize, int builtinVectorIndex);
    // A raw device texture without a texture object: unlinks, no scale-offset vector, mip bias 0.
    void SetTextureInfo(TextureID id, float uvScaleX, float uvScaleY);
    // Called by the bound texture when it changes; both mark the owner material's properties changed.
    void SetUVScale(float x, float y);
    void SetMipBias(float bias);

    // Placement; each rebuilds the matrix (SetScaleOffsetComponent only when rotated).
    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    void SetPivot(float x, float y);
    void SetRotation(float degrees);
    // Component 0-3: scale x, scale y, offset x, offset y.
    void SetScaleOffsetComponent(int component, float value);
    void RebuildMatrix();

    void SetMatrix(const Matrix4x4f& matrix);
    // Back to no matrix property, identity, scale (1, 1), no offset, pivot or rotation.
    void ResetMatrix();
    void SetTexGen(int mode) { m_TexGen = static_cast<uint32_t>(mode); }

    // The matrix in use (the matrix property's value looked up from sheet, else the texture matrix),
    // with the UV scale applied to rows 0 and 1.
    void GetMatrix(const PropertySheet* sheet, Matrix4x4f& outMatrix, bool& outIsIdentity) const;
    // Fills the binding for a draw; without any texture id the engine's default texture of the property
    // dimension becomes the id in use (a bound dimension of 0 or 5 then reads 2).
    void Prepare(uint32_t samplerValue, const PropertySheet* sheet, TextureBinding& outBinding);
    // Binds the prepared texture to the unit through the device, then (units 0-7) its transform.
    static void ApplyToUnit(int unit, uint32_t samplerValue, const TextureBinding& binding);
    // Mode 4 needs cube-reflection texgen, mode 3 eye-linear texgen; every other mode is supported.
    static bool IsTexGenSupported(int mode);

    int GetBoundDimension() const { return m_BoundDimension; }
    int GetPropertyDimension() const { return m_PropertyDimension; }
    TextureID GetAssignedTextureID() const { return static_cast<TextureID>(m_AssignedTextureID); }
    TextureID GetTextureIDInUse() const { return static_cast<TextureID>(m_TextureIDInUse); }
    bool IsLinkedToTexture() const { return m_TextureLink.IsInList(); }
    PropertySheet* GetOwnerSheet() const { return m_OwnerSheet; }
    void SetOwnerSheet(PropertySheet* sheet) { m_OwnerSheet = sheet; }
    Vector4f* GetScaleOffsetVector() const { return m_ScaleOffset; }
    void SetScaleOffsetVector(Vector4f* vector) { m_ScaleOffset = vector; }
    float GetUVScaleX() const { return m_UVScale[0]; }
    float GetUVScaleY() const { return m_UVScale[1]; }
    float GetMipBias() const { return m_MipBias; }
    const Matrix4x4f& GetTextureMatrix() const { return m_TextureMatrix; }
    ShaderPropertyID GetMatrixProperty() const { return m_MatrixProperty; }
    // Used by passes whose texture stage names a matrix property: the matrix is then no longer identity.
    void SetMatrixProperty(ShaderPropertyID id);
    float GetScaleX() const { return m_Scale[0]; }
    float GetScaleY() const { return m_Scale[1]; }
    float GetOffsetX() const { return m_Offset[0]; }
    float GetOffsetY() const { return m_Offset[1]; }
    float GetPivotX() const { return m_Pivot[0]; }
    float GetPivotY() const { return m_Pivot[1]; }
    float GetRotation() const { return m_Rotation; }
    bool IsMatrixIdentity() const { return m_MatrixIsIdentity != 0; }
    int GetTexGen() const { return static_cast<int>(m_TexGen); }
    ShaderPropertyID GetDefaultTexture() const { return m_DefaultTexture; }
    // The link the bound texture's list of users holds (its data is this environment).
    ListNode<TexEnv>& GetTextureLink() { return m_TextureLink; }

private:
    // The scale-offset vector from scale, UV scale and offset.
    void RefreshScaleOffsetVector();
    void NotifyOwnerPropertiesChanged();

    int32_t m_BoundDimension;
    int32_t m_PropertyDimension;
    uint32_t m_AssignedTextureID;
    uint32_t m_TextureIDInUse;
    ListNode<TexEnv> m_TextureLink;
    PropertySheet* m_OwnerSheet;
    Vector4f* m_ScaleOffset;
    float m_UVScale[2];
    float m_MipBias;
    Matrix4x4f m_TextureMatrix;
    ShaderPropertyID m_MatrixProperty;
    float m_Scale[2];
    float m_Offset[2];
    float m_Pivot[2];
    float m_Rotation;
    uint8_t m_MatrixIsIdentity;
    uint32_t m_TexGen;
    ShaderPropertyID m_DefaultTexture;
};
} // namespace Glazework
