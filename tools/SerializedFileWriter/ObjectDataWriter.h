#pragma once
// Writes typed values through the engine's BinaryWriteTransfer, so the bytes are what the engine's read
// transfer consumes for the same fields. Used by one thread; Finish hands the bytes over once.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ObjectDataWriter
{
public:
    ObjectDataWriter();
    ~ObjectDataWriter();
    ObjectDataWriter(const ObjectDataWriter&) = delete;
    ObjectDataWriter& operator=(const ObjectDataWriter&) = delete;

    void WriteSInt8(int8_t value);
    void WriteUInt8(uint8_t value);
    void WriteSInt16(int16_t value);
    void WriteUInt16(uint16_t value);
    void WriteSInt32(int32_t value);
    void WriteUInt32(uint32_t value);
    void WriteSInt64(int64_t value);
    void WriteUInt64(uint64_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteBool(bool value);
    // Length as SInt32, then the bytes; no alignment (a following align field adds it).
    void WriteString(const std::string& value);
    // A persistent pointer as stored in a file: file id, then path id.
    void WritePPtr(int32_t fileID, int32_t pathID);
    // An array's element count as the transfer writes it.
    void WriteCount(size_t count);
    void WriteBytes(const std::vector<uint8_t>& bytes);
    void Align();

    size_t GetPosition() const;
    // Completes the stream into data; false when the transfer failed.
    bool Finish(std::vector<uint8_t>& data);

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};
