/*
 * Collects typed values as bytes in a memory buffer owned by Impl. Values pass from the transfer
 * through its cache into the MemoryCacheWriter over that buffer. The constructor begins the cache,
 * the Write calls append in call order, and Finish completes it and copies the bytes out.
 */
#include "tools/SerializedFileWriter/ObjectDataWriter.h"

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"

struct ObjectDataWriter::Impl
{
    // Begin needs the writer, and the writer needs the buffer, so the members must stay declared
    // in the order buffer, writer, transfer.
    Impl() : writer(buffer), transfer(kSerializedFileData) { transfer.GetCache().Begin(writer); }

    // The type of the argument selects the Transfer instantiation, so callers must pass the exact
    // width they want stored.
    template <class T> void Basic(T value) { transfer.Transfer(value, "value"); }

    dynamic_array<uint8_t> buffer;
    MemoryCacheWriter writer;
    BinaryWriteTransfer transfer;
    bool finished = false;
};

ObjectDataWriter::ObjectDataWriter() : m_Impl(std::make_unique<Impl>()) {}

// Completes a stream that Finish never ended, as when ParseObject gives up on a bad field.
ObjectDataWriter::~ObjectDataWriter()
{
    if (!m_Impl->finished)
        m_Impl->transfer.GetCache().Complete();
}

void ObjectDataWriter::WriteSInt8(int8_t value)
{
    m_Impl->Basic(value);
}
void ObjectDataWriter::WriteUInt8(uint8_t value)
{
    m_Impl->Basic(value);
}
void ObjectDataWriter::WriteSInt16(int16_t value)
{
    m_Impl->Basic(value);
}
void ObjectDataWriter::WriteUInt16(uint16_t value)
{
    m_Impl->Basic(value);
}
void ObjectDataWriter::WriteSInt32(int32_t value)
{
    m_Impl->Basic(value);
}
void ObjectDataWriter::WriteUInt32(uint32_t value)
{
    m_Impl->Basic(value);
}
void ObjectDataWriter::WriteSInt64(int64_t value)
{
    m_Impl->Basic(value);
}
void ObjectDataWriter::WriteUInt64(uint64_t value)
{
    m_Impl->Basic(value);
}
void ObjectDataWriter::WriteFloat(float value)
{
    m_Impl->Basic(value);
}
void ObjectDataWriter::WriteDouble(double value)
{
    m_Impl->Basic(value);
}
void ObjectDataWriter::WriteBool(bool value)
{
    m_Impl->Basic(value);
}

void ObjectDataWriter::WriteString(const std::string& value)
{
    std::string copy = value;
    m_Impl->transfer.Transfer(copy, "value");
}

void ObjectDataWriter::WritePPtr(int32_t fileID, int32_t pathID)
{
    // The file location is given directly, so no persistent manager is asked to resolve an instance id.
    m_Impl->transfer.TransferBasicData(fileID);
    m_Impl->transfer.TransferBasicData(pathID);
}

void ObjectDataWriter::WriteCount(size_t count)
{
    m_Impl->transfer.TransferBasicData(BinaryWriteTransfer::WriteCount(count));
}

void ObjectDataWriter::WriteBytes(const std::vector<uint8_t>& bytes)
{
    // An empty vector's data() may be null, so nothing is passed on for it.
    if (!bytes.empty())
        m_Impl->transfer.GetCache().WriteBytes(bytes.data(), bytes.size());
}

void ObjectDataWriter::Align()
{
    m_Impl->transfer.Align();
}

size_t ObjectDataWriter::GetPosition() const
{
    return m_Impl->transfer.GetCache().GetPosition();
}

bool ObjectDataWriter::Finish(std::vector<uint8_t>& data)
{
    if (m_Impl->finished)
        return false;
    // Set before anything can fail, so the destructor does not complete the cache a second time.
    m_Impl->finished = true;
    CacheWrapWriter& cache = m_Impl->transfer.GetCache();
    // Read before Complete, and either failure leaves data unchanged.
    const bool failed = cache.HasFailed();
    if (!cache.Complete() || failed)
        return false;
    data.assign(m_Impl->buffer.begin(), m_Impl->buffer.end());
    return true;
}
