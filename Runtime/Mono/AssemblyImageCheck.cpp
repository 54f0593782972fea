/*
 * Validates the bytes of a .NET assembly image before anything decodes them, and can list where
 * its method code and field signatures sit. One ImageChecker object walks the image from the
 * outside in: PE headers, CLI header, metadata streams, tables, signatures and finally method
 * bodies. Each stage stores offsets, sizes and row counts in members that later stages read
 * without checking again, so the order is fixed. The first failure ends the walk and supplies the
 * reason text. The public functions at the end share one helper and differ in which list they ask
 * for.
 */
#include "Runtime/Mono/AssemblyImageCheck.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// The kind of a column decides both how many bytes its cells take (ColumnWidth) and which values
// they may hold (CheckValue). A new kind needs a case in both.
enum ColumnKind : uint8_t
{
    kConstant2,
    kConstant4,
    kString,
    kGuid,
    kBlob,
    kTable,     // a row of one table (0 is none)
    kTableList, // the first row of a run in one table: up to one past the last row
    kCoded,     // a coded index of several tables
};

// The values are positions in kCodedIndexes, so the two must keep the same order.
enum CodedIndex : uint8_t
{
    kTypeDefOrRef,
    kHasConstant,
    kHasCustomAttribute,
    kHasFieldMarshal,
    kHasDeclSecurity,
    kMemberRefParent,
    kHasSemantics,
    kMethodDefOrRef,
    kMemberForwarded,
    kImplementation,
    kCustomAttributeType,
    kResolutionScope,
    kTypeOrMethodDef,
    kCodedIndexCount,
};

// The values serve three purposes: positions in kSchemas, m_Rows and the other per-table arrays,
// bit numbers in the mask of present tables, and the high byte of a metadata token. kNoTable lies
// beyond those arrays, so code must test for it before using a table number as an index.
enum Table : uint8_t
{
    kModule = 0x00,
    kTypeRef = 0x01,
    kTypeDef = 0x02,
    kFieldPtr = 0x03,
    kField = 0x04,
    kMethodPtr = 0x05,
    kMethodDef = 0x06,
    kParamPtr = 0x07,
    kParam = 0x08,
    kInterfaceImpl = 0x09,
    kMemberRef = 0x0A,
    kConstantTable = 0x0B,
    kCustomAttribute = 0x0C,
    kFieldMarshal = 0x0D,
    kDeclSecurity = 0x0E,
    kClassLayout = 0x0F,
    kFieldLayout = 0x10,
    kStandAloneSig = 0x11,
    kEventMap = 0x12,
    kEventPtr = 0x13,
    kEvent = 0x14,
    kPropertyMap = 0x15,
    kPropertyPtr = 0x16,
    kProperty = 0x17,
    kMethodSemantics = 0x18,
    kMethodImpl = 0x19,
    kModuleRef = 0x1A,
    kTypeSpec = 0x1B,
    kImplMap = 0x1C,
    kFieldRVA = 0x1D,
    kEncLog = 0x1E,
    kEncMap = 0x1F,
    kAssembly = 0x20,
    kAssemblyProcessor = 0x21,
    kAssemblyOS = 0x22,
    kAssemblyRef = 0x23,
    kAssemblyRefProcessor = 0x24,
    kAssemblyRefOS = 0x25,
    kFile = 0x26,
    kExportedType = 0x27,
    kManifestResource = 0x28,
    kNestedClass = 0x29,
    kGenericParam = 0x2A,
    kMethodSpec = 0x2B,
    kGenericParamConstraint = 0x2C,
    kTableCount = 0x2D,
    kNoTable = 0xFF,
};

// Describes one column of a metadata table; target stays 0 for kinds that refer to no table.
struct Column
{
    ColumnKind kind;
    uint8_t target; // the table of kTable and kTableList, the coded index of kCoded
};

// The widest rows, those of Assembly and AssemblyRef, have nine columns. It also sizes the array
// of widths in CheckTables.
const int kMaxColumns = 9;

// Only the first columnCount entries count. The others are zero-filled and would read as
// kConstant2, so a count that is too high shifts every following cell and table.
struct TableSchema
{
    uint8_t columnCount;
    Column columns[kMaxColumns];
};

// One-letter builders that keep each table's schema below on a single line.
constexpr Column C2{kConstant2, 0};
constexpr Column C4{kConstant4, 0};
constexpr Column S{kString, 0};
constexpr Column G{kGuid, 0};
constexpr Column B{kBlob, 0};
constexpr Column T(uint8_t table)
{
    return Column{kTable, table};
}
constexpr Column L(uint8_t table)
{
    return Column{kTableList, table};
}
constexpr Column X(uint8_t coded)
{
    return Column{kCoded, coded};
}

// The columns of each table, in stored order.
const TableSchema kSchemas[kTableCount] = {
    {5, {C2, S, G, G, G}},                                       // Module
    {3, {X(kResolutionScope), S, S}},                            // TypeRef
    {6, {C4, S, S, X(kTypeDefOrRef), L(kField), L(kMethodDef)}}, // TypeDef
    {1, {T(kField)}},                                            // FieldPtr
    {3, {C2, S, B}},                                             // Field
    {1, {T(kMethodDef)}},                                        // MethodPtr
    {6, {C4, C2, C2, S, B, L(kParam)}},                          // MethodDef
    {1, {T(kParam)}},                                            // ParamPtr
    {3, {C2, C2, S}},                                            // Param
    {2, {T(kTypeDef), X(kTypeDefOrRef)}},                        // InterfaceImpl
    {3, {X(kMemberRefParent), S, B}},                            // MemberRef
    {3, {C2, X(kHasConstant), B}},                               // Constant (type byte and padding)
    {3, {X(kHasCustomAttribute), X(kCustomAttributeType), B}},   // CustomAttribute
    {2, {X(kHasFieldMarshal), B}},                               // FieldMarshal
    {3, {C2, X(kHasDeclSecurity), B}},                           // DeclSecurity
    {3, {C2, C4, T(kTypeDef)}},                                  // ClassLayout
    {2, {C4, T(kField)}},                                        // FieldLayout
    {1, {B}},                                                    // StandAloneSig
    {2, {T(kTypeDef), L(kEvent)}},                               // EventMap
    {1, {T(kEvent)}},                                            // EventPtr
    {3, {C2, S, X(kTypeDefOrRef)}},                              // Event
    {2, {T(kTypeDef), L(kProperty)}},                            // PropertyMap
    {1, {T(kProperty)}},                                         // PropertyPtr
    {3, {C2, S, B}},                                             // Property
    {3, {C2, T(kMethodDef), X(kHasSemantics)}},                  // MethodSemantics
    {3, {T(kTypeDef), X(kMethodDefOrRef), X(kMethodDefOrRef)}},  // MethodImpl
    {1, {S}},                                                    // ModuleRef
    {1, {B}},                                                    // TypeSpec
    {4, {C2, X(kMemberForwarded), S, T(kModuleRef)}},            // ImplMap
    {2, {C4, T(kField)}},                                        // FieldRVA
    {2, {C4, C4}},                                               // EncLog
    {1, {C4}},                                                   // EncMap
    {9, {C4, C2, C2, C2, C2, C4, B, S, S}},                      // Assembly
    {1, {C4}},                                                   // AssemblyProcessor
    {3, {C4, C4, C4}},                                           // AssemblyOS
    {9, {C2, C2, C2, C2, C4, B, S, S, B}},                       // AssemblyRef
    {2, {C4, T(kAssemblyRef)}},                                  // AssemblyRefProcessor
    {4, {C4, C4, C4, T(kAssemblyRef)}},                          // AssemblyRefOS
    {3, {C4, S, B}},                                             // File
    {5, {C4, C4, S, S, X(kImplementation)}},                     // ExportedType
    {4, {C4, C4, S, X(kImplementation)}},                        // ManifestResource
    {2, {T(kTypeDef), T(kTypeDef)}},                             // NestedClass
    {4, {C2, C2, X(kTypeOrMethodDef), S}},                       // GenericParam
    {2, {X(kMethodDefOrRef), B}},                                // MethodSpec
    {2, {T(kGenericParam), X(kTypeDefOrRef)}},                   // GenericParamConstraint
};

