/*
 * Runs the managed download class end to end against a local HTTP server and checks what comes
 * back: text, bytes, headers, errors, disposal and decoded textures. The download tests go through
 * static methods of the managed class WWWCalls, which reach the natives and return their results,
 * or a raised exception, as text or boxed values. A download is held by a GC handle, and the main
 * run loop must be turned by hand until it reports that it is done. The handles and textures
 * collected in the fixture are released in TearDown, which also waits for running transfers before
 * the managed runtime is torn down.
 */
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/MainRunLoop.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/ImageIO.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Utilities/TempFolder.h"
#include "tests/Runtime/ExportGenerated/BindingTestSupport.h"
#include "tools/HttpTestServer/HttpTestServer.h"

namespace
{
typedef HttpTestServer::Request Request;
typedef HttpTestServer::Sender Sender;

// The cast is not checked, so the object must be a managed string. Null becomes "<null>", which
// keeps a missing string apart from an empty one in a failed comparison.
std::string AsText(MonoObject* object)
{
    return object != nullptr ? ScriptingStringToUTF8(reinterpret_cast<MonoString*>(object)) : "<null>";
}

// A JPEG of the given RGB rows (top first), made with libjpeg.
std::string EncodeJPEG(int width, int height, int components, const std::vector<uint8_t>& pixels)
{
    // The standard error manager ends the process on a fatal libjpeg error, so the calls below
    // have no error result to test.
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // With a null pointer and size 0, jpeg_mem_dest allocates the buffer itself and leaves it to
    // the caller to free.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also reset the quality, so
    // jpeg_set_quality has to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        // Rows are packed without padding: at width 3 with one component, scanline 1 starts at
        // byte 3. jpeg_write_scanlines advances next_scanline, and that ends the loop.
        JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + info.next_scanline * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer and its size are final only after jpeg_finish_compress. The length is passed
    // explicitly because JPEG data contains zero bytes.
    std::string result(reinterpret_cast<char*>(out), size);
    free(out);
    return result;
}

// A PNG of an RGBA32 image through the engine's own PNG writer.
std::string EncodePNG(const Image& image)
{
    // The PNG writer takes a path, so the bytes make a detour through a temporary file. The stream
    // is opened as binary to read them back unchanged, and a file that cannot be opened gives an
    // empty string.
    TempFolder folder;
    const std::string path = folder / "www-binding-image.png";
    EXPECT_TRUE(SaveImageToPNGFile(image, path));
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

TEST(WWWCallCountTest, GroupHoldsTheDownloadAndLogWriterCalls)
{
    // The number is fixed on purpose: adding a call to this group or removing one needs a matching
    // change here.
    EXPECT_EQ(9u, GetWWWInternalCalls().count);
}

// Gives the tests a managed runtime with texture classes and the platform's downloads. The helpers
// wrap the calls into WWWCalls, and whatever they hand out through Hold or NewTexture is released
// in TearDown, so a test need not clean up when an assertion ends it early.
class WWWBindingsTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        RegisterTestClasses({{CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Texture, &RegisterClass_Texture},
                             {CLASS_Texture2D, &RegisterClass_Texture2D}});
        // These classes are registered after the base fixture has set up, so the table from class
        // IDs to managed classes has to be rebuilt to include them.
        m_Manager->RebuildClassIDToScriptingClass();
        InstallPlatformWWW();
    }

