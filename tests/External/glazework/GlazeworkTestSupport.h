/*
 * Lets a test see what the shader library asks of the device: the recording device stores texture
 * calls in lists, and the fixture installs a new one around each case. The lists start empty and
 * grow in call order; nothing here clears them, so a test interested only in later calls has to do
 * that itself.
 */
#pragma once
// The shader library suites' fixture: a fresh library per case (names from id 0, a new global sheet)
// and a headless device that records what texture environments send it.

#include <gtest/gtest.h>

#include <vector>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"

class RecordingGfxDevice : public HeadlessGfxDevice
{
public:
    struct TextureCall
    {
        // Filled by position from the arguments of SetTexture, so the order of these fields must
        // match that call.
        int shaderType, unit, sampler;
        TextureID texture;
        int dimension;
        float bias;
    };
    struct TransformCall
    {
        int unit, dimension, texGen;
        bool identity;
        Matrix4x4f matrix;
    };

    RecordingGfxDevice() : HeadlessGfxDevice(4, 4) {}
    void SetTexture(ShaderType type, int unit, int sampler, TextureID texture, TextureDimension dim,
                    float bias) override
    {
        textureCalls.push_back({type, unit, sampler, texture, dim, bias});
    }
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                             const float matrix[16]) override
    {
        TransformCall call{unit, dim, texGen, identity, Matrix4x4f()};
        // The matrix arrives as a bare pointer, so its 16 elements are copied to keep the record
        // valid after the call.
        for (int i = 0; i < 16; ++i)
            call.matrix[i] = matrix[i];
        transformCalls.push_back(call);
    }

    std::vector<TextureCall> textureCalls;
    std::vector<TransformCall> transformCalls;
};

class GlazeworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Glazework::CleanupShaderLibrary();
        SetGraphicsDevice(&m_Device);
    }
    void TearDown() override
    {
        // Runs while the device is still installed. The pointer is then reset, because m_Device
        // dies with the fixture and would leave it dangling.
        Glazework::CleanupShaderLibrary();
        SetGraphicsDevice(nullptr);
    }

    static ShaderPropertyID ID(const char* name) { return Glazework::PropertyNameToID(name); }
    RecordingGfxDevice& Device() { return m_Device; }

private:
    RecordingGfxDevice m_Device;
};

// A sheet reference released at the end of the scope.
class SheetRef
{
public:
    // Takes over the caller's reference and adds none, so the caller must not release the sheet as
    // well.
    explicit SheetRef(Glazework::PropertySheet* sheet = new Glazework::PropertySheet()) : m_Sheet(sheet) {}
    ~SheetRef() { m_Sheet->Release(); }
    // A copy would release the same reference twice.
    SheetRef(const SheetRef&) = delete;
    SheetRef& operator=(const SheetRef&) = delete;
    Glazework::PropertySheet* operator->() const { return m_Sheet; }
    Glazework::PropertySheet* get() const { return m_Sheet; }

private:
    Glazework::PropertySheet* m_Sheet;
};

// Compares by component with the tolerance of EXPECT_FLOAT_EQ, so rounding in the last places is
// accepted.
inline void ExpectVector(const Vector4f& expected, const Vector4f& actual, const char* what = "")
{
    EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
    EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
    EXPECT_FLOAT_EQ(expected.z, actual.z) << what;
    EXPECT_FLOAT_EQ(expected.w, actual.w) << what;
}