// A coded index packs a table choice into its low tagBits and a row number into the bits above.
// The tag is the position in tables.
struct CodedIndexSchema
{
    uint8_t tagBits;
    uint8_t tableCount;
    // Sized for the list of custom attribute parents. Its 5 tag bits could express 32 choices, and
    // tableCount is what refuses tags 22 to 31.
    uint8_t tables[22]; // kNoTable for a tag no table uses
};

// Order matters twice: rows follow CodedIndex, and the place of a table within its row is the tag
// stored in the image. The custom attribute constructor entry, for instance, accepts only tag 2
// (MethodDef) and tag 3 (MemberRef).
const CodedIndexSchema kCodedIndexes[kCodedIndexCount] = {
    {2, 3, {kTypeDef, kTypeRef, kTypeSpec}},
    {2, 3, {kField, kParam, kProperty}},
    {5, 22, {kMethodDef,        kField,        kTypeRef,
             kTypeDef,          kParam,        kInterfaceImpl,
             kMemberRef,        kModule,       kDeclSecurity,
             kProperty,         kEvent,        kStandAloneSig,
             kModuleRef,        kTypeSpec,     kAssembly,
             kAssemblyRef,      kFile,         kExportedType,
             kManifestResource, kGenericParam, kGenericParamConstraint,
             kMethodSpec}},
    {1, 2, {kField, kParam}},
    {2, 3, {kTypeDef, kMethodDef, kAssembly}},
    {3, 5, {kTypeDef, kTypeRef, kModuleRef, kMethodDef, kTypeSpec}},
    {1, 2, {kEvent, kProperty}},
    {1, 2, {kMethodDef, kMemberRef}},
    {1, 2, {kField, kMethodDef}},
    {2, 3, {kFile, kAssemblyRef, kExportedType}},
    {3, 5, {kNoTable, kNoTable, kMethodDef, kMemberRef, kNoTable}},
    {2, 4, {kModule, kModuleRef, kAssemblyRef, kTypeRef}},
    {1, 2, {kTypeDef, kMethodDef}},
};

// What follows an instruction's opcode.
enum OperandKind : uint8_t
{
    kInvalid,
    kNone,
    kInt8,
    kInt16,
    kInt32,
    kInt64,
    kShortBranch,
    kBranch,
    kSwitch,
    // CheckInstructions recognises token operands by the range from kMethodToken to kStringToken,
    // so these kinds must stay adjacent.
    kMethodToken,
    kFieldToken,
    kTypeToken,
    kAnyToken,
    kSignatureToken,
    kStringToken,
};

// Gives the operand's size in bytes. The default of 4 covers 32-bit constants, long branches and
// tokens. For kSwitch it is just the case count, and CheckInstructions replaces it with the size
// of the whole jump table.
uint64_t OperandSize(OperandKind kind)
{
    switch (kind)
    {
    case kInt8:
    case kShortBranch:
        return 1;
    case kInt16:
        return 2;
    case kInt64:
        return 8;
    case kNone:
    case kInvalid:
        return 0;
    default:
        return 4;
    }
}

// The operand of each opcode (two-byte opcodes as 0x100 | second byte); kInvalid for unused ones, the
// runtime's own internal opcodes among them.
OperandKind OperandOf(uint32_t opcode)
{
    // The pair FE 01 arrives as 0x101 and is looked up by its low byte, 0x01. Without the 0x100
    // mark it would be taken for the one-byte opcode 0x01.
    if (opcode >= 0x100)
    {
        switch (opcode & 0xFF)
        {
        case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x0F: case 0x11: case 0x13:
        case 0x14: case 0x17: case 0x18: case 0x1A: case 0x1D: case 0x1E:
            return kNone;
        case 0x06: case 0x07:
            return kMethodToken;
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E:
            return kInt16;
        case 0x12: case 0x19:
            return kInt8;
        case 0x15: case 0x16: case 0x1C:
            return kTypeToken;
        default:
            return kInvalid;
        }
    }
    // Opcodes without an operand: the next instruction starts on the very next byte. A wrong entry
    // here would put the decoding of the rest of the method out of step.
    if (opcode <= 0x0D || opcode == 0x14 || (opcode >= 0x15 && opcode <= 0x1E) || opcode == 0x25 ||
        opcode == 0x26 || opcode == 0x2A || (opcode >= 0x46 && opcode <= 0x6E) || opcode == 0x76 ||
        opcode == 0x7A || (opcode >= 0x82 && opcode <= 0x8B) || opcode == 0x8E || (opcode >= 0x90 && opcode <= 0xA2) ||
        (opcode >= 0xB3 && opcode <= 0xBA) || opcode == 0xC3 || (opcode >= 0xD1 && opcode <= 0xDC) ||
        opcode == 0xDF || opcode == 0xE0)
        return kNone;
    if ((opcode >= 0x0E && opcode <= 0x13) || opcode == 0x1F)
        return kInt8;
    // 0x22 and 0x23 load floating-point constants. Only the operand's length matters here, so they
    // share the integer kinds of 4 and 8 bytes.
    if (opcode == 0x20 || opcode == 0x22)
        return kInt32;
    if (opcode == 0x21 || opcode == 0x23)
        return kInt64;
    // The short branches 0x2B to 0x37 have long twins 0x0D higher, at 0x38 to 0x44. The two leave
    // instructions, 0xDE and 0xDD, join their groups separately.
    if ((opcode >= 0x2B && opcode <= 0x37) || opcode == 0xDE)
        return kShortBranch;
    if ((opcode >= 0x38 && opcode <= 0x44) || opcode == 0xDD)
        return kBranch;
    switch (opcode)
    {
    case 0x45:
        return kSwitch;
    case 0x27: case 0x28: case 0x6F: case 0x73:
        return kMethodToken;
    case 0x29:
        return kSignatureToken;
    case 0x72:
        return kStringToken;
    case 0x7B: case 0x7C: case 0x7D: case 0x7E: case 0x7F: case 0x80:
        return kFieldToken;
    case 0x70: case 0x71: case 0x74: case 0x75: case 0x79: case 0x81: case 0x8C: case 0x8D: case 0x8F: case 0xA3:
    case 0xA4: case 0xA5: case 0xC2: case 0xC6:
        return kTypeToken;
    // ldtoken can load a handle to a type, a field or a method, so its token may name any of those
    // tables.
    case 0xD0:
        return kAnyToken;
    default:
        return kInvalid;
    }
}

// The part of a section header needed to turn a relative virtual address into a file offset. The
// virtual size is left out because MapRVA accepts just the bytes stored in the file.
struct Section
{
    uint32_t virtualAddress;
    uint32_t rawSize;
    uint32_t rawOffset;
};

// Holds the state of one walk over one image. It borrows the bytes, the reason string and the
// output lists, which must all outlive Check. Sections are appended without clearing, so use a new
// object for each image.
class ImageChecker
{
public:
    ImageChecker(const uint8_t* data, size_t size, std::string* reason)
        : m_Data(data), m_Size(size), m_Reason(reason)
    {
    }

    // Check then also lists each method's instructions.
    void RecordMethodsInto(std::vector<AssemblyMethodCode>* methods) { m_Methods = methods; }
    // Check then also lists where each field's signature starts.
    void RecordFieldSignaturesInto(std::vector<size_t>* offsets) { m_FieldSignatures = offsets; }

