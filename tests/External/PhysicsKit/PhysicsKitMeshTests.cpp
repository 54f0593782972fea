// The kit's mesh cooking: the cooked form, meshes made back from it, and mesh shapes in a scene.

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/External/PhysicsKit/PhysicsKitTestSupport.h"

namespace
{
// The kit's stream over a byte vector: appends, reads from the front, nothing past the end.
class ByteStream : public physkit::Stream
{
public:
    std::vector<uint8_t> bytes;
    // The read cursor, never past bytes.size(). Storing leaves it alone, so a stream just cooked
    // into can be read from the front without rewinding, and a copy of an unread stream starts at
    // 0.
    size_t position = 0;

    uint8_t readByte() override { return Value<uint8_t>(); }
    uint16_t readWord() override { return Value<uint16_t>(); }
    uint32_t readDword() override { return Value<uint32_t>(); }
    float readFloat() override { return Value<float>(); }
    double readDouble() override { return Value<double>(); }
    bool readBuffer(void* out, uint32_t size) override
    {
        // Subtracting cannot wrap, because position never exceeds the size, whereas position +
        // size could. A short read copies nothing and leaves the cursor where it was.
        if (size > bytes.size() - position)
            return false;
        // An empty vector's data() may be null, which memcpy must not be given even for no bytes.
        if (size != 0)
            std::memcpy(out, bytes.data() + position, size);
        position += size;
        return true;
    }
    // The stores write the value's bytes in the host's own order and with the widths that Value
    // reads back, so the two sides must change together.
    ByteStream& storeByte(uint8_t v) override { return storeBuffer(&v, 1); }
    ByteStream& storeWord(uint16_t v) override { return storeBuffer(&v, 2); }
    ByteStream& storeDword(uint32_t v) override { return storeBuffer(&v, 4); }
    ByteStream& storeFloat(float v) override { return storeBuffer(&v, 4); }
    ByteStream& storeDouble(double v) override { return storeBuffer(&v, 8); }
    ByteStream& storeBuffer(const void* in, uint32_t size) override
    {
        const uint8_t* b = static_cast<const uint8_t*>(in);
        bytes.insert(bytes.end(), b, b + size);
        return *this;
    }

private:
    template <class T> T Value()
    {
        T v = T();
        // A failed read gives zero, which the caller cannot tell from a stored zero; only
        // readBuffer reports the end of the bytes.
        return readBuffer(&v, sizeof(T)) ? v : T();
    }
};

// A 20 x 20 floor at y = 0 in two triangles facing up, and the corners of a 2-unit cube.
const Vector3f kFloor[] = {Vector3f(-10, 0, -10), Vector3f(10, 0, -10), Vector3f(10, 0, 10), Vector3f(-10, 0, 10)};
// The order gives the side: for (0, 2, 1) the edges from corner 0 are (20, 0, 20) and (20, 0, 0),
// whose cross product is (0, 400, 0), straight up.
const uint32_t kFloorTriangles[] = {0, 2, 1, 0, 3, 2};
const Vector3f kCube[] = {Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
                          Vector3f(-1, -1, 1),  Vector3f(1, -1, 1),  Vector3f(1, 1, 1),  Vector3f(-1, 1, 1)};

// The description points at the constant arrays and does not copy them. Strides and flags keep
// their defaults, and tests spoil single fields of the returned copy.
physkit::MeshDesc FloorDesc()
{
    physkit::MeshDesc desc;
    desc.numVertices = 4;
    desc.numTriangles = 2;
    desc.points = kFloor;
    desc.triangles = kFloorTriangles;
    return desc;
}

// No triangles are given: convex cooking needs the points alone.
physkit::MeshDesc CubeDesc()
{
    physkit::MeshDesc desc;
    desc.numVertices = 8;
    desc.points = kCube;
    return desc;
}

// An EXPECT does not leave the function, so a failed cook still goes on to the creation; callers
// check the result for null. The mesh is theirs to release, and it outlives the local stream it
// was read from.
physkit::Mesh* CookedFloor()
{
    ByteStream stream;
    EXPECT_TRUE(physkit::CookTriangleMesh(FloorDesc(), stream));
    return physkit::CreateTriangleMesh(stream);
}

// Takes the shape type from the mesh's own kind so that the two agree. The mesh is dereferenced,
// so it must not be null or already destroyed.
physkit::ShapeDesc MeshShape(physkit::Mesh* mesh)
{
    physkit::ShapeDesc desc;
    desc.type = mesh->isConvex() ? physkit::kShapeConvexMesh : physkit::kShapeTriangleMesh;
    desc.mesh = mesh;
    return desc;
}

using PhysicsKitMeshTest = PhysicsKitFixture;

TEST_F(PhysicsKitMeshTest, ACookedFloorStopsAFallingBoxAndAnswersRays)
{
    // Meshes are counted outside any scene, so the test compares with the count at its start and
    // does not expect an absolute number.
    const int before = physkit::GetNbMeshes();
    physkit::Mesh* floor = CookedFloor();
    ASSERT_NE(floor, nullptr);
    EXPECT_FALSE(floor->isConvex());
    EXPECT_EQ(floor->getPoints().size(), 4u);
    EXPECT_EQ(floor->getTriangles(), std::vector<uint32_t>(kFloorTriangles, kFloorTriangles + 6));
    EXPECT_EQ(physkit::GetNbMeshes(), before + 1);

    physkit::Actor* ground = Make(MeshShape(floor), Vector3f(0, 0, 0), false);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->getShapes()[0]->getMesh(), floor);
    EXPECT_EQ(floor->getReferenceCount(), 1);
    physkit::RaycastHit hit;
    ASSERT_TRUE(scene->raycastClosestShape(Vector3f(3, 5, 2), Vector3f(0, -1, 0), 100.0f, 0xFFFFFFFFu, hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    // The centre is 0.5 above the floor: a radius of 0.6 reaches it, 0.4 stops 0.1 short. The
    // third sphere reaches x = 11, still 1 from the edge at 10, so the mesh must end where its
    // triangles do.
    EXPECT_TRUE(ground->getShapes()[0]->checkOverlapSphere(Vector3f(9, 0.5f, 9), 0.6f));
    EXPECT_FALSE(ground->getShapes()[0]->checkOverlapSphere(Vector3f(9, 0.5f, 9), 0.4f));
    EXPECT_FALSE(ground->getShapes()[0]->checkOverlapSphere(Vector3f(12, 0, 0), 1.0f));

    scene->setGravity(Vector3f(0, -9.81f, 0));
    physkit::Actor* box = Make(Box(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(0, 2, 0), true);
    ASSERT_NE(box, nullptr);
    Step(150);
    // The box falls 1.5 and rests with its centre one half extent, 0.5, above the floor.
    EXPECT_NEAR(box->getGlobalPosition().y, 0.5f, 0.05f);

    // Released while the floor still stands on it, the mesh lives until its last shape goes.
    physkit::ReleaseMesh(*floor);
    EXPECT_EQ(physkit::GetNbMeshes(), before + 1);
    // A released mesh is refused for new shapes even while an old one keeps it alive. This has to
    // come before the actor goes, since MeshShape reads the mesh.
    EXPECT_FALSE(MeshShape(floor).IsValid());
    scene->releaseActor(*ground);
    EXPECT_EQ(physkit::GetNbMeshes(), before);
}

TEST_F(PhysicsKitMeshTest, AHitOnAMeshBesideOtherShapesNamesTheMeshAndItsTriangle)
{
    physkit::Mesh* floor = CookedFloor();
    ASSERT_NE(floor, nullptr);
    // A box first, the floor second: Bullet reports the floor's triangle where a child index would be.
    const physkit::ShapeDesc shapes[] = {Box(Vector3f(1, 1, 1)), MeshShape(floor)};
    physkit::ActorDesc desc;
    desc.shapes = shapes;
    desc.shapeCount = 2;
    physkit::Actor* actor = scene->createActor(desc);
    ASSERT_NE(actor, nullptr);
    // The box now spans z = 49 to 51, well beyond the floor's edge at z = 10, so the ray at z = 50
    // can meet nothing else.
    actor->getShapes()[0]->setLocalPose({Vector3f(0, 0, 50), Quaternionf(0, 0, 0, 1)});
    physkit::RaycastHit hit;
    // Triangle 0 is (0, 2, 1), the half with x > z; triangle 1 (0, 3, 2) the other.
    ASSERT_TRUE(scene->raycastClosestShape(Vector3f(-5, 5, 5), Vector3f(0, -1, 0), 100.0f, 0xFFFFFFFFu, hit));
    EXPECT_EQ(hit.shape, actor->getShapes()[1]);
    EXPECT_EQ(hit.faceID, 1);
    ASSERT_TRUE(scene->raycastClosestShape(Vector3f(5, 5, -5), Vector3f(0, -1, 0), 100.0f, 0xFFFFFFFFu, hit));
    EXPECT_EQ(hit.shape, actor->getShapes()[1]);
    EXPECT_EQ(hit.faceID, 0);
    ASSERT_TRUE(scene->raycastClosestShape(Vector3f(0, 5, 50), Vector3f(0, -1, 0), 100.0f, 0xFFFFFFFFu, hit));
    EXPECT_EQ(hit.shape, actor->getShapes()[0]);
    EXPECT_EQ(hit.faceID, 0);

    // A box resting on the floor reports its contact with the floor's shape, not the box beside it.
    struct Recorder : public physkit::ContactReport
    {
        // The pair may name its shapes in either order, so each point records whichever one is not
        // the falling box. One shape may be recorded many times.
        void onContactNotify(const physkit::ContactPair& pair, uint32_t) override
        {
            for (int i = 0; i < pair.pointCount; ++i)
                shapes.push_back(pair.points[i].shape0 == box ? pair.points[i].shape1 : pair.points[i].shape0);
        }
        physkit::Shape* box = nullptr;
        std::vector<physkit::Shape*> shapes;
    } recorder;
    scene->setUserContactReport(&recorder);
    scene->setActorGroupPairFlags(0, 0, physkit::kContactTouch);
    scene->setGravity(Vector3f(0, -9.81f, 0));
    // It lands at x = z = 5, on the diagonal the two triangles share, so contacts from either must
    // lead to the same shape.
    physkit::Actor* falling = Make(Box(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(5, 1, 5), true);
    // Set before the first step, because the recorder compares against it in every notification.
    recorder.box = falling->getShapes()[0];
    Step(60);
    // Without any contact the loop below would pass having checked nothing.
    ASSERT_FALSE(recorder.shapes.empty());
    for (physkit::Shape* shape : recorder.shapes)
        EXPECT_EQ(shape, actor->getShapes()[1]);
    // The recorder is a local, so the scene must let go of it before the test returns.
    scene->setUserContactReport(nullptr);
    scene->releaseActor(*actor);
    physkit::ReleaseMesh(*floor);
}

TEST_F(PhysicsKitMeshTest, AConvexMeshIsTheHullOfItsPointsAndMayMove)
{
    ByteStream stream;
    ASSERT_TRUE(physkit::CookConvexMesh(CubeDesc(), stream));
    physkit::Mesh* hull = physkit::CreateConvexMesh(stream);
    ASSERT_NE(hull, nullptr);
    EXPECT_TRUE(hull->isConvex());
    EXPECT_TRUE(hull->getTriangles().empty());
    physkit::Actor* body = Make(MeshShape(hull), Vector3f(0, 0, 0), true);
    ASSERT_NE(body, nullptr);
    physkit::RaycastHit hit;
    ASSERT_TRUE(body->getShapes()[0]->raycast(Vector3f(5, 0.3f, 0.2f), Vector3f(-1, 0, 0), 100.0f, hit));
    EXPECT_NEAR(hit.point.x, 1.0f, 0.05f);
    // The hull's face is at x = 1, 0.5 from the centre: a radius of 0.6 overlaps it, 0.4 does not.
    EXPECT_TRUE(body->getShapes()[0]->checkOverlapSphere(Vector3f(1.5f, 0, 0), 0.6f));
    EXPECT_FALSE(body->getShapes()[0]->checkOverlapSphere(Vector3f(1.5f, 0, 0), 0.4f));
    scene->releaseActor(*body);
    physkit::ReleaseMesh(*hull);
}

// Bullet's triangle mesh shapes are for bodies that do not move, so creating an actor, asking it
// and adding a shape must all refuse one on a dynamic body.
TEST_F(PhysicsKitMeshTest, TriangleMeshesStayOffSimulatedBodies)
{
    physkit::Mesh* floor = CookedFloor();
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(Make(MeshShape(floor), Vector3f(0, 0, 0), true), nullptr);
    physkit::Actor* body = Make(Box(Vector3f(1, 1, 1)), Vector3f(0, 0, 0), true);
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->acceptsShape(MeshShape(floor)));
    EXPECT_EQ(body->createShape(MeshShape(floor)), nullptr);
    // The refused attempts must not leave a reference behind, or the mesh would outlive its
    // release.
    EXPECT_EQ(floor->getReferenceCount(), 0);
    physkit::Actor* wall = Make(Box(Vector3f(1, 1, 1)), Vector3f(0, 0, 0), false);
    EXPECT_TRUE(wall->acceptsShape(MeshShape(floor)));

    // A mesh shape of the wrong kind, or without a mesh, is an invalid descriptor.
    physkit::ShapeDesc wrongKind = MeshShape(floor);
    wrongKind.type = physkit::kShapeConvexMesh;
    EXPECT_FALSE(wrongKind.IsValid());
    physkit::ShapeDesc none;
    none.type = physkit::kShapeTriangleMesh;
    EXPECT_FALSE(none.IsValid());
    physkit::ReleaseMesh(*floor);
}

TEST_F(PhysicsKitMeshTest, CookingRefusesDescriptionsItCannotTrust)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3f withNaN[] = {Vector3f(0, 0, 0), Vector3f(1, nan, 0), Vector3f(0, 0, 1)};
    const uint32_t outside[] = {0, 1, 4};
    struct Case
    {
        const char* name;
        physkit::MeshDesc desc;
    };
    // The descriptions hold pointers into the local arrays, which therefore have to outlive the
    // loop that cooks them.
    std::vector<Case> cases;
    physkit::MeshDesc d = FloorDesc();
    d.numVertices = 0;
    cases.push_back({"no vertices", d});
    d = FloorDesc();
    d.points = nullptr;
    cases.push_back({"no points", d});
    d = FloorDesc();
    // Three floats need 12 bytes, so points 8 bytes apart would overlap; the same holds for three
    // 32-bit indices below.
    d.pointStrideBytes = 8;
    cases.push_back({"short point stride", d});
    d = FloorDesc();
    d.numTriangles = 0;
    cases.push_back({"no triangles", d});
    d = FloorDesc();
    d.triangles = nullptr;
    cases.push_back({"no triangle array", d});
    d = FloorDesc();
    d.triangleStrideBytes = 8;
    cases.push_back({"short triangle stride", d});
    d = FloorDesc();
    d.points = withNaN;
    d.numVertices = 3;
    // One triangle only: (0, 2, 1) fits three vertices, while the second uses index 3 and would be
    // refused for that instead of the NaN.
    d.numTriangles = 1;
    cases.push_back({"a NaN point", d});
    const Vector3f far[] = {Vector3f(0, 0, 0), Vector3f(2e15f, 0, 0), Vector3f(0, 0, 1)};
    d.points = far;
    cases.push_back({"a point too far for Bullet's bounds", d});
    d = FloorDesc();
    d.triangles = outside;
    d.numTriangles = 1;
    cases.push_back({"an index past the vertices", d});
    for (const Case& c : cases)
    {
        ByteStream stream;
        EXPECT_FALSE(physkit::CookTriangleMesh(c.desc, stream)) << c.name;
        // A refusal must come before the first byte is written, so the caller never holds half a
        // mesh.
        EXPECT_TRUE(stream.bytes.empty()) << c.name;
    }
    // This stream is used again for the flipped mesh, which is read from the front, so the refused
    // convex cook has to leave it empty.
    ByteStream stream;
    d = CubeDesc();
    d.numVertices = 0;
    EXPECT_FALSE(physkit::CookConvexMesh(d, stream));

    // 16-bit indices and flipped normals: the cooked triangle is the same one turned round.
    const uint16_t shortTriangles[] = {0, 2, 1};
    d = FloorDesc();
    d.triangles = shortTriangles;
    d.numTriangles = 1;
    d.triangleStrideBytes = 6;
    d.flags = physkit::kMesh16BitIndices | physkit::kMeshFlipNormals;
    ASSERT_TRUE(physkit::CookTriangleMesh(d, stream));
    physkit::Mesh* flipped = physkit::CreateTriangleMesh(stream);
    ASSERT_NE(flipped, nullptr);
    // Flipping swaps the last two indices, (0, 2, 1) to (0, 1, 2), and the 16-bit values come back
    // as 32-bit ones.
    EXPECT_EQ(flipped->getTriangles(), (std::vector<uint32_t>{0, 1, 2}));
    physkit::ReleaseMesh(*flipped);
}

TEST_F(PhysicsKitMeshTest, StreamsThatHoldNoWholeMeshMakeNone)
{
    ByteStream good;
    ASSERT_TRUE(physkit::CookTriangleMesh(FloorDesc(), good));
    const int before = physkit::GetNbMeshes();

    // Cut anywhere, the stream makes no mesh.
    for (size_t cut = 0; cut < good.bytes.size(); ++cut)
    {
        ByteStream stream;
        stream.bytes.assign(good.bytes.begin(), good.bytes.begin() + static_cast<long>(cut));
        // Numbers read past the end come back as 0 without an error, so creation must still notice
        // a cut that falls inside one.
        EXPECT_EQ(physkit::CreateTriangleMesh(stream), nullptr) << cut;
    }
    // The other kind, a foreign tag, counts far beyond the bytes, an index past the vertices.
    ByteStream triangles = good;
    // Reading moves the cursor, hence the copy: good stays at its front for the edits below.
    EXPECT_EQ(physkit::CreateConvexMesh(triangles), nullptr);
    const struct
    {
        // The last offset, 12 + 8 + 48 = 68, passes 12 bytes, the two counts and four points of 12
        // bytes, and so lands on the first index; 7 is not below the 4 vertices.
        size_t offset;
        // 0x40000000 times 12 bytes is a multiple of 2^32, so a size worked out in 32 bits would
        // wrap to 0 and seem to fit. The sizes have to be checked without that wrap.
        uint32_t value;
    } edits[] = {{0, 0x12345678u}, {12, 0xFFFFFFFFu}, {16, 0x40000000u}, {16, 0}, {12 + 8 + 48, 7}};
    for (const auto& edit : edits)
    {
        ByteStream stream = good;
        std::memcpy(&stream.bytes[edit.offset], &edit.value, 4);
        EXPECT_EQ(physkit::CreateTriangleMesh(stream), nullptr) << edit.offset;
    }
    // A creation that fails midway must not leave a mesh in the count.
    EXPECT_EQ(physkit::GetNbMeshes(), before);
}
} // namespace
