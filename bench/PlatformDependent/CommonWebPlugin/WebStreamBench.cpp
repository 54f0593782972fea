// Web-stream decode throughput: a "HalvoWeb" data part decoded by the memory file stream in download-block
// pieces, against liblzma decoding the same LZMA data straight into one buffer, in the same run; the
// ratio is printed last (goal: within 10%).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <lzma.h>
#include <memory>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/HalvoWebStream.h"
#include "PlatformDependent/CommonWebPlugin/WebStreamBlockPool.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "bench/RatioReporter.h"
#include "tools/WebStreamWriter/WebStreamWriter.h"

namespace
{
std::vector<uint8_t> s_Container;
WebStreamLayout s_Layout;
WebStreamHeader s_Header;

void BM_LiblzmaDirect(benchmark::State& state)
{
    const uint8_t* data = s_Container.data() + s_Layout.headerSize;
    const size_t size = s_Container.size() - s_Layout.headerSize;
    std::vector<uint8_t> out(s_Layout.decoded.size());
    for (auto _ : state)
    {
        // The baseline as liblzma's own users write it: its default allocator, one output buffer.
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_stream stream = LZMA_STREAM_INIT;
        // The first five bytes after the header are the LZMA properties; decoding them allocates
        // the options struct that filters[0].options then points to.
        if (lzma_properties_decode(&filters[0], nullptr, data, 5) != LZMA_OK)
        {
            state.SkipWithError("liblzma refused the properties");
            break;
        }
        lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
        // A raw LZMA1EXT decoder sees no size field, so the decoded size is handed over in the
        // options. An end marker is allowed as well, so a stream with or without one decodes.
        options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        lzma_set_ext_size(*options, out.size());
        const lzma_ret started = lzma_raw_decoder(&stream, filters);
        // The options are needed only while the decoder is set up, and freeing them before the
        // check releases them whether or not it started.
        free(filters[0].options);
        if (started != LZMA_OK)
        {
            state.SkipWithError("liblzma did not start");
            break;
        }
        // The raw decoder expects compressed data at once, so input starts past the 13 header
        // bytes, the first five of which were the properties read above.
        stream.next_in = data + 13;
        stream.avail_in = size - 13;
        stream.next_out = out.data();
        stream.avail_out = out.size();
        const lzma_ret result = lzma_code(&stream, LZMA_RUN);
        lzma_end(&stream);
        if (result != LZMA_STREAM_END && result != LZMA_OK)
            state.SkipWithError("liblzma failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * out.size()));
}
BENCHMARK(BM_LiblzmaDirect)->Unit(benchmark::kMillisecond);

void DecodeWithFileStream(benchmark::State& state, uint32_t expectedCRC)
{
    const uint8_t* data = s_Container.data() + s_Layout.headerSize;
    const size_t size = s_Container.size() - s_Layout.headerSize;
    for (auto _ : state)
    {
        // A new stream for each iteration keeps set-up and teardown inside the timed loop, as the
        // baseline also starts and ends its decoder each time.
        std::unique_ptr<FileStream> stream(HalvoWebStream::CreateMemoryFileStream(s_Header, expectedCRC));
        // The last piece is cut to what is left: a payload of two and a half blocks is fed as two
        // full pieces and one half piece.
        for (size_t at = 0; at < size; at += WebStreamBlockPool::kBlockSize)
            stream->Feed(data + at, std::min<size_t>(WebStreamBlockPool::kBlockSize, size - at));
        stream->Finish();
        // The four entries are those main asks the writer for, so a change to that count has to be
        // made here too.
        if (!stream->GetError().empty() || stream->GetEntries().size() != 4)
            state.SkipWithError("file stream failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * s_Layout.decoded.size()));
}

void BM_WebStreamDecode(benchmark::State& state)
{
    DecodeWithFileStream(state, 0);
}
BENCHMARK(BM_WebStreamDecode)->Unit(benchmark::kMillisecond);

void BM_WebStreamDecodeWithCRC(benchmark::State& state)
{
    DecodeWithFileStream(state, s_Layout.entriesCRC);
}
BENCHMARK(BM_WebStreamDecodeWithCRC)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    WebStreamWriterOptions options;
    // The header is parsed only if the write succeeded, and a result other than 0 ends the program
    // before a benchmark can touch half-filled statics.
    if (!WriteWebStream(MakeWebStreamTestEntries(4, 2 * 1024 * 1024, 1), options, s_Container, &s_Layout) ||
        HalvoWebStream::ParseHeader(s_Header, s_Container.data(), s_Container.data() + s_Container.size()) !=
            0)
    {
        fprintf(stderr, "could not write the benchmark container\n");
        return 1;
    }
    printf("payload: %zu decoded bytes in a %zu-byte container\n", s_Layout.decoded.size(),
           s_Container.size());
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The limit of 1.1 is the goal of 10%; the CRC run is compared with the same baseline but
    // passes no limit.
    reporter.PrintRatio("web-stream decode", "BM_WebStreamDecode", "BM_LiblzmaDirect", 1.1);
    reporter.PrintRatio("web-stream decode with CRC", "BM_WebStreamDecodeWithCRC", "BM_LiblzmaDirect");
    benchmark::Shutdown();
    return 0;
}
