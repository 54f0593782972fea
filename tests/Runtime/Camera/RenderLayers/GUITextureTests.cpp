/*
 * Checks the geometry, screen rectangles and saved form of GUI textures without a GPU. Drawing
 * goes to the fixture's recording device, where each chunk of vertices and indices that was drawn
 * ends up in a released list, and the tests compare that chunk with values worked out by hand. The
 * direction of y depends on the path: the DrawGUITexture functions are given rectangles with y
 * growing downwards, while an element's Render works in viewport pixels with y growing upwards. In
 * both, row 0 of the vertices is the bottom edge with the smallest v.
 */
#include <gtest/gtest.h>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Graphics/GUITextureDrawing.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/RenderLayers/GUITestFixture.h"

namespace
{
class GUITextureTest : public GUIFixture
{
protected:
    // For tests that have drawn exactly once. The count is checked with EXPECT because ASSERT
    // can't be used in a function that returns a value.
    const GUITestChunk& OnlyChunk() const
    {
        EXPECT_EQ(m_Device.vbo.released.size(), 1u);
        return m_Device.vbo.released.back();
    }
};

// Bits 0, 2 and 3, so 13; bit 1 stays clear, and an additional channel in the vertices would fail
// the comparison.
const uint32_t kPositionColorUV = (1u << 0) | (1u << 2) | (1u << 3);

TEST_F(GUITextureTest, DrawGUITextureRoundsTheScreenRectangle)
{
    Texture2D* texture = MakeTexture(256, 128);
    const ColorRGBA32 color(10, 20, 30, 40);
    // All borders are 0, so a single quad of four vertices is expected and not the sixteen of a
    // bordered texture.
    DrawGUITexture(Rectf(10.4f, 20.5f, 100.0f, 50.0f), texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0,
                   color, nullptr);
    const GUITestChunk& chunk = OnlyChunk();
    EXPECT_EQ(chunk.channelMask, kPositionColorUV);
    ASSERT_EQ(chunk.vertices.size(), 4u);
    // Two triangles that share the diagonal from vertex 1 (bottom right) to vertex 2 (top left).
    EXPECT_EQ(chunk.indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
    // y grows downwards: the first two vertices are the bottom (larger y) with the source's v minimum.
    const float expected[4][4] = {{10.0f, 71.0f, 0.0f, 0.0f},
                                  {110.0f, 71.0f, 1.0f, 0.0f},
                                  {10.0f, 21.0f, 0.0f, 1.0f},
                                  {110.0f, 21.0f, 1.0f, 1.0f}};
    for (int i = 0; i < 4; ++i)
    {
        const GUITestVertex& v = chunk.vertices[static_cast<size_t>(i)];
        EXPECT_EQ(v.x, expected[i][0]) << i;
        EXPECT_EQ(v.y, expected[i][1]) << i;
        EXPECT_EQ(v.z, 0.0f) << i;
        EXPECT_EQ(v.u, expected[i][2]) << i;
        EXPECT_EQ(v.v, expected[i][3]) << i;
        EXPECT_EQ(v.color.GetUInt32(), color.GetUInt32()) << i;
    }
}

TEST_F(GUITextureTest, RoundingIsFloorOfHalfUpAlsoBelowZero)
{
    struct Case
    {
        float in, out;
    };
    // The rule is floor(x + 0.5). It differs from std::round on negative halves: -0.5 gives 0 and
    // -1.5 gives -1, where std::round would give -1 and -2. With this rule a half moves the same
    // way on both sides of zero, so an edge doesn't jump when a rectangle crosses the origin.
    const Case cases[] = {{10.4f, 10.0f}, {20.5f, 21.0f}, {-0.5f, 0.0f},
                          {-0.6f, -1.0f}, {-1.5f, -1.0f}, {-2.2f, -2.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundGUICoordinate(c.in), c.out) << c.in;
}

TEST_F(GUITextureTest, BordersOfEightOnSixtyFourPixelsSliceAtAnEighth)
{
    Texture2D* texture = MakeTexture(64, 64);
    DrawGUITextureFullRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f), texture, 8, 8, 8, 8,
                           ColorRGBA32(255, 255, 255, 255), nullptr);
    const GUITestChunk& chunk = OnlyChunk();
    // Four columns by four rows of vertices make nine cells of two triangles each: 9 * 6 = 54
    // indices.
    ASSERT_EQ(chunk.vertices.size(), 16u);
    ASSERT_EQ(chunk.indices.size(), 54u);
    // Borders keep their size in pixels on the screen, 8 and 200 - 8 = 192, while in the texture
    // they are a share of its size, 8 / 64 = 0.125. Only the middle stretches. Eighths are exact
    // in binary, so plain equality is enough.
    const float xs[4] = {0.0f, 8.0f, 192.0f, 200.0f};
    const float us[4] = {0.0f, 0.125f, 0.875f, 1.0f};
    const float ys[4] = {100.0f, 92.0f, 8.0f, 0.0f};
    const float vs[4] = {0.0f, 0.125f, 0.875f, 1.0f};
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            const GUITestVertex& v = chunk.vertices[static_cast<size_t>(r * 4 + c)];
            EXPECT_EQ(v.x, xs[c]) << r << c;
            EXPECT_EQ(v.u, us[c]) << r << c;
            EXPECT_EQ(v.y, ys[r]) << r << c;
            EXPECT_EQ(v.v, vs[r]) << r << c;
        }
    }
    // The first and last cells of the row-major triangle list.
    EXPECT_EQ(std::vector<uint16_t>(chunk.indices.begin(), chunk.indices.begin() + 6),
              (std::vector<uint16_t>{0, 4, 1, 1, 4, 5}));
    // Vertex numbers are row * 4 + column. The last cell starts at row 2, column 2, which is
    // vertex 10, with 11 beside it and 14 and 15 in the next row.
    EXPECT_EQ(std::vector<uint16_t>(chunk.indices.end() - 6, chunk.indices.end()),
              (std::vector<uint16_t>{10, 14, 11, 11, 14, 15}));
}

