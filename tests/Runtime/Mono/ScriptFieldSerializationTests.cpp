/*
 * Checks how the fields of script instances travel through the engine's serializer: written to
 * bytes, read back, described by a type tree and walked for object references. Fixture classes are
 * bound to behaviours whose streams are compared with bytes spelled out here by small builders.
 * The same fields are then written and read at shifted positions, because alignment and block ends
 * choose different paths through the transfer. Passes may also fill null fields of the instance
 * they visit, so several tests depend on which pass ran first. The last tests cover recorded type
 * trees, across instances, assemblies and reloads.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"
#include "tools/SerializedFileWriter/ScriptBehaviourWriter.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// m_GameObject, m_Enabled with its alignment, m_Script and an empty m_Name.
constexpr size_t kEngineFieldBytes = 24;

// Copies the host's bytes, so the expected streams assume a little-endian machine: 7 becomes 07 00
// 00 00.
Bytes Le32(uint32_t value)
{
    Bytes bytes(4);
    memcpy(bytes.data(), &value, 4);
    return bytes;
}

Bytes F32(float value)
{
    // Goes through the bit pattern, so no rounding or conversion takes place: 2.0f is 0x40000000
    // and ends up as 00 00 00 40.
    uint32_t word;
    memcpy(&word, &value, 4);
    return Le32(word);
}

Bytes F64(double value)
{
    Bytes bytes(8);
    memcpy(bytes.data(), &value, 8);
    return bytes;
}

// Joins the parts without adding any padding, so a part that is not a multiple of four bytes has
// to bring its zeros along, as Bytes{1, 0, 0, 0} does for a bool.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Floats(std::initializer_list<float> values)
{
    Bytes all;
    for (float value : values)
    {
        const Bytes one = F32(value);
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

Bytes U16s(std::initializer_list<uint16_t> values)
{
    Bytes all;
    for (uint16_t value : values)
    {
        // Shifts the low byte out first, so the result does not depend on the host's byte order:
        // 65535 gives FF FF and 4000 gives A0 0F.
        all.push_back(static_cast<uint8_t>(value & 0xFF));
        all.push_back(static_cast<uint8_t>(value >> 8));
    }
    return all;
}

// A stored gradient: eight colour keys, eight colour and eight alpha times, the two counts, alignment.
Bytes GradientBytes(uint32_t keyBase, uint16_t timeBase, uint8_t colorKeys, uint8_t alphaKeys)
{
    // Comes to 68 bytes: 32 of keys, twice 16 of times, and a word with the counts. The largest
    // time is seven steps of timeBase, so a base of 9000 ends at 63000 and still fits 16 bits.
    Bytes all;
    for (uint32_t i = 0; i < 8; ++i)
    {
        const Bytes key = Le32(keyBase + i);
        all.insert(all.end(), key.begin(), key.end());
    }
    for (int times = 0; times < 2; ++times)
        for (uint16_t i = 0; i < 8; ++i)
        {
            const Bytes time = U16s({static_cast<uint16_t>(timeBase * i)});
            all.insert(all.end(), time.begin(), time.end());
        }
    // The two counts end at byte 66, and two zeros bring the gradient to the next word boundary.
    all.insert(all.end(), {colorKeys, alphaKeys, 0, 0});
    return all;
}

// The default gradient, white and opaque from 0 to 65535.
Bytes DefaultGradientBytes()
{
    // The same times serve colour and alpha: two keys in use, at 0 and 65535, and six unused slots
    // left at zero. The eight keys are all white, the unused ones too.
    const Bytes times = U16s({0, 65535, 0, 0, 0, 0, 0, 0});
    Bytes all;
    for (int i = 0; i < 8; ++i)
        all.insert(all.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    all.insert(all.end(), times.begin(), times.end());
    all.insert(all.end(), times.begin(), times.end());
    all.insert(all.end(), {2, 2, 0, 0});
    return all;
}

Bytes Write(Object& object, uint32_t flags = 0)
{
    dynamic_array<uint8_t> data;
    // A failed write marks the test as failed and still answers the bytes produced so far.
    EXPECT_TRUE(WriteObjectToVector(object, data, flags));
    return Bytes(data.begin(), data.end());
}

bool Read(Object& object, const Bytes& bytes)
{
    dynamic_array<uint8_t> data;
    data.resize_uninitialized(bytes.size());
    // The data pointer of an empty vector may be null, which memcpy must not be given even for a
    // size of zero.
    if (!bytes.empty())
        memcpy(data.data(), bytes.data(), bytes.size());
    return ReadObjectFromVector(object, data);
}

Bytes FieldBytes(const Bytes& all)
{
    // Cutting at a fixed offset is right only while m_Name is empty, as it is for behaviours made
    // by Bound; a longer name would push the script's fields back. A stream too short for the
    // engine fields gives an empty result.
    return all.size() >= kEngineFieldBytes ? Bytes(all.begin() + kEngineFieldBytes, all.end()) : Bytes();
}

// The bytes after the engine fields whatever the object's name (a clone's is "...(Clone)").
Bytes ScriptFieldBytes(const Bytes& all)
{
    if (all.size() < kEngineFieldBytes)
        return Bytes();
    // The last word of the engine fields is the length of the name. A name of 13 bytes takes 16
    // with its padding, so the script's fields would start at 24 + 16 = 40.
    uint32_t nameLength = 0;
    memcpy(&nameLength, &all[kEngineFieldBytes - 4], 4);
    const size_t start = kEngineFieldBytes + ((static_cast<size_t>(nameLength) + 3) & ~static_cast<size_t>(3));
    return start <= all.size() ? Bytes(all.begin() + static_cast<long>(start), all.end()) : Bytes();
}

// Walks the stream as the tree describes it; answers the bytes consumed, or -1 when the stream is short.
long ConsumeByTree(const TypeTree& node, const Bytes& bytes, size_t& at)
{
    // An array node has two children, the count and a sample element, and the last one describes
    // the elements. The position is passed by reference, so nested calls go on where the previous
    // one ended.
    if (node.m_IsArray)
    {
        const TypeTree& data = node.m_Children.back();
        if (at + 4 > bytes.size())
            return -1;
        int32_t count;
        memcpy(&count, &bytes[at], 4);
        at += 4;
        // The element's node is walked once per stored element, so strings or nested arrays of
        // different lengths are followed correctly. A negative count walks none.
        for (int32_t i = 0; i < count; ++i)
            if (ConsumeByTree(data, bytes, at) < 0)
                return -1;
    }
    else if (node.m_Children.empty())
    {
        // Moves on first and checks after, so a value that begins inside the stream and ends
        // outside it counts as short.
        at += static_cast<size_t>(node.m_ByteSize);
        if (at > bytes.size())
            return -1;
    }
    else
        for (const TypeTree& child : node.m_Children)
            if (ConsumeByTree(child, bytes, at) < 0)
                return -1;
    // Padding belongs to the node that carries the flag and comes after its content: a bool at
    // offset 24 ends at 25, and the next node starts at 28. Offsets count from the start of the
    // stream, so at has to begin at 0.
    if ((node.m_MetaFlag & TypeTree::kAlignBytesFlag) != 0)
        at = (at + 3) & ~static_cast<size_t>(3);
    return static_cast<long>(at);
}

std::vector<std::string> ChildNames(const TypeTree& node)
{
    // Puts name and type into one text, such as "x:float", so a whole level of a tree can be
    // compared as a single list.
    std::vector<std::string> names;
    for (const TypeTree& child : node.m_Children)
        names.push_back(child.m_Name + ":" + child.m_Type);
    return names;
}

const TypeTree* Child(const TypeTree& node, const std::string& name)
{
    // Looks at direct children only and answers null for an unknown name, which the tests use to
    // show that a field was left out. The pointer leads into the tree and lives no longer than it.
    for (const TypeTree& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

// Replaces one instance id by another and records every id it is asked about, together with the
// flags of its node. With from and to left at 0 it changes nothing, which suits passes that are
// only observed.
class MapAll : public GenerateIDFunctor
{
public:
    InstanceID MapInstanceID(InstanceID id, uint32_t metaFlags) override
    {
        seen.push_back(id);
        flags.push_back(metaFlags);
        return id == from ? to : id;
    }
    InstanceID from = 0;
    InstanceID to = 0;
    // The two lists run in parallel and are never cleared, so a functor used for several passes
    // collects them all. Tests therefore look at the end of the lists.
    std::vector<InstanceID> seen;
    std::vector<uint32_t> flags;
};
} // namespace

// Adds bound behaviours without game objects to the script fixture, and owns them through m_Made
// until TearDown. A test that destroys one earlier has to take it out of that list, or it would be
// destroyed a second time.
class ScriptFieldTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        // Other suites of this executable swap the seam; every test here runs the real transfer.
        InstallScriptFieldTransfer();
    }

    MonoBehaviour* Bound(const char* className)
    {
        // Setting the script is what creates the managed instance. Its fields hold what the
        // class's initializers gave them, and the tests use those values as their input.
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
            Object::CreateByClassID(CLASS_MonoBehaviour, 0, kMemBaseObject, CreateAndRegister));
        behaviour->SetScript(PPtr<MonoScriptReference>(MakeScript(className)->GetInstanceID()));
        EXPECT_NE(behaviour->GetInstance(), nullptr) << className;
        m_Made.push_back(behaviour);
        return behaviour;
    }

    MonoClassField* Field(MonoBehaviour& behaviour, const char* name)
    {
        // Finds fields of base classes as well, and private ones, because Mono searches the class
        // and then its parents.
        return mono_class_get_field_from_name(behaviour.GetClass(), name);
    }

    MonoObject* ObjectField(MonoBehaviour& behaviour, const char* name)
    {
        // Valid for reference fields only: Mono stores an object pointer into value here, whereas
        // a value type would put its own bytes there.
        MonoObject* value = nullptr;
        mono_field_get_value(behaviour.GetInstance(), Field(behaviour, name), &value);
        return value;
    }

    void TearDown() override
    {
        // The behaviours go first, so that their managed instances are no longer held when the
        // collection below runs.
        for (MonoBehaviour* behaviour : m_Made)
            DestroySingleObject(behaviour);
        m_Made.clear();
        // Styles and offsets the fields made own native records that their finalisers hand back.
        mono_gc_collect(mono_gc_max_generation());
        MonoClass* gc = mono_class_from_name(mono_get_corlib(), "System", "GC");
        // Finalizers run on a thread of their own, so the collection alone does not mean they are
        // done. The wait comes before the release queue is run, because they are what fills that
        // queue.
        MonoMethod* wait = gc != nullptr ? mono_class_get_method_from_name(gc, "WaitForPendingFinalizers", 0) : nullptr;
        if (wait != nullptr)
            mono_runtime_invoke(wait, nullptr, nullptr, nullptr);
        // Frees on this thread what the finalizers queued, while the runtime of the base fixture
        // is still up.
        RunQueuedMainThreadReleases();
        ScriptBehaviourTest::TearDown();
    }

    std::vector<MonoBehaviour*> m_Made;
};

TEST_F(ScriptFieldTest, FieldLayoutsWriteReadBackAndMatchTheirTypeTree)
{
    // The layouts show three rules. A bool takes a word, 1 and three zeros. A string is its UTF-8
    // length, its bytes and zeros up to a word: "hé" has two units but three bytes, so it is 3, 68
    // C3 A9 00. An object reference is two words, an instance id and a zero. In DepthChain, 1 to 8
    // are the first values going down and 107 to 101 the last values coming back up; the deepest
    // level has no such value, and the closing 99 belongs to the root.
    const struct
    {
        const char* className;
        Bytes fields;
    } cases[] = {
        {"FieldsIntPrivateFloat", Le32(7)},
        {"FieldsIntSerializedFloat", Concat({Le32(7), F32(2.0f)})},
        {"FieldsBoolInt", Concat({Bytes{1, 0, 0, 0}, Le32(0x01020304)})},
        {"FieldsNullString", Le32(0)},
        // Own type, delegate, long, custom struct, plain class, static, read-only, non-serialized,
        // protected and internal fields all stay out.
        {"FieldsSkipped", Concat({Le32(13), Le32(9)})},
        // The attribute opens the private fields of its own class only; base fields come first.
        {"PrivateOnTop", Concat({Le32(6), Le32(4)})},
        {"PrivateDerived", Concat({Le32(1), Le32(3)})},
        // Byte and int enums; the short enum is left out.
        {"FieldsEnums", Concat({Bytes{1, 0, 0, 0}, Le32(2), Le32(11)})},
        {"FieldsValues",
         Concat({Floats({1, 2, 3}), Bytes{1, 2, 3, 4}, Le32(0x55),
                 Floats({0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}), F64(0.5), Bytes{7, 0, 0, 0},
                 Le32(3), Bytes{'h', 0xC3, 0xA9, 0}, Floats({1, 2, 3, 4}), Floats({0, 0, 0, 0, 0, 0}),
                 Floats({0, 0, 0, 0}), Floats({0, 0, 0, 0}), Floats({0, 0}), Floats({0, 0, 0, 0})})},
        {"FieldsReferences", Concat({Le32(0), Le32(0), Le32(0), Le32(0)})},
        // A null curve and nested object are made before they are written; the empty curve keeps its form.
        {"FieldsObjects", Concat({Le32(0), Le32(2), Le32(2), DefaultGradientBytes(), Le32(12), Le32(2),
                                  Bytes{'i', 'n', 0, 0}, Le32(3)})},
        // A gradient without a native record writes the default gradient's full form.
        {"FieldsGradientBetween", Concat({Le32(5), DefaultGradientBytes(), Le32(9)})},
        {"FieldsCurveBetween", Concat({Le32(5), Le32(0), Le32(2), Le32(2), Le32(9)})},
        // Levels of depth 0 to 8 carry fields; the level of depth 8 ends at its nested-class field.
        {"DepthChain",
         Concat({Le32(1), Le32(2), Le32(3), Le32(4), Le32(5), Le32(6), Le32(7), Le32(8), Le32(107), Le32(106),
                 Le32(105), Le32(104), Le32(103), Le32(102), Le32(101), Le32(99)})},
    };
    // Takes in the report on the unsupported enum, which FieldsEnums causes in every pass made
    // here.
    LogCapture log;
    for (const auto& c : cases)
    {
        MonoBehaviour* behaviour = Bound(c.className);
        const Bytes written = Write(*behaviour);
        EXPECT_EQ(FieldBytes(written), c.fields) << c.className;

        MonoBehaviour* copy = Bound(c.className);
        ASSERT_TRUE(Read(*copy, written)) << c.className;
        // Compares the whole stream, engine fields included, so the copy must also end up with the
        // same script reference.
        EXPECT_EQ(Write(*copy), written) << c.className;

        TypeTree tree;
        GenerateTypeTree(*behaviour, tree);
        size_t at = 0;
        // The tree is used as a reader's map of the stream. Ending exactly at the last byte shows
        // that no field is missing from the tree, surplus in it or padded differently.
        EXPECT_EQ(ConsumeByTree(tree, written, at), static_cast<long>(written.size())) << c.className;
    }
}

// The instance's fields written into data after prefix zero bytes.
void WriteInstanceInto(dynamic_array<uint8_t>& data, size_t prefix, MonoObject* instance, MonoClass* klass)
{
    // Writes the instance without a behaviour around it, so the prefix alone decides where the
    // first field falls. A prefix of kBlockSize - 4 leaves room for one word before the block
    // ends.
    MemoryCacheWriter writer(data);
    BinaryWriteTransfer transfer;
    transfer.GetCache().Begin(writer);
    for (size_t i = 0; i < prefix; ++i)
        transfer.GetCache().Write(uint8_t(0));
    TransferScriptInstance(transfer, instance, klass);
    // Ends the write; the callers look at data only after this.
    EXPECT_TRUE(transfer.GetCache().Complete());
}

// The instance's fields written after prefix zero bytes; answers the bytes after the prefix.
Bytes WriteInstanceAt(size_t prefix, MonoObject* instance, MonoClass* klass)
{
    // Padding follows the position in the whole stream, not in the fields. Prefixes with the same
    // remainder modulo 4 therefore have to give equal bytes, and those divisible by 4 give the
    // layout of an ordinary stream.
    dynamic_array<uint8_t> data;
    WriteInstanceInto(data, prefix, instance, klass);
    return Bytes(data.begin() + prefix, data.end());
}

// Reads fields stored after prefix bytes; answers whether the read ended exactly at the data's end.
bool ReadInstanceAt(size_t prefix, const Bytes& fields, MonoObject* instance, MonoClass* klass)
{
    dynamic_array<uint8_t> data;
    // The fields must have been written at a prefix with the same remainder modulo 4, or the
    // reader would skip padding at other places than the writer left it.
    data.resize_initialized(prefix + fields.size(), 0);
    memcpy(data.data() + prefix, fields.data(), fields.size());
    MemoryCacheReader reader(data);
    BinaryReadTransfer transfer;
    transfer.GetCache().Begin(reader, 0, data.size());
    transfer.GetCache().SetPosition(prefix);
    TransferScriptInstance(transfer, instance, klass);
    // End gives the position the read reached. Comparing it with the size catches a read that
    // stops early as well as one that goes too far.
    return transfer.GetCache().End() == data.size();
}

TEST_F(ScriptFieldTest, FieldsMoveTheSameBytesWhereverTheyFallInABlock)
{
    // Runs of values move in one go inside a block (as spans of back-to-back values from a word
    // boundary) and field by field across a block's end; every position of the fields in the stream
    // must give the bytes the position's alignment gives.
    const std::string longer = "a text of some length";
    Bytes longerBytes(longer.begin(), longer.end());
    // The text has 21 bytes, so three zeros fill it up to 24, six words.
    longerBytes.insert(longerBytes.end(), 3, 0);
    const struct
    {
        const char* className;
        Bytes expected;
        // Where a bool's byte lies in the aligned stream.
        size_t boolAt;
    } cases[] = {
        {"FieldsRuns",
         Concat({Bytes{1, 0, 0, 0}, Bytes{0x11, 0, 0, 0}, Le32(0x01020304), Bytes{0, 0, 0, 0}, Floats({1, 2, 3}),
                 Le32(3), Bytes{'a', 'b', 'c', 0}, Bytes{0x22, 0, 0, 0}, Bytes{0x33, 0, 0, 0}, Le32(0), Le32(0),
                 F64(2.5), Floats({0.25f, 0.5f, 0.75f, 1}), Bytes{1, 0, 0, 0}, Le32(21), longerBytes,
                 Floats({5, 6, 7, 8})}),
         0},
        {"FieldsSpans",
         Concat({Floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}), Bytes{0x44, 0, 0, 0},
                 Floats({20, 21, 22, 23, 24, 25, 26, 27, 28, 29}), Bytes{1, 0, 0, 0}, Le32(30), F32(31), Le32(1),
                 Bytes{'x', 0, 0, 0}, Floats({32, 33, 34, 35})}),
         120},
    };
    for (const auto& c : cases)
    {
        MonoBehaviour* source = Bound(c.className);
        MonoObject* instance = source->GetInstance();
        MonoClass* klass = source->GetClass();
        // The first write for each remainder modulo 4 becomes the reference for later ones with
        // the same remainder. Only remainder 0 is also compared with the bytes spelled out above.
        Bytes byResidue[4];
        // Two blocks and one word more, so each field meets a block's end at some prefix, and the
        // positions just after the second block are reached too.
        for (size_t prefix = 0; prefix < 2 * MemoryCacheWriter::kBlockSize + 4; ++prefix)
        {
            const Bytes written = WriteInstanceAt(prefix, instance, klass);
            Bytes& first = byResidue[prefix & 3];
            if (first.empty())
                first = written;
            EXPECT_EQ(written, first) << c.className << " after " << prefix;
            if ((prefix & 3) == 0)
            {
                EXPECT_EQ(written, c.expected) << c.className << " after " << prefix;
            }

            MonoBehaviour* copy = Bound(c.className);
            ASSERT_TRUE(ReadInstanceAt(prefix, written, copy->GetInstance(), klass)) << prefix;
            EXPECT_EQ(WriteInstanceAt(prefix, copy->GetInstance(), klass), written) << c.className << " " << prefix;

            // A damaged bool byte reads as true and writes back as 1.
            Bytes damaged = written;
            // In FieldsSpans the bool follows 19 floats (76 bytes), a padded byte (4) and ten
            // floats (40), hence offset 120. At prefixes not divisible by 4 the padding before it
            // is shorter and 120 falls into the padding behind the bool, which a read has to
            // ignore just the same.
            const size_t at = c.boolAt < damaged.size() ? c.boolAt : 0;
            damaged[at] = 0x05;
            ASSERT_TRUE(ReadInstanceAt(prefix, damaged, copy->GetInstance(), klass)) << prefix;
            // The source's bool is true, so reading 5 as true and writing 1 gives back the
            // undamaged bytes.
            EXPECT_EQ(WriteInstanceAt(prefix, copy->GetInstance(), klass), written) << c.className << " " << prefix;
            if (std::string(c.className) == "FieldsRuns")
            {
                // The field named none is written as a zero count, and a read leaves an empty
                // object there and not null.
                EXPECT_NE(ObjectField(*copy, "none"), nullptr) << prefix;
            }
            // The copy is the last entry of m_Made, so it is destroyed and popped together.
            // Keeping the copies would pile up one behaviour for each prefix.
            DestroySingleObject(copy);
            m_Made.pop_back();
        }
    }
    MonoBehaviour* source = Bound("FieldsRuns");
    MonoObject* instance = source->GetInstance();
    MonoClass* klass = source->GetClass();
    const Bytes& expected = cases[0].expected;

    // A text that is not ASCII in the middle of the level takes the runtime's conversion; the steps
    // after it move as before, wherever the level falls.
    {
        MonoBehaviour* wide = Bound("FieldsRuns");
        const std::u16string units = u"ab\u00e9";
        mono_field_set_value(
            wide->GetInstance(), Field(*wide, "name"),
            mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(units.data()), 3));
        // The node of "abc" (count 3, three bytes, one zero) becomes count 4 and "ab\xc3\xa9".
        Bytes wideExpected = expected;
        const Bytes narrowNode = Concat({Le32(3), Bytes{'a', 'b', 'c', 0}});
        const Bytes wideNode = Concat({Le32(4), Bytes{'a', 'b', 0xC3, 0xA9}});
        // Both nodes take eight bytes, so the replacement moves nothing behind it and the rest of
        // the expected stream stays valid.
        const auto at = std::search(wideExpected.begin(), wideExpected.end(), narrowNode.begin(), narrowNode.end());
        ASSERT_NE(at, wideExpected.end());
        std::copy(wideNode.begin(), wideNode.end(), at);
        // Steps by whole words, because wideExpected is the layout of an aligned stream only.
        for (size_t prefix = 0; prefix < 2 * MemoryCacheWriter::kBlockSize + 4; prefix += 4)
        {
            const Bytes written = WriteInstanceAt(prefix, wide->GetInstance(), klass);
            EXPECT_EQ(written, wideExpected) << "after " << prefix;
            MonoBehaviour* copy = Bound("FieldsRuns");
            ASSERT_TRUE(ReadInstanceAt(prefix, written, copy->GetInstance(), klass)) << prefix;
            EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<MonoString*>(ObjectField(*copy, "name"))), "ab\xc3\xa9")
                << prefix;
            EXPECT_EQ(WriteInstanceAt(prefix, copy->GetInstance(), klass), written) << prefix;
            DestroySingleObject(copy);
            m_Made.pop_back();
        }
    }

    // Reading the texts a field already holds keeps its string objects.
    MonoObject* held = ObjectField(*source, "longer");
    // Reads the values the instance already has, once across a block's end and once within a
    // block, so both ways through the reader have to recognise an unchanged text.
    ASSERT_TRUE(ReadInstanceAt(MemoryCacheWriter::kBlockSize - 8, expected, instance, klass));
    ASSERT_TRUE(ReadInstanceAt(12, expected, instance, klass));
    EXPECT_EQ(ObjectField(*source, "longer"), held);
}

// As WriteInstanceAt, into an array whose storage already holds room bytes (stale ones), as an array
// reused for writes does: the writer then hands the cursor the whole room at once. Answers the whole
// array, prefix included, and its capacity.
Bytes WriteInstanceIntoRoom(size_t prefix, size_t room, MonoObject* instance, MonoClass* klass,
                            size_t* capacity)
{
    dynamic_array<uint8_t> data;
    data.reserve(room);
    // Fills the storage with 0xEE and then clears only the size. A padding byte that the writer
    // skipped would show up as 0xEE in the result, where fresh storage might happen to hold a
    // zero.
    data.resize_initialized(room, 0xEE);
    data.clear();
    WriteInstanceInto(data, prefix, instance, klass);
    *capacity = data.capacity();
    return Bytes(data.begin(), data.end());
}

TEST_F(ScriptFieldTest, FieldsWrittenIntoReusedRoomAreThoseOfAFreshArray)
{
    // The level's steps go straight into the room, up to its very end when the write ends there, and
    // through the blocks past it when the room is short; the bytes are a fresh array's every time.
    for (const char* className : {"FieldsRuns", "FieldsSpans"})
    {
        MonoBehaviour* source = Bound(className);
        MonoObject* instance = source->GetInstance();
        MonoClass* klass = source->GetClass();
        // Steps of 3 still pass through all four remainders modulo 4, at a third of the work.
        for (size_t prefix = 0; prefix < 2 * MemoryCacheWriter::kBlockSize + 4; prefix += 3)
        {
            // The reference comes from an array without reserved room; the zeros of the prefix are
            // put in front, because the whole array is compared.
            const Bytes fields = WriteInstanceAt(prefix, instance, klass);
            Bytes expected(prefix, 0);
            expected.insert(expected.end(), fields.begin(), fields.end());
            const size_t length = expected.size();
            // The rooms lie around the point where the write ends: exactly enough, a few bytes
            // more, one or five bytes too few, half, and a whole block to spare. The short ones
            // force a change from the room to blocks in the middle of the fields.
            for (size_t room : {length, length + 1, length + 3, length + 4, length - 1, length - 5,
                                length / 2, length + MemoryCacheWriter::kBlockSize})
            {
                size_t capacity = 0;
                EXPECT_EQ(WriteInstanceIntoRoom(prefix, room, instance, klass, &capacity), expected)
                    << className << " after " << prefix << " in " << room;
                EXPECT_EQ(length, capacity) << className << " after " << prefix << " in " << room;
            }
        }
    }
}

TEST_F(ScriptFieldTest, PaddingAfterABytePassesNoBytesAndLeavesItsNeighboursAlone)
{
    // A byte or bool may move with the three bytes after it when no field lives there: its stream
    // padding must still be zeros, and a read must never reach a field kept out of the stream.
    const Bytes expected = Concat({Le32(1), Bytes{0x12, 0, 0, 0}, Bytes{1, 0, 0, 0}, F32(2), Bytes{0x56, 0, 0, 0},
                                   Le32(3), Bytes{1, 0, 0, 0}, Floats({4, 5, 6}), Bytes{0x78, 0, 0, 0}});
    // Offsets of the five words in expected that hold a single byte or bool: after the first int
    // come 0x12 at 4 and a bool at 8, after a float 0x56 at 16, after an int a bool at 24, and
    // after three floats 0x78 at 40.
    const size_t byteWords[] = {4, 8, 16, 24, 40};
    MonoBehaviour* source = Bound("FieldsPaddingNeighbours");
    MonoClass* klass = source->GetClass();
    ASSERT_EQ(WriteInstanceAt(0, source->GetInstance(), klass), expected);
    // From word boundaries, in a block and across its end.
    const size_t prefixes[] = {0, 8, MemoryCacheWriter::kBlockSize - 20, MemoryCacheWriter::kBlockSize - 8};
    for (size_t prefix : prefixes)
    {
        // Every padding byte set and every bool byte out of range.
        Bytes damaged = expected;
        for (size_t word : byteWords)
        {
            // Of the five words only the bools hold 1. They become 5, while the plain bytes keep
            // their value, since any value is valid for them.
            if (damaged[word] == 1)
                damaged[word] = 0x05;
            for (size_t i = 1; i < 4; ++i)
                damaged[word + i] = 0xEE;
        }
        MonoBehaviour* copy = Bound("FieldsPaddingNeighbours");
        ASSERT_TRUE(ReadInstanceAt(prefix, damaged, copy->GetInstance(), klass)) << prefix;
        // The field is kept out of the stream and starts as 0x34. A read that copied a whole word
        // over its neighbour would leave 0xEE here.
        uint8_t hidden = 0;
        mono_field_get_value(copy->GetInstance(), Field(*copy, "hidden"), &hidden);
        EXPECT_EQ(hidden, 0x34) << prefix;
        uint8_t hiddenFlag = 0;
        mono_field_get_value(copy->GetInstance(), Field(*copy, "hiddenFlag"), &hiddenFlag);
        EXPECT_EQ(hiddenFlag, 1) << prefix;
        // Read as a raw byte, because as a bool both 1 and 5 would count as true. The stored 5
        // must have been turned into 1.
        uint8_t flag = 0;
        mono_field_get_value(copy->GetInstance(), Field(*copy, "g"), &flag);
        EXPECT_EQ(flag, 1) << prefix;
        EXPECT_EQ(WriteInstanceAt(prefix, copy->GetInstance(), klass), expected) << prefix;
    }
}

TEST_F(ScriptFieldTest, StringsMoveAsTheirTextWhateverTheirUnitsAndPlace)
{
    // Texts are checked and copied several units at a time, with a last step that overlaps the one before
    // or a unit-by-unit tail; a unit that is not ASCII, or a zero unit, anywhere in any part sends the
    // text through the runtime's conversion.
    const struct
    {
        // UTF-16 units with their own length, so a zero unit can stand inside the text. The bytes
        // in stored end before it: "ab\0defgh" is stored as "ab".
        std::u16string units;
        std::string stored;
    } cases[] = {
        {u"", ""},
        {u"a", "a"},
        {u"abc", "abc"},
        {u"abcd", "abcd"},
        {u"abcde", "abcde"},
        {u"abcdefgh", "abcdefgh"},
        {u"abcdefghi", "abcdefghi"},
        {u"abcdef", "abcdef"},
        {u"abcdefg", "abcdefg"},
        {u"abcdefghijklmnop", "abcdefghijklmnop"},
        {u"abcdefghijklmnopq", "abcdefghijklmnopq"},
        {u"\u00e9bcde", "\xc3\xa9"
                       "bcde"},
        {u"abcd\u00e9", "abcd\xc3\xa9"},
        {u"abcdefghijklmn\u00e9", "abcdefghijklmn\xc3\xa9"},
        {u"abcdefghij\u0161", "abcdefghij\xc5\xa1"},
        {u"\u00e9bcdefgh", "\xc3\xa9"
                           "bcdefgh"},
        {u"abc\u00e9efgh", "abc\xc3\xa9"
                           "efgh"},
        {u"abcdefg\u00e9", "abcdefg\xc3\xa9"},
        {u"abcdefgh\u00e9", "abcdefgh\xc3\xa9"},
        {u"ab\u007f\u0080", "ab\x7f\xc2\x80"},
        {u"abcd\u0100", "abcd\xc4\x80"},
        {u"\u4e2d\u6587", "\xe4\xb8\xad\xe6\x96\x87"},
        // The runtime's text ends at a zero unit.
        {std::u16string(u"ab\0defgh", 8), "ab"},
        {std::u16string(u"abcdefg\0", 8), "abcdefg"},
        {std::u16string(u"abcd\0f", 6), "abcd"},
    };
    // This class has one string field in its stream, so the written bytes are exactly one string
    // node.
    MonoBehaviour* source = Bound("FieldsNullString");
    MonoBehaviour* copy = Bound("FieldsNullString");
    MonoClass* klass = source->GetClass();
    // One field handle serves both behaviours, because their instances are of the same class.
    MonoClassField* field = Field(*source, "text");
    for (const auto& c : cases)
    {
        const std::string label = "text of " + std::to_string(c.units.size()) + " units, stored " + c.stored;
        MonoString* text =
            mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(c.units.data()),
                                  static_cast<int32_t>(c.units.size()));
        mono_field_set_value(source->GetInstance(), field, text);
        Bytes expected = Le32(static_cast<uint32_t>(c.stored.size()));
        expected.insert(expected.end(), c.stored.begin(), c.stored.end());
        // Length word and text together are rounded up to a word: "abcde" takes 4 + 5 = 9 bytes
        // and is padded to 12.
        expected.resize((expected.size() + 3) & ~static_cast<size_t>(3), 0);
        // In a block's middle, and so that the node reaches or crosses a block's end.
        for (size_t prefix : {size_t(0), size_t(12), MemoryCacheWriter::kBlockSize - 12,
                              MemoryCacheWriter::kBlockSize - 8, MemoryCacheWriter::kBlockSize - 4})
        {
            const Bytes written = WriteInstanceAt(prefix, source->GetInstance(), klass);
            EXPECT_EQ(written, expected) << label << " after " << prefix;
            // Emptied first, so the string found afterwards has to come from this read.
            mono_field_set_value(copy->GetInstance(), field, nullptr);
            ASSERT_TRUE(ReadInstanceAt(prefix, written, copy->GetInstance(), klass)) << label;
            MonoString* read = reinterpret_cast<MonoString*>(ObjectField(*copy, "text"));
            ASSERT_NE(read, nullptr) << label;
            EXPECT_EQ(ScriptingStringToUTF8(read), c.stored) << label << " after " << prefix;
        }
    }

    // A read keeps the string a field holds only when it holds exactly the stored text.
    const struct
    {
        // Several texts differ from the stored one in a high byte only: U+0161 ends in 0x61, which
        // is "a", U+0166 in "f" and U+0169 in "i". A comparison of low bytes alone would keep the
        // wrong string. Others differ in the first or last unit, or just in length.
        std::u16string held;
        const char* stored;
        bool kept;
    } holds[] = {
        {u"abcdefghi", "abcdefghi", true},
        {u"abcdefghj", "abcdefghi", false},
        {u"abcdxfghi", "abcdefghi", false},
        {u"abcdefgh", "abcdefghi", false},
        {u"\u0161bcd", "abcd", false},
        {u"xbcde", "abcde", false},
        {u"abcdx", "abcde", false},
        {u"abcde\u0166g", "abcdefg", false},
        {u"abcdefghijkl", "abcdefghijkl", true},
        {u"abcdefghijkm", "abcdefghijkl", false},
        {u"abcdefgh\u0169jkl", "abcdefghijkl", false},
        {u"", "", true},
        {u"abc", "abcd", false},
    };
    for (const auto& h : holds)
    {
        // The source lends the bytes for the stored text, and the copy then gets the string it
        // holds before the read.
        MonoString* stored = mono_string_new(mono_domain_get(), h.stored);
        mono_field_set_value(source->GetInstance(), field, stored);
        const Bytes written = WriteInstanceAt(0, source->GetInstance(), klass);
        MonoString* held =
            mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(h.held.data()),
                                  static_cast<int32_t>(h.held.size()));
        mono_field_set_value(copy->GetInstance(), field, held);
        ASSERT_TRUE(ReadInstanceAt(0, written, copy->GetInstance(), klass)) << h.stored;
        MonoString* read = reinterpret_cast<MonoString*>(ObjectField(*copy, "text"));
        // Compares object identity, not text: kept means that the field still points to the same
        // string object.
        EXPECT_EQ(read == held, h.kept) << h.stored;
        EXPECT_EQ(ScriptingStringToUTF8(read), h.stored);
    }
}

// A copy through memory (Instantiate's, a serialized copy) hands the copy its source's strings, which never
// change, instead of new ones of the same text; any other read makes its own. The copy's fields read
// back the source's bytes all the same, and an empty array the copy holds stays.
TEST_F(ScriptFieldTest, ACopyThroughMemorySharesTheSourcesStrings)
{
    MonoDomain* domain = mono_domain_get();
    MonoBehaviour* source = Bound("CopiedStrings");
    // Texts no initializer spells, so a copy's own initial strings never hold them; one is not ASCII.
    mono_field_set_value(source->GetInstance(), Field(*source, "label"), mono_string_new(domain, "copied label"));
    MonoArray* names = reinterpret_cast<MonoArray*>(ObjectField(*source, "names"));
    mono_array_setref(names, 0, reinterpret_cast<MonoObject*>(mono_string_new(domain, "copied first")));
    // The bytes are the UTF-8 form of a word with two letters outside ASCII, so this element does
    // not take the route of plain texts.
    mono_array_setref(names, 1, reinterpret_cast<MonoObject*>(mono_string_new(domain, "\xc3\xa9t\xc3\xa9")));
    MonoObject* inner = ObjectField(*source, "inner");
    // The nested object and the elements of the array are of one class, so this handle is used for
    // both.
    MonoClassField* innerName = mono_class_get_field_from_name(mono_object_get_class(inner), "name");
    mono_field_set_value(inner, innerName, mono_string_new(domain, "copied inner"));
    MonoObject* element = mono_array_get(reinterpret_cast<MonoArray*>(ObjectField(*source, "inners")), MonoObject*, 0);
    mono_field_set_value(element, innerName, mono_string_new(domain, "copied element"));

    // Holds the string objects found at five places: a field, two array elements, a nested object
    // and an element's field. They are compared by pointer to see whether a copy shares them.
    struct Strings
    {
        MonoString* label;
        MonoString* first;
        MonoString* second;
        MonoString* inner;
        MonoString* element;
    };
    auto stringsOf = [&](MonoBehaviour& behaviour)
    {
        Strings strings{};
        strings.label = reinterpret_cast<MonoString*>(ObjectField(behaviour, "label"));
        MonoArray* array = reinterpret_cast<MonoArray*>(ObjectField(behaviour, "names"));
        strings.first = mono_array_get(array, MonoString*, 0);
        strings.second = mono_array_get(array, MonoString*, 1);
        MonoString* value = nullptr;
        mono_field_get_value(ObjectField(behaviour, "inner"), innerName, &value);
        strings.inner = value;
        MonoObject* first = mono_array_get(reinterpret_cast<MonoArray*>(ObjectField(behaviour, "inners")), MonoObject*, 0);
        mono_field_get_value(first, innerName, &value);
        strings.element = value;
        return strings;
    };
    const Strings from = stringsOf(*source);
    // Kept as the reference for the field bytes of every copy below.
    const Bytes written = Write(*source, kCopyThroughMemory);

    const struct
    {
        const char* what;
        bool copy;
    } cases[] = {{"a serialized copy", true}, {"Instantiate", true}, {"a plain read", false}};
    for (const auto& c : cases)
    {
        MonoBehaviour* copy = nullptr;
        if (std::string(c.what) == "Instantiate")
        {
            // Clones the whole behaviour, so Bound is not involved and the clone has to be added
            // to m_Made by hand for TearDown.
            copy = static_cast<MonoBehaviour*>(CloneObject(source));
            ASSERT_NE(copy, nullptr);
            m_Made.push_back(copy);
        }
        else
        {
            copy = Bound("CopiedStrings");
            // The same flag goes to the write and to the read of a pair. Without it the read makes
            // strings of its own.
            const uint32_t flags = c.copy ? static_cast<uint32_t>(kCopyThroughMemory) : 0u;
            // Each read follows its own write, as in a copy. The first read takes the source's script, which
            // makes the copy's instance anew; the second reads into that instance.
            auto copyOnce = [&]
            {
                const Bytes bytes = Write(*source, flags);
                dynamic_array<uint8_t> data;
                data.resize_uninitialized(bytes.size());
                memcpy(data.data(), bytes.data(), bytes.size());
                return ReadObjectFromVector(*copy, data, flags);
            };
            ASSERT_TRUE(copyOnce()) << c.what;
            // Taken after the first read, because that read replaces the instance and an array
            // fetched earlier would belong to the old one.
            MonoObject* ownEmpty = ObjectField(*copy, "none");
            ASSERT_TRUE(copyOnce()) << c.what;
            EXPECT_EQ(ObjectField(*copy, "none"), ownEmpty) << c.what << ": the copy's empty array stays";
        }
        const Strings to = stringsOf(*copy);
        // Equal pointers mean a shared string. A plain read must give another object with the same
        // text, so the expectation is turned round by c.copy.
        EXPECT_EQ(to.label == from.label, c.copy) << c.what;
        EXPECT_EQ(to.first == from.first, c.copy) << c.what;
        EXPECT_EQ(to.inner == from.inner, c.copy) << c.what;
        EXPECT_EQ(to.element == from.element, c.copy) << c.what;
        // For the text outside ASCII only the content is checked; whether that object is shared is
        // left open.
        EXPECT_NE(to.second, nullptr) << c.what;
        EXPECT_EQ(ScriptingStringToUTF8(to.second), "\xc3\xa9t\xc3\xa9") << c.what;
        EXPECT_EQ(ScriptingStringToUTF8(to.label), "copied label") << c.what;
        EXPECT_EQ(ScriptingStringToUTF8(to.element), "copied element") << c.what;
        EXPECT_EQ(ScriptFieldBytes(Write(*copy, kCopyThroughMemory)), ScriptFieldBytes(written))
            << c.what << ": field for field";
    }
}

TEST_F(ScriptFieldTest, ANullStringReadsBackEmptyNotNull)
{
    MonoBehaviour* source = Bound("FieldsNullString");
    // The stream holds just a length of 0 for a null string, the same as for an empty one, so a
    // reader cannot tell them apart and makes an empty string.
    ASSERT_EQ(ObjectField(*source, "text"), nullptr);
    MonoBehaviour* copy = Bound("FieldsNullString");
    ASSERT_TRUE(Read(*copy, Write(*source)));
    MonoObject* text = ObjectField(*copy, "text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<MonoString*>(text)), "");
}

TEST_F(ScriptFieldTest, TypeTreeNodesCarryTheEngineNamesAndFlags)
{
    MonoBehaviour* values = Bound("FieldsValues");
    TypeTree tree;
    GenerateTypeTree(*values, tree);
    // The engine's own four nodes come first, and the script's fields follow in the order of the
    // stream.
    EXPECT_EQ(ChildNames(tree),
              (std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8", "m_Script:PPtr<MonoScript>",
                                        "m_Name:string", "position:Vector3f", "tint:ColorRGBA", "mask:BitField",
                                        "matrix:Matrix4x4f", "precise:double", "small:UInt8", "label:string",
                                        "area:Rectf", "box:AABB", "turn:Quaternionf", "colour:ColorRGBA",
                                        "flat:Vector2f", "wide:Vector4f"}));
    const TypeTree* position = Child(tree, "position");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->m_MetaFlag, 0x00200800u);
    EXPECT_EQ(ChildNames(*position), (std::vector<std::string>{"x:float", "y:float", "z:float"}));
    EXPECT_EQ(Child(tree, "wide")->m_MetaFlag, 0x0800u);
    EXPECT_EQ(ChildNames(*Child(tree, "tint")), (std::vector<std::string>{"rgba:UInt32"}));
    EXPECT_EQ(ChildNames(*Child(tree, "box")), (std::vector<std::string>{"m_Center:Vector3f", "m_Extent:Vector3f"}));
    const TypeTree* matrix = Child(tree, "matrix");
    // The node order matches the stream: in the bytes of FieldsValues the second float of the
    // matrix is 4, and its node is e01.
    EXPECT_EQ(matrix->m_Children.front().m_Name, "e00");
    EXPECT_EQ(std::next(matrix->m_Children.begin())->m_Name, "e01");
    const TypeTree* label = Child(tree, "label");
    // A string has no fixed size, so its node carries -1 and a reader has to go through its array
    // child.
    EXPECT_EQ(label->m_ByteSize, -1);
    EXPECT_EQ(label->m_Children.front().m_MetaFlag, 0x0801u);

    TypeTree flagged;
    GenerateTypeTree(*Bound("FieldsBoolInt"), flagged);
    // The align flag is masked out here, so this compares only the remaining flags of the bool's
    // node.
    EXPECT_EQ(Child(flagged, "flag")->m_MetaFlag & ~static_cast<uint32_t>(TypeTree::kAlignBytesFlag), 0x0900u);
    EXPECT_EQ(Child(flagged, "value")->m_MetaFlag, 0x0800u);
    TypeTree words;
    GenerateTypeTree(*Bound("FieldsIntSerializedFloat"), words);
    EXPECT_EQ(Child(words, "hidden")->m_MetaFlag, 0x0800u);

    TypeTree references;
    GenerateTypeTree(*Bound("FieldsReferences"), references);
    const TypeTree* owner = Child(references, "owner");
    ASSERT_NE(owner, nullptr);
    // References in script fields carry a dollar sign before the class name; the engine's own
    // m_GameObject above is written without it.
    EXPECT_EQ(owner->m_Type, "PPtr<$GameObject>");
    // Two words for each reference, which is why FieldsReferences, with two of them, writes four
    // zeros when both are null.
    EXPECT_EQ(ChildNames(*owner), (std::vector<std::string>{"m_FileID:SInt32", "m_PathID:SInt32"}));
    EXPECT_EQ(owner->m_Children.front().m_MetaFlag, 0x0801u);
    EXPECT_EQ(Child(references, "place")->m_Type, "PPtr<$Transform>");

    TypeTree objects;
    GenerateTypeTree(*Bound("FieldsObjects"), objects);
    EXPECT_EQ(Child(objects, "curve")->m_Type, "AnimationCurve");
    EXPECT_EQ(Child(objects, "curve")->m_Version, 2);
    EXPECT_EQ(ChildNames(*Child(objects, "curve")),
              (std::vector<std::string>{"m_Curve:vector", "m_PreInfinity:int", "m_PostInfinity:int"}));
    const TypeTree* gradient = Child(objects, "gradient");
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->m_Type, "GradientNEW");
    EXPECT_EQ(gradient->m_MetaFlag & 0x0800u, 0x0800u);
    // Eight keys, eight colour times, eight alpha times and two counts make 26 nodes. The last
    // count carries the align flag, which accounts for the two zeros at the end of the stored
    // form.
    EXPECT_EQ(gradient->m_Children.size(), 26u);
    EXPECT_EQ(gradient->m_Children.front().m_Name, "key0");
    EXPECT_EQ(gradient->m_Children.front().m_Type, "ColorRGBA");
    EXPECT_EQ(Child(*gradient, "ctime7")->m_Type, "UInt16");
    EXPECT_EQ(gradient->m_Children.back().m_Name, "m_NumAlphaKeys");
    EXPECT_NE(gradient->m_Children.back().m_MetaFlag & TypeTree::kAlignBytesFlag, 0u);
    EXPECT_EQ(ChildNames(*Child(objects, "inner")), (std::vector<std::string>{"value:int", "name:string"}));

    // Fields after the depth cut are absent from the tree too.
    TypeTree chain;
    GenerateTypeTree(*Bound("DepthChain"), chain);
    // Starts at depth 1. Levels 1 to 7 have three children each, and the loop leaves level
    // pointing at depth 8, where only the value before the nested object is left.
    const TypeTree* level = Child(chain, "first");
    for (int depth = 1; depth < 8; ++depth)
    {
        ASSERT_NE(level, nullptr) << depth;
        EXPECT_EQ(ChildNames(*level).size(), 3u) << depth;
        level = Child(*level, "next");
    }
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(ChildNames(*level), (std::vector<std::string>{"v:int"}));
}

TEST_F(ScriptFieldTest, AShortEnumIsReportedOncePerPassAndSkipped)
{
    MonoBehaviour* behaviour = Bound("FieldsEnums");
    LogCapture log;
    const Bytes written = Write(*behaviour);
    // One report for each pass over the fields: the write, the read, the type tree and the
    // reference walk add one each, so the count climbs from 1 to 4.
    EXPECT_EQ(log.CountMessages("Unsupported enum type: unsupported"), 1u);
    ASSERT_TRUE(Read(*behaviour, written));
    EXPECT_EQ(log.CountMessages("Unsupported enum type: unsupported"), 2u);
    TypeTree tree;
    GenerateTypeTree(*behaviour, tree);
    EXPECT_EQ(log.CountMessages("Unsupported enum type: unsupported"), 3u);
    EXPECT_EQ(Child(tree, "unsupported"), nullptr);
    MapAll functor;
    // The functor maps nothing here; the walk is made only to see that it reports the enum like
    // the other passes.
    PPtrRemapTransfer remap(functor, 0, true);
    behaviour->TransferRemapPPtrs(remap);
    EXPECT_EQ(log.CountMessages("Unsupported enum type: unsupported"), 4u);
}

TEST_F(ScriptFieldTest, ReferencesRoundTripRemapAndNeverLandInAFieldOfAnotherClass)
{
    Halvo::GameObject& first = NewGameObject("first");
    Halvo::GameObject& second = NewGameObject("second");
    MonoBehaviour* behaviour = Bound("FieldsReferences");
    // One object has one wrapper, which the test relies on when it later compares field values
    // with the wrapper by pointer.
    MonoObject* firstWrapper = reinterpret_cast<MonoObject*>(WrapAnyObjectForScripts(&first));
    ASSERT_NE(firstWrapper, nullptr);
    mono_field_set_value(behaviour->GetInstance(), Field(*behaviour, "owner"), firstWrapper);

    const Bytes written = Write(*behaviour);
    EXPECT_EQ(FieldBytes(written), Concat({Le32(first.GetInstanceID()), Le32(0), Le32(0), Le32(0)}));

    // The stream names a game object for the transform field: the field stays null.
    Bytes crossed = written;
    const Bytes id = Le32(first.GetInstanceID());
    // The owner reference takes the first eight bytes after the engine fields, so offset 8 is the
    // id of the place reference.
    std::copy(id.begin(), id.end(), crossed.begin() + kEngineFieldBytes + 8);
    MonoBehaviour* copy = Bound("FieldsReferences");
    ASSERT_TRUE(Read(*copy, crossed));
    // The reference before the mismatched one is still resolved, so only the field whose class
    // does not fit is affected.
    EXPECT_EQ(ObjectField(*copy, "owner"), firstWrapper);
    EXPECT_EQ(ObjectField(*copy, "place"), nullptr);

    MapAll functor;
    functor.from = first.GetInstanceID();
    functor.to = second.GetInstanceID();
    {
        // With false as the last argument the ids are shown to the functor but its answers are not
        // stored, so owner keeps its wrapper although the functor maps it to another id.
        PPtrRemapTransfer look(functor, 0, false);
        behaviour->TransferRemapPPtrs(look);
        EXPECT_EQ(ObjectField(*behaviour, "owner"), firstWrapper);
    }
    // The engine's references are walked before the script's. Counting from the end picks out
    // owner and the null place without depending on how many the engine has.
    const size_t engineIDs = functor.seen.size() - 2;
    EXPECT_EQ(std::vector<InstanceID>(functor.seen.begin() + engineIDs, functor.seen.end()),
              (std::vector<InstanceID>{first.GetInstanceID(), 0}));
    EXPECT_EQ(functor.flags.back() & 0x0800u, 0x0800u);
    PPtrRemapTransfer remap(functor, 0, true);
    behaviour->TransferRemapPPtrs(remap);
    EXPECT_EQ(ObjectField(*behaviour, "owner"), reinterpret_cast<MonoObject*>(WrapAnyObjectForScripts(&second)));
    // Game objects are not in m_Made, so the test removes them itself.
    DestroySingleObject(&first);
    DestroySingleObject(&second);
}

TEST_F(ScriptFieldTest, TheTypeTreePassFillsMissingObjectsToo)
{
    MonoBehaviour* behaviour = Bound("FieldsObjects");
    // The initializers leave these fields null, and the two asserts make sure that the objects
    // found later were made by the tree pass.
    ASSERT_EQ(ObjectField(*behaviour, "curve"), nullptr);
    ASSERT_EQ(ObjectField(*behaviour, "inner"), nullptr);
    TypeTree tree;
    GenerateTypeTree(*behaviour, tree);
    // Describing the fields needs something to walk through, so even a pass that moves no values
    // changes the instance and leaves new objects in it.
    EXPECT_NE(ObjectField(*behaviour, "curve"), nullptr);
    EXPECT_NE(ObjectField(*behaviour, "gradient"), nullptr);
    EXPECT_NE(ObjectField(*behaviour, "inner"), nullptr);
}

TEST_F(ScriptFieldTest, ArrayAndListLayoutsWriteReadBackAndMatchTheirTypeTree)
{
    // An array is its count and its elements, and padding comes after the last element, not after
    // each one: five bools are 5, then five bytes and three zeros. Null arrays and null lists are
    // written as a count of 0.
    const struct
    {
        const char* className;
        Bytes fields;
    } cases[] = {
        {"ArrayNullInts", Le32(0)},
        // The list's count, not its capacity.
        {"ListOfFloats", Concat({Le32(3), Floats({1, 2, 3})})},
        {"ListNullStrings", Le32(0)},
        {"ArrayOfBools", Concat({Le32(5), Bytes{1, 0, 1, 0, 1, 0, 0, 0}})},
        {"ArraysLeftOut", Le32(5)},
        {"ArrayShortEnums", Le32(6)},
        {"ArrayMixed", Concat({Le32(2), Le32(2), Bytes{'a', 'b', 0, 0}, Le32(0), Le32(1), Floats({1, 2}), Le32(1),
                               Bytes{9, 0, 0, 0}, Le32(1), Bytes{1, 0, 0, 0}, Le32(1), Le32(2), Le32(1),
                               Bytes{1, 2, 3, 4}})},
        // A null element is made before it is written.
        {"ArrayOfInner", Concat({Le32(2), Le32(12), Le32(2), Bytes{'i', 'n', 0, 0}, Le32(12), Le32(2),
                                 Bytes{'i', 'n', 0, 0}})},
        {"ArrayOfReferences", Le32(0)},
    };
    for (const auto& c : cases)
    {
        MonoBehaviour* behaviour = Bound(c.className);
        const Bytes written = Write(*behaviour);
        EXPECT_EQ(FieldBytes(written), c.fields) << c.className;

        MonoBehaviour* copy = Bound(c.className);
        ASSERT_TRUE(Read(*copy, written)) << c.className;
        EXPECT_EQ(Write(*copy), written) << c.className;

        TypeTree tree;
        GenerateTypeTree(*behaviour, tree);
        size_t at = 0;
        // Here the walk takes the element count from the stream, so the tree's sample element must
        // also fit every stored element.
        EXPECT_EQ(ConsumeByTree(tree, written, at), static_cast<long>(written.size())) << c.className;
    }
}

TEST_F(ScriptFieldTest, ReadArraysAreNeverNullAndListsTakeTheirCount)
{
    MonoBehaviour* ints = Bound("ArrayNullInts");
    // The field is null when it is written, and the count of 0 in the stream comes back as an
    // empty array.
    ASSERT_TRUE(Read(*ints, Write(*ints)));
    MonoArray* values = reinterpret_cast<MonoArray*>(ObjectField(*ints, "values"));
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(mono_array_length(values), 0u);

    MonoBehaviour* floats = Bound("ListOfFloats");
    ASSERT_TRUE(Read(*floats, Write(*floats)));
    MonoObject* list = ObjectField(*floats, "values");
    MonoClass* listClass = mono_object_get_class(list);
    MonoArray* items = nullptr;
    // Looks into the private fields of the runtime's list: the backing array has to be as long as
    // the count, with no spare slots left from the list's earlier capacity.
    mono_field_get_value(list, mono_class_get_field_from_name(listClass, "_items"), &items);
    int32_t size = 0;
    mono_field_get_value(list, mono_class_get_field_from_name(listClass, "_size"), &size);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(mono_array_length(items), 3u);
    EXPECT_EQ(size, 3);

    // A null list field holds a new empty list after any pass, the write pass included.
    MonoBehaviour* strings = Bound("ListNullStrings");
    ASSERT_EQ(ObjectField(*strings, "names"), nullptr);
    // The result is not needed; the write is made for its effect on the instance.
    Write(*strings);
    EXPECT_NE(ObjectField(*strings, "names"), nullptr);
}

TEST_F(ScriptFieldTest, ArrayTypeTreesAndLeftOutFields)
{
    TypeTree bools;
    GenerateTypeTree(*Bound("ArrayOfBools"), bools);
    const TypeTree* flags = Child(bools, "flags");
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->m_Type, "vector");
    EXPECT_EQ(flags->m_MetaFlag & 0x0FFFu, 0x0900u);
    EXPECT_EQ(ChildNames(*flags), (std::vector<std::string>{"Array:Array"}));
    // The align flag sits on the array node, not on its elements, so the walk rounds up once after
    // the last bool.
    EXPECT_NE(flags->m_Children.front().m_MetaFlag & TypeTree::kAlignBytesFlag, 0u);
    EXPECT_EQ(ChildNames(flags->m_Children.front()), (std::vector<std::string>{"size:SInt32", "data:UInt8"}));

    TypeTree leftOut;
    GenerateTypeTree(*Bound("ArraysLeftOut"), leftOut);
    // An array whose element type is not stored is missing as a whole, and its name does not turn
    // up as an empty array either.
    EXPECT_EQ(Child(leftOut, "precise"), nullptr);
    EXPECT_EQ(Child(leftOut, "boxes"), nullptr);
    EXPECT_EQ(Child(leftOut, "nested"), nullptr);
    EXPECT_NE(Child(leftOut, "kept"), nullptr);

    TypeTree inner;
    GenerateTypeTree(*Bound("ArrayOfInner"), inner);
    const TypeTree* items = Child(inner, "items");
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->m_Type, "Inner");
    // The way down is field, Array node, last child. The field's node is named after the element
    // class, while the element itself has the general type.
    const TypeTree& data = items->m_Children.front().m_Children.back();
    EXPECT_EQ(data.m_Name + ":" + data.m_Type, "data:Generic Mono");
    EXPECT_EQ(ChildNames(data), (std::vector<std::string>{"value:int", "name:string"}));

    LogCapture log;
    TypeTree enums;
    GenerateTypeTree(*Bound("ArrayShortEnums"), enums);
    EXPECT_EQ(log.CountMessages("Unsupported enum type: values"), 1u);
    EXPECT_EQ(Child(enums, "values"), nullptr);
}

TEST_F(ScriptFieldTest, ReadingAClassArrayOfTheSameLengthKeepsItsElements)
{
    MonoBehaviour* behaviour = Bound("ArrayOfInner");
    // This write also fills null elements, so the objects taken below are those the read meets
    // again.
    const Bytes written = Write(*behaviour);
    MonoArray* before = reinterpret_cast<MonoArray*>(ObjectField(*behaviour, "items"));
    MonoObject* first = mono_array_get(before, MonoObject*, 0);
    ASSERT_TRUE(Read(*behaviour, written));
    MonoArray* after = reinterpret_cast<MonoArray*>(ObjectField(*behaviour, "items"));
    // The element is the same object, so references that scripts hold to it stay good across a
    // read.
    EXPECT_EQ(mono_array_get(after, MonoObject*, 0), first);

    // Another length: a new array of new elements.
    Bytes shorter = Concat({Bytes(written.begin(), written.begin() + kEngineFieldBytes), Le32(1), Le32(5), Le32(0)});
    ASSERT_TRUE(Read(*behaviour, shorter));
    // The stored count is 1 against two elements before, so the array cannot be filled in place: a
    // new one with one new element, value 5 and an empty name, takes its position.
    MonoArray* replaced = reinterpret_cast<MonoArray*>(ObjectField(*behaviour, "items"));
    ASSERT_EQ(mono_array_length(replaced), 1u);
    EXPECT_NE(mono_array_get(replaced, MonoObject*, 0), first);
}

TEST_F(ScriptFieldTest, PlainArraysTakeTheValuesInPlaceUntilTheirLengthChanges)
{
    MonoBehaviour* behaviour = Bound("PlainArrayLengths");
    const Bytes written = Write(*behaviour);
    // Three arrays of plain values, all of which are checked the same way; the list called counts
    // is looked at separately through its backing array.
    const char* const names[] = {"floats", "points", "frames"};
    MonoArray* before[3];
    for (int i = 0; i < 3; ++i)
    {
        before[i] = reinterpret_cast<MonoArray*>(ObjectField(*behaviour, names[i]));
        ASSERT_NE(before[i], nullptr) << names[i];
        // Spoil the values: the read must bring back every element, not only keep the array.
        MonoClass* arrayClass = mono_object_get_class(reinterpret_cast<MonoObject*>(before[i]));
        // The size comes from the runtime, because the elements are structs of different sizes in
        // the three arrays.
        const size_t bytes = mono_array_length(before[i]) * static_cast<size_t>(mono_array_element_size(arrayClass));
        memset(mono_array_addr_with_size(before[i], 1, 0), 0x5A, bytes);
    }
    MonoObject* list = ObjectField(*behaviour, "counts");
    MonoClass* listClass = mono_object_get_class(list);
    MonoClassField* itemsField = mono_class_get_field_from_name(listClass, "_items");
    MonoArray* items = nullptr;
    mono_field_get_value(list, itemsField, &items);
    // The backing array is exactly as long as the list's count of 2, so a read can use it again.
    ASSERT_EQ(mono_array_length(items), 2u);

    ASSERT_TRUE(Read(*behaviour, written));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reinterpret_cast<MonoArray*>(ObjectField(*behaviour, names[i])), before[i]) << names[i];
    MonoArray* itemsAfter = nullptr;
    mono_field_get_value(ObjectField(*behaviour, "counts"), itemsField, &itemsAfter);
    EXPECT_EQ(itemsAfter, items);
    // Since the values were spoiled before, equal bytes here prove that each one was read back.
    EXPECT_EQ(Write(*behaviour), written);

    // Arrays of another length are replaced and left as they were; the values land in the new ones.
    MonoDomain* domain = mono_domain_get();
    // Five elements where three are stored. Filled with 9 so that a value written into the old
    // array would be noticed.
    MonoArray* longer = mono_array_new(domain, mono_get_single_class(), 5);
    for (int e = 0; e < 5; ++e)
        mono_array_set(longer, float, e, 9.0f);
    mono_field_set_value(behaviour->GetInstance(), Field(*behaviour, "floats"), longer);
    // The element class is taken from the existing array, which spares a lookup by name.
    MonoClass* vector3 = mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(before[1])));
    MonoArray* empty = mono_array_new(domain, vector3, 0);
    mono_field_set_value(behaviour->GetInstance(), Field(*behaviour, "points"), empty);
    ASSERT_TRUE(Read(*behaviour, written));
    MonoArray* floats = reinterpret_cast<MonoArray*>(ObjectField(*behaviour, "floats"));
    MonoArray* points = reinterpret_cast<MonoArray*>(ObjectField(*behaviour, "points"));
    EXPECT_NE(floats, longer);
    EXPECT_NE(points, empty);
    ASSERT_EQ(mono_array_length(floats), 3u);
    ASSERT_EQ(mono_array_length(points), 2u);
    EXPECT_EQ(mono_array_get(floats, float, 2), 3.0f);
    // Indexes the array of three-float structs as single floats: 5 = 1 * 3 + 2, the last component
    // of the second point.
    EXPECT_EQ(mono_array_get(points, float, 5), 6.0f);
    for (int e = 0; e < 5; ++e)
        EXPECT_EQ(mono_array_get(longer, float, e), 9.0f);
    EXPECT_EQ(Write(*behaviour), written);
}

TEST_F(ScriptFieldTest, ReferenceArraysKeepNullElementsAndRemap)
{
    Halvo::GameObject& first = NewGameObject("first");
    Halvo::GameObject& second = NewGameObject("second");
    MonoBehaviour* behaviour = Bound("ArrayOfReferences");
    MonoClass* gameObjectClass = mono_object_get_class(reinterpret_cast<MonoObject*>(WrapAnyObjectForScripts(&first)));
    // The second slot is left null on purpose; it is stored as two zero words and must come back
    // as null.
    MonoArray* owners = mono_array_new(mono_domain_get(), gameObjectClass, 2);
    mono_array_setref(owners, 0, reinterpret_cast<MonoObject*>(WrapAnyObjectForScripts(&first)));
    mono_field_set_value(behaviour->GetInstance(), Field(*behaviour, "owners"), owners);

    const Bytes written = Write(*behaviour);
    EXPECT_EQ(FieldBytes(written), Concat({Le32(2), Le32(first.GetInstanceID()), Le32(0), Le32(0), Le32(0)}));
    MonoBehaviour* copy = Bound("ArrayOfReferences");
    ASSERT_TRUE(Read(*copy, written));
    MonoArray* read = reinterpret_cast<MonoArray*>(ObjectField(*copy, "owners"));
    ASSERT_EQ(mono_array_length(read), 2u);
    EXPECT_EQ(mono_array_get(read, MonoObject*, 0), reinterpret_cast<MonoObject*>(WrapAnyObjectForScripts(&first)));
    EXPECT_EQ(mono_array_get(read, MonoObject*, 1), nullptr);

    MapAll functor;
    functor.from = first.GetInstanceID();
    functor.to = second.GetInstanceID();
    PPtrRemapTransfer remap(functor, 0, true);
    copy->TransferRemapPPtrs(remap);
    // Fetched again after the walk, so the check looks at the array the field holds now.
    read = reinterpret_cast<MonoArray*>(ObjectField(*copy, "owners"));
    EXPECT_EQ(mono_array_get(read, MonoObject*, 0), reinterpret_cast<MonoObject*>(WrapAnyObjectForScripts(&second)));
    EXPECT_EQ(functor.flags.back() & 0x0800u, 0x0800u);
    DestroySingleObject(&first);
    DestroySingleObject(&second);
}

TEST_F(ScriptFieldTest, DamagedCountsAreBoundedByTheBytesLeft)
{
    const char* classes[] = {"ListOfFloats", "ArrayMixed", "ArrayOfInner", "ArrayOfReferences", "ArrayOfBools"};
    for (const char* className : classes)
    {
        MonoBehaviour* behaviour = Bound(className);
        Bytes written = Write(*behaviour);
        // The largest signed count, one that is negative when read as signed, and a plausible one
        // that still asks for more elements than the stream has bytes for.
        for (uint32_t count : {0x7fffffffu, 0x80000000u, 0x10000u})
        {
            Bytes damaged = written;
            const Bytes word = Le32(count);
            // The first field of these classes is an array or a list, so its count is the word
            // right behind the engine fields.
            std::copy(word.begin(), word.end(), damaged.begin() + kEngineFieldBytes);
            LogCapture log;
            // The result does not matter here. What counts is that the read ends and leaves an
            // object in the field.
            Read(*behaviour, damaged);
            MonoObject* first = nullptr;
            void* iterator = nullptr;
            // An iterator that starts as null makes Mono answer the first field declared by the
            // class, which is the one with the damaged count.
            MonoClassField* field = mono_class_get_fields(behaviour->GetClass(), &iterator);
            mono_field_get_value(behaviour->GetInstance(), field, &first);
            EXPECT_NE(first, nullptr) << className << " " << count;
        }
    }
}

namespace
{
Bytes StyleState(InstanceID background)
{
    // Takes 24 bytes: a reference of two words for the background, then four floats.
    return Concat({Le32(static_cast<uint32_t>(background)), Le32(0), Floats({0, 0, 0, 1})});
}

void SetRecord(MonoObject* object, const char* fieldName, void* record)
{
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), fieldName);
    ASSERT_NE(field, nullptr);
    // The native pointer is a pointer-sized value in the managed object, so Mono gets the address
    // of the variable that holds it.
    mono_field_set_value(object, field, &record);
}

void* GetRecord(MonoObject* object, const char* fieldName)
{
    // Stays null when the class has no such field, so the caller sees the same as for an object
    // without a record.
    void* record = nullptr;
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), fieldName);
    if (field != nullptr)
        mono_field_get_value(object, field, &record);
    return record;
}
} // namespace

TEST_F(ScriptFieldTest, StylesAndOffsetsGoThroughTheirNativeRecords)
{
    MonoBehaviour* behaviour = Bound("StyleFields");
    // Without native records the fields get new objects and the default forms are written.
    const Bytes defaults = FieldBytes(Write(*behaviour));
    // Fetched after the first write, because the style and the offset are made by that pass when
    // the fields are null.
    MonoObject* styleObject = ObjectField(*behaviour, "style");
    MonoObject* offsetObject = ObjectField(*behaviour, "offset");
    ASSERT_NE(styleObject, nullptr);
    ASSERT_NE(offsetObject, nullptr);

    // Eight states of 24 bytes each, 192 in all, and the same in every form compared below.
    Bytes states;
    for (int i = 0; i < 8; ++i)
        states = Concat({states, StyleState(0)});
    const Bytes zeroOffsets = Concat({Le32(0), Le32(0), Le32(0), Le32(0)});
    // Only name, border and the word of flags differ between the cases. With an empty name the
    // style comes to 312 bytes: 4 for the name, 192 of states, 64 of offsets, 20 for five words, 4
    // of flags, 8 for two words, 16 of floats and a last word of 4.
    const auto styleBytes = [&](const Bytes& name, const Bytes& border, const Bytes& flags) {
        return Concat({name, states, border, zeroOffsets, zeroOffsets, zeroOffsets, Le32(0), Le32(0), Le32(0),
                       Le32(0), Le32(0), flags, Le32(0), Le32(0), Floats({0, 0}), Floats({0, 0}),
                       Bytes{1, 0, 0, 0}});
    };
    EXPECT_EQ(defaults, Concat({styleBytes(Le32(0), zeroOffsets, Bytes{0, 1, 0, 0}), zeroOffsets, Le32(1)}));

    // The objects' own records, made by their constructors, are put back at the end.
    void* const ownStyle = GetRecord(styleObject, "nativePtr");
    void* const ownOffset = GetRecord(offsetObject, "nativePointer");
    GUIStyle style;
    style.m_Name = "Box";
    style.m_WordWrap = true;
    style.m_Border = RectOffset{1, 2, 3, 4};
    RectOffset offset{5, 6, 7, 8};
    SetRecord(styleObject, "nativePtr", &style);
    SetRecord(offsetObject, "nativePointer", &offset);
    const Bytes written = Write(*behaviour);
    // The name "Box" takes a length word and one word of text, and the first flag byte is now 1
    // for the word wrap.
    EXPECT_EQ(FieldBytes(written), Concat({styleBytes(Concat({Le32(3), Bytes{'B', 'o', 'x', 0}}),
                                                      Concat({Le32(1), Le32(2), Le32(3), Le32(4)}), Bytes{1, 1, 0, 0}),
                                           Concat({Le32(5), Le32(6), Le32(7), Le32(8)}), Le32(1)}));
    TypeTree tree;
    GenerateTypeTree(*behaviour, tree);
    size_t at = 0;
    EXPECT_EQ(ConsumeByTree(tree, written, at), static_cast<long>(written.size()));
    const TypeTree* styleNode = Child(tree, "style");
    ASSERT_NE(styleNode, nullptr);
    EXPECT_EQ(styleNode->m_Type, "GUIStyle");
    EXPECT_EQ(Child(*styleNode, "m_Normal")->m_Type, "GUIStyleState");
    EXPECT_EQ(Child(*Child(*styleNode, "m_Normal"), "m_Background")->m_Type, "PPtr<Texture2D>");
    EXPECT_EQ(Child(*styleNode, "m_Font")->m_Type, "PPtr<Font>");
    EXPECT_EQ(Child(*styleNode, "m_ContentOffset")->m_MetaFlag & 0x00200800u, 0x00200800u);
    EXPECT_EQ(ChildNames(*Child(tree, "offset")),
              (std::vector<std::string>{"m_Left:int", "m_Right:int", "m_Top:int", "m_Bottom:int"}));

    // Read back into other records; the remap hands the eight backgrounds then the font over.
    GUIStyle readStyle;
    // Fresh records, so the values checked after the read can only have come from the stream.
    RectOffset readOffset;
    SetRecord(styleObject, "nativePtr", &readStyle);
    SetRecord(offsetObject, "nativePointer", &readOffset);
    ASSERT_TRUE(Read(*behaviour, written));
    EXPECT_EQ(readStyle.m_Name, "Box");
    EXPECT_TRUE(readStyle.m_WordWrap);
    EXPECT_EQ(readStyle.m_Border.m_Bottom, 4);
    EXPECT_EQ(readOffset.m_Top, 7);
    // Just a number to follow through the walk; no object with this id is needed, since the
    // functor works on ids alone.
    readStyle.m_Font = 77;
    MapAll functor;
    functor.from = 77;
    functor.to = 78;
    PPtrRemapTransfer remap(functor, 0, true);
    behaviour->TransferRemapPPtrs(remap);
    EXPECT_EQ(readStyle.m_Font, 78);
    // The last nine ids belong to the style: eight empty backgrounds and then the font, in the
    // order of the stream.
    EXPECT_EQ(std::vector<InstanceID>(functor.seen.end() - 9, functor.seen.end()),
              (std::vector<InstanceID>{0, 0, 0, 0, 0, 0, 0, 0, 77}));
    EXPECT_EQ(functor.flags.back() & 0x0800u, 0x0800u);
    // The records belong to this test: give the objects theirs back before they go.
    SetRecord(styleObject, "nativePtr", ownStyle);
    SetRecord(offsetObject, "nativePointer", ownOffset);
}

TEST_F(ScriptFieldTest, DamagedStreamsReadWithoutHarmAndThenRoundTrip)
{
    const char* classes[] = {"FieldsValues", "FieldsObjects", "DepthChain", "ArrayMixed", "ArrayOfInner",
                             "ListOfFloats", "StyleFields", "ArrayOfStyleRecords"};
    LogCapture log;
    for (const char* className : classes)
    {
        MonoBehaviour* source = Bound(className);
        const Bytes written = Write(*source);
        std::vector<Bytes> damaged;
        // Cuts the stream at every third byte, so it ends between fields, within a value and
        // within padding. Both loops start behind the engine fields, which stay intact.
        for (size_t cut = kEngineFieldBytes; cut < written.size(); cut += 3)
            damaged.push_back(Bytes(written.begin(), written.begin() + cut));
        // Puts three values at every fifth byte. On a count's highest byte 0xFF and 0x80 make it
        // negative and 0x7F makes it huge.
        for (size_t at = kEngineFieldBytes; at < written.size(); at += 5)
            for (uint8_t value : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x7F)})
            {
                Bytes flipped = written;
                flipped[at] = value;
                damaged.push_back(flipped);
            }
        // One target for all the damaged streams, so each read also starts from whatever the one
        // before it left behind.
        MonoBehaviour* target = Bound(className);
        for (const Bytes& bytes : damaged)
        {
            Read(*target, bytes);
            // Whatever was read is a consistent instance: it writes, reads and writes the same bytes.
            const Bytes again = Write(*target);
            MonoBehaviour* check = Bound(className);
            ASSERT_TRUE(Read(*check, again)) << className;
            EXPECT_EQ(Write(*check), again) << className;
            DestroySingleObject(check);
            m_Made.pop_back();
        }
    }
}

TEST_F(ScriptFieldTest, ArraysOfOffsetsAndStylesCarryTheirRecordForms)
{
    MonoBehaviour* behaviour = Bound("ArrayOfStyleRecords");
    const Bytes written = Write(*behaviour);
    const Bytes fields = FieldBytes(written);
    // Null elements write the all-zero offset and the default style (a 312-byte record with an empty name).
    ASSERT_EQ(fields.size(), 4u + 32u + 4u + 312u + 4u);
    EXPECT_EQ(Bytes(fields.begin(), fields.begin() + 40), Concat({Le32(2), Bytes(32, 0), Le32(1)}));
    // The last word of the style, followed by the int field behind the array. It shows that the
    // field after the records sits where it should.
    EXPECT_EQ(Bytes(fields.end() - 8, fields.end()), Concat({Bytes{1, 0, 0, 0}, Le32(2)}));

    TypeTree tree;
    GenerateTypeTree(*behaviour, tree);
    size_t at = 0;
    EXPECT_EQ(ConsumeByTree(tree, written, at), static_cast<long>(written.size()));
    EXPECT_EQ(Child(tree, "offsets")->m_Children.front().m_Children.back().m_Type, "RectOffset");
    EXPECT_EQ(Child(tree, "styles")->m_Children.front().m_Children.back().m_Type, "GUIStyle");

    MonoBehaviour* copy = Bound("ArrayOfStyleRecords");
    ASSERT_TRUE(Read(*copy, written));
    MonoArray* offsets = reinterpret_cast<MonoArray*>(ObjectField(*copy, "offsets"));
    ASSERT_NE(offsets, nullptr);
    ASSERT_EQ(mono_array_length(offsets), 2u);
    // The null elements have become objects after the read, like null objects in single fields.
    EXPECT_NE(mono_array_get(offsets, MonoObject*, 1), nullptr);
    EXPECT_EQ(Write(*copy), written);
}

int32_t IntFieldOf(MonoObject* instance, const char* name)
{
    // Starts at 0 and is filled with the four bytes of the field, so the field has to be an int.
    int32_t value = 0;
    mono_field_get_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), name),
                         &value);
    return value;
}

void SetIntField(MonoObject* instance, const char* name, int32_t value)
{
    mono_field_set_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), name),
                         &value);
}

// A behaviour stored by the file writer with a gradient or curve between two ints reads both ints back.
TEST_F(ScriptFieldTest, StoredGradientsAndCurvesLeaveTheFieldsAfterThemInStep)
{
    for (const char* className : {"FieldsGradientBetween", "FieldsCurveBetween"})
    {
        MonoBehaviour* source = Bound(className);
        SetIntField(source->GetInstance(), "before", 1234);
        SetIntField(source->GetInstance(), "after", -77);
        // Without a script this behaviour has no instance and writes the engine fields alone; the
        // writer takes the script's fields from the source's instance.
        MonoBehaviour* unbound = static_cast<MonoBehaviour*>(
            Object::CreateByClassID(CLASS_MonoBehaviour, 0, kMemBaseObject, CreateAndRegister));
        m_Made.push_back(unbound);
        std::vector<uint8_t> stored;
        ASSERT_TRUE(WriteScriptBehaviourData(*unbound, source->GetInstance(), source->GetClass(), stored));

        MonoBehaviour* copy = Bound(className);
        // Clears what the initializers set, so 1234 and -77 can only have been read.
        SetIntField(copy->GetInstance(), "before", 0);
        SetIntField(copy->GetInstance(), "after", 0);
        const Bytes own = Write(*copy);
        // The copy's own engine fields are put before the stored script fields. Otherwise the
        // stream would name the unbound behaviour's script and not the copy's.
        ASSERT_TRUE(
            Read(*copy, Concat({Bytes(own.begin(), own.begin() + kEngineFieldBytes), FieldBytes(stored)})))
            << className;
        EXPECT_EQ(IntFieldOf(copy->GetInstance(), "before"), 1234) << className;
        EXPECT_EQ(IntFieldOf(copy->GetInstance(), "after"), -77) << className;
    }

    // Stored forms with content the reader has nowhere to put, at every alignment and across a block's
    // end: the read steps over exactly their bytes.
    const struct
    {
        const char* className;
        Bytes stored;
    } cases[] = {
        {"FieldsGradientBetween", GradientBytes(0x10203040, 4000, 3, 4)},
        {"FieldsGradientBetween", GradientBytes(0xFFFFFF00, 9000, 255, 0)},
        {"FieldsCurveBetween",
         Concat({Le32(3), Floats({0, 1, 0.5f, -0.5f, 1, 2, 0, 0, 2, 0, 1, 1}), Le32(1), Le32(4)})},
        {"FieldsCurveBetween", Concat({Le32(0), Le32(8), Le32(8)})},
    };
    LogCapture log;
    for (const auto& c : cases)
    {
        MonoBehaviour* target = Bound(c.className);
        // An int on each side of the stored form: 22 arrives in the second one only if the reader
        // consumed exactly the bytes in between, 68 for a gradient.
        const Bytes fields = Concat({Le32(11), c.stored, Le32(22)});
        const size_t block = MemoryCacheReader::kBlockSize;
        // At block - 8 the block ends four bytes into the stored form, and at block - 40 it ends
        // 36 bytes into it, so a gradient is split first in its colours and then in its times.
        for (size_t prefix : {size_t(0), size_t(4), block - 8, block - 40})
        {
            // The target is used for all prefixes, so both ints are cleared before each read.
            SetIntField(target->GetInstance(), "before", 0);
            SetIntField(target->GetInstance(), "after", 0);
            EXPECT_TRUE(ReadInstanceAt(prefix, fields, target->GetInstance(), target->GetClass()))
                << c.className << " after " << prefix;
            EXPECT_EQ(IntFieldOf(target->GetInstance(), "before"), 11) << c.className << " after " << prefix;
            EXPECT_EQ(IntFieldOf(target->GetInstance(), "after"), 22) << c.className << " after " << prefix;
        }
    }
    EXPECT_FALSE(log.HasMessage("corrupted"));

    // A stored curve whose key count runs past the data is reported, and nothing after it is invented.
    MonoBehaviour* damaged = Bound("FieldsCurveBetween");
    SetIntField(damaged->GetInstance(), "after", 0);
    // The count asks for far more keys than the 12 bytes behind it could hold. The int before the
    // curve has been read by then, while the one after it keeps the 0 it was given.
    EXPECT_FALSE(ReadInstanceAt(0, Concat({Le32(11), Le32(0x7FFFFFFF), Le32(2), Le32(2), Le32(22)}),
                                damaged->GetInstance(), damaged->GetClass()));
    EXPECT_TRUE(log.HasMessage("corrupted"));
    EXPECT_EQ(IntFieldOf(damaged->GetInstance(), "before"), 11);
    EXPECT_EQ(IntFieldOf(damaged->GetInstance(), "after"), 0);
}

// A curve field carries its keys and modes through the curve stream into the copy's own curve.
TEST_F(ScriptFieldTest, CurveFieldsCarryTheirKeys)
{
    MonoBehaviour* source = Bound("FieldsCurveBetween");
    // The curve field starts as null; this write makes the object, and with it the native curve
    // fetched in the next step.
    Write(*source);
    AnimationCurve<>* curve = static_cast<AnimationCurve<>*>(GetNativePointerField(ObjectField(*source, "curve")));
    ASSERT_NE(curve, nullptr);
    Keyframe<float> keys[] = {Keyframe<float>(0.0f, 1.0f), Keyframe<float>(2.0f, 3.0f)};
    // Changes the native curve directly. The second write below then takes the two keys from it.
    curve->Assign(keys, keys + 2);
    curve->SetPostInfinity(4);
    const Bytes stored = Write(*source);
    MonoBehaviour* copy = Bound("FieldsCurveBetween");
    ASSERT_TRUE(Read(*copy, stored));
    const AnimationCurve<>* back =
        static_cast<const AnimationCurve<>*>(GetNativePointerField(ObjectField(*copy, "curve")));
    ASSERT_NE(back, nullptr);
    // The copy must have a curve of its own, or a later change to one behaviour's curve would
    // alter the other's.
    ASSERT_NE(back, curve);
    ASSERT_EQ(back->GetKeyCount(), 2);
    EXPECT_EQ(back->GetKey(1).value, 3.0f);
    EXPECT_EQ(back->GetPostInfinity(), 4);
    EXPECT_EQ(IntFieldOf(copy->GetInstance(), "after"), 9);
}

TEST_F(ScriptFieldTest, GUISkinsCustomStylesReadFromTheirOlderName)
{
    // Registers the conversion, so it has to run before the questions below.
    MonoBehaviour::InitializeClass();
    // The conversion holds for one class and in one direction: with the names swapped, or for
    // another class, it is refused.
    EXPECT_TRUE(IsAllowedNameConversion("GUISkin", "customStyles", "m_CustomStyles"));
    EXPECT_FALSE(IsAllowedNameConversion("GUISkin", "m_CustomStyles", "customStyles"));
    EXPECT_FALSE(IsAllowedNameConversion("GUIStyle", "customStyles", "m_CustomStyles"));
}

TEST_F(ScriptFieldTest, TheFileWriterStoresAnUnboundBehaviourWithTheFieldsOfAnInstance)
{
    MonoBehaviour* source = Bound("FieldsValues");
    const Bytes bound = Write(*source);
    MonoBehaviour* unbound = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(CLASS_MonoBehaviour, 0, kMemBaseObject, CreateAndRegister));
    m_Made.push_back(unbound);
    // No script was set, so there is no instance. The file writer depends on this, as the refusal
    // further down shows.
    ASSERT_EQ(unbound->GetInstance(), nullptr);

    std::vector<uint8_t> stored;
    ASSERT_TRUE(WriteScriptBehaviourData(*unbound, source->GetInstance(), source->GetClass(), stored));
    // The behaviour's own fields as it writes them, then the instance's fields as a bound behaviour has them.
    const Bytes own = Write(*unbound);
    // The stored form is the two parts end to end, with nothing between them.
    ASSERT_EQ(stored.size(), own.size() + FieldBytes(bound).size());
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + own.size()), own);
    EXPECT_EQ(FieldBytes(stored), FieldBytes(bound));

    // The stored fields read back into a behaviour of the class.
    MonoBehaviour* copy = Bound("FieldsValues");
    const Bytes copyOwn = Write(*copy);
    // The stored engine fields name no script, so the copy keeps its own and takes only the
    // script's fields.
    const Bytes loaded = Concat({Bytes(copyOwn.begin(), copyOwn.begin() + kEngineFieldBytes), FieldBytes(stored)});
    ASSERT_TRUE(Read(*copy, loaded));
    EXPECT_EQ(Write(*copy), loaded);

    LogCapture log;
    std::vector<uint8_t> refused;
    // A behaviour with an instance already writes that instance's fields itself, so adding them
    // again would store them twice.
    EXPECT_FALSE(WriteScriptBehaviourData(*source, source->GetInstance(), source->GetClass(), refused));
    EXPECT_FALSE(WriteScriptBehaviourData(*unbound, nullptr, source->GetClass(), refused));
    EXPECT_TRUE(log.HasMessage(
        "Cannot write script behaviour: the behaviour has an instance of its own, whose fields it writes itself"));
    EXPECT_TRUE(log.HasMessage("Cannot write script behaviour: no script instance to take the fields from"));
    // A refusal leaves the output untouched, so a caller does not find half a behaviour in it.
    EXPECT_TRUE(refused.empty());
}

namespace
{
// Every recorded property of two trees' nodes, in pre-order; an address inside the first instance must
// lie at the same offset inside the second.
void ExpectSameNodes(const TypeTree& a, const TypeTree& b, const char* firstBase, const char* secondBase, size_t size,
                     const std::string& path, size_t& inside)
{
    // The path from the root stands in each failure message, because names alone repeat on
    // different levels.
    const std::string here = path + "/" + a.m_Name;
    EXPECT_EQ(a.m_Name, b.m_Name) << here;
    EXPECT_EQ(a.m_Type, b.m_Type) << here;
    EXPECT_EQ(a.m_ByteSize, b.m_ByteSize) << here;
    EXPECT_EQ(a.m_Index, b.m_Index) << here;
    EXPECT_EQ(a.m_IsArray, b.m_IsArray) << here;
    EXPECT_EQ(a.m_Version, b.m_Version) << here;
    EXPECT_EQ(a.m_MetaFlag, b.m_MetaFlag) << here;
    EXPECT_EQ(a.m_ByteOffset, b.m_ByteOffset) << here;
    const char* direct = static_cast<const char*>(a.m_DirectPtr);
    // Only addresses within the instance can be compared. A null address, or one that lies in
    // another object, has no fixed distance to the second instance and is passed over.
    if (direct != nullptr && direct >= firstBase && direct < firstBase + size)
    {
        // Counted so that the caller can tell that some addresses really were compared.
        ++inside;
        EXPECT_EQ(static_cast<const char*>(b.m_DirectPtr), secondBase + (direct - firstBase)) << here;
    }
    // Stops at this node when the numbers of children differ, because the loop below steps through
    // both lists at once.
    ASSERT_EQ(a.m_Children.size(), b.m_Children.size()) << here;
    auto other = b.m_Children.begin();
    for (const TypeTree& child : a.m_Children)
        ExpectSameNodes(child, *other++, firstBase, secondBase, size, here, inside);
}
} // namespace

TEST_F(ScriptFieldTest, ALaterInstanceGetsTheTypeTreeTheFirstOneBuilt)
{
    // The first tree runs the pass, the later ones append what it recorded.
    MonoBehaviour* first = Bound("TreeReplayFields");
    MonoBehaviour* second = Bound("TreeReplayFields");
    TypeTree built;
    GenerateTypeTree(*first, built);
    TypeTree replayed;
    GenerateTypeTree(*second, replayed);
    // Mono's instance size covers the object header too, so the range starts at the object's own
    // address.
    const size_t size = static_cast<size_t>(mono_class_instance_size(first->GetClass()));
    size_t inside = 0;
    ExpectSameNodes(built, replayed, reinterpret_cast<const char*>(first->GetInstance()),
                    reinterpret_cast<const char*>(second->GetInstance()), size, "", inside);
    // The int, float and bool nodes carry the field's address.
    EXPECT_GE(inside, 3u);
    EXPECT_EQ(ChildNames(replayed).back(), "precise:double");
    EXPECT_NE(Child(replayed, "baseValue"), nullptr);
    size_t whole = 0;
    // The walk over the second instance's bytes uses the replayed tree, so that tree must describe
    // the stream as well as the built one does.
    const Bytes written = Write(*second);
    EXPECT_EQ(ConsumeByTree(replayed, written, whole), static_cast<long>(written.size()));

    // Under a parent node of other flags the pass runs again; its indices follow the nodes before it.
    TypeTree outer;
    TypeTreeTransfer transfer(outer, 0, nullptr, 0);
    transfer.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
    // A node in front of the first pass, so the recorded indices cannot simply start where they
    // did in the earlier tree.
    transfer.TransferBasicNode("before", "int", 4, 0);
    // The flag of the parent node passes down to the fields, so a tree recorded without it would
    // be wrong here.
    transfer.BeginTransfer("flagged", "Generic Mono", nullptr, TypeTree::kCollectPointersFlag);
    TransferScriptInstance(transfer, second->GetInstance(), second->GetClass());
    transfer.EndTransfer();
    // The same parent flags once more, now with the other instance, so this node can be compared
    // child by child with the one before.
    transfer.BeginTransfer("again", "Generic Mono", nullptr, TypeTree::kCollectPointersFlag);
    TransferScriptInstance(transfer, first->GetInstance(), first->GetClass());
    transfer.EndTransfer();
    transfer.EndTransfer();
    ASSERT_EQ(outer.m_Children.size(), 3u);
    const TypeTree& flagged = *std::next(outer.m_Children.begin());
    const TypeTree& again = outer.m_Children.back();
    ASSERT_EQ(flagged.m_Children.size(), again.m_Children.size());
    auto same = again.m_Children.begin();
    for (const TypeTree& child : flagged.m_Children)
    {
        EXPECT_TRUE(CompareTypeTrees(child, *same)) << child.m_Name;
        EXPECT_EQ(child.m_MetaFlag, same->m_MetaFlag) << child.m_Name;
        ++same;
    }
    EXPECT_EQ(flagged.m_ByteSize, again.m_ByteSize);
    EXPECT_EQ(flagged.m_MetaFlag, again.m_MetaFlag);
    ASSERT_FALSE(flagged.m_Children.empty());
    EXPECT_EQ(flagged.m_Children.front().m_MetaFlag & TypeTree::kCollectPointersFlag,
              static_cast<uint32_t>(TypeTree::kCollectPointersFlag));
    // The distance between the two parents is the number of nodes the first takes up with its
    // whole subtree. Each later index has to be shifted by that amount, which the last child
    // confirms.
    const int32_t span = again.m_Index - flagged.m_Index;
    EXPECT_GT(span, 1);
    EXPECT_EQ(again.m_Children.back().m_Index, flagged.m_Children.back().m_Index + span);
}

// Loads two assemblies that both contain a class of the same name with different fields.
class ScriptFieldTwoAssembliesTest : public ScriptFieldTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, which reads the list when it loads the assemblies.
        m_ScriptAssemblies = {ScriptingTestRuntime::FixtureAssemblyPath("HalvoTestScripts.dll"),
                              ScriptingTestRuntime::FixtureAssemblyPath("HalvoTestScriptsReshaped.dll")};
        ScriptFieldTest::SetUp();
    }

    MonoBehaviour* BoundTo(MonoClass* klass)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
            Object::CreateByClassID(CLASS_MonoBehaviour, 0, kMemBaseObject, CreateAndRegister));
        // Takes the class itself, since a name would not tell which of the two assemblies is
        // meant.
        behaviour->SetScript(PPtr<MonoScriptReference>(MakeScriptOfClass(klass, mono_class_get_name(klass))->GetInstanceID()));
        EXPECT_NE(behaviour->GetInstance(), nullptr);
        m_Made.push_back(behaviour);
        return behaviour;
    }
};

TEST_F(ScriptFieldTwoAssembliesTest, AClassOfOneNameInTwoAssembliesKeepsItsOwnFieldsAndTree)
{
    // Script assemblies are loaded from index 2 on, in the order they were listed, so 2 is the
    // fixture's and 3 the reshaped one.
    MonoClass* fixture = mono_class_from_name(m_Mono->GetAssemblyImage(2), "HalvoTests", "ReshapedFields");
    MonoClass* reshaped = mono_class_from_name(m_Mono->GetAssemblyImage(3), "HalvoTests", "ReshapedFields");
    ASSERT_NE(fixture, nullptr);
    ASSERT_NE(reshaped, nullptr);
    ASSERT_NE(fixture, reshaped);
    MonoBehaviour* one = BoundTo(fixture);
    MonoBehaviour* other = BoundTo(reshaped);
    const std::vector<std::string> fixtureFields{"count:int", "flag:UInt8"};
    const std::vector<std::string> reshapedFields{"ratio:float", "label:string", "steps:vector"};
    const Bytes fixtureBytes = Concat({Le32(7), {1, 0, 0, 0}});
    // The label has eight letters and so needs no padding; the list behind it is a count of 3 and
    // the values 4, 5 and 6.
    const Bytes reshapedBytes = Concat({F32(2.5f), Le32(8), {'r', 'e', 's', 'h', 'a', 'p', 'e', 'd'}, Le32(3), Le32(4),
                                        Le32(5), Le32(6)});
    // Alternating, so each class's second pass meets the programs and trees the other left.
    for (int round = 0; round < 2; ++round)
    {
        for (MonoBehaviour* behaviour : {one, other})
        {
            const bool isFixture = behaviour == one;
            TypeTree tree;
            GenerateTypeTree(*behaviour, tree);
            std::vector<std::string> names = ChildNames(tree);
            ASSERT_GE(names.size(), 2u);
            // The engine's nodes stand at the front, so only the last two or three names, those of
            // the script's fields, are kept.
            names.erase(names.begin(), names.end() - (isFixture ? 2 : 3));
            EXPECT_EQ(names, isFixture ? fixtureFields : reshapedFields) << round;
            const Bytes written = Write(*behaviour);
            EXPECT_EQ(FieldBytes(written), isFixture ? fixtureBytes : reshapedBytes) << round;
            size_t at = 0;
            EXPECT_EQ(ConsumeByTree(tree, written, at), static_cast<long>(written.size())) << round;
            // Reads into the same behaviour, so a field layout mixed up with the other class's
            // would show in the next write.
            ASSERT_TRUE(Read(*behaviour, written));
            EXPECT_EQ(Write(*behaviour), written) << round;
        }
    }
}

// A reload that puts the other assembly where the first one was gives the class of that name other
// fields: its tree is built again from them, not replayed from what the earlier load recorded.
TEST_F(ScriptFieldTwoAssembliesTest, AReloadThatReshapesAClassRebuildsItsTypeTree)
{
    const std::vector<std::string> fixtureFields{"count:int", "flag:UInt8"};
    const std::vector<std::string> reshapedFields{"ratio:float", "label:string", "steps:vector"};
    struct Load
    {
        const char* assembly;
        const std::vector<std::string>* fields;
    };
    // The third load goes back to the first assembly, so the layout must change in both directions
    // and a record left by either earlier load would be noticed.
    const Load loads[] = {{"HalvoTestScripts.dll", &fixtureFields},
                          {"HalvoTestScriptsReshaped.dll", &reshapedFields},
                          {"HalvoTestScripts.dll", &fixtureFields}};
    for (const Load& load : loads)
    {
        // The assembly under test takes index 2 in every load, so the place in the list does not
        // tell the loads apart.
        m_Mono->SetAssemblyNames({"HalvoEngine.dll", "Unused.dll", load.assembly});
        ASSERT_EQ(m_Mono->ReloadAssembly(m_Mono->BuildAssemblyLoadMask()), MonoManager::kReloadSucceeded);
        // Looked up anew each time, because a class pointer from before the reload does not belong
        // to the assemblies loaded now.
        MonoClass* klass = mono_class_from_name(m_Mono->GetAssemblyImage(2), "HalvoTests", "ReshapedFields");
        ASSERT_NE(klass, nullptr) << load.assembly;
        // The second instance of each load appends what the first one recorded.
        for (int instance = 0; instance < 2; ++instance)
        {
            MonoBehaviour* behaviour = BoundTo(klass);
            TypeTree tree;
            GenerateTypeTree(*behaviour, tree);
            std::vector<std::string> names = ChildNames(tree);
            ASSERT_GE(names.size(), load.fields->size());
            // Keeps as many names from the end as the load expects, which drops the engine's nodes
            // in front.
            names.erase(names.begin(), names.end() - static_cast<std::ptrdiff_t>(load.fields->size()));
            EXPECT_EQ(names, *load.fields) << load.assembly << " " << instance;
            const Bytes written = Write(*behaviour);
            size_t at = 0;
            // Checks the tree against real bytes too: a stale tree could have the right names and
            // still not fit the stream.
            EXPECT_EQ(ConsumeByTree(tree, written, at), static_cast<long>(written.size()))
                << load.assembly << " " << instance;
        }
    }
}
