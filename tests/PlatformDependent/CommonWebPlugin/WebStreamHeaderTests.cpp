/*
 * Checks HalvoWebStream::ParseHeader directly, with no stream or worker involved. Containers from
 * WriteContainer, whole, cut short or spoiled through the writer's options, go through Parse, and
 * the answer is compared with one of three results: complete, incomplete (more bytes may help) or
 * invalid (they cannot). The border between the last two matters most, since a download has to
 * wait on the one and give up on the other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"

namespace
{
// Shows the parser only the first length bytes, as if the rest had not arrived; length must not
// exceed the vector's size.
int Parse(const std::vector<uint8_t>& bytes, size_t length, WebStreamHeader& header)
{
    return HalvoWebStream::ParseHeader(header, bytes.data(), bytes.data() + length);
}

TEST(WebStreamHeader, ReadsEveryFieldForEachVersion)
{
    const std::vector<WebStreamWriterEntry> entries = MakeWebStreamTestEntries(3, 100, 1);
    // Version 2 is the first whose header yields a total size, and 7 shows that a higher number is
    // read like version 3.
    for (uint32_t version : {1u, 2u, 3u, 7u})
    {
        for (bool compressed : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << " compressed " << compressed);
            WebStreamWriterOptions options;
            options.version = version;
            options.compressed = compressed;
            // Padding counts as part of the header, so headerSize must include these 6 bytes.
            options.extraHeaderBytes = 6;
            options.requireAllSteps = false;
            options.requiredSteps = 2;
            WebStreamLayout layout;
            const std::vector<uint8_t> container = WriteContainer(entries, options, &layout);

            WebStreamHeader header;
            ASSERT_EQ(kWebStreamHeaderComplete, Parse(container, container.size(), header));
            EXPECT_TRUE(header.complete);
            EXPECT_EQ(compressed, header.compressed);
            EXPECT_EQ(version, header.version);
            EXPECT_EQ("halvo", header.text1);
            EXPECT_EQ("4.0.0", header.text2);
            EXPECT_EQ(7u, header.storedValue);
            EXPECT_EQ(layout.headerSize, header.headerSize);
            EXPECT_EQ(version >= 2 ? layout.totalSize : 0u, header.totalSize);
            EXPECT_EQ(2u, header.requiredSteps);
            ASSERT_EQ(3u, header.steps.size());
            for (size_t i = 0; i < 3; ++i)
            {
                EXPECT_EQ(i, header.steps[i].storedValue);
                // A step is ready once its entry's last byte is there, counted in decoded bytes:
                // an entry at 120 with 100 bytes gives 220, compressed or not.
                EXPECT_EQ(layout.entryStarts[i] + entries[i].data.size(), header.steps[i].readyAfterBytes);
            }
        }
    }
}

TEST(WebStreamHeader, EveryShorterPrefixNeedsMoreBytes)
{
    for (uint32_t version : {1u, 3u})
    {
        WebStreamWriterOptions options;
        options.version = version;
        options.extraHeaderBytes = 3;
        WebStreamLayout layout;
        const std::vector<uint8_t> container =
            WriteContainer(MakeWebStreamTestEntries(2, 50, 2), options, &layout);
        // One object serves all the calls, so an incomplete attempt must leave nothing behind that
        // spoils the next.
        WebStreamHeader header;
        // The range runs through the padding too: with all fields present but one of the 3 extra
        // bytes missing, the answer is still incomplete.
        for (size_t length = 0; length < layout.headerSize; ++length)
        {
            ASSERT_EQ(kWebStreamHeaderIncomplete, Parse(container, length, header)) << "length " << length;
            EXPECT_FALSE(header.complete);
        }
        EXPECT_EQ(kWebStreamHeaderComplete, Parse(container, layout.headerSize, header));
    }
}

TEST(WebStreamHeader, RefusesWhatIsNotAContainerOrCannotBeOne)
{
    struct Case
    {
        const char* name;
        std::function<void(WebStreamWriterOptions&)> change;
    };
    // Each row spoils one property of a container with three steps, hence 4 as the first
    // impossible requirement. "Halvo" is refused here because the text ends there, while the same
    // letters as a bare prefix could still go on. At 8 bytes a step, 0x20000000 steps would take
    // 2^32 bytes, which is 0 in 32-bit arithmetic, so a check that wraps would let the count
    // through.
    const Case cases[] = {
        {"other signature", [](WebStreamWriterOptions& o) { o.signature = "HalvoWeX"; }},
        {"longer signature", [](WebStreamWriterOptions& o) { o.signature = "HalvoWebs"; }},
        {"short signature", [](WebStreamWriterOptions& o) { o.signature = "Halvo"; }},
        {"required steps above step count",
         [](WebStreamWriterOptions& o)
         {
             o.requireAllSteps = false;
             o.requiredSteps = 4;
         }},
        {"header size below the fields", [](WebStreamWriterOptions& o) { o.headerSizeOverride = 40; }},
        {"header size beyond the first block",
         [](WebStreamWriterOptions& o) { o.headerSizeOverride = 131073; }},
        {"step count beyond the header", [](WebStreamWriterOptions& o) { o.stepCountOverride = 0x20000000; }},
        {"total size below the header size", [](WebStreamWriterOptions& o) { o.totalSizeOverride = 20; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WebStreamWriterOptions options;
        c.change(options);
        const std::vector<uint8_t> container = WriteContainer(MakeWebStreamTestEntries(3, 80, 3), options);
        WebStreamHeader header;
        EXPECT_EQ(kWebStreamHeaderInvalid, Parse(container, container.size(), header));
        EXPECT_FALSE(header.complete);
    }
}

TEST(WebStreamHeader, AnswersEarlyForForeignBytesAndWaitsForAnArrivingSignature)
{
    struct Case
    {
        const char* bytes;
        int result;
    };
    // A prefix of a signature waits, even the full "HalvoWeb", whose terminating 0 is still to
    // come; an X in that place settles it, as does a wrong first byte.
    const Case cases[] = {
        {"", kWebStreamHeaderIncomplete},        {"Hal", kWebStreamHeaderIncomplete},
        {"HalvoRa", kWebStreamHeaderIncomplete}, {"HalvoWeb", kWebStreamHeaderIncomplete},
        {"<html>", kWebStreamHeaderInvalid},     {"HalvoWebX", kWebStreamHeaderInvalid},
        {"PK\x03\x04", kWebStreamHeaderInvalid},
    };
    for (const Case& c : cases)
    {
        // strlen leaves out the literal's own terminator, which would otherwise end the signature.
        const std::vector<uint8_t> bytes(c.bytes, c.bytes + std::strlen(c.bytes));
        WebStreamHeader header;
        EXPECT_EQ(c.result, Parse(bytes, bytes.size(), header)) << c.bytes;
    }
    // A text that never ends inside the largest header is refused once that many bytes are there.
    std::vector<uint8_t> endless = {'H', 'a', 'l', 'v', 'o', 'R', 'a', 'w', 0, 0, 0, 0, 3};
    // Keeps the 13 bytes above, signature with its 0 and a four-byte version of 3, and fills up
    // with x, so the first text finds no end. At one byte below the limit the parser still has to
    // wait.
    endless.resize(kWebStreamMaxHeaderSize - 1, 'x');
    WebStreamHeader header;
    EXPECT_EQ(kWebStreamHeaderIncomplete, Parse(endless, endless.size(), header));
    endless.push_back('x');
    EXPECT_EQ(kWebStreamHeaderInvalid, Parse(endless, endless.size(), header));
}
} // namespace
