#pragma once
// The LZMA data part of a "HalvoWeb" container: a 13-byte header (5 property bytes, then the decoded
// size as 64-bit little-endian of which the low 32 bits count), then one LZMA1 stream. The header is
// gathered across pieces; decoding runs in output pieces of at most kWindowSize bytes, each handed to
// ConsumeOutput before the processed size grows. Fed from one thread.

#include <atomic>
#include <cstdint>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"

struct LzmaDecoderState;

class CompressedFileStream : public FileStream
{
public:
    enum
    {
        kLzmaHeaderSize = 13,
        kWindowSize = 262144,
        // Larger dictionaries are refused: the decoder allocates its whole dictionary up front.
        kMaxDictionarySize = 64 * 1024 * 1024,
        // LZMA1 at its best turns one stored byte into well under 8 KiB (a long repeated match costs a
        // fraction of a bit per decision): a data part of N bytes never decodes to more than N times this,
        // so a larger declared size is a damaged or hostile header.
        kMaxDecodedBytesPerStoredByte = 16384,
    };

    CompressedFileStream();
    ~CompressedFileStream() override;

    void Feed(const uint8_t* data, size_t size) override;
    int64_t GetTotalSize() const override { return m_TotalSize; }
    int64_t GetProcessedSize() const override { return m_Processed.load(std::memory_order_acquire); }
    // Takes the decoder's newest count bytes from the window.
    virtual void ConsumeOutput(size_t count) = 0;

    bool IsDecoderReady() const { return m_DecoderReady; }
    // The data part's size as the container declares it (LZMA header included); 0 when not declared.
    // Bounds the decoded size and the dictionary the header may ask for. Set before the first Feed.
    void SetDeclaredDataPartSize(int64_t bytes) { m_DeclaredDataPartSize = bytes > 0 ? bytes : 0; }

protected:
    // Called from the end step: a data part that never completed its LZMA header fails here.
    void CheckHeaderReceived();
    void ReleaseDecoder();
    const uint8_t* GetWindow() const { return m_Window; }

private:
    // Answers how many bytes of the piece went into the LZMA header.
    size_t InitDecoder(const uint8_t* data, size_t size);
    void Decompress(const uint8_t* data, size_t size);

    bool m_DecoderReady;
    bool m_DecoderFinished;
    LzmaDecoderState* m_Decoder;
    int64_t m_TotalSize;
    std::atomic<int64_t> m_Processed;
    uint8_t* m_Window;
    uint8_t m_Header[kLzmaHeaderSize];
    size_t m_HeaderBytes;
    int64_t m_DeclaredDataPartSize = 0;
};