    void TearDown() override
    {
        // Every download gives its reference back and every transfer ends before the runtime's world goes.
        bool cancel = true;
        for (uint32_t handle : m_Handles)
        {
            // Mono takes value-type arguments by address, hence the pointer to the bool. A test
            // may have destroyed the download already; a second Destroy is harmless.
            Call("Destroy", {Get(handle), &cancel});
            mono_gchandle_free(handle);
        }
        m_Handles.clear();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Transfers wind down through the run loop, so waiting without turning it would not bring
        // the count to 0. The deadline turns a stuck transfer into a failed expectation instead of
        // a hang.
        while (GetRunningWWWTransferCount() != 0 && std::chrono::steady_clock::now() < deadline)
        {
            GetMainRunLoop().RunOneTurn(kRunLoopCommonModes);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(0u, GetRunningWWWTransferCount());
        GetMainRunLoop().Clear();
        for (Texture2D* texture : m_Textures)
            DestroySingleObject(texture);
        WWW::SetCreateFunction(nullptr);
        BindingTest::TearDown();
    }

    // Each argument is a managed reference or the address of a value, as mono_runtime_invoke
    // expects; the vector's length becomes the argument count.
    MonoObject* Call(const char* method, std::vector<void*> args)
    {
        return CallStatic("WWWCalls", method, args.data(), static_cast<int>(args.size()));
    }
    MonoString* String(const std::string& text) { return mono_string_new(mono_domain_get(), text.c_str()); }

    // A download kept alive by a handle: the collector may move it between calls.
    uint32_t Hold(MonoObject* www)
    {
        EXPECT_NE(nullptr, www);
        // The false asks for an unpinned handle, so a raw object pointer must not be kept; fetch
        // it again through Get for each call.
        m_Handles.push_back(mono_gchandle_new(www, false));
        return m_Handles.back();
    }
    MonoObject* Get(uint32_t handle) { return mono_gchandle_get_target(handle); }
    uint32_t StartGet(const std::string& url) { return Hold(Call("Get", {String(url)})); }
    std::string CallText(const char* method, uint32_t handle) { return AsText(Call(method, {Get(handle)})); }

    bool IsDone(uint32_t handle)
    {
        // A boxed bool is one byte. A null result counts as not done, so in Finish such a failure
        // shows up as a timeout.
        MonoObject* result = Call("IsDone", {Get(handle)});
        return result != nullptr && *static_cast<uint8_t*>(mono_object_unbox(result)) != 0;
    }
    // Turns the run loop until the download is done, and returns false after ten seconds. It
    // sleeps only after a turn that returned 0, so pending work is handled without delay.
    bool Finish(uint32_t handle)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!IsDone(handle))
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            if (GetMainRunLoop().RunOneTurn(kRunLoopCommonModes) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    MonoArray* Bytes(const std::string& bytes)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), bytes.size());
        // An empty string gives an array of length 0, not null. The copy is skipped then, as there
        // is no element 0 to take the address of.
        if (!bytes.empty())
            std::memcpy(mono_array_addr_with_size(array, 1, 0), bytes.data(), bytes.size());
        return array;
    }
    MonoArray* Strings(const std::vector<const char*>& texts)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), texts.size());
        // References go into a managed array through mono_array_setref, which tells the collector
        // about the store; a plain memory write would bypass that.
        for (size_t i = 0; i < texts.size(); ++i)
            mono_array_setref(array, i, String(texts[i]));
        return array;
    }

    // The texture is recorded at once, so TearDown destroys it even when a later assertion leaves
    // the test.
    Texture2D* NewTexture()
    {
        Texture2D* texture = NewTexture2DFromCode(0);
        m_Textures.push_back(texture);
        return texture;
    }

    std::vector<uint32_t> m_Handles;
    std::vector<Texture2D*> m_Textures;
};