    // The order is a chain of dependencies: the sections locate the metadata, the metadata root
    // locates the heaps, the heaps and row counts give the table layout, and signatures and bodies
    // are found through the tables. Short-circuiting keeps a stage from running on offsets that an
    // earlier one didn't establish.
    bool Check()
    {
        return CheckPE() && CheckCLIHeader() && CheckMetadataRoot() && CheckTables() && CheckSignatures() &&
               CheckMethodBodies();
    }

private:
    // Returns false so that a caller can report and leave in one statement. Callers return at
    // once, so the first reason is the one that remains.
    bool Fail(const char* what)
    {
        if (m_Reason != nullptr)
            *m_Reason = what;
        return false;
    }

    // Written as a subtraction so that a huge count can't wrap around. With 100 bytes, offset 90
    // and count 20, the test is 20 <= 10 and fails. The offset is compared first because m_Size -
    // offset would otherwise underflow.
    bool Has(uint64_t offset, uint64_t count) const { return offset <= m_Size && count <= m_Size - offset; }
    // Reads little-endian, byte by byte, so the offset needs no alignment. It does no range check:
    // the caller must already have proved the bytes present through Has, MapRVA or a stream's
    // bounds.
    uint16_t U16(uint64_t offset) const
    {
        return static_cast<uint16_t>(m_Data[offset] | (m_Data[offset + 1] << 8));
    }
    // Same precondition as U16. The bytes are widened to unsigned before shifting, since a byte of
    // 0x80 or more shifted by 24 as an int would reach the sign bit.
    uint32_t U32(uint64_t offset) const
    {
        return static_cast<uint32_t>(m_Data[offset]) | (static_cast<uint32_t>(m_Data[offset + 1]) << 8) |
               (static_cast<uint32_t>(m_Data[offset + 2]) << 16) |
               (static_cast<uint32_t>(m_Data[offset + 3]) << 24);
    }

    // The file offset of count bytes at the relative virtual address, all inside one section's raw data.
    bool MapRVA(uint32_t rva, uint64_t count, uint64_t& offset) const
    {
        // For a section at address 0x2000 with 0x400 raw bytes at file offset 0x200, address
        // 0x2010 maps to 0x210. Asking for 16 bytes at 0x23F8 fails, because only 8 are left in
        // that section.
        for (const Section& section : m_Sections)
        {
            // Also keeps the subtraction below from going negative.
            if (rva < section.virtualAddress)
                continue;
            const uint64_t within = static_cast<uint64_t>(rva) - section.virtualAddress;
            // A section that doesn't fit is passed over, since a later one may still hold the
            // range. The address itself must lie inside the raw data even when count is 0.
            if (within >= section.rawSize || count > section.rawSize - within)
                continue;
            offset = section.rawOffset + within;
            return true;
        }
        return false;
    }

    // Follows the header chain from the DOS header to the section table, keeping the CLI header's
    // address and size and the list of sections. Each header is range-checked before the fields
    // that lead to the next are read.
    bool CheckPE()
    {
        // 0x40 bytes is the whole DOS header, including the offset of the PE header read from 0x3C
        // below.
        if (!Has(0, 0x40) || m_Data[0] != 'M' || m_Data[1] != 'Z')
            return Fail("no DOS header");
        const uint64_t pe = U32(0x3C);
        // 24 bytes are the 4-byte signature plus the 20-byte file header, which covers the reads
        // at pe + 6 and pe + 20.
        if (!Has(pe, 24) || std::memcmp(m_Data + pe, "PE\0\0", 4) != 0)
            return Fail("no PE signature");
        const uint16_t sectionCount = U16(pe + 6);
        const uint16_t optionalSize = U16(pe + 20);
        const uint64_t optional = pe + 24;
        if (!Has(optional, optionalSize) || optionalSize < 2)
            return Fail("optional header outside the file");
        const uint16_t magic = U16(optional);
        // The directory count sits at 92 in a PE32 header (magic 0x10B) and at 108 in a PE32+
        // header (0x20B), whose address fields are wider. Zero marks any other magic, which the
        // next test refuses.
        const uint64_t directoryCountAt = magic == 0x10B ? 92 : magic == 0x20B ? 108 : 0;
        if (directoryCountAt == 0 || optionalSize < directoryCountAt + 4)
            return Fail("unknown optional header");
        const uint32_t directoryCount = U32(optional + directoryCountAt);
        const uint64_t directories = optional + directoryCountAt + 4;
        // The CLI header is directory 14, counted from 0, so fifteen entries of 8 bytes must be
        // present. For PE32 that means an optional header of at least 92 + 4 + 120 = 216 bytes.
        if (directoryCount < 15 || directories + 15 * 8 > optional + optionalSize)
            return Fail("no CLI header directory");
        m_CLIHeaderRVA = U32(directories + 14 * 8);
        m_CLIHeaderSize = U32(directories + 14 * 8 + 4);
        const uint64_t sections = optional + optionalSize;
        if (sectionCount == 0 || !Has(sections, static_cast<uint64_t>(sectionCount) * 40))
            return Fail("section table outside the file");
        for (uint16_t i = 0; i < sectionCount; ++i)
        {
            const uint64_t header = sections + static_cast<uint64_t>(i) * 40;
            Section section;
            section.virtualAddress = U32(header + 12);
            section.rawSize = U32(header + 16);
            section.rawOffset = U32(header + 20);
            // Because of this test, any offset MapRVA returns, with the count it was asked for,
            // lies inside the file. Callers then read there without calling Has.
            if (!Has(section.rawOffset, section.rawSize))
                return Fail("section data outside the file");
            m_Sections.push_back(section);
        }
        return true;
    }

    bool CheckCLIHeader()
    {
        uint64_t header = 0;
        // 72 bytes is the size of the standard CLI header, so the fixed offsets read below are
        // covered.
        if (m_CLIHeaderSize < 72 || !MapRVA(m_CLIHeaderRVA, 72, header))
            return Fail("CLI header outside the file");
        const uint32_t metadataRVA = U32(header + 8);
        m_MetadataSize = U32(header + 12);
        // The metadata must lie whole within one section. From here on, anything within
        // m_MetadataSize of m_Metadata can be read. The minimum of 16 covers the root's fixed
        // fields up to the version length.
        if (m_MetadataSize < 16 || !MapRVA(metadataRVA, m_MetadataSize, m_Metadata))
            return Fail("metadata outside the file");
        // The resources and strong-name signature the runtime reads when they are named.
        for (uint64_t directory = header + 24; directory <= header + 32; directory += 8)
        {
            uint64_t ignored = 0;
            const uint32_t rva = U32(directory);
            const uint32_t size = U32(directory + 4);
            // A zero address means the directory is absent. Only the success of the mapping
            // matters, so the resulting offset is dropped.
            if (rva != 0 && !MapRVA(rva, size, ignored))
                return Fail("CLI data directory outside the file");
        }
        return true;
    }

