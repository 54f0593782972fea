#include "Runtime/Mono/AssemblyImageCheck.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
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

struct Column
{
    ColumnKind kind;
    uint8_t target; // the table of kTable and kTableList, the coded index of kCoded
};

const int kMaxColumns = 9;

struct TableSchema
{
    uint8_t columnCount;
    Column columns[kMaxColumns];
};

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

struct CodedIndexSchema
{
    uint8_t tagBits;
    uint8_t tableCount;
    uint8_t tables[22]; // kNoTable for a tag no table uses
};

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

struct Section
{
    uint32_t virtualAddress;
    uint32_t rawSize;
    uint32_t rawOffset;
};

class ImageChecker
{
public:
    ImageChecker(const uint8_t* data, size_t size, std::string* reason)
        : m_Data(data), m_Size(size), m_Reason(reason)
    {
    }

    bool Check()
    {
        return CheckPE() && CheckCLIHeader() && CheckMetadataRoot() && CheckTables() && CheckMethodBodies();
    }

private:
    bool Fail(const char* what)
    {
        if (m_Reason != nullptr)
            *m_Reason = what;
        return false;
    }

    bool Has(uint64_t offset, uint64_t count) const { return offset <= m_Size && count <= m_Size - offset; }
    uint16_t U16(uint64_t offset) const
    {
        return static_cast<uint16_t>(m_Data[offset] | (m_Data[offset + 1] << 8));
    }
    uint32_t U32(uint64_t offset) const
    {
        return static_cast<uint32_t>(m_Data[offset]) | (static_cast<uint32_t>(m_Data[offset + 1]) << 8) |
               (static_cast<uint32_t>(m_Data[offset + 2]) << 16) |
               (static_cast<uint32_t>(m_Data[offset + 3]) << 24);
    }

    // The file offset of count bytes at the relative virtual address, all inside one section's raw data.
    bool MapRVA(uint32_t rva, uint64_t count, uint64_t& offset) const
    {
        for (const Section& section : m_Sections)
        {
            if (rva < section.virtualAddress)
                continue;
            const uint64_t within = static_cast<uint64_t>(rva) - section.virtualAddress;
            if (within >= section.rawSize || count > section.rawSize - within)
                continue;
            offset = section.rawOffset + within;
            return true;
        }
        return false;
    }