TEST_F(WWWBindingsTest, ASuccessfulDownloadReadsThroughTheManagedClass)
{
    HttpTestServer server([](const Request& request, const Sender& send) {
        // The same word arrives in two encodings: e9 is the accented letter in Latin-1, c3 a9 is
        // it in UTF-8. The charset names also differ in quotes, letter case and surrounding
        // spaces, and both must give the same managed text.
        if (request.target == "/latin")
            return send(HttpTestServer::Response(200, "OK", "caf\xe9", "Content-Type: text/plain; CharSet= 'iso-8859-1' \r\n"));
        return send(HttpTestServer::Response(200, "OK", "caf\xc3\xa9",
                                             "Content-Type: text/plain; charset=\"utf-8\"; x=y\r\nX-Twice: 1\r\n"
                                             "X-Twice: 2\r\n"));
    });
    const uint32_t www = StartGet(server.Url("/ok"));
    // This read comes before the test has turned the run loop, so it is expected to raise. The
    // substr cuts off the exception's class name and leaves the message to compare.
    EXPECT_EQ("WWW is not ready downloading yet", CallText("Text", www).substr(std::string("HalvoEngine.HalvoException: ").size()));
    ASSERT_TRUE(Finish(www));
    EXPECT_EQ(nullptr, Call("Error", {Get(www)}));
    EXPECT_EQ(5, UnboxInt(Call("Size", {Get(www)})));
    // The byte count comes first, then the bytes as text. The two bytes of the accented letter are
    // outside ASCII, so each shows as a question mark.
    EXPECT_EQ("5:caf??", CallText("BytesText", www));
    EXPECT_EQ("caf\xc3\xa9", CallText("Text", www));
    // The header was sent twice, with 1 and then 2: the last value wins, and the lookup ignores
    // letter case.
    EXPECT_EQ("2", AsText(Call("Header", {Get(www), String("X-TWICE")})));
    // Lines in the raw headers end in a bare newline, although the response separates them with
    // CRLF.
    EXPECT_NE(std::string::npos, CallText("RawHeaders", www).find("Content-Length: 5\n"));
    const uint32_t latin = StartGet(server.Url("/latin"));
    ASSERT_TRUE(Finish(latin));
    EXPECT_EQ("caf\xc3\xa9", CallText("Text", latin));
    // Both character-set names were known: nothing was logged.
    EXPECT_TRUE(Logged().empty());
}

TEST_F(WWWBindingsTest, AFailedDownloadHasItsErrorAndNoBytes)
{
    HttpTestServer server([](const Request&, const Sender& send) {
        return send(HttpTestServer::Response(404, "Not Found", "missing page"));
    });
    const uint32_t www = StartGet(server.Url("/missing"));
    ASSERT_TRUE(Finish(www));
    // The reason phrase comes back in lower case, although the server sent "Not Found". The twelve
    // body bytes of the error page are not exposed, so size and bytes are those of an empty
    // download.
    EXPECT_EQ("404 not found", CallText("Error", www));
    EXPECT_EQ(0, UnboxInt(Call("Size", {Get(www)})));
    EXPECT_EQ("0:", CallText("BytesText", www));
}

TEST_F(WWWBindingsTest, InitTakesTheLastValueOfANameAndDropsATrailingName)
{
    HttpTestServer server([](const Request& request, const Sender& send) {
        return send(HttpTestServer::Response(200, "OK", request.method));
    });
    // The strings alternate between name and value: A=1, A=2, and a B left without a value. The
    // request must carry A once, as 2, and no B.
    const uint32_t post = Hold(Call("Init", {String(server.Url("/p")), Bytes("body"),
                                             Strings({"A", "1", "A", "2", "B"})}));
    // An empty body array makes the request a GET, and its headers are then left out as well.
    const uint32_t emptyPost = Hold(Call("Init", {String(server.Url("/e")), Bytes(""), Strings({"A", "1"})}));
    ASSERT_TRUE(Finish(post));
    ASSERT_TRUE(Finish(emptyPost));
    EXPECT_EQ("POST", CallText("Text", post));
    EXPECT_EQ("GET", CallText("Text", emptyPost));
    // The two downloads run at the same time, so their requests are told apart by target and not
    // by order of arrival.
    for (const Request& request : server.GetRequests())
    {
        if (request.target == "/p")
        {
            EXPECT_EQ("2", request.Header("A"));
            EXPECT_FALSE(request.HasHeader("B"));
            EXPECT_EQ("body", request.body);
        }
        else
        {
            EXPECT_FALSE(request.HasHeader("A"));
        }
    }
}

