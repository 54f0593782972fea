/*
 * Checks the decoding of web stream containers in memory, both stored and LZMA-compressed. A
 * writer builds each container and reports its layout; the data is then decoded in pieces, and
 * entries, sizes and error texts are compared with that layout. Broken containers come from writer
 * options or from bytes patched after writing. Some tests drive an UncompressedFileStream
 * directly, to look at its state between two pieces.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"
#include "PlatformDependent/CommonWebPlugin/FileStreamBlockTable.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"
#include "tests/LogCapture.h"
#include "tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"

namespace
{
// One way of writing the same entries. LZMA data can end with a marker or rely on the size in its
// header, and the decoder has to accept both.
struct Format
{
    const char* name;
    bool compressed;
    bool endMarker;
};
const Format kFormats[] = {
    {"stored", false, true},
    {"LZMA with end marker", true, true},
    {"LZMA without end marker", true, false},
};

// Piece size must not matter. Pieces of one byte also split the header, the directory and the LZMA
// header at each possible place, while 0 hands over the container whole.
TEST(FileStream, ThreeEntriesDecodeToTheSameBytesInOnePieceOrSplitAtEveryByte)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 700, 4);
    for (const Format& format : kFormats)
    {
        WebStreamWriterOptions options;
        options.compressed = format.compressed;
        options.writeEndMarker = format.endMarker;
        options.gapAfterDirectory = 9;
        WebStreamLayout layout;
        const std::vector<uint8_t> container = WriteContainer(entries, options, &layout);
        for (size_t piece : {size_t(0), size_t(1), size_t(13), size_t(4096)})
        {
            SCOPED_TRACE(testing::Message() << format.name << ", pieces of " << piece);
            const DecodedContainer decoded = DecodeContainer(container, piece, layout.entriesCRC);
            ASSERT_EQ(kWebStreamHeaderComplete, decoded.headerResult);
            EXPECT_EQ("", decoded.error);
            // Progress counts decoded bytes, so for LZMA it is compared with the decoded size and
            // not with the container's length.
            EXPECT_EQ(int64_t(layout.decoded.size()), decoded.fileStream->GetProcessedSize());
            EXPECT_EQ(format.compressed ? kCompressedFileStreamMemoryKind : kUncompressedFileStreamKind,
                      decoded.fileStream->GetKind());
            const std::vector<FileStreamEntry> found = decoded.fileStream->GetEntries();
            ASSERT_EQ(3u, found.size());
            for (size_t i = 0; i < 3; ++i)
            {
                EXPECT_EQ(entries[i].name, found[i].name);
                // Entry starts are offsets into the decoded data, where the directory comes first,
                // and not into the container.
                EXPECT_EQ(layout.entryStarts[i], found[i].start);
            }
            EXPECT_EQ(EntryBytes(entries), EntryBytes(*decoded.fileStream));
        }
    }
}

TEST(FileStream, DecodedDataSpansManyBlocks)
{
    // Entries cross the 102,400-byte block boundaries and the 262,144-byte decode window.
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 150000, 5);
    for (bool compressed : {true, false})
    {
        WebStreamWriterOptions options;
        options.compressed = compressed;
        WebStreamLayout layout;
        const std::vector<uint8_t> container = WriteContainer(entries, options, &layout);
        const DecodedContainer decoded = DecodeContainer(container, 50000, layout.entriesCRC);
        EXPECT_EQ("", decoded.error);
        const FileStreamBlockTable* blocks = decoded.fileStream->GetMemoryBlocks();
        ASSERT_NE(nullptr, blocks);
        // The division leaves room for a partly filled last block: 450,000 decoded bytes give 4 +
        // 1 = 5 blocks. An exact multiple still counts one more, so 204,800 bytes would give 3.
        EXPECT_EQ(layout.decoded.size() / FileStreamBlockTable::kBlockSize + 1, blocks->GetBlockCount());
        EXPECT_EQ(EntryBytes(entries), EntryBytes(*decoded.fileStream));
    }
}

TEST(FileStream, BrokenDataPartsFailWithTheirTexts)
{
    // One way to break a container. The change receives the layout of the intact container, so it
    // can place a cut or an override relative to real positions. A null error means that some
    // error must appear, with its text left open.
    struct Case
    {
        const char* name;
        bool compressed;
        std::function<void(WebStreamWriterOptions&, const WebStreamLayout&)> change;
        bool useCRC;
        const char* error;
    };
    // The expected texts may be just the beginning of the message. In the short-header case the
    // cut leaves 5 bytes after the web header, while an LZMA header takes 13: one properties byte,
    // four for the dictionary size and eight for the decoded size.
    const Case cases[] = {
        {"LZMA properties refused", true,
         [](WebStreamWriterOptions& o, const WebStreamLayout&) { o.corruptLzmaProperties = true; }, false,
         "Invalid Halvo Web File (Couldn't Decode LZMA Header, Error 4, props: ff"},
        {"data part shorter than the LZMA header", true,
         [](WebStreamWriterOptions& o, const WebStreamLayout& l) { o.truncateTo = l.headerSize + 5; }, false,
         "Invalid Halvo Web File (LZMA header to short, got 5, needed 13)."},
        {"truncated LZMA data", true,
         [](WebStreamWriterOptions& o, const WebStreamLayout& l) { o.truncateTo = l.totalSize - 40; }, false,
         "Bad file length."},
        {"truncated stored data", false,
         [](WebStreamWriterOptions& o, const WebStreamLayout& l) { o.truncateTo = l.totalSize - 1; }, false,
         "Bad file length."},
        {"decoded size above the data", true,
         [](WebStreamWriterOptions& o, const WebStreamLayout& l)
         { o.lzmaDecodedSizeOverride = l.decoded.size() + 1000; },
         false, nullptr},
        {"entry beyond the decoded data", false,
         [](WebStreamWriterOptions& o, const WebStreamLayout& l)
         {
             // The third entry keeps its start but claims 1,048,576 bytes, far more than the small
             // test data holds.
             o.overrideEntry = 2;
             o.overrideStart = l.entryStarts[2];
             o.overrideSize = 1u << 20;
         },
         false, "Invalid Halvo Web File (Can't read Directory)."},
        {"entry whose end wraps around", true,
         [](WebStreamWriterOptions& o, const WebStreamLayout&)
         {
             // In 32 bits 0xFFFFFF00 + 0x200 wraps to 0x100, which looks like an end inside the
             // data. A bounds check on the wrapped sum would let this entry through.
             o.overrideEntry = 0;
             o.overrideStart = 0xFFFFFF00u;
             o.overrideSize = 0x200;
         },
         false, "Invalid Halvo Web File (Can't read Directory)."},
        {"corrupt LZMA data", true,
         [](WebStreamWriterOptions& o, const WebStreamLayout&) { o.corruptCompressedData = true; }, true,
         nullptr},
    };
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 400, 6);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WebStreamWriterOptions options;
        options.compressed = c.compressed;
        WebStreamLayout layout;
        // This first write is for the layout alone; its bytes are dropped.
        WriteContainer(entries, options, &layout);
        c.change(options, layout);
        WebStreamLayout brokenLayout;
        // The broken container reports into a layout of its own, so that the intact checksum stays
        // available in the first one.
        const std::vector<uint8_t> container = WriteContainer(entries, options, &brokenLayout);
        for (size_t piece : {size_t(0), size_t(1)})
        {
            // Damaged LZMA data can decode without complaint to wrong bytes, so that case passes
            // the intact checksum to be sure of an error. The others pass 0, which skips the check
            // and lets their own error show.
            const DecodedContainer decoded =
                DecodeContainer(container, piece, c.useCRC ? layout.entriesCRC : 0);
            ASSERT_EQ(kWebStreamHeaderComplete, decoded.headerResult);
            // Position 0 means that the message starts with the expected text; a text that is
            // missing or comes later fails.
            if (c.error == nullptr)
                EXPECT_NE("", decoded.error);
            else
                EXPECT_EQ(0u, decoded.error.find(c.error)) << decoded.error;
        }
    }
}

TEST(FileStream, CRCMismatchNamesBothValuesAndZeroSkipsTheCheck)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 300, 7);
    for (bool compressed : {true, false})
    {
        WebStreamWriterOptions options;
        options.compressed = compressed;
        WebStreamLayout layout;
        const std::vector<uint8_t> container = WriteContainer(entries, options, &layout);
        // The same container decodes without error when 0 is passed, so the failure below comes
        // from the expected value alone.
        EXPECT_EQ("", DecodeContainer(container, 0, 0).error);
        char expected[128];
        snprintf(expected, sizeof(expected), "CRC Mismatch. Expected %x, got %x. Will not load AssetBundle",
                 layout.entriesCRC ^ 1u, layout.entriesCRC);
        EXPECT_EQ(expected, DecodeContainer(container, 7, layout.entriesCRC ^ 1u).error);
    }
}

TEST(FileStream, OversizedDictionaryIsRefusedBeforeAllocating)
{
    WebStreamWriterOptions options;
    options.lzmaDecodedSizeOverride = 0x40000000;
    WebStreamLayout layout;
    std::vector<uint8_t> container = WriteContainer(MakeWebStreamTestEntries(1, 100, 8), options, &layout);
    // A 256 MiB dictionary, little-endian after the properties byte.
    container[layout.headerSize + 1] = 0;
    container[layout.headerSize + 2] = 0;
    container[layout.headerSize + 3] = 0;
    // The four bytes 00 00 00 10 read as 0x10000000, which is 268,435,456. The properties byte
    // before them is left as written, so the refusal is due to the sizes and not to the
    // properties.
    container[layout.headerSize + 4] = 0x10;
    const DecodedContainer decoded = DecodeContainer(container, 0, 0);
    EXPECT_EQ(0u, decoded.error.find("Invalid Halvo Web File (Couldn't Decode LZMA Header, Error 2, props: "))
        << decoded.error;
}

// A tiny container whose LZMA header declares a 64 MiB decoded size and dictionary: its few stored bytes
// can never decode to that much, so it is refused before the dictionary is allocated.
TEST(FileStream, DecodedSizeBeyondWhatTheStoredBytesCanHoldIsRefused)
{
    const uint32_t declared = 64u * 1024u * 1024u;
    WebStreamWriterOptions options;
    options.lzmaDecodedSizeOverride = declared;
    WebStreamLayout layout;
    std::vector<uint8_t> container = WriteContainer(MakeWebStreamTestEntries(1, 4, 12), options, &layout);
    EXPECT_GE(100u, container.size());
    // Writes the dictionary size lowest byte first, behind the properties byte: 64 MiB is
    // 0x04000000, so the bytes are 00 00 00 04.
    for (int i = 0; i < 4; ++i)
        container[layout.headerSize + 1 + i] = static_cast<uint8_t>(declared >> (8 * i));
    const DecodedContainer decoded = DecodeContainer(container, 0, 0);
    EXPECT_EQ(0u, decoded.error.find("Invalid Halvo Web File (Couldn't Decode LZMA Header, Error 2, props: "))
        << container.size() << " bytes: " << decoded.error;
}

// The bound leaves room for the best ratio LZMA reaches: megabytes of zeros, a few thousand to one.
TEST(FileStream, TheMostCompressibleStreamsStillDecode)
{
    // Eight MiB of one repeated byte come close to the best case for LZMA, and the highest preset
    // squeezes them further.
    const std::vector<WebStreamWriterEntry> entries{{"zeros", std::vector<uint8_t>(8u * 1024u * 1024u, 0)}};
    WebStreamWriterOptions options;
    options.lzmaPreset = 9;
    WebStreamLayout layout;
    const std::vector<uint8_t> container = WriteContainer(entries, options, &layout);
    // Makes sure that the sample is extreme enough: 8,388,608 zeros must fit in fewer than about
    // 8,400 bytes, or the test would prove little about the bound.
    EXPECT_LT(container.size() * 1000u, layout.decoded.size());
    const DecodedContainer decoded = DecodeContainer(container, 0, 0);
    EXPECT_EQ("", decoded.error);
    EXPECT_EQ(EntryBytes(entries), EntryBytes(*decoded.fileStream));
}

TEST(FileStream, EntriesAreRecordedOnlyOnceWhollyDecoded)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 200, 9);
    WebStreamWriterOptions options;
    options.compressed = false;
    WebStreamLayout layout;
    const std::vector<uint8_t> container = WriteContainer(entries, options, &layout);
    // The stream is told the size of the data part alone, since the header is not fed to it.
    UncompressedFileStream stream(int64_t(layout.totalSize) - layout.headerSize);
    const uint8_t* data = container.data() + layout.headerSize;

    // Before any data, and while the directory itself is incomplete, the parse waits without an error.
    EXPECT_EQ(1, stream.ParseDirectoryFromMemory(true));
    // Ten bytes are too few for the directory, so the result changes from 1 to 0. That is no error
    // yet, as more data may follow.
    stream.Feed(data, 10);
    EXPECT_EQ(0, stream.ParseDirectoryFromMemory(true));
    EXPECT_EQ("", stream.GetError());

    // The end of the second entry: its start plus its length. Feeding exactly this far completes
    // two entries and leaves the third without its data.
    const size_t firstTwo = layout.entryStarts[1] + entries[1].data.size();
    stream.Feed(data + 10, firstTwo - 10);
    EXPECT_EQ(1, stream.ParseDirectoryFromMemory(true));
    // The directory already names three entries, yet the third stays out of the list until its
    // last byte is there. A user of the list can thus read what it finds.
    EXPECT_EQ(2u, stream.GetEntries().size());

    stream.Feed(data + firstTwo, layout.decoded.size() - firstTwo);
    stream.Finish();
    EXPECT_EQ("", stream.GetError());
    EXPECT_EQ(EntryBytes(entries), EntryBytes(stream));

    // A directory unreadable at the end step stays failed.
    UncompressedFileStream partial(int64_t(layout.totalSize) - layout.headerSize);
    partial.Feed(data, 10);
    partial.Finish();
    EXPECT_EQ("Invalid Halvo Web File (Can't read Directory).", partial.GetError());
}

// The stream takes exactly the size it was promised. A later piece is dropped whole and logged,
// and the stream still remembers that the length was wrong.
TEST(FileStream, StoredDataBeyondTheExpectedSizeIsLoggedAndDropped)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(2, 100, 10);
    WebStreamWriterOptions options;
    options.compressed = false;
    WebStreamLayout layout;
    const std::vector<uint8_t> container = WriteContainer(entries, options, &layout);
    const int64_t expected = int64_t(layout.decoded.size());
    const uint8_t* data = container.data() + layout.headerSize;

    LogCapture capture;
    UncompressedFileStream stream(expected);
    stream.Feed(data, size_t(expected));
    // The stream is already full, so none of these 5 bytes fit.
    stream.Feed(data, 5);
    char text[64];
    snprintf(text, sizeof(text), "Processing more than expected, %d < %d", int(expected + 5), int(expected));
    // A count of one shows that the first piece, which fills the stream exactly, did not count as
    // too much.
    EXPECT_EQ(1u, capture.CountMessages(text));
    // The stored data is whole, but the dropped piece still makes the length wrong.
    EXPECT_EQ(expected, stream.GetProcessedSize());
    EXPECT_TRUE(HalvoWebStream::HasBadLength(stream));

    // Version 1 gives no total size: every piece is dropped.
    options.version = 1;
    const DecodedContainer decoded = DecodeContainer(WriteContainer(entries, options), 0, 0);
    EXPECT_EQ("Bad file length.", decoded.error);
    // Nothing was stored, so the bad length is reported although the container itself was written
    // whole.
    EXPECT_EQ(0, decoded.fileStream->GetProcessedSize());
}
} // namespace