TEST_F(GUITextureTest, NullTextureLogsAndDrawsNothing)
{
    LogCapture capture;
    DrawGUITexture(Rectf(0.0f, 0.0f, 10.0f, 10.0f), nullptr, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0,
                   ColorRGBA32(), nullptr);
    EXPECT_EQ(capture.CountMessages("DrawGUITexture: texture is null"), 1u);
    // Through the seam the default cursor uses, installed by the class start-up.
    ASSERT_NE(GetGUITextureDrawingBackend(), nullptr);
    DrawGUITextureFullRect(Rectf(0.0f, 0.0f, 10.0f, 10.0f), nullptr, ColorRGBA32(), nullptr);
    EXPECT_EQ(capture.CountMessages("DrawGUITexture: texture is null"), 2u);
    // Neither call may take a vertex chunk once the texture turns out to be null.
    EXPECT_TRUE(m_Device.vbo.released.empty());
}

TEST_F(GUITextureTest, SeamDrawsTheWholeTextureAndRestoresTheMatrices)
{
    Texture2D* texture = MakeTexture(32, 32);
    Matrix4x4f view;
    // A view that isn't the identity, so that both the change inside the scope and the restoring
    // after it can be seen.
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    m_Device.SetViewMatrix(view);
    {
        // Saves the device's matrices and puts them back when the block ends, which is why the
        // checks on the old translation come after the closing brace.
        DeviceMatrixState scope;
        LoadPixelMatrix();
        EXPECT_TRUE(m_Device.GetViewMatrix().IsIdentity());
        DrawGUITextureFullRect(Rectf(5.0f, 6.0f, 20.0f, 10.0f), texture, ColorRGBA32(1, 2, 3, 4), nullptr);
    }
    EXPECT_EQ(m_Device.GetViewMatrix().Get(0, 3), 1.0f);
    EXPECT_EQ(m_Device.GetViewMatrix().Get(2, 3), 3.0f);
    const GUITestChunk& chunk = OnlyChunk();
    ASSERT_EQ(chunk.vertices.size(), 4u);
    EXPECT_EQ(chunk.vertices[0].x, 5.0f);
    // Vertex 3 is the top right corner: y is the rectangle's own 6, and u is 1 because the whole
    // texture is used.
    EXPECT_EQ(chunk.vertices[3].y, 6.0f);
    EXPECT_EQ(chunk.vertices[3].u, 1.0f);
}

TEST_F(GUITextureTest, RefusedChunkDrawsNothing)
{
    // Makes the recorder refuse the request for a chunk. The borders of 1 below ask for the
    // nine-cell shape, and the draw has to give up without releasing or drawing anything.
    m_Device.vbo.grant = false;
    DrawGUITexture(Rectf(0.0f, 0.0f, 10.0f, 10.0f), MakeTexture(16, 16), Rectf(0.0f, 0.0f, 1.0f, 1.0f), 1, 1,
                   1, 1, ColorRGBA32(), nullptr);
    EXPECT_TRUE(m_Device.vbo.released.empty());
    EXPECT_EQ(m_Device.vbo.drawn, 0);
}

