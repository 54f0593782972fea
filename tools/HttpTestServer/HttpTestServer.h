#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks of the web download: it accepts on an
// ephemeral port, reads each request (headers and a Content-Length body) and lets a handler write the
// reply byte for byte, so a test can send well-formed, slow or broken responses alike. Optionally speaks
// TLS with a given certificate and key. Every connection runs on a thread of its own.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class HttpTestServer
{
public:
    struct Request
    {
        std::string method;
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;

        // The value of the first header of that name (any case), empty when none.
        std::string Header(const std::string& name) const;
        bool HasHeader(const std::string& name) const;
    };
    // Writes raw bytes to the client; false once the client has gone.
    typedef std::function<bool(const std::string& bytes)> Sender;
    // Answers one request; true keeps the connection for another request.
    typedef std::function<bool(const Request& request, const Sender& send)> Handler;

    explicit HttpTestServer(Handler handler);
    // TLS with the PEM certificate (chain) and key files.
    HttpTestServer(Handler handler, const std::string& certificateFile, const std::string& keyFile);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // False when the server could not listen (the reason went to stderr).
    bool IsListening() const { return m_Listener >= 0; }
    int GetPort() const { return m_Port; }
    // "http://127.0.0.1:<port>" (or https) followed by the path.
    std::string Url(const std::string& path) const;
    std::vector<Request> GetRequests() const;

    // A complete response with a Content-Length header; extra header lines end in "\r\n".
    static std::string Response(int status, const std::string& reason, const std::string& body,
                                const std::string& extraHeaders = std::string());

private:
    void Start(Handler handler);
    void AcceptLoop();
    void Serve(int fd);

    Handler m_Handler;
    int m_Listener = -1;
    int m_Port = 0;
    void* m_TlsContext = nullptr;
    std::atomic<bool> m_Stopping{false};
    std::thread m_AcceptThread;
    mutable std::mutex m_Mutex;
    std::vector<std::thread> m_Connections;
    std::vector<int> m_OpenSockets;
    std::vector<Request> m_Requests;
};
