// libFuzzer target for the physics kit's mesh cooking and the memory stream it cooks into: degenerate and
// huge mesh descriptions cooked and used in a scene, hostile cooked bytes read back as meshes, and stream
// operations checked against a plain model. Nothing crashes, a read never passes what was written, and a
// mesh that is made holds only finite points and indices inside its vertices.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "tests/fuzz/FuzzerSetup.h"
#include "tests/fuzz/PhysicsMeshFuzzInput.h"

namespace
{
// Drives three routines from the low seven bits of an input's first byte: cook a mesh description,
// read raw bytes as cooked meshes, or run stream operations against a byte model. The two mesh
// routines pass every mesh they obtain through the same content check and scene exercise, then
// release it. The SDK and scene are created on the first input and reused by later ones, so each
// run has to leave the scene without actors. A broken expectation aborts the process, which is how
// the fuzzer learns of it.
physkit::Sdk* gSdk = nullptr;
physkit::Scene* gScene = nullptr;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// A cursor over the input that never moves past its end, so Left() cannot underflow. Byte() yields
// 0 once the input is used up, which lets a truncated header still decode to something.
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    size_t Left() const { return size - at; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint16_t Word()
    {
        // The low byte is read in a statement of its own because operand order within one
        // expression is unspecified. Bytes 34 12 (hex) give 0x1234.
        const uint16_t lo = Byte();
        return static_cast<uint16_t>(lo | (Byte() << 8));
    }
};

// Rules for any mesh the kit hands out, whichever way it was made. UseMesh relies on the last one,
// since it takes point 0 without looking at the count.
void CheckMesh(const physkit::Mesh& mesh)
{
    for (const Vector3f& p : mesh.getPoints())
        Require(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    for (uint32_t index : mesh.getTriangles())
        Require(index < mesh.getPoints().size());
    Require(mesh.getTriangles().size() % 3 == 0);
    Require(!mesh.getPoints().empty());
}

// The mesh in the scene: on a static actor (and, convex, a falling one), rays and a sphere test.
void UseMesh(physkit::Mesh& mesh)
{
    physkit::ShapeDesc shape;
    shape.type = mesh.isConvex() ? physkit::kShapeConvexMesh : physkit::kShapeTriangleMesh;
    shape.mesh = &mesh;
    physkit::ActorDesc desc;
    desc.shapes = &shape;
    desc.shapeCount = 1;
    physkit::Actor* ground = gScene->createActor(desc);
    Require(ground != nullptr);
    physkit::Actor* body = nullptr;
    // The same description is reused for a second actor, now dynamic and three units up. Only a
    // convex mesh may become a dynamic actor; for a triangle mesh createActor has to return null.
    desc.dynamic = true;
    desc.globalPose.position = Vector3f(0, 3, 0);
    body = gScene->createActor(desc);
    Require((body != nullptr) == mesh.isConvex());
    gScene->flushCaches();
    const Vector3f& p = mesh.getPoints()[0];
    physkit::RaycastHit hit;
    // The ray starts ten units above the first mesh point and runs straight down for up to 100. A
    // miss is accepted, because the point may lie on an edge or in no usable triangle; only a
    // reported hit has its distance checked.
    if (gScene->raycastClosestShape(Vector3f(p.x, p.y + 10.0f, p.z), Vector3f(0, -1, 0), 100.0f, 0xFFFFFFFFu, hit))
        Require(std::isfinite(hit.distance) && hit.distance >= 0.0f);
    // The results of the overlap test and the bounds query are not examined; the calls are there
    // to run over the mesh data.
    ground->getShapes()[0]->checkOverlapSphere(p, 0.5f);
    Vector3f lo, hi;
    ground->getShapes()[0]->getWorldBounds(lo, hi);
    if (body != nullptr)
    {
        gScene->simulate(0.02f);
        gScene->fetchResults();
        gScene->releaseActor(*body);
    }
    // Both actors go before the function returns because their shapes point at the mesh, which the
    // caller releases next.
    gScene->releaseActor(*ground);
}

// Builds a description from the input, cooks it, and follows a successful result through reading
// back, checking and use. A refusal is a valid outcome as long as it left the stream empty.
void CookDescription(Reader& in)
{
    const uint8_t flags = in.Byte();
    uint32_t vertices = in.Word();
    uint32_t triangles = in.Word();
    const bool sixteen = (flags & kFuzzMesh16Bit) != 0;
    std::vector<Vector3f> points;
    // The header count is only an upper limit. With a count of 1000 and 30 bytes left, two points
    // are read and vertices becomes 2, so the description never claims more points than the vector
    // holds.
    while (points.size() < vertices && in.Left() >= 12)
    {
        Vector3f v;
        // The raw bits are copied, so NaN, infinity and denormal coordinates reach the cooker too.
        std::memcpy(&v.x, in.data + in.at, 12);
        in.at += 12;
        points.push_back(v);
    }
    vertices = static_cast<uint32_t>(points.size());
    std::vector<uint32_t> indices;
    const size_t indexSize = sixteen ? 2 : 4;
    while (indices.size() < static_cast<size_t>(triangles) * 3 && in.Left() >= indexSize)
    {
        uint32_t i = 0;
        // A 16-bit index fills the two low bytes of the zeroed value on a little-endian machine.
        // No range check is made here: indices beyond the vertices are input the cooker has to
        // cope with.
        std::memcpy(&i, in.data + in.at, indexSize);
        in.at += indexSize;
        indices.push_back(i);
    }
    // Drops an unfinished last triangle: 7 indices become 6, so 2 triangles.
    indices.resize(indices.size() / 3 * 3);
    triangles = static_cast<uint32_t>(indices.size() / 3);
    if ((flags & kFuzzMeshHuge) != 0 && vertices != 0)
    {
        // Shifted copies until the vertices would pass 16 bits.
        const uint32_t baseVertices = vertices;
        const size_t baseIndices = indices.size();
        // With 3 base vertices the copies end at exactly 65535 points; with 4 they end at 65532,
        // since another 4 would pass the limit. No base vertices would mean a loop that never
        // ends, hence the test for zero above.
        for (uint32_t copy = 1; points.size() + baseVertices <= 65535; ++copy)
        {
            for (uint32_t v = 0; v < baseVertices; ++v)
                points.push_back(points[v] + Vector3f(static_cast<float>(copy), 0, 0));
            // Only the first baseIndices entries are repeated, each moved to its own copy's
            // vertices: with 3 base vertices, triangle 0 1 2 becomes 6 7 8 in copy 2.
            for (size_t i = 0; i < baseIndices; ++i)
                indices.push_back(indices[i] + copy * baseVertices);
        }
        vertices = static_cast<uint32_t>(points.size());
        triangles = static_cast<uint32_t>(indices.size() / 3);
    }
    std::vector<uint16_t> shortIndices(indices.begin(), indices.end());
    // The description holds bare pointers into points, indices and shortIndices, so these vectors
    // must stay alive and unchanged until cooking is done. The stride is three indices: 6 bytes
    // for 16-bit ones, 12 for 32-bit ones.
    physkit::MeshDesc desc;
    desc.numVertices = vertices;
    desc.numTriangles = triangles;
    desc.points = points.empty() ? nullptr : points.data();
    desc.triangles = indices.empty() ? nullptr : (sixteen ? static_cast<const void*>(shortIndices.data())
                                                          : static_cast<const void*>(indices.data()));
    desc.triangleStrideBytes = sixteen ? 6 : 12;
    desc.flags = (sixteen ? physkit::kMesh16BitIndices : 0u) | ((flags & kFuzzMeshFlip) != 0 ? physkit::kMeshFlipNormals : 0u);
    const bool convex = (flags & kFuzzMeshConvex) != 0;
    MemoryStream stream;
    const bool cooked = convex ? physkit::CookConvexMesh(desc, stream) : physkit::CookTriangleMesh(desc, stream);
    if (!cooked)
    {
        Require(stream.GetWrittenLength() == 0);
        return;
    }
    physkit::Mesh* mesh = convex ? physkit::CreateConvexMesh(stream) : physkit::CreateTriangleMesh(stream);
    // What the kit cooked it reads back whole.
    Require(mesh != nullptr);
    // Reading has to end exactly where cooking stopped, so the writer and the reader agree on the
    // format to the last byte.
    Require(stream.GetReadPosition() == stream.GetWrittenLength());
    CheckMesh(*mesh);
    UseMesh(*mesh);
    physkit::ReleaseMesh(*mesh);
}

void ReadCookedBytes(Reader& in)
{
    MemoryStream stream;
    while (in.Left() > 0)
    {
        const uint32_t slice = std::min<uint32_t>(in.Byte() + 1u, static_cast<uint32_t>(in.Left()));
        stream.storeBuffer(in.data + in.at, slice);
        in.at += slice;
    }
    // The same bytes are tried as both kinds. Each try gets its own copy of the stream, because
    // creating a mesh moves the read position.
    for (int kind = 0; kind < 2; ++kind)
    {
        MemoryStream copy;
        copy.storeBuffer(stream.GetBuffer(), static_cast<uint32_t>(stream.GetWrittenLength()));
        physkit::Mesh* mesh = kind == 0 ? physkit::CreateTriangleMesh(copy) : physkit::CreateConvexMesh(copy);
        Require(copy.GetReadPosition() <= copy.GetWrittenLength());
        // Arbitrary bytes may well be refused. The check before this one applies to refusals too:
        // even a failed parse must not have read past the written bytes.
        if (mesh == nullptr)
            continue;
        Require(mesh->isConvex() == (kind == 1));
        CheckMesh(*mesh);
        UseMesh(*mesh);
        physkit::ReleaseMesh(*mesh);
    }
}

// Compares a value just read with the model, where position is the read offset the stream should
// have. With 4 bytes stored, a byte and a word move it to 3; a dword then no longer fits, so it
// has to come back as 0 and leave the position at 3. Comparing by memcmp keeps a NaN double equal
// to itself.
template <class T> void CheckRead(MemoryStream& stream, const std::vector<uint8_t>& model, size_t& position, T value)
{
    if (position + sizeof(T) <= model.size())
    {
        T expected;
        std::memcpy(&expected, model.data() + position, sizeof(T));
        Require(std::memcmp(&expected, &value, sizeof(T)) == 0);
        position += sizeof(T);
    }
    else
    {
        Require(value == T());
    }
    Require(static_cast<size_t>(stream.GetReadPosition()) == position);
}

void RunStreamOps(Reader& in, bool callerBuffer)
{
    uint8_t given[64];
    std::memset(given, 0x5A, sizeof(given));
    std::vector<uint8_t> model;
    // Kept in step with the stream by hand: stores append to model, and only reads that succeed
    // advance position.
    size_t position = 0;
    {
        MemoryStream stream(callerBuffer ? given : nullptr, callerBuffer ? sizeof(given) : 0);
        // Sized for the largest length an operation can ask for, 255 times 64 or 16320 bytes. It
        // serves both as the source of large stores and as the target of block reads.
        std::vector<uint8_t> block(255 * 64);
        while (in.Left() > 0)
        {
            const uint8_t op = in.Byte();
            const int before = stream.GetCapacity();
            uint32_t stored = 0;
            switch (op & 7)
            {
            case kFuzzStoreByte:
            case kFuzzStoreWord:
            case kFuzzStoreDword:
            case kFuzzStoreDouble:
            {
                const uint32_t sizes[] = {1, 2, 4, 8};
                stored = sizes[op & 3];
                uint8_t bytes[8] = {};
                for (uint32_t i = 0; i < stored; ++i)
                    bytes[i] = in.Byte();
                uint64_t v = 0;
                std::memcpy(&v, bytes, 8);
                if (stored == 1)
                    stream.storeByte(bytes[0]);
                else if (stored == 2)
                    stream.storeWord(static_cast<uint16_t>(v));
                else if (stored == 4)
                    stream.storeDword(static_cast<uint32_t>(v));
                else
                {
                    double d;
                    // Copying the bits lets any pattern through as a double, and the model can
                    // then expect the same eight bytes back.
                    std::memcpy(&d, bytes, 8);
                    stream.storeDouble(d);
                }
                model.insert(model.end(), bytes, bytes + stored);
                break;
            }
            case kFuzzStoreBlock:
            {
                stored = std::min<uint32_t>(in.Byte(), static_cast<uint32_t>(in.Left()));
                stream.storeBuffer(in.data + in.at, stored);
                model.insert(model.end(), in.data + in.at, in.data + in.at + stored);
                in.at += stored;
                break;
            }
            case kFuzzStoreLarge:
            {
                stored = in.Byte() * 64u;
                // The whole op byte is the fill value, so its upper five bits vary the pattern:
                // 0x07 and 0x0F both store a large block but with different contents.
                std::memset(block.data(), op, stored);
                stream.storeBuffer(block.data(), stored);
                model.insert(model.end(), block.begin(), block.begin() + stored);
                break;
            }
            case kFuzzReadValues:
                CheckRead(stream, model, position, stream.readByte());
                CheckRead(stream, model, position, stream.readWord());
                CheckRead(stream, model, position, stream.readDword());
                CheckRead(stream, model, position, stream.readDouble());
                break;
            case kFuzzReadBlock:
            {
                const uint32_t length = in.Byte() * ((op & 0x80) != 0 ? 64u : 1u);
                const bool read = stream.readBuffer(block.data(), length);
                // A block read is all or nothing: it succeeds exactly when the full length is
                // available, and otherwise the position stays put. A length of 0 always succeeds,
                // even at the end.
                Require(read == (position + length <= model.size()));
                if (read)
                {
                    Require(length == 0 || std::memcmp(block.data(), model.data() + position, length) == 0);
                    position += length;
                }
                Require(static_cast<size_t>(stream.GetReadPosition()) == position);
                break;
            }
            }
            Require(static_cast<size_t>(stream.GetWrittenLength()) == model.size());
            Require(stream.GetCapacity() >= stream.GetWrittenLength());
            // Capacity must stay strictly above the written length after a store, so filling it
            // exactly already forces growth. On the 64-byte caller buffer, the 64th single byte
            // takes the capacity to 64 + 4096 = 4160. A large store of 4160 bytes that needs room
            // adds 8320 instead.
            if (stored != 0 || (op & 7) <= kFuzzStoreDouble)
            {
                // A store that reached the capacity grew it by a page, or by twice a larger store.
                const uint32_t growth = stored > 4096 ? stored * 2 : 4096;
                const bool grew = stream.GetCapacity() != before;
                Require(!grew || stream.GetCapacity() == before + static_cast<int>(growth));
                Require(stream.GetCapacity() > stream.GetWrittenLength() || stored == 0);
            }
            // The full contents are compared after every operation, so bytes lost or altered when
            // the stream moves to a larger buffer show up at the step that did it.
            Require(model.empty() || std::memcmp(stream.GetBuffer(), model.data(), model.size()) == 0);
        }
    }
    // The caller's memory past what was stored before the stream moved stays as it was, and is never freed.
    if (callerBuffer && model.size() < sizeof(given))
        for (size_t i = model.size(); i < sizeof(given); ++i)
            Require(given[i] == 0x5A);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (gSdk == nullptr)
    {
        fuzzsetup::InitializeFuzzerThread();
        gSdk = physkit::CreateSdk();
        gScene = gSdk->createScene(1.0f / 60.0f, 8);
        gScene->setGravity(Vector3f(0, -9.81f, 0));
    }
    // An empty input has no mode byte to read. For the others the reader starts at offset 1, just
    // past that byte.
    if (size == 0)
        return 0;
    Reader in{data, size, 1};
    // Bit 7 is masked off here and matters only to the stream mode, as its choice of buffer. Mode
    // values above 2 do nothing.
    switch (data[0] & 0x7F)
    {
    case kFuzzMeshDescription:
        CookDescription(in);
        break;
    case kFuzzMeshCookedBytes:
        ReadCookedBytes(in);
        break;
    case kFuzzMeshStreamOps:
        RunStreamOps(in, (data[0] & 0x80) != 0);
        break;
    default:
        break;
    }
    // An actor left behind would carry over into later inputs and make their results depend on
    // what ran before.
    Require(gScene->getNbActors() == 0);
    return 0;
}