    // Reads the version string's length, then walks the stream headers and notes where each known
    // heap lies. Streams with other names are range-checked and passed over. If a name occurs
    // twice, the later header replaces the earlier one.
    bool CheckMetadataRoot()
    {
        const uint64_t end = m_Metadata + m_MetadataSize;
        // The little-endian value of the bytes 'BSJB', which open every metadata root.
        if (U32(m_Metadata) != 0x424A5342)
            return Fail("no metadata signature");
        const uint32_t versionLength = U32(m_Metadata + 12);
        if (versionLength > 255)
            return Fail("metadata version too long");
        uint64_t at = m_Metadata + 16 + versionLength;
        // Two bytes of flags and two of stream count follow the version string, so four bytes must
        // remain.
        if (at + 4 > end)
            return Fail("metadata root outside the metadata");
        const uint16_t streamCount = U16(at + 2);
        at += 4;
        bool haveTables = false;
        for (uint16_t i = 0; i < streamCount; ++i)
        {
            if (at + 8 > end)
                return Fail("stream header outside the metadata");
            const uint32_t offset = U32(at);
            const uint32_t size = U32(at + 4);
            at += 8;
            const uint64_t name = at;
            // Stops at the terminator, at the end of the metadata or after 32 characters,
            // whichever comes first. The test after the loop tells the first case from the others,
            // and checks at against end before it reads the byte.
            while (at < end && at - name < 32 && m_Data[at] != 0)
                ++at;
            if (at >= end || m_Data[at] != 0)
                return Fail("stream name outside the metadata");
            const std::string streamName(reinterpret_cast<const char*>(m_Data + name), at - name);
            // Steps over the name, its terminator and the padding to a multiple of 4. "#~" takes
            // (2 + 4) & ~3 = 4 bytes, "#Blob" takes 8 and "#Strings" takes 12.
            at = name + ((at - name + 1 + 3) & ~uint64_t(3));
            if (offset > m_MetadataSize || size > m_MetadataSize - offset)
                return Fail("stream outside the metadata");
            const uint64_t start = m_Metadata + offset;
            // Both names for the table stream lead to the same parsing. The Ptr tables in the
            // schema belong to the uncompressed "#-" form.
            if (streamName == "#~" || streamName == "#-")
            {
                m_TablesAt = start;
                m_TablesSize = size;
                haveTables = true;
            }
            else if (streamName == "#Strings")
            {
                m_StringsAt = start;
                m_StringsSize = size;
            }
            else if (streamName == "#Blob")
            {
                m_BlobAt = start;
                m_BlobSize = size;
            }
            else if (streamName == "#GUID")
                m_GuidCount = size / 16;
            else if (streamName == "#US")
            {
                m_UserStringsAt = start;
                m_UserStringsSize = size;
            }
        }
        // Only the tables are required. A missing heap keeps its size of 0, so later checks accept
        // nothing but index 0 into it, and for user strings nothing at all.
        if (!haveTables)
            return Fail("no metadata tables");
        // Every string index must meet a terminator inside the heap.
        if (m_StringsSize != 0 && m_Data[m_StringsAt + m_StringsSize - 1] != 0)
            return Fail("string heap not terminated");
        return true;
    }

    // Serves for any cell, constants included, as each is either 2 or 4 bytes wide.
    uint32_t ReadIndex(uint64_t at, int width) const { return width == 2 ? U16(at) : U32(at); }

    // Valid only once the row counts have been read. A table of 65535 rows is still indexed with 2
    // bytes, one of 65536 with 4.
    int TableIndexWidth(uint8_t table) const { return m_Rows[table] < 0x10000 ? 2 : 4; }

    // The tag bits reduce the room for rows, and the largest of the possible tables decides for
    // all of them. With 2 tag bits the limit is 1 << 14: 16383 rows still fit in 2 bytes, 16384
    // need 4.
    int CodedIndexWidth(uint8_t coded) const
    {
        const CodedIndexSchema& schema = kCodedIndexes[coded];
        uint32_t largest = 0;
        for (uint8_t i = 0; i < schema.tableCount; ++i)
            if (schema.tables[i] != kNoTable && m_Rows[schema.tables[i]] > largest)
                largest = m_Rows[schema.tables[i]];
        return largest < (1u << (16 - schema.tagBits)) ? 2 : 4;
    }

    // Depends on the heap flags and on the row counts of other tables, so CheckTables must have
    // read all the counts before the first call.
    int ColumnWidth(const Column& column) const
    {
        switch (column.kind)
        {
        case kConstant2:
            return 2;
        case kConstant4:
            return 4;
        case kString:
            return m_WideStrings ? 4 : 2;
        case kGuid:
            return m_WideGuids ? 4 : 2;
        case kBlob:
            return m_WideBlobs ? 4 : 2;
        case kTable:
        case kTableList:
            return TableIndexWidth(column.target);
        case kCoded:
            return CodedIndexWidth(column.target);
        }
        return 4;
    }

    // Accepts index 0 as the empty blob; otherwise the length prefix and the bytes it announces
    // must fit in the heap. The prefix takes 1, 2 or 4 bytes depending on its top bits: 80 90 is a
    // 2-byte prefix for (0 << 8) | 0x90 = 144 bytes. Blob relies on this having passed.
    bool CheckBlob(uint32_t index) const
    {
        if (index == 0)
            return true;
        if (index >= m_BlobSize)
            return false;
        const uint64_t at = m_BlobAt + index;
        const uint64_t left = m_BlobSize - index;
        const uint8_t first = m_Data[at];
        uint64_t header = 0;
        uint64_t length = 0;
        if ((first & 0x80) == 0)
        {
            header = 1;
            length = first;
        }
        else if ((first & 0xC0) == 0x80)
        {
            header = 2;
            // The rest of a longer prefix is read only after it's known to be in the heap.
            if (left < 2)
                return false;
            length = (static_cast<uint64_t>(first & 0x3F) << 8) | m_Data[at + 1];
        }
        else if ((first & 0xE0) == 0xC0)
        {
            header = 4;
            if (left < 4)
                return false;
            length = (static_cast<uint64_t>(first & 0x1F) << 24) |
                     (static_cast<uint64_t>(m_Data[at + 1]) << 16) |
                     (static_cast<uint64_t>(m_Data[at + 2]) << 8) | m_Data[at + 3];
        }
        else
            return false;
        return header + length <= left;
    }

    // Decides whether a cell may hold this value. Zero passes as "no reference", except in a coded
    // index whose tag 0 stands for no table.
    bool CheckValue(const Column& column, uint32_t value) const
    {
        switch (column.kind)
        {
        case kConstant2:
        case kConstant4:
            return true;
        case kString:
            return value == 0 || value < m_StringsSize;
        case kGuid:
            return value <= m_GuidCount;
        case kBlob:
            return CheckBlob(value);
        case kTable:
            return value <= m_Rows[column.target];
        case kTableList:
            // One past the last row is how a row says that its run is empty at the end: with 10
            // fields, a type without fields may store 11.
            return static_cast<uint64_t>(value) <= static_cast<uint64_t>(m_Rows[column.target]) + 1;
        case kCoded:
        {
            const CodedIndexSchema& schema = kCodedIndexes[column.target];
            // With 2 tag bits, the value 0x0D (binary 1101) splits into tag 1 and row 3.
            const uint32_t tag = value & ((1u << schema.tagBits) - 1);
            const uint32_t row = value >> schema.tagBits;
            // The tag must be proved first, since it indexes tables and then m_Rows.
            if (tag >= schema.tableCount || schema.tables[tag] == kNoTable)
                return false;
            return row <= m_Rows[schema.tables[tag]];
        }
        }
        return false;
    }