TEST_F(WWWBindingsTest, DisposedDownloadsRaiseAndDestroyTwiceIsHarmless)
{
    HttpTestServer server([](const Request&, const Sender& send) {
        return send(HttpTestServer::Response(200, "OK", "x"));
    });
    const uint32_t www = StartGet(server.Url("/d"));
    ASSERT_TRUE(Finish(www));
    Call("Dispose", {Get(www)});
    Call("Dispose", {Get(www)});
    bool no = false;
    Call("Destroy", {Get(www), &no});
    const std::string raised = "System.NullReferenceException: WWW class has already been disposed.;";
    std::string expected;
    // AfterDispose joins the outcome of six accesses, each ending in a semicolon; all of them must
    // raise the same exception.
    for (int i = 0; i < 6; ++i)
        expected += raised;
    EXPECT_EQ(expected, CallText("AfterDispose", www));
}

TEST_F(WWWBindingsTest, DestroyWithoutCancelStopsTheTransferAtItsNextChunk)
{
    // Atomic because the test sets it while the server's handler polls it on another thread.
    std::atomic<bool> release{false};
    HttpTestServer server([&](const Request&, const Sender& send) {
        // The header promises 100000 bytes, but only 100 go out at first; the other 99900 follow
        // once release is set, or after 500 waits of 10 ms. Until then the transfer hangs in the
        // middle of its body.
        send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(100, 'a'));
        for (int i = 0; i < 500 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        send(std::string(99900, 'b'));
        return false;
    });
    const uint32_t www = StartGet(server.Url("/slow"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Destroying is only meaningful once the server has seen the request. The same deadline also
    // bounds the wait for the transfer's end below.
    while (server.GetRequests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool no = false;
    Call("Destroy", {Get(www), &no});
    // Without cancel, Destroy returns while the transfer is still counted as running; it ends when
    // the next chunk arrives.
    EXPECT_EQ(1u, GetRunningWWWTransferCount());
    release = true;
    while (GetRunningWWWTransferCount() != 0 && std::chrono::steady_clock::now() < deadline)
    {
        GetMainRunLoop().RunOneTurn(kRunLoopCommonModes);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(0u, GetRunningWWWTransferCount());
}

TEST_F(WWWBindingsTest, TheLogWriterPrintsTextAsItIs)
{
    LogCapture log;
    // The percent signs would be read as conversions if the text were used as a format string. The
    // null that follows must print nothing, as the console is compared as a whole.
    Call("Log", {String("100%d done %s\n")});
    Call("Log", {nullptr});
    EXPECT_EQ("100%d done %s\n", log.Console());
}

// One texture goes through three loads in turn, a JPEG, a PNG and bytes that are neither, so each
// step also checks that the size and format of the previous one are replaced.
TEST_F(WWWBindingsTest, LoadImageIntoTextureDecodesOrShowsTheErrorImage)
{
    // A 3x2 grey JPEG: the first scanline (the top) lands in the texture's row 1.
    const std::string jpeg = EncodeJPEG(3, 2, 1, {10, 10, 10, 200, 200, 200});
    Image picture(kTexFormatRGBA32, 2, 2);
    uint8_t* pixels = picture.GetImageData();
    const uint8_t rgba[16] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 9, 9, 9, 0};
    std::memcpy(pixels, rgba, sizeof(rgba));
    const std::string png = EncodePNG(picture);
    const std::string junk = "7 bytes";
    HttpTestServer server([&](const Request& request, const Sender& send) {
        // The handler refers to the three strings above. They are declared before the server, so
        // they outlive it.
        const std::string& body = request.target == "/jpeg" ? jpeg : request.target == "/png" ? png : junk;
        return send(HttpTestServer::Response(200, "OK", body));
    });

    Texture2D* texture = NewTexture();
    // The 4x4 ARGB32 start differs from the JPEG in both size and format, so the checks below
    // cannot pass on leftovers.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32));
    ScriptingObjectWrapper* wrapper = Connect(*texture);
    const uint32_t jpegDownload = StartGet(server.Url("/jpeg"));
    ASSERT_TRUE(Finish(jpegDownload));
    EXPECT_EQ("ok", AsText(Call("LoadImage", {Get(jpegDownload), wrapper})));
    EXPECT_EQ(3, texture->GetDataWidth());
    EXPECT_EQ(2, texture->GetDataHeight());
    EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
    ImageReference view;
    ASSERT_TRUE(texture->GetImageView(view));
    // JPEG is lossy even at quality 100, hence the tolerance of 2. The grey source has been
    // expanded to RGB24, and byte 0 of a row is its first pixel's red.
    EXPECT_NEAR(10, view.GetRowPtr(1)[0], 2);
    EXPECT_NEAR(200, view.GetRowPtr(0)[0], 2);

    const uint32_t pngDownload = StartGet(server.Url("/png"));
    ASSERT_TRUE(Finish(pngDownload));
    EXPECT_EQ("ok", AsText(Call("LoadImage", {Get(pngDownload), wrapper})));
    EXPECT_EQ(kTexFormatARGB32, texture->GetTextureFormat());
    // The view is fetched again after each load, because the load changes the texture's image.
    ASSERT_TRUE(texture->GetImageView(view));
    // The engine's writer and the decoder agree on bottom-up rows; ARGB order.
    const uint8_t argb00[4] = {255, 255, 0, 0};
    const uint8_t argb01[4] = {128, 0, 255, 0};
    // Pixel 0 went in as RGBA 255,0,0,255 and comes out with alpha first as 255,255,0,0; pixel 1
    // turns from 0,255,0,128 into 128,0,255,0.
    EXPECT_EQ(0, std::memcmp(argb00, view.GetRowPtr(0), 4));
    EXPECT_EQ(0, std::memcmp(argb01, view.GetRowPtr(0) + 4, 4));

    LogCapture log;
    const uint32_t junkDownload = StartGet(server.Url("/junk"));
    ASSERT_TRUE(Finish(junkDownload));
    // Undecodable bytes raise nothing in managed code: the call still returns "ok", and only the
    // log and the replaced picture show the failure.
    EXPECT_EQ("ok", AsText(Call("LoadImage", {Get(junkDownload), wrapper})));
    EXPECT_EQ(8, texture->GetDataWidth());
    EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
    EXPECT_FALSE(texture->HasMipMap());
    // 8 x 8 pixels of 3 bytes make 192.
    uint8_t error[192];
    GetErrorImagePixels(error);
    ASSERT_TRUE(texture->GetImageView(view));
    EXPECT_EQ(0, std::memcmp(error, view.GetImageData(), 192));
    EXPECT_TRUE(log.HasMessage("is no JPEG or PNG image; the texture shows the error image."));
    // A null texture raises, unlike bad image data; the exception's message is empty.
    EXPECT_EQ("System.NullReferenceException: ", AsText(Call("LoadImage", {Get(junkDownload), nullptr})));
}

TEST_F(WWWBindingsTest, UnescapeAndHeaderParsing)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // A plus becomes a space, and a cut-off escape such as %4 stays as written. An escape with
    // non-hex digits gives a question mark instead.
    const Case cases[] = {{"a+b%20c", "a b c"}, {"plain", "plain"}, {"%4", "%4"}, {"%zz", "?"}, {"%41%62", "Ab"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.out, AsText(Call("Unescape", {String(c.in)}))) << c.in;
    // Five lines go in and three entries come out, so a line does not always add an entry of its
    // own.
    EXPECT_EQ(3, UnboxInt(Call("CountHeaders", {String("HTTP/1.1 200 OK\nA: 1\nno separator\nB: \na: 3\n")})));
}
} // namespace
