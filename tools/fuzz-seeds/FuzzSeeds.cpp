// halvo-fuzz-seeds: writes the serialized-file fuzzer's seed corpus into a folder: sound files in every
// readable version and both byte orders, files whose object data is damaged, and files broken in their
// header or metadata. Every file comes from the writer library, so seeds follow the writer's layout.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/SerializedFileWriter/ObjectDataWriter.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/fuzz-seeds/AnimationSeeds.h"
#include "tools/fuzz-seeds/AudioSeeds.h"
#include "tools/fuzz-seeds/EngineSeeds.h"
#include "tools/fuzz-seeds/FontSeeds.h"
#include "tools/fuzz-seeds/MeshSeeds.h"
#include "tools/fuzz-seeds/PhysicsSeeds.h"
#include "tools/fuzz-seeds/PhysicsMeshSeeds.h"
#include "tools/fuzz-seeds/FuzzSeedClasses.h"

using namespace FuzzSeedClasses;

namespace
{
typedef std::vector<uint8_t> Bytes;

// Ends the writer's data and hands it over. A failure is only logged and the caller gets whatever
// data holds, so the log is the place to look when a seed has odd object bytes.
Bytes Finish(ObjectDataWriter& writer)
{
    Bytes data;
    if (!writer.Finish(data))
        ErrorString("halvo-fuzz-seeds: object data could not be written");
    return data;
}

// The calls follow the kScalarsClassID layout field by field, aligns included. A change here needs
// the same change in that layout and in the fuzzer's transfer, or the later fields are read from
// the wrong bytes.
Bytes ScalarsData(int32_t value)
{
    ObjectDataWriter w;
    w.WriteSInt32(value);
    w.WriteFloat(1.5f);
    w.WriteBool(true);
    w.WriteUInt8(7);
    w.Align();
    w.WriteSInt16(-3);
    w.Align();
    w.WriteDouble(2.25);
    w.WriteSInt64(-1234567890123LL);
    w.WriteUInt32(0xDEADBEEFu);
    return Finish(w);
}

// arrayCount replaces the first string array's count, to write a count the data cannot hold.
Bytes StringsData(int64_t arrayCount = -1)
{
    ObjectDataWriter w;
    w.WriteString("seed mesh");
    w.Align();
    const std::vector<std::string> tags = {"a", "bc", "def"};
    // The parameter is 64 bits wide so that -1 can mean "use the real count" while 0xFFFFFFFF is
    // still a request: it is not negative here, and the cast stores it as a count of -1.
    // 0x7FFFFFFF is stored as it is. The three strings follow in either case.
    if (arrayCount >= 0)
        w.WriteSInt32(static_cast<int32_t>(arrayCount));
    else
        w.WriteCount(tags.size());
    for (const std::string& tag : tags)
    {
        w.WriteString(tag);
        w.Align();
    }
    w.WriteCount(3);
    for (int32_t i : {1, -2, 3})
        w.WriteSInt32(i);
    w.WriteCount(2);
    w.WriteFloat(0.5f);
    w.WriteFloat(-8.0f);
    w.WriteCount(5);
    // The bytes carry no count of their own, so the 5 written before them must match the list.
    w.WriteBytes({1, 2, 3, 4, 5});
    w.Align();
    return Finish(w);
}

// Follows kPointersClassID: one pointer, an array of three, then an array of two compounds. The
// loop writes 10, the pointer (0, 10) and "first", then 20, the pointer (1, 20) and "second".
Bytes PointersData()
{
    ObjectDataWriter w;
    w.WritePPtr(0, 2);
    w.WriteCount(3);
    w.WritePPtr(0, 1);
    w.WritePPtr(1, 7);
    w.WritePPtr(0, 0);
    w.WriteCount(2);
    for (int32_t i : {10, 20})
    {
        w.WriteSInt32(i);
        w.WritePPtr(i == 10 ? 0 : 1, i);
        w.WriteString(i == 10 ? "first" : "second");
        // Inside the loop because the layout aligns after each compound's string; the two strings
        // differ in length, so the second element would otherwise start at the wrong place.
        w.Align();
    }
    return Finish(w);
}

// With extraBytes one more integer follows the last field, so the object holds more than its
// transfer reads. Without it the data fits the kScriptClassID layout exactly.
Bytes ScriptData(bool extraBytes)
{
    ObjectDataWriter w;
    w.WriteSInt32(99);
    w.WritePPtr(0, 3);
    w.WriteString("script");
    w.Align();
    if (extraBytes)
        w.WriteSInt32(0x5EED);
    return Finish(w);
}

// Uses the class ID as the type ID too. Position and size are left at the description's defaults,
// which some of the broken seeds later replace.
SerializedObjectDescription MakeObject(int64_t pathID, int16_t classID, const Bytes& data,
                                       uint16_t destroyed = 0)
{
    SerializedObjectDescription object;
    object.pathID = pathID;
    object.classID = classID;
    object.typeID = classID;
    object.isDestroyed = destroyed;
    object.data = data;
    return object;
}

// Derives the GUID and type from tag so that entries differ: tag 1 gives the words 1, 0x01020304,
// 0 and 0x80000001 with type 1. The last word has its top bit set, so it is a large unsigned
// value.
SerializedExternalDescription External(const std::string& pathName, uint32_t tag)
{
    SerializedExternalDescription external;
    external.ignored = "seed";
    external.guid[0] = tag;
    external.guid[1] = 0x01020304u;
    external.guid[2] = 0;
    external.guid[3] = 0x80000000u | tag;
    external.type = static_cast<int32_t>(tag % 4);
    external.pathName = pathName;
    return external;
}

// A sound file of the version with every test class, a destroyed entry and two externals. Files before
// version 7 have no engine version, so they carry the type-tree flag, which exempts them from its check.
SerializedFileDescription Sound(uint32_t version)
{
    SerializedFileDescription d;
    d.version = version;
    // Among the sound files, version 7 alone is written with long path IDs.
    d.longPathIDs = version == 7;
    if (version < 7)
    {
        // A single root node without children; versions 7 to 9 get no node from here.
        TypeTreeNodeDescription node;
        node.type = "Base";
        node.name = "Base";
        d.typeTrees.push_back(node);
    }
    // Path IDs 1 to 4 hold data in their class's layout. The abstract class has no data, the
    // unregistered one has four arbitrary bytes, and the entry with the negative ID is the
    // destroyed one. The broken seeds pick objects by index, so a change of order here changes
    // what they damage.
    d.objects = {MakeObject(1, kScalarsClassID, ScalarsData(42)),
                 MakeObject(2, kStringsClassID, StringsData()),
                 MakeObject(3, kPointersClassID, PointersData()),
                 MakeObject(4, kScriptClassID, ScriptData(false)),
                 MakeObject(5, kAbstractClassID, {}),
                 MakeObject(6, kUnknownClassID, {1, 2, 3, 4}),
                 MakeObject(-9, kScalarsClassID, ScalarsData(7), 1)};
    d.externals = {External("library/default resources", 1), External("sharedassets0.assets", 2)};
    d.trailing = "seed";
    return d;
}

// Big-endian metadata: the reader takes the table but no object data, so live objects carry none.
SerializedFileDescription BigEndian(uint32_t version)
{
    // Starting from Sound keeps what depends on the version, such as the type-tree node of version
    // 5 and the long path IDs of version 7, as well as the externals and the trailing text.
    SerializedFileDescription d = Sound(version);
    d.bigEndian = true;
    // Replaces all of Sound's objects. Only the third has data, and its last argument marks it
    // destroyed.
    d.objects = {MakeObject(1, kScalarsClassID, {}), MakeObject(3, kPointersClassID, {}),
                 MakeObject(0x12345, kStringsClassID, StringsData(), 1)};
    return d;
}

// One output file: name is the file name within the folder, and build edits the description it is
// given or replaces it entirely.
struct Seed
{
    std::string name;
    std::function<void(SerializedFileDescription&)> build;
};

// Turns one seed into a file. The folder must already exist, since fopen does not create it. False
// means that the writer refused the description, or that the file could not be opened, written or
// closed.
bool WriteSeed(const std::string& folder, const Seed& seed)
{
    // Every build function starts from a fresh sound version 9 file, so a seed needs to state only
    // its difference and no seed affects another.
    SerializedFileDescription d = Sound(9);
    seed.build(d);
    Bytes bytes;
    // Done before the file is opened, so a description the writer refuses leaves no empty file
    // behind.
    if (!WriteSerializedFile(d, bytes))
        return false;
    const std::string path = folder + "/" + seed.name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        ErrorString("halvo-fuzz-seeds: cannot write '" + path + "'");
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts as well, because buffered bytes may fail to reach the disk only at this point.
    return std::fclose(file) == 0 && written;
}

// Returns the exit code: 0 when every seed was written, 1 at the first failure. Files written
// before the failure stay in the folder.
int Run(const std::string& folder)
{
    std::vector<Seed> seeds;
    // The lambda captures version by value because it runs after this loop has ended. The names
    // come out as "sound-v0", then "sound-v2" to "sound-v9".
    for (uint32_t version : {0u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u})
        seeds.push_back({"sound-v" + std::to_string(version),
                         [version](SerializedFileDescription& d) { d = Sound(version); }});

    // Names starting with "data-" replace the object list with one object of damaged or misfitting
    // data, while those starting with "broken-" change the header, the tables or the byte order.
    // In entries that assign d and then a field, the assignment of d must stay first, as it would
    // wipe out the field. An entry that assigns no new d keeps version 9.
    const Seed more[] = {
        {"sound-v9-big-endian", [](SerializedFileDescription& d) { d = BigEndian(9); }},
        {"sound-v7-big-endian-long-ids", [](SerializedFileDescription& d) { d = BigEndian(7); }},
        {"sound-v5-big-endian", [](SerializedFileDescription& d) { d = BigEndian(5); }},
        {"sound-v9-empty", [](SerializedFileDescription& d) { d = SerializedFileDescription(); }},
        {"sound-v9-version-after-line-feed", [](SerializedFileDescription& d) { d.engineVersion = "x\n1"; }},
        {"sound-v9-type-tree", [](SerializedFileDescription& d) { d = Sound(9), d.typeTreeFlag = 1; }},
        {"data-huge-array-count", [](SerializedFileDescription& d)
         { d.objects = {MakeObject(2, kStringsClassID, StringsData(0x7FFFFFFF))}; }},
        {"data-negative-array-count", [](SerializedFileDescription& d)
         { d.objects = {MakeObject(2, kStringsClassID, StringsData(0xFFFFFFFFLL))}; }},
        {"data-script-longer",
         [](SerializedFileDescription& d) { d.objects = {MakeObject(4, kScriptClassID, ScriptData(true))}; }},
        {"data-scalars-short",
         [](SerializedFileDescription& d) {
             // Six bytes are enough for the leading SInt32 but only for half of the float after
             // it, so the data ends inside a field.
             d.objects = {MakeObject(1, kScalarsClassID, {1, 2, 3, 4, 5, 6})};
         }},
        {"data-pointers-cut",
         [](SerializedFileDescription& d)
         {
             // Builds the full data first and keeps its first 20 bytes, so reading starts on valid
             // fields and runs out before the arrays are complete.
             Bytes data = PointersData();
             data.resize(20);
             d.objects = {MakeObject(3, kPointersClassID, data)};
         }},
        {"broken-truncated", [](SerializedFileDescription& d) { d.truncateTo = 60; }},
        {"broken-metadata-size", [](SerializedFileDescription& d) { d.metadataSize = 0xFFFFFFFFu; }},
        {"broken-file-size", [](SerializedFileDescription& d) { d.fileSize = 0x7FFFFFF0u; }},
        {"broken-data-offset", [](SerializedFileDescription& d) { d.dataOffset = 0x10000u; }},
        {"broken-header-version-10", [](SerializedFileDescription& d) { d.headerVersion = 10; }},
        {"broken-endianness", [](SerializedFileDescription& d) { d.endiannessFlag = 2; }},
        {"broken-v6-endianness", [](SerializedFileDescription& d) { d = Sound(6), d.endiannessFlag = 7; }},
        {"broken-object-count", [](SerializedFileDescription& d) { d.objectCount = 0x10000000; }},
        {"broken-external-count", [](SerializedFileDescription& d) { d.externalCount = 1000; }},
        {"broken-engine-version", [](SerializedFileDescription& d) { d.engineVersion = "4.0.0f8"; }},
        {"broken-target-platform", [](SerializedFileDescription& d) { d.targetPlatform = 13; }},
        {"broken-unterminated-trailing", [](SerializedFileDescription& d) { d.unterminatedTrailing = true; }},
        {"broken-unterminated-path", [](SerializedFileDescription& d)
         { d.externals.back().unterminatedPathName = true, d.trailing.clear(); }},
        {"broken-unsorted", [](SerializedFileDescription& d)
         { d.keepObjectOrder = true, std::swap(d.objects[0], d.objects[1]); }},
        {"broken-duplicate",
         [](SerializedFileDescription& d) { d.allowDuplicatePathIDs = true, d.objects[1].pathID = 1; }},
        {"broken-overlap", [](SerializedFileDescription& d) { d.objects[1].byteStart = 4; }},
        {"broken-past-end", [](SerializedFileDescription& d) { d.objects[2].byteSize = 0x100000; }},
        {"broken-v8-into-metadata", [](SerializedFileDescription& d)
         { d = Sound(8), d.objects[0].byteSize = static_cast<int32_t>(d.objects[0].data.size() + 300); }},
        {"broken-long-id",
         [](SerializedFileDescription& d) { d.longPathIDs = true, d.objects[0].pathID = 1LL << 40; }},
        {"broken-big-endian-data", [](SerializedFileDescription& d) { d.bigEndian = true; }},
    };
    seeds.insert(seeds.end(), std::begin(more), std::end(more));

    for (const Seed& seed : seeds)
    {
        if (!WriteSeed(folder, seed))
        {
            ErrorString("halvo-fuzz-seeds: seed '" + seed.name + "' failed");
            return 1;
        }
    }
    return 0;
}
} // namespace