    // Works in two passes, because the width of an index depends on the size of the table it
    // points to, which may come later. The first pass reads all row counts; the second lays the
    // tables end to end, records where each starts and checks its cells.
    bool CheckTables()
    {
        // The fixed header takes 24 bytes; the heap size flags at 6 and the mask of present tables
        // at 8 are the parts used here.
        if (m_TablesSize < 24)
            return Fail("table header outside the stream");
        const uint64_t end = m_TablesAt + m_TablesSize;
        const uint8_t heapSizes = m_Data[m_TablesAt + 6];
        m_WideStrings = (heapSizes & 0x01) != 0;
        m_WideGuids = (heapSizes & 0x02) != 0;
        m_WideBlobs = (heapSizes & 0x04) != 0;
        const uint64_t valid =
            static_cast<uint64_t>(U32(m_TablesAt + 8)) | (static_cast<uint64_t>(U32(m_TablesAt + 12)) << 32);
        // A table without a schema has an unknown row size, so the position of whatever follows
        // couldn't be worked out.
        if ((valid >> kTableCount) != 0)
            return Fail("unknown metadata table");
        uint64_t at = m_TablesAt + 24;
        for (int table = 0; table < kTableCount; ++table)
        {
            // An absent table counts as having no rows. It then takes no space in the second pass,
            // and references to it must be 0.
            m_Rows[table] = 0;
            if (((valid >> table) & 1) == 0)
                continue;
            if (at + 4 > end)
                return Fail("row counts outside the stream");
            m_Rows[table] = U32(at);
            // A row index has 24 bits in a metadata token.
            if (m_Rows[table] > 0xFFFFFF)
                return Fail("too many rows");
            at += 4;
        }
        // This flag announces four extra bytes between the row counts and the first table.
        // Skipping them may carry at beyond end, which the loop below catches.
        if ((heapSizes & 0x40) != 0)
            at += 4;
        for (int table = 0; table < kTableCount; ++table)
        {
            const TableSchema& schema = kSchemas[table];
            int widths[kMaxColumns];
            uint64_t rowSize = 0;
            for (int c = 0; c < schema.columnCount; ++c)
            {
                widths[c] = ColumnWidth(schema.columns[c]);
                rowSize += static_cast<uint64_t>(widths[c]);
            }
            // At most 9 columns of 4 bytes and 0xFFFFFF rows, so the 64-bit product can't
            // overflow.
            const uint64_t tableSize = rowSize * m_Rows[table];
            // at > end is tested first because end - at would wrap around otherwise.
            if (at > end || tableSize > end - at)
                return Fail("table rows outside the stream");
            // Cell and CheckMethodBodies find rows through these two values.
            m_TableAt[table] = at;
            m_RowSize[table] = rowSize;
            for (uint32_t row = 0; row < m_Rows[table]; ++row)
            {
                uint64_t cell = at + row * rowSize;
                for (int c = 0; c < schema.columnCount; ++c)
                {
                    if (!CheckValue(schema.columns[c], ReadIndex(cell, widths[c])))
                        return Fail("table cell out of range");
                    cell += static_cast<uint64_t>(widths[c]);
                }
            }
            at += tableSize;
        }
        if (m_Rows[kModule] == 0)
            return Fail("no module row");
        return true;
    }

    // A blob-style length prefix at the heap offset, with its bytes inside the heap.
    bool CheckHeapEntry(uint64_t heapAt, uint64_t heapSize, uint32_t index) const
    {
        // Unlike CheckBlob, this refuses index 0: an instruction that loads a string must name an
        // entry.
        if (index == 0 || index >= heapSize)
            return false;
        const uint64_t at = heapAt + index;
        const uint64_t left = heapSize - index;
        const uint8_t first = m_Data[at];
        uint64_t header = 0;
        uint64_t length = 0;
        if ((first & 0x80) == 0)
        {
            header = 1;
            length = first;
        }
        else if ((first & 0xC0) == 0x80 && left >= 2)
        {
            header = 2;
            length = (static_cast<uint64_t>(first & 0x3F) << 8) | m_Data[at + 1];
        }
        else if ((first & 0xE0) == 0xC0 && left >= 4)
        {
            header = 4;
            length = (static_cast<uint64_t>(first & 0x1F) << 24) | (static_cast<uint64_t>(m_Data[at + 1]) << 16) |
                     (static_cast<uint64_t>(m_Data[at + 2]) << 8) | m_Data[at + 3];
        }
        else
            return false;
        return header + length <= left;
    }

    // A token naming an existing row of one of the tables the instruction may name.
    bool CheckToken(uint32_t token, OperandKind kind) const
    {
        // A token holds the table in its high byte and a row counted from 1 below it: 0x06000003
        // is row 3 of MethodDef. For a string literal the high byte is 0x70 and the rest is an
        // offset into the user string heap, not a row.
        const uint8_t table = static_cast<uint8_t>(token >> 24);
        const uint32_t row = token & 0xFFFFFF;
        if (kind == kStringToken)
            return table == 0x70 && CheckHeapEntry(m_UserStringsAt, m_UserStringsSize, row);
        bool allowed = false;
        switch (kind)
        {
        case kMethodToken:
            allowed = table == kMethodDef || table == kMemberRef || table == kMethodSpec;
            break;
        case kFieldToken:
            allowed = table == kField || table == kMemberRef;
            break;
        case kTypeToken:
            allowed = table == kTypeDef || table == kTypeRef || table == kTypeSpec;
            break;
        case kAnyToken:
            allowed = table == kTypeDef || table == kTypeRef || table == kTypeSpec || table == kField ||
                      table == kMethodDef || table == kMemberRef || table == kMethodSpec;
            break;
        case kSignatureToken:
            allowed = table == kStandAloneSig;
            break;
        default:
            break;
        }
        // allowed comes first because it also proves that table is a valid index into m_Rows,
        // which an arbitrary high byte need not be.
        return allowed && row != 0 && row <= m_Rows[table];
    }

    // Answers for the body last passed to CheckInstructions. An offset into the middle of an
    // instruction gives false, and so does codeSize itself, so callers that accept the end of the
    // code test for it separately.
    bool IsInstructionStart(uint64_t offset, uint32_t codeSize) const
    {
        return offset < codeSize && m_InstructionStarts[offset] != 0;
    }

    // Every instruction of the code decodes, its operands lie inside the code, its tokens name existing rows
    // of the tables it may name, and every branch lands on an instruction of the same body.
    bool CheckInstructions(uint64_t code, uint32_t codeSize)
    {
        // Both vectors are reused from method to method, and marks left from an earlier body would
        // make wrong branch targets look right.
        m_InstructionStarts.assign(codeSize, 0);
        m_BranchTargets.clear();
        uint64_t at = 0;
        // Decodes in a straight line from the first byte, so every byte of the body must belong to
        // some instruction, whether or not it can be reached.
        while (at < codeSize)
        {
            m_InstructionStarts[at] = 1;
            uint32_t opcode = m_Data[code + at];
            uint64_t length = 1;
            // 0xFE introduces a two-byte opcode, so a second byte must exist before it is read.
            if (opcode == 0xFE)
            {
                if (at + 1 >= codeSize)
                    return Fail("instruction past the end of its method");
                opcode = 0x100 | m_Data[code + at + 1];
                length = 2;
            }
            const OperandKind kind = OperandOf(opcode);
            if (kind == kInvalid)
                return Fail("unknown instruction in a method");
            const uint64_t operandAt = at + length;
            uint64_t operandSize = OperandSize(kind);
            if (kind == kSwitch)
            {
                if (operandAt + 4 > codeSize)
                    return Fail("instruction past the end of its method");
                const uint64_t cases = U32(code + operandAt);
                // Compares by division to keep the count in bounds before it is used. With 20
                // bytes of code and the operand at 1, (20 - 1 - 4) / 4 allows 3 cases.
                if (cases > (codeSize - operandAt - 4) / 4)
                    return Fail("switch table past the end of its method");
                operandSize = 4 + cases * 4;
            }
            if (operandAt + operandSize > codeSize)
                return Fail("instruction past the end of its method");
            const uint64_t next = operandAt + operandSize;
            if (kind == kShortBranch || kind == kBranch)
            {
                // Offsets are signed and count from the next instruction. A short branch at 4 with
                // operand 0xFE has next = 6 and delta = -2, so it targets itself at 4.
                const int64_t delta = kind == kShortBranch ? static_cast<int8_t>(m_Data[code + operandAt])
                                                           : static_cast<int32_t>(U32(code + operandAt));
                // Kept for later, because a forward branch points at an instruction that hasn't
                // been marked yet.
                m_BranchTargets.push_back(static_cast<int64_t>(next) + delta);
            }
            else if (kind == kSwitch)
            {
                // Switch offsets count from the end of the whole jump table, which is what next
                // holds here.
                const uint64_t cases = U32(code + operandAt);
                for (uint64_t c = 0; c < cases; ++c)
                    m_BranchTargets.push_back(static_cast<int64_t>(next) +
                                              static_cast<int32_t>(U32(code + operandAt + 4 + c * 4)));
            }
            else if (kind >= kMethodToken && kind <= kStringToken)
            {
                if (!CheckToken(U32(code + operandAt), kind))
                    return Fail("bad token in a method");
            }
            at = next;
        }
        // All instruction starts are known by now. The sign is tested before the cast, which would
        // turn a negative target into a huge offset.
        for (int64_t target : m_BranchTargets)
            if (target < 0 || !IsInstructionStart(static_cast<uint64_t>(target), codeSize))
                return Fail("branch outside its method's instructions");
        return true;
    }

