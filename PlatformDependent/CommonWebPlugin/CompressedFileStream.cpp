/*
 * Runs an LZMA data part that arrives in pieces of varying size through liblzma and passes the
 * output on one window at a time. Feed gives bytes to InitDecoder until the header is complete and
 * accepted, and what follows to Decompress, which fills m_Window and calls the subclass's
 * ConsumeOutput. An error stops the stream, since Feed returns at once while HasError is true.
 * CheckHeaderReceived and ReleaseDecoder are for the subclass's end step, after the last Feed.
 */
#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"

#include <cstdio>
#include <cstring>
#include <lzma.h>

#include "Runtime/Allocator/MemoryManager.h"

// Stream and allocator share one heap object because stream.allocator points at the allocator
// beside it. The object must stay at its address until lzma_end has run.
struct LzmaDecoderState
{
    lzma_stream stream;
    lzma_allocator allocator;
};

namespace
{
void* LzmaAllocate(void*, size_t count, size_t size)
{
    // The division catches a product too large for size_t. Null makes liblzma answer
    // LZMA_MEM_ERROR, which ends up as a stream error.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    return AllocateAlignedWithLabel(count * size, kDefaultMemoryAlignment, kMemFile,
                                    kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void LzmaFree(void*, void* ptr)
{
    FreeWithLabel(ptr, kMemFile);
}

// The result codes the container's messages report, as the original LZMA decoder numbered them.
int ResultCode(lzma_ret result)
{
    switch (result)
    {
    // InitDecoder also uses LZMA_MEMLIMIT_ERROR for its own limits, so a refused size or
    // dictionary is reported as Error 2.
    case LZMA_MEM_ERROR:
    case LZMA_MEMLIMIT_ERROR:
        return 2;
    case LZMA_OPTIONS_ERROR:
        return 4;
    default:
        return 1;
    }
}
} // namespace

CompressedFileStream::CompressedFileStream()
    : m_DecoderReady(false), m_DecoderFinished(false), m_Decoder(nullptr), m_TotalSize(0), m_Processed(0),
      m_Window(nullptr), m_Header(), m_HeaderBytes(0)
{
}

CompressedFileStream::~CompressedFileStream()
{
    ReleaseDecoder();
}

void CompressedFileStream::ReleaseDecoder()
{
    if (m_Decoder != nullptr)
    {
        // lzma_end frees through the allocator stored in the same object, so it runs before the
        // delete. The pointers are cleared because the destructor calls this again after an end
        // step that already did.
        lzma_end(&m_Decoder->stream);
        HALVO_DELETE(m_Decoder, kMemFile);
        m_Decoder = nullptr;
    }
    FreeWithLabel(m_Window, kMemFile);
    m_Window = nullptr;
}

void CompressedFileStream::CheckHeaderReceived()
{
    // An error already set, such as a header that liblzma refused, keeps its own message.
    if (m_DecoderReady || HasError())
        return;
    char text[128];
    snprintf(text, sizeof(text), "Invalid Halvo Web File (LZMA header to short, got %d, needed %d).",
             int(m_HeaderBytes), int(kLzmaHeaderSize));
    SetError(text);
}

void CompressedFileStream::Feed(const uint8_t* data, size_t size)
{
    if (HasError())
        return;
    if (!m_DecoderReady)
    {
        // The piece that completes the header may also carry LZMA data: after a 5-byte piece, a
        // 20-byte one gives 8 bytes to the header and 12 to Decompress.
        const size_t used = InitDecoder(data, size);
        data += used;
        size -= used;
        if (!m_DecoderReady)
            return;
    }
    Decompress(data, size);
}

size_t CompressedFileStream::InitDecoder(const uint8_t* data, size_t size)
{
    // The header may arrive split over pieces: gather it before anything is decoded.
    size_t used = kLzmaHeaderSize - m_HeaderBytes;
    if (used > size)
        used = size;
    std::memcpy(m_Header + m_HeaderBytes, data, used);
    m_HeaderBytes += used;
    if (m_HeaderBytes < kLzmaHeaderSize)
        return used;

    const uint8_t* props = m_Header;
    // Header bytes 9 to 12 are ignored, so the size lies between 0 and 4294967295 and fits the
    // uint32_t cast below. The bytes 00 00 10 00 give 1048576.
    m_TotalSize = int64_t(m_Header[5]) | int64_t(m_Header[6]) << 8 | int64_t(m_Header[7]) << 16 |
                  int64_t(m_Header[8]) << 24;

    LzmaDecoderState* state = HALVO_NEW(LzmaDecoderState, kMemFile)();
    state->stream = LZMA_STREAM_INIT;
    state->allocator.alloc = &LzmaAllocate;
    state->allocator.free = &LzmaFree;
    state->allocator.opaque = nullptr;
    state->stream.allocator = &state->allocator;

    lzma_filter filters[2];
    filters[0].id = LZMA_FILTER_LZMA1EXT;
    filters[0].options = nullptr;
    filters[1].id = LZMA_VLI_UNKNOWN;
    filters[1].options = nullptr;
    lzma_ret result = lzma_properties_decode(&filters[0], &state->allocator, props, 5);
    if (result == LZMA_OK)
    {
        lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
        // A dictionary beyond the decoded size is never used; anything still larger is refused rather
        // than allocated on the container's word.
        const uint32_t limit = m_TotalSize < 4096 ? 4096 : static_cast<uint32_t>(m_TotalSize);
        // With a decoded size of 1048576 an 8 MiB dictionary shrinks to 1 MiB, while a decoded
        // size of 100 still allows 4096.
        if (options->dict_size > limit)
            options->dict_size = limit;
        // A decoded size the stored bytes cannot produce is refused before its dictionary is allocated.
        const bool beyondStored = m_DeclaredDataPartSize > 0 &&
                                  m_TotalSize > m_DeclaredDataPartSize * int64_t(kMaxDecodedBytesPerStoredByte);
        // A declared part of 1000 stored bytes may claim at most 16384000 decoded bytes. Without a
        // declared size only the dictionary limit applies.
        if (beyondStored || options->dict_size > kMaxDictionarySize)
            result = LZMA_MEMLIMIT_ERROR;
        else
        {
            // Decoding is bounded by the known size, and the flag permits an end marker as well.
            options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
            lzma_set_ext_size(*options, uint64_t(m_TotalSize));
            result = lzma_raw_decoder(&state->stream, filters);
        }
    }
    // lzma_properties_decode allocated the options through LzmaAllocate, so they go back through
    // LzmaFree whether or not a decoder was made.
    if (filters[0].options != nullptr)
        LzmaFree(nullptr, filters[0].options);
    if (result != LZMA_OK)
    {
        lzma_end(&state->stream);
        HALVO_DELETE(state, kMemFile);
        char text[160];
        snprintf(
            text, sizeof(text),
            "Invalid Halvo Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
            ResultCode(result), props[0], props[1], props[2], props[3], props[4]);
        SetError(text);
        return used;
    }
    m_Decoder = state;
    m_Window = static_cast<uint8_t*>(AllocateAlignedWithLabel(kWindowSize, kDefaultMemoryAlignment, kMemFile,
                                                              kAllocateOptionNone, __FILE__, __LINE__));
    // Set last, so Feed reaches Decompress only with both decoder and window in place.
    m_DecoderReady = true;
    return used;
}

void CompressedFileStream::Decompress(const uint8_t* data, size_t size)
{
    lzma_stream& stream = m_Decoder->stream;
    // Input after the end of the LZMA data is not consumed; it does not count as decoded data.
    while (size > 0 && !m_DecoderFinished && !HasError())
    {
        const int64_t processed = m_Processed.load(std::memory_order_relaxed);
        const int64_t remaining = m_TotalSize - processed;
        // Once the decoded size is reached the rest (an end marker, or trailing bytes) is not decoded.
        if (remaining <= 0)
        {
            m_DecoderFinished = true;
            return;
        }
        // Offering no more room than remains keeps the output within m_TotalSize: once 262144 of
        // 300000 bytes are out, the room is 37856.
        const size_t room = remaining < kWindowSize ? static_cast<size_t>(remaining) : size_t(kWindowSize);
        stream.next_in = data;
        stream.avail_in = size;
        stream.next_out = m_Window;
        stream.avail_out = room;
        const lzma_ret result = lzma_code(&stream, LZMA_RUN);
        const size_t consumed = size - stream.avail_in;
        const size_t produced = room - stream.avail_out;
        // LZMA_BUF_ERROR only means that no progress was possible with this input and room, so it
        // is no failure. Bytes produced together with the stream end are still consumed below.
        if (result == LZMA_STREAM_END)
            m_DecoderFinished = true;
        else if (result != LZMA_OK && result != LZMA_BUF_ERROR)
        {
            SetError("Invalid Halvo Web File (Decompression Failure).");
            return;
        }
        data += consumed;
        size -= consumed;
        if (produced > 0)
        {
            ConsumeOutput(produced);
            if (HasError())
                return;
            // Stored after ConsumeOutput because the old value is where this output begins; the
            // release order lets a thread that reads the new size see the bytes too.
            m_Processed.store(processed + int64_t(produced), std::memory_order_release);
        }
        // No progress: the decoder waits for the next piece.
        if (consumed == 0 && produced == 0)
            return;
    }
}