// halvo-fuzz-seeds OUTPUT_FOLDER               the serialized-file fuzzer's seeds
// halvo-fuzz-seeds --engine OUTPUT_FOLDER      files of the player's real classes
// halvo-fuzz-seeds --download-cache OUTPUT_FOLDER
// halvo-fuzz-seeds --images OUTPUT_FOLDER      image files
// halvo-fuzz-seeds --compressed-images OUTPUT_FOLDER
// halvo-fuzz-seeds --mesh KIND OUTPUT_FOLDER    the mesh fuzzers' seeds (MeshSeeds.h)
// halvo-fuzz-seeds --animation KIND OUTPUT_FOLDER    the animation fuzzers' seeds (AnimationSeeds.h)
// halvo-fuzz-seeds --font KIND OUTPUT_FOLDER    the font fuzzers' seeds (FontSeeds.h)
// halvo-fuzz-seeds --physics OUTPUT_FOLDER    the physics stored forms (PhysicsSeeds.h)
// halvo-fuzz-seeds --audio OUTPUT_FOLDER    sound files for clips (AudioSeeds.h)
// halvo-fuzz-seeds --physics-meshes OUTPUT_FOLDER    mesh cooking and its stream (PhysicsMeshSeeds.h)
int main(int argc, char** argv)
{
    // Exit codes are 0 for success, 1 for a failed write and 2 for wrong usage. The argument count
    // is tested before argv is read, here and below. An option with the wrong count falls through
    // to the usage text, except that a lone argument is taken as the output folder, whatever it
    // says.
    if (argc == 4 && std::string(argv[1]) == "--font")
        return WriteFontSeeds(argv[2], argv[3]) ? 0 : 1;
    if (argc == 4 && std::string(argv[1]) == "--animation")
    {
        // The animation seeds are written between this call and ThreadCleanup. The result is kept
        // in a variable so that cleanup runs on failure too; a return in between would skip it.
        GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
        const bool written = WriteAnimationSeeds(argv[2], argv[3]);
        if (!written)
            ErrorString(std::string("halvo-fuzz-seeds: the animation seeds ") + argv[2] + " could not be written");
        GetMemoryManager().ThreadCleanup();
        return written ? 0 : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--physics")
    {
        // Same bracket as for the animation seeds: set up the thread's memory, write, report,
        // clean up, then return.
        GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
        const bool written = WritePhysicsSeeds(argv[2]);
        if (!written)
            ErrorString("halvo-fuzz-seeds: the physics seeds could not be written");
        GetMemoryManager().ThreadCleanup();
        return written ? 0 : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--physics-meshes")
    {
        GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
        const bool written = WritePhysicsMeshSeeds(argv[2]);
        if (!written)
            ErrorString("halvo-fuzz-seeds: the physics mesh seeds could not be written");
        GetMemoryManager().ThreadCleanup();
        return written ? 0 : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--audio")
    {
        // Runs without the memory manager's thread setup, as the font seeds do.
        const bool written = WriteAudioSeeds(argv[2]);
        if (!written)
            ErrorString("halvo-fuzz-seeds: the audio seeds could not be written");
        return written ? 0 : 1;
    }
    if (argc == 4 && std::string(argv[1]) == "--mesh")
    {
        GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
        const bool written = WriteMeshSeeds(argv[2], argv[3]);
        // Names the kind as well, since one option covers several sets of seeds.
        if (!written)
            ErrorString(std::string("halvo-fuzz-seeds: the mesh seeds ") + argv[2] + " could not be written");
        GetMemoryManager().ThreadCleanup();
        return written ? 0 : 1;
    }
    const bool engine = argc == 3 && std::string(argv[1]) == "--engine";
    const bool downloadCache = argc == 3 && std::string(argv[1]) == "--download-cache";
    const bool images = argc == 3 && std::string(argv[1]) == "--images";
    const bool compressedImages = argc == 3 && std::string(argv[1]) == "--compressed-images";
    // Reached with one argument, the plain folder form, or with an option not handled above. Two
    // arguments pass only if the first is one of these four options. The return comes before
    // ThreadInitialize, so there is nothing to clean up.
    if (argc != 2 && !engine && !downloadCache && !images && !compressedImages)
    {
        ConsolePrintf("usage: halvo-fuzz-seeds [--engine|--download-cache|--images|--compressed-images] "
                      "OUTPUT_FOLDER\n");
        return 2;
    }
    // Covers all five remaining modes, which share the single cleanup at the end; each branch
    // therefore sets result instead of returning.
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    int result;
    if (engine)
        result = WriteEngineSeeds(argv[2]) ? 0 : 1;
    else if (downloadCache)
        result = WriteDownloadCacheSeeds(argv[2]) ? 0 : 1;
    else if (images)
        result = WriteImageSeeds(argv[2]) ? 0 : 1;
    else if (compressedImages)
        result = WriteCompressedImageSeeds(argv[2]) ? 0 : 1;
    else
        result = Run(argv[1]);
    // Run has already named the seed that failed, so this message is for the option forms alone.
    // With three arguments argv[1] is the option, which tells the reader which set failed.
    if (result == 1 && argc == 3)
        ErrorString(std::string("halvo-fuzz-seeds: the seeds of ") + argv[1] + " could not be written");
    GetMemoryManager().ThreadCleanup();
    return result;
}