    // The exception clauses after a fat body: inside the section, their ranges on the body's instructions.
    bool CheckExtraSections(uint32_t rva, uint64_t codeEnd, uint32_t codeSize)
    {
        // Sections start on a 4-byte boundary after the code.
        uint64_t sectionRva = (static_cast<uint64_t>(rva) + codeEnd + 3) & ~uint64_t(3);
        // Each round handles one section, and bit 0x80 of its kind byte asks for another. The
        // address grows by at least 4 each time, and the cap bounds the length of the chain.
        for (int count = 0; count < 1024; ++count)
        {
            uint64_t at = 0;
            // The address is kept in 64 bits and compared before narrowing, so it can't wrap
            // around to a low address that happens to map.
            if (sectionRva > UINT32_MAX || !MapRVA(static_cast<uint32_t>(sectionRva), 4, at))
                return Fail("method data section outside the file");
            const uint8_t kind = m_Data[at];
            const bool fat = (kind & 0x40) != 0;
            // The fat form stores a 3-byte little-endian size, the small form a single byte. Both
            // sizes include the section's 4-byte header.
            const uint64_t dataSize = fat ? (static_cast<uint64_t>(m_Data[at + 1]) |
                                             (static_cast<uint64_t>(m_Data[at + 2]) << 8) |
                                             (static_cast<uint64_t>(m_Data[at + 3]) << 16))
                                          : m_Data[at + 1];
            // Masks off the fat and more-sections bits; what remains must say that this is an
            // exception table.
            if ((kind & 0x3F) != 0x01 || dataSize < 4)
                return Fail("unknown method data section");
            // Maps again with the full size, as the first mapping covered just the header.
            if (!MapRVA(static_cast<uint32_t>(sectionRva), dataSize, at))
                return Fail("method data section outside the file");
            const uint64_t clauseSize = fat ? 24 : 12;
            // A small section of 28 bytes holds (28 - 4) / 12 = 2 clauses.
            const uint64_t clauses = (dataSize - 4) / clauseSize;
            for (uint64_t c = 0; c < clauses; ++c)
            {
                const uint64_t clause = at + 4 + c * clauseSize;
                uint32_t flags, tryStart, tryLength, handlerStart, handlerLength, extra;
                if (fat)
                {
                    flags = U32(clause);
                    tryStart = U32(clause + 4);
                    tryLength = U32(clause + 8);
                    handlerStart = U32(clause + 12);
                    handlerLength = U32(clause + 16);
                    extra = U32(clause + 20);
                }
                else
                {
                    // The small layout is packed: the handler's start is a 2-byte value at the odd
                    // offset 5, right after the 1-byte length of the try range.
                    flags = U16(clause);
                    tryStart = U16(clause + 2);
                    tryLength = m_Data[clause + 4];
                    handlerStart = U16(clause + 5);
                    handlerLength = m_Data[clause + 7];
                    extra = U32(clause + 8);
                }
                // Summed in 64 bits, since two 32-bit fields could wrap around to an end that
                // looks valid.
                const uint64_t tryEnd = static_cast<uint64_t>(tryStart) + tryLength;
                const uint64_t handlerEnd = static_cast<uint64_t>(handlerStart) + handlerLength;
                // Starts must be instructions. Ends are exclusive, so they may also equal
                // codeSize, when a range reaches the end of the method. Empty ranges are refused.
                const bool rangesOk = tryLength != 0 && handlerLength != 0 && IsInstructionStart(tryStart, codeSize) &&
                                      IsInstructionStart(handlerStart, codeSize) &&
                                      (tryEnd == codeSize || IsInstructionStart(tryEnd, codeSize)) &&
                                      (handlerEnd == codeSize || IsInstructionStart(handlerEnd, codeSize));
                if (!rangesOk)
                    return Fail("exception clause outside its method's instructions");
                // The meaning of extra depends on flags: a catch clause (0) stores the token of
                // the caught type, a filter clause (1) the offset of the filter's code. For
                // finally (2) and fault (4) it isn't looked at.
                if (flags == 0 && !CheckToken(extra, kTypeToken))
                    return Fail("bad token in an exception clause");
                if (flags == 1 && !IsInstructionStart(extra, codeSize))
                    return Fail("exception filter outside its method's instructions");
                if (flags != 0 && flags != 1 && flags != 2 && flags != 4)
                    return Fail("unknown exception clause");
            }
            if ((kind & 0x80) == 0)
                return true;
            // The next section starts at the next multiple of 4: a section of 30 bytes at 0x2040
            // ends at 0x205E, so the following one is at 0x2060.
            sectionRva = (sectionRva + dataSize + 3) & ~uint64_t(3);
        }
        return Fail("too many method data sections");
    }

    // The value of a cell of a table row.
    uint32_t Cell(uint8_t table, uint32_t row, int column) const
    {
        // Rows count from 0 here, while tokens and table cells count from 1. Works only after
        // CheckTables has recorded the layout, and the caller must keep row below m_Rows[table].
        const TableSchema& schema = kSchemas[table];
        uint64_t at = m_TableAt[table] + static_cast<uint64_t>(row) * m_RowSize[table];
        for (int c = 0; c < column; ++c)
            at += static_cast<uint64_t>(ColumnWidth(schema.columns[c]));
        return ReadIndex(at, ColumnWidth(schema.columns[column]));
    }

    // A cursor over one signature blob; every read stays inside it.
    struct Signature
    {
        // File offset of the next unread byte. The parsing functions take the cursor by reference
        // and move it, so each continues where the previous one stopped.
        uint64_t at;
        uint64_t end;
    };

    bool Byte(Signature& sig, uint8_t& value) const
    {
        if (sig.at >= sig.end)
            return false;
        value = m_Data[sig.at++];
        return true;
    }

    // Looks ahead without moving, for places where the next byte may belong to an optional part or
    // decides which parser to run.
    bool Peek(const Signature& sig, uint8_t& value) const
    {
        if (sig.at >= sig.end)
            return false;
        value = m_Data[sig.at];
        return true;
    }

    // Reads a number in the 1, 2 or 4-byte form that blob lengths also use: 81 02 gives (1 << 8) |
    // 2 = 258. After a failure the cursor may have moved, so callers give up instead of trying
    // another reading.
    bool Compressed(Signature& sig, uint32_t& value) const
    {
        uint8_t first = 0;
        if (!Byte(sig, first))
            return false;
        if ((first & 0x80) == 0)
        {
            value = first;
            return true;
        }
        int more = (first & 0xC0) == 0x80 ? 1 : (first & 0xE0) == 0xC0 ? 3 : -1;
        if (more < 0 || sig.end - sig.at < static_cast<uint64_t>(more))
            return false;
        value = first & (more == 1 ? 0x3Fu : 0x1Fu);
        for (int i = 0; i < more; ++i)
            value = (value << 8) | m_Data[sig.at++];
        return true;
    }

    // A type named by a signature: a TypeDef, TypeRef or TypeSpec row that exists.
    bool TypeName(Signature& sig) const
    {
        uint32_t coded = 0;
        if (!Compressed(sig, coded))
            return false;
        // The tag order matches the TypeDefOrRef coded index. The value 0x49 has tag 1 and row 18,
        // so it names TypeRef row 18. Row 0 is refused: unlike in a table cell, a type is required
        // here.
        static const uint8_t kTables[3] = {kTypeDef, kTypeRef, kTypeSpec};
        const uint32_t tag = coded & 3;
        const uint32_t row = coded >> 2;
        return tag < 3 && row != 0 && row <= m_Rows[kTables[tag]];
    }