TEST_F(GUITextureTest, ScreenRectScalesTheTransformByTheCameraAndAddsTheInset)
{
    Halvo::GameObject* gameObject = MakeObject("element", Vector3f(0.5f, 0.5f, 0.0f));
    GUITexture* element = Make<GUITexture>(CLASS_GUITexture);
    element->Reset();
    gameObject->AttachComponent(*element);
    const Rectf camera(30.0f, 40.0f, 200.0f, 100.0f);

    Rectf r = element->GetScreenRect(camera);
    // 0.5 * 200 - 0.5 * 200 = 0: the element is centred on its position and has the full size of
    // the camera rectangle. The camera's own corner (30, 40) isn't added.
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.width, 200.0f);
    EXPECT_EQ(r.height, 100.0f);

    gameObject->GetTransformPtr()->SetLocalScale(Vector3f(0.5f, 0.0f, 1.0f));
    element->SetPixelInset(Rectf(-4.0f, 2.0f, 8.0f, 6.0f));
    r = element->GetScreenRect(camera);
    // In x the centre is 100, half the scaled width is 50 and the inset adds -4, giving 46; the
    // width is 100 + 8 = 108. In y the scale is 0, so the inset alone gives the size: 50 + 2 = 52,
    // height 6.
    EXPECT_EQ(r.x, 46.0f);
    EXPECT_EQ(r.width, 108.0f);
    EXPECT_EQ(r.y, 52.0f);
    EXPECT_EQ(r.height, 6.0f);
}

TEST_F(GUITextureTest, ElementDrawsItsNineCellsInViewportPixels)
{
    Texture2D* texture = MakeTexture(64, 32);
    Halvo::GameObject* gameObject = MakeObject("element", Vector3f(0.5f, 0.5f, 0.0f));
    // With no scale the rectangle comes from the inset alone, around the centre (200, 100).
    gameObject->GetTransformPtr()->SetLocalScale(Vector3f(0.0f, 0.0f, 1.0f));
    GUITexture* element = Make<GUITexture>(CLASS_GUITexture);
    element->Reset();
    element->SetTexture(texture);
    // The order is left, right, top, bottom. Four borders that aren't all alike, on a texture that
    // isn't square, make swapped sides or axes show.
    element->SetBorders(8, 16, 4, 8);
    element->SetPixelInset(Rectf(-50.2f, -20.0f, 100.0f, 40.0f));
    element->SetColor(ColorRGBAf(1.0f, 0.0f, 0.5f, 2.0f));
    gameObject->AttachComponent(*element);
    EXPECT_EQ(element->GetTexture(), texture);

    element->Render(Rectf(0.0f, 0.0f, 400.0f, 200.0f));
    const GUITestChunk& chunk = OnlyChunk();
    ASSERT_EQ(chunk.vertices.size(), 16u);
    ASSERT_EQ(chunk.indices.size(), 54u);
    // y grows upwards here: row 0 is the bottom edge with v 0.
    const float xs[4] = {150.0f, 158.0f, 234.0f, 250.0f};
    const float us[4] = {0.0f, 0.125f, 0.75f, 1.0f};
    const float ys[4] = {80.0f, 88.0f, 116.0f, 120.0f};
    // The bottom border comes first: 8 / 32 = 0.25, then 1 - 4 / 32 = 0.875 for the top one. The
    // rows match: 80 + 8 = 88 and 120 - 4 = 116.
    const float vs[4] = {0.0f, 0.25f, 0.875f, 1.0f};
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            const GUITestVertex& v = chunk.vertices[static_cast<size_t>(r * 4 + c)];
            EXPECT_EQ(v.x, xs[c]) << r << c;
            EXPECT_EQ(v.u, us[c]) << r << c;
            EXPECT_EQ(v.y, ys[r]) << r << c;
            EXPECT_EQ(v.v, vs[r]) << r << c;
            // Channels are clamped and rounded: 0.5 * 255 = 127.5 becomes 128 and the alpha of 2
            // becomes 255.
            EXPECT_EQ(v.color.GetUInt32(), ColorRGBA32(255, 0, 128, 255).GetUInt32());
        }
    }
}