    bool CheckPE()
    {
        if (!Has(0, 0x40) || m_Data[0] != 'M' || m_Data[1] != 'Z')
            return Fail("no DOS header");
        const uint64_t pe = U32(0x3C);
        if (!Has(pe, 24) || std::memcmp(m_Data + pe, "PE\0\0", 4) != 0)
            return Fail("no PE signature");
        const uint16_t sectionCount = U16(pe + 6);
        const uint16_t optionalSize = U16(pe + 20);
        const uint64_t optional = pe + 24;
        if (!Has(optional, optionalSize) || optionalSize < 2)
            return Fail("optional header outside the file");
        const uint16_t magic = U16(optional);
        const uint64_t directoryCountAt = magic == 0x10B ? 92 : magic == 0x20B ? 108 : 0;
        if (directoryCountAt == 0 || optionalSize < directoryCountAt + 4)
            return Fail("unknown optional header");
        const uint32_t directoryCount = U32(optional + directoryCountAt);
        const uint64_t directories = optional + directoryCountAt + 4;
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
            if (!Has(section.rawOffset, section.rawSize))
                return Fail("section data outside the file");
            m_Sections.push_back(section);
        }
        return true;
    }

    bool CheckCLIHeader()
    {
        uint64_t header = 0;
        if (m_CLIHeaderSize < 72 || !MapRVA(m_CLIHeaderRVA, 72, header))
            return Fail("CLI header outside the file");
        const uint32_t metadataRVA = U32(header + 8);
        m_MetadataSize = U32(header + 12);
        if (m_MetadataSize < 16 || !MapRVA(metadataRVA, m_MetadataSize, m_Metadata))
            return Fail("metadata outside the file");
        // The resources and strong-name signature the runtime reads when they are named.
        for (uint64_t directory = header + 24; directory <= header + 32; directory += 8)
        {
            uint64_t ignored = 0;
            const uint32_t rva = U32(directory);
            const uint32_t size = U32(directory + 4);
            if (rva != 0 && !MapRVA(rva, size, ignored))
                return Fail("CLI data directory outside the file");
        }
        return true;
    }

    bool CheckMetadataRoot()
    {
        const uint64_t end = m_Metadata + m_MetadataSize;
        if (U32(m_Metadata) != 0x424A5342)
            return Fail("no metadata signature");
        const uint32_t versionLength = U32(m_Metadata + 12);
        if (versionLength > 255)
            return Fail("metadata version too long");
        uint64_t at = m_Metadata + 16 + versionLength;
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
            while (at < end && at - name < 32 && m_Data[at] != 0)
                ++at;
            if (at >= end || m_Data[at] != 0)
                return Fail("stream name outside the metadata");
            const std::string streamName(reinterpret_cast<const char*>(m_Data + name), at - name);
            at = name + ((at - name + 1 + 3) & ~uint64_t(3));
            if (offset > m_MetadataSize || size > m_MetadataSize - offset)
                return Fail("stream outside the metadata");
            const uint64_t start = m_Metadata + offset;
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
        }
        if (!haveTables)
            return Fail("no metadata tables");
        // Every string index must meet a terminator inside the heap.
        if (m_StringsSize != 0 && m_Data[m_StringsAt + m_StringsSize - 1] != 0)
            return Fail("string heap not terminated");
        return true;
    }

    uint32_t ReadIndex(uint64_t at, int width) const { return width == 2 ? U16(at) : U32(at); }

    int TableIndexWidth(uint8_t table) const { return m_Rows[table] < 0x10000 ? 2 : 4; }

    int CodedIndexWidth(uint8_t coded) const
    {
        const CodedIndexSchema& schema = kCodedIndexes[coded];
        uint32_t largest = 0;
        for (uint8_t i = 0; i < schema.tableCount; ++i)
            if (schema.tables[i] != kNoTable && m_Rows[schema.tables[i]] > largest)
                largest = m_Rows[schema.tables[i]];
        return largest < (1u << (16 - schema.tagBits)) ? 2 : 4;
    }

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
            return static_cast<uint64_t>(value) <= static_cast<uint64_t>(m_Rows[column.target]) + 1;
        case kCoded:
        {
            const CodedIndexSchema& schema = kCodedIndexes[column.target];
            const uint32_t tag = value & ((1u << schema.tagBits) - 1);
            const uint32_t row = value >> schema.tagBits;
            if (tag >= schema.tableCount || schema.tables[tag] == kNoTable)
                return false;
            return row <= m_Rows[schema.tables[tag]];
        }
        }
        return false;
    }

    bool CheckTables()
    {
        if (m_TablesSize < 24)
            return Fail("table header outside the stream");
        const uint64_t end = m_TablesAt + m_TablesSize;
        const uint8_t heapSizes = m_Data[m_TablesAt + 6];
        m_WideStrings = (heapSizes & 0x01) != 0;
        m_WideGuids = (heapSizes & 0x02) != 0;
        m_WideBlobs = (heapSizes & 0x04) != 0;
        const uint64_t valid =
            static_cast<uint64_t>(U32(m_TablesAt + 8)) | (static_cast<uint64_t>(U32(m_TablesAt + 12)) << 32);
        if ((valid >> kTableCount) != 0)
            return Fail("unknown metadata table");
        uint64_t at = m_TablesAt + 24;
        for (int table = 0; table < kTableCount; ++table)
        {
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
            const uint64_t tableSize = rowSize * m_Rows[table];
            if (at > end || tableSize > end - at)
                return Fail("table rows outside the stream");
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

    // Each method body's header and code lie inside the file.
    bool CheckMethodBodies()
    {
        for (uint32_t row = 0; row < m_Rows[kMethodDef]; ++row)
        {
            const uint32_t rva = U32(m_TableAt[kMethodDef] + row * m_RowSize[kMethodDef]);
            if (rva == 0)
                continue;
            uint64_t at = 0;
            if (!MapRVA(rva, 1, at))
                return Fail("method body outside the file");
            const uint8_t first = m_Data[at];
            if ((first & 3) == 2)
            {
                if (!MapRVA(rva, 1 + (first >> 2), at))
                    return Fail("method body outside the file");
            }
            else if ((first & 3) == 3)
            {
                if (!MapRVA(rva, 12, at))
                    return Fail("method header outside the file");
                const uint32_t codeSize = U32(at + 4);
                if (!MapRVA(rva, 12 + static_cast<uint64_t>(codeSize), at))
                    return Fail("method body outside the file");
            }
            else
                return Fail("unknown method header");
        }
        return true;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    std::string* m_Reason;
    std::vector<Section> m_Sections;
    uint32_t m_CLIHeaderRVA = 0;
    uint32_t m_CLIHeaderSize = 0;
    uint64_t m_Metadata = 0;
    uint32_t m_MetadataSize = 0;
    uint64_t m_TablesAt = 0;
    uint64_t m_TablesSize = 0;
    uint64_t m_StringsAt = 0;
    uint64_t m_StringsSize = 0;
    uint64_t m_BlobAt = 0;
    uint64_t m_BlobSize = 0;
    uint64_t m_GuidCount = 0;
    bool m_WideStrings = false;
    bool m_WideGuids = false;
    bool m_WideBlobs = false;
    uint32_t m_Rows[kTableCount] = {};
    uint64_t m_TableAt[kTableCount] = {};
    uint64_t m_RowSize[kTableCount] = {};
};
} // namespace

bool IsWellFormedAssemblyImage(const void* data, size_t size, std::string* reason)
{
    if (data == nullptr || size == 0)
    {
        if (reason != nullptr)
            *reason = "no bytes";
        return false;
    }
    ImageChecker checker(static_cast<const uint8_t*>(data), size, reason);
    return checker.Check();
}