    // Consumes any number of modifiers, including none. Peeking leaves the first byte of the real
    // type for Type to read.
    bool CustomModifiers(Signature& sig) const
    {
        uint8_t next = 0;
        while (Peek(sig, next) && (next == 0x1F || next == 0x20))
        {
            ++sig.at;
            if (!TypeName(sig))
                return false;
        }
        return true;
    }

    // Recursive descent over one type: the element byte says what follows, and nested types call
    // back in with a greater depth. MethodSignature takes part in the recursion through function
    // pointers.
    bool Type(Signature& sig, int depth) const
    {
        // A pointer to a pointer costs one byte per level, so without a limit a long blob could
        // use up the stack.
        if (depth > 64)
            return false;
        uint8_t element = 0;
        if (!Byte(sig, element))
            return false;
        uint32_t count = 0;
        switch (element)
        {
        case 0x01: // void, of a return, pointer or local
        case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08:
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: // primitives and string
        case 0x16: // typed reference
        case 0x18: case 0x19: case 0x1C: // native ints, object
            return true;
        case 0x0F: // pointer
        case 0x1D: // single-dimension array
            return CustomModifiers(sig) && Type(sig, depth + 1);
        case 0x10: // by reference
        case 0x45: // pinned local
            return Type(sig, depth + 1);
        case 0x1F: // required and optional modifiers before a type
        case 0x20:
            return TypeName(sig) && Type(sig, depth + 1);
        case 0x11: // value type
        case 0x12: // class
            return TypeName(sig);
        case 0x13: // generic parameter of the type or of the method
        case 0x1E:
            return Compressed(sig, count);
        case 0x14: // array with rank, sizes and lower bounds
        {
            // After the element type come the rank, a list of sizes and a list of lower bounds,
            // neither longer than the rank. A two-dimensional int array without bounds is 14 08 02
            // 00 00.
            uint32_t rank = 0;
            if (!Type(sig, depth + 1) || !Compressed(sig, rank) || rank == 0)
                return false;
            for (int list = 0; list < 2; ++list)
            {
                if (!Compressed(sig, count) || count > rank)
                    return false;
                for (uint32_t i = 0; i < count; ++i)
                {
                    uint32_t bound = 0;
                    if (!Compressed(sig, bound))
                        return false;
                }
            }
            return true;
        }
        case 0x15: // generic instance
        {
            // Layout: class or value type marker, generic type, argument count, arguments. For
            // example, 15 12 05 01 08 is the class in TypeRef row 1 instantiated over int.
            uint8_t kind = 0;
            if (!Byte(sig, kind) || (kind != 0x11 && kind != 0x12) || !TypeName(sig) || !Compressed(sig, count) ||
                count == 0)
                return false;
            for (uint32_t i = 0; i < count; ++i)
                if (!Type(sig, depth + 1))
                    return false;
            return true;
        }
        case 0x1B: // function pointer
            return MethodSignature(sig, depth + 1);
        default:
            return false;
        }
    }

    // A method's or a property's calling convention, parameter count, return type and parameters.
    bool MethodSignature(Signature& sig, int depth) const
    {
        // As an example, 20 01 01 08 is an instance method with one parameter, returning void and
        // taking an int. The low four bits hold the kind, where 0x08 marks a property; bit 0x10
        // announces a count of generic parameters before the parameter count.
        uint8_t convention = 0;
        if (!Byte(sig, convention) || (convention & 0x80) != 0)
            return false;
        const uint8_t kind = convention & 0x0F;
        if (kind > 0x05 && kind != 0x08)
            return false;
        uint32_t count = 0;
        if ((convention & 0x10) != 0 && (!Compressed(sig, count) || count == 0))
            return false;
        uint32_t parameters = 0;
        // A parameter takes at least one byte, so a count above the bytes left is refused before
        // the loop starts.
        if (!Compressed(sig, parameters) || parameters > sig.end - sig.at)
            return false;
        if (!CustomModifiers(sig) || !Type(sig, depth + 1))
            return false;
        for (uint32_t i = 0; i < parameters; ++i)
        {
            uint8_t next = 0;
            // The sentinel before the optional arguments of a call site.
            if (Peek(sig, next) && next == 0x41)
                ++sig.at;
            if (!CustomModifiers(sig) || !Type(sig, depth + 1))
                return false;
        }
        return true;
    }

    // The marker 0x06 and then one type: 06 08 is a field of type int.
    bool FieldSignature(Signature& sig) const
    {
        uint8_t first = 0;
        return Byte(sig, first) && first == 0x06 && CustomModifiers(sig) && Type(sig, 0);
    }

    // The marker 0x07, a count and that many types. As with parameters, each local needs at least
    // one byte, which bounds the count.
    bool LocalsSignature(Signature& sig) const
    {
        uint8_t first = 0;
        uint32_t count = 0;
        if (!Byte(sig, first) || first != 0x07 || !Compressed(sig, count) || count > sig.end - sig.at)
            return false;
        for (uint32_t i = 0; i < count; ++i)
            if (!CustomModifiers(sig) || !Type(sig, 0))
                return false;
        return true;
    }

    // The blob a cell names, as a cursor; an empty blob gives an empty cursor.
    Signature Blob(uint32_t index) const
    {
        // CheckTables has already passed this index through CheckBlob, so the announced length
        // lies inside the heap. The empty cursor for index 0 makes the first read fail, so a row
        // without a signature is refused.
        Signature sig{m_BlobAt + index, m_BlobAt + index};
        if (index == 0)
            return sig;
        uint32_t length = 0;
        Signature header{m_BlobAt + index, m_BlobAt + m_BlobSize};
        if (Compressed(header, length))
            sig = Signature{header.at, header.at + length};
        return sig;
    }

    // The signatures the runtime decodes while it loads classes and compiles methods, trusting each byte:
    // fields, methods, member references, stand-alone signatures, type specs, properties and method specs.
    bool CheckSignatures()
    {
        enum Form
        {
            kFieldForm,
            kMethodForm,
            kMemberForm,
            kStandAloneForm,
            kTypeForm,
            kMethodSpecForm,
        };
        // Says which column of a table holds a signature and how to parse it. The column numbers
        // are positions in kSchemas and must change along with it.
        struct Source
        {
            uint8_t table;
            int column;
            Form form;
            const char* what;
        };
        static const Source kSources[] = {
            {kField, 2, kFieldForm, "bad field signature"},
            {kMethodDef, 4, kMethodForm, "bad method signature"},
            {kMemberRef, 2, kMemberForm, "bad member reference signature"},
            {kStandAloneSig, 0, kStandAloneForm, "bad stand-alone signature"},
            {kTypeSpec, 0, kTypeForm, "bad type signature"},
            {kProperty, 2, kMethodForm, "bad property signature"},
            {kMethodSpec, 1, kMethodSpecForm, "bad method instance signature"},
        };
        for (const Source& source : kSources)
        {
            for (uint32_t row = 0; row < m_Rows[source.table]; ++row)
            {
                Signature sig = Blob(Cell(source.table, row, source.column));
                // Recorded after the length prefix, so the offset points at the 0x06 marker. There
                // is one entry per Field row, in row order.
                if (source.form == kFieldForm && m_FieldSignatures != nullptr)
                    m_FieldSignatures->push_back(static_cast<size_t>(sig.at));
                uint8_t first = 0;
                bool sound = false;
                switch (source.form)
                {
                case kFieldForm:
                    sound = FieldSignature(sig);
                    break;
                case kMethodForm:
                    sound = MethodSignature(sig, 0);
                    break;
                case kMemberForm:
                    // A member reference can name a field or a method; the first byte tells which
                    // and is left for the chosen parser.
                    sound = Peek(sig, first) && (first == 0x06 ? FieldSignature(sig) : MethodSignature(sig, 0));
                    break;
                case kStandAloneForm:
                    // Stand-alone signatures describe local variables, fields or call sites, again
                    // told apart by the first byte.
                    sound = Peek(sig, first) && (first == 0x07   ? LocalsSignature(sig)
                                                 : first == 0x06 ? FieldSignature(sig)
                                                                 : MethodSignature(sig, 0));
                    break;
                case kTypeForm:
                    sound = Type(sig, 0);
                    break;
                case kMethodSpecForm:
                {
                    uint32_t count = 0;
                    // The marker 0x0A, a count above zero and the type arguments, such as 0A 01 08
                    // for one int.
                    sound = Byte(sig, first) && first == 0x0A && Compressed(sig, count) && count != 0;
                    for (uint32_t i = 0; sound && i < count; ++i)
                        sound = Type(sig, 0);
                    break;
                }
                }
                if (!sound)
                    return Fail(source.what);
            }
        }
        return true;
    }