TEST_F(GUITextureTest, ElementWithoutTextureDrawsNothing)
{
    GUITexture* element = MakeElement(Vector3f(0.5f, 0.5f, 0.0f), Rectf(0.0f, 0.0f, 10.0f, 10.0f));
    element->Render(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
    EXPECT_TRUE(m_Device.vbo.released.empty());
    EXPECT_EQ(element->GetSheet(), nullptr);
}
// Adds the value's bytes as they lie in memory, so the expected data has the machine's own byte
// order. T sets how many bytes are added, which is why the zeros below name int32_t.
template <class T> void Append(std::vector<uint8_t>& bytes, T value)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

TEST_F(GUITextureTest, SavedLayoutRoundTripsAfterTheBehaviourFields)
{
    Texture2D* texture = MakeTexture(16, 16);
    GUITexture* source = Make<GUITexture>(CLASS_GUITexture);
    m_Loose.push_back(source);
    source->Reset();
    source->SetTexture(texture);
    source->SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source->SetPixelInset(Rectf(1.0f, 2.0f, 3.0f, 4.0f));
    source->SetBorders(5, 6, 7, 8);

    dynamic_array<uint8_t> data;
    // Saved without a texture first: the reference is then two zeros, and the expected bytes don't
    // depend on any object's ID.
    source->SetTexture(nullptr);
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    std::vector<uint8_t> expected;
    Append<int32_t>(expected, 0); // no texture: file id and path id
    Append<int32_t>(expected, 0);
    for (float f : {0.1f, 0.2f, 0.3f, 0.4f, 1.0f, 2.0f, 3.0f, 4.0f})
        Append(expected, f);
    for (int32_t border : {5, 6, 7, 8})
        Append(expected, border);
    // The expected part is 8 + 32 + 16 = 56 bytes. It is compared with the end of the data, since
    // the behaviour's own fields come before it.
    ASSERT_GE(data.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(data.end() - static_cast<long>(expected.size()), data.end()), expected);

    source->SetTexture(texture);
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    GUITexture* copy = Make<GUITexture>(CLASS_GUITexture);
    m_Loose.push_back(copy);
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    // The saved reference leads back to the same texture object, which has to be alive while the
    // data is read.
    EXPECT_EQ(copy->GetTexture(), texture);
    EXPECT_EQ(copy->GetColor(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(copy->GetPixelInset().x, 1.0f);
    EXPECT_EQ(copy->GetPixelInset().height, 4.0f);
    EXPECT_EQ(copy->GetLeftBorder(), 5);
    EXPECT_EQ(copy->GetRightBorder(), 6);
    EXPECT_EQ(copy->GetTopBorder(), 7);
    EXPECT_EQ(copy->GetBottomBorder(), 8);

    // Truncated data is refused, not read past.
    data.resize_uninitialized(data.size() - 6);
    GUITexture* cut = Make<GUITexture>(CLASS_GUITexture);
    m_Loose.push_back(cut);
    EXPECT_FALSE(ReadObjectFromVector(*cut, data));
}

TEST_F(GUITextureTest, TypeTreeNamesTheVersionOneLayout)
{
    GUITexture* element = Make<GUITexture>(CLASS_GUITexture);
    m_Loose.push_back(element);
    TypeTree tree;
    GenerateTypeTree(*element, tree);
    EXPECT_EQ(tree.m_Type, "GUITexture");
    EXPECT_EQ(tree.m_Version, 1);
    const struct
    {
        const char* name;
        const char* type;
        uint32_t flags;
    } fields[] = {
        {"m_Texture", "PPtr<Texture>", 0x800}, {"m_Color", "ColorRGBA", 0x800},
        {"m_PixelInset", "Rectf", 0},          {"m_LeftBorder", "int", 0},
        {"m_RightBorder", "int", 0},           {"m_TopBorder", "int", 0},
        {"m_BottomBorder", "int", 0},
    };
    const size_t count = sizeof(fields) / sizeof(fields[0]);
    // Pointers to the children allow access by index from the end; they stay valid because the
    // tree isn't changed after this.
    std::vector<const TypeTree*> children;
    for (const TypeTree& child : tree.m_Children)
        children.push_back(&child);
    // Seven fields and at least one before them, so that first - 1 below is a valid index.
    ASSERT_GE(children.size(), count + 1);
    const size_t first = children.size() - count;
    EXPECT_EQ(children[first - 1]->m_Name, "m_Enabled");
    // The alignment flags are masked out before comparing, so the table above lists just the
    // remaining flags of each field.
    const uint32_t alignFlags = TypeTree::kAnyChildUsesAlignBytesFlag | TypeTree::kAlignBytesFlag;
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_EQ(children[first + i]->m_Name, fields[i].name);
        EXPECT_EQ(children[first + i]->m_Type, fields[i].type) << fields[i].name;
        EXPECT_EQ(children[first + i]->m_MetaFlag & ~alignFlags, fields[i].flags) << fields[i].name;
    }
    // Compound fields also carry their own parts, reached by a dotted path.
    EXPECT_NE(tree.FindChildByPath("m_PixelInset.height"), nullptr);
    EXPECT_NE(tree.FindChildByPath("m_Color.a"), nullptr);
}
} // namespace