    // Each method body's header, code and exception clauses lie inside the file, and its instructions are
    // sound enough for the compiler: the runtime compiles them trusting every byte.
    bool CheckMethodBodies()
    {
        for (uint32_t row = 0; row < m_Rows[kMethodDef]; ++row)
        {
            // The address and the implementation flags are the first two columns and have fixed
            // widths, so they can be read at offsets 0 and 4 without Cell.
            const uint64_t record = m_TableAt[kMethodDef] + row * m_RowSize[kMethodDef];
            const uint32_t rva = U32(record);
            const uint16_t implFlags = U16(record + 4);
            // Methods without a body, such as abstract ones, have address 0.
            if (rva == 0)
                continue;
            uint64_t at = 0;
            // One byte is enough to tell the two header forms apart; the full extent is mapped
            // once it's known.
            if (!MapRVA(rva, 1, at))
                return Fail("method body outside the file");
            // Native and runtime-provided methods have no instructions to compile.
            if ((implFlags & 3) != 0)
                continue;
            const uint8_t first = m_Data[at];
            uint64_t code = 0;
            uint32_t codeSize = 0;
            if ((first & 3) == 2)
            {
                // A tiny header is a single byte with the code size in its upper six bits: 0x0A
                // means 2 bytes of code. Such a method has no locals and no exception clauses.
                codeSize = first >> 2;
                if (!MapRVA(rva, 1 + static_cast<uint64_t>(codeSize), at))
                    return Fail("method body outside the file");
                code = at + 1;
            }
            else if ((first & 3) == 3)
            {
                if (!MapRVA(rva, 12, at))
                    return Fail("method header outside the file");
                const uint16_t flagsAndSize = U16(at);
                // The top four bits give the header's size in 4-byte units, and 3 means the usual
                // 12 bytes. The mask leaves room for the format bits, 0x08 for more sections and
                // 0x10 for initialised locals; other flags are refused.
                if ((flagsAndSize >> 12) != 3 || (flagsAndSize & 0x0FE4) != 0)
                    return Fail("unknown method header");
                codeSize = U32(at + 4);
                const uint32_t localsToken = U32(at + 8);
                if (localsToken != 0 && !CheckToken(localsToken, kSignatureToken))
                    return Fail("bad token in a method header");
                // Maps the header and code as one range, so that the code can't run out of the
                // section its header is in.
                if (!MapRVA(rva, 12 + static_cast<uint64_t>(codeSize), at))
                    return Fail("method body outside the file");
                code = at + 12;
            }
            else
                return Fail("unknown method header");
            if (codeSize == 0)
                return Fail("method without instructions");
            const bool fat = (first & 3) == 3;
            // at still points to the header here. A tiny body has no flags to read, so fat is
            // tested first.
            const bool hasClauses = fat && (U16(at) & 0x08) != 0;
            // Methods skipped above get no entry, so positions in the list don't correspond to
            // rows of the MethodDef table.
            if (m_Methods != nullptr)
                m_Methods->push_back(
                    AssemblyMethodCode{static_cast<size_t>(code), codeSize, fat ? size_t(12) : size_t(1), hasClauses});
            // Must run before the clause check, which tests its ranges against the instruction
            // starts marked here.
            if (!CheckInstructions(code, codeSize))
                return false;
            if (hasClauses && !CheckExtraSections(rva, 12 + static_cast<uint64_t>(codeSize), codeSize))
                return false;
        }
        return true;
    }

    // This list and the next are null when the caller doesn't want them.
    std::vector<AssemblyMethodCode>* m_Methods = nullptr;
    std::vector<size_t>* m_FieldSignatures = nullptr;
    const uint8_t* m_Data;
    size_t m_Size;
    std::string* m_Reason;
    std::vector<Section> m_Sections;
    uint32_t m_CLIHeaderRVA = 0;
    uint32_t m_CLIHeaderSize = 0;
    // File offset of the metadata root. The heap and table positions below are file offsets too,
    // not offsets within the metadata.
    uint64_t m_Metadata = 0;
    uint32_t m_MetadataSize = 0;
    uint64_t m_TablesAt = 0;
    uint64_t m_TablesSize = 0;
    uint64_t m_StringsAt = 0;
    uint64_t m_StringsSize = 0;
    uint64_t m_BlobAt = 0;
    uint64_t m_BlobSize = 0;
    // A number of entries, not bytes: GUID indexes count 16-byte items from 1.
    uint64_t m_GuidCount = 0;
    uint64_t m_UserStringsAt = 0;
    uint64_t m_UserStringsSize = 0;
    // Per byte of the method being checked: 1 where an instruction starts.
    std::vector<uint8_t> m_InstructionStarts;
    // Relative to the first byte of code, and signed so that a branch to before the method stays
    // recognisable as negative.
    std::vector<int64_t> m_BranchTargets;
    bool m_WideStrings = false;
    bool m_WideGuids = false;
    bool m_WideBlobs = false;
    // Row counts per table, zero until CheckTables fills them. Reference checks and index widths
    // both depend on them.
    uint32_t m_Rows[kTableCount] = {};
    uint64_t m_TableAt[kTableCount] = {};
    uint64_t m_RowSize[kTableCount] = {};
};

// The check of data, listing into methods and offsets when they are given; a failed check leaves them empty.
bool RunImageCheck(const void* data, size_t size, std::string* reason, std::vector<AssemblyMethodCode>* methods,
                   std::vector<size_t>* offsets)
{
    // Cleared before the first return, so that results from an earlier call can't be mistaken for
    // this image's.
    if (methods != nullptr)
        methods->clear();
    if (offsets != nullptr)
        offsets->clear();
    if (data == nullptr || size == 0)
    {
        if (reason != nullptr)
            *reason = "no bytes";
        return false;
    }
    ImageChecker checker(static_cast<const uint8_t*>(data), size, reason);
    checker.RecordMethodsInto(methods);
    checker.RecordFieldSignaturesInto(offsets);
    if (checker.Check())
        return true;
    // The walk fills the lists as it goes, so a failure in a late method would otherwise leave
    // entries from the earlier ones.
    if (methods != nullptr)
        methods->clear();
    if (offsets != nullptr)
        offsets->clear();
    return false;
}
} // namespace

// reason may be null. It is written on failure and left as it was on success.
bool IsWellFormedAssemblyImage(const void* data, size_t size, std::string* reason)
{
    return RunImageCheck(data, size, reason, nullptr, nullptr);
}

// Runs the full check and lists the bodies in table order. Each entry holds the file offset of the
// code, its size, the size of the header before it (1 or 12) and whether exception clauses follow.
bool ListAssemblyMethodCode(const void* data, size_t size, std::vector<AssemblyMethodCode>& methods,
                            std::string* reason)
{
    return RunImageCheck(data, size, reason, &methods, nullptr);
}

// Runs the full check as well, method bodies included, so a bad body also leaves offsets empty.
bool ListAssemblyFieldSignatures(const void* data, size_t size, std::vector<size_t>& offsets, std::string* reason)
{
    return RunImageCheck(data, size, reason, nullptr, &offsets);
}
