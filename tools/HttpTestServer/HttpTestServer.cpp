/*
 * Runs a small HTTP/1.1 server on the loopback interface, plain or over TLS, whose answers come
 * from a handler function. Start opens the listener and an accept thread, which gives each
 * connection its own thread in Serve; that thread parses requests, records them and lets the
 * handler reply through a Channel. The request log, the open sockets and the connection threads
 * are shared under m_Mutex, while the handler runs without it and may be called from several
 * threads at once. The destructor stops the threads in a fixed order before it releases the
 * listener and the TLS context.
 */
#include "tools/HttpTestServer/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <pthread.h>
#include <signal.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // The cast matters for bytes above 127: tolower is undefined for negative values other
        // than EOF.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Plain or TLS reads and writes over one accepted socket.
class Channel
{
public:
    // With a context, the TLS handshake happens right here and blocks until the client has done
    // its part, so it runs on the connection's thread and not in the accept loop.
    Channel(int fd, SSL_CTX* context) : m_Fd(fd)
    {
        if (context == nullptr)
            return;
        m_Ssl = SSL_new(context);
        SSL_set_fd(m_Ssl, fd);
        if (SSL_accept(m_Ssl) != 1)
        {
            // Clearing m_Ssl keeps the destructor from shutting down a session that was never set
            // up; Failed() tells Serve to skip the connection.
            SSL_free(m_Ssl);
            m_Ssl = nullptr;
            m_Failed = true;
        }
    }
    // Ends the TLS session only. The socket belongs to Serve, which closes it after this has run.
    ~Channel()
    {
        if (m_Ssl != nullptr)
        {
            SSL_shutdown(m_Ssl);
            SSL_free(m_Ssl);
        }
    }
    bool Failed() const { return m_Failed; }
    // Both branches answer 0 or less at the end of the stream or on an error, so callers test for
    // n <= 0 alone.
    long Read(char* buffer, size_t size)
    {
        if (m_Ssl != nullptr)
            return SSL_read(m_Ssl, buffer, static_cast<int>(size));
        return ::recv(m_Fd, buffer, size, 0);
    }
    // Repeats until everything is sent, as one call may take only part of the bytes. False means
    // the peer is gone or the connection failed, perhaps after some bytes went out.
    bool Write(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size())
        {
            long n = m_Ssl != nullptr
                         ? SSL_write(m_Ssl, bytes.data() + sent, static_cast<int>(bytes.size() - sent))
                         : ::send(m_Fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

private:
    int m_Fd;
    SSL* m_Ssl = nullptr;
    bool m_Failed = false;
};
} // namespace

// Answers the first field with that name in any case. An empty result means absent or present
// without a value; HasHeader tells the two apart.
std::string HttpTestServer::Request::Header(const std::string& name) const
{
    for (const auto& field : headers)
    {
        if (SameNoCase(field.first, name))
            return field.second;
    }
    return std::string();
}

bool HttpTestServer::Request::HasHeader(const std::string& name) const
{
    for (const auto& field : headers)
    {
        if (SameNoCase(field.first, name))
            return true;
    }
    return false;
}

HttpTestServer::HttpTestServer(Handler handler)
{
    Start(std::move(handler));
}

// When the certificate or key can't be loaded it returns before Start, so no socket is opened and
// no thread runs.
HttpTestServer::HttpTestServer(Handler handler, const std::string& certificateFile, const std::string& keyFile)
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr || SSL_CTX_use_certificate_chain_file(context, certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
    {
        std::fprintf(stderr, "HttpTestServer: can't load %s / %s\n", certificateFile.c_str(), keyFile.c_str());
        SSL_CTX_free(context);
        return;
    }
    // Set before Start, because connection threads read it to choose between TLS and plain.
    m_TlsContext = context;
    Start(std::move(handler));
}

void HttpTestServer::Start(Handler handler)
{
    m_Handler = std::move(handler);
    m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one, so several
    // servers can run side by side.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_Listener < 0 || ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_Listener, 64) != 0 ||
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        // Reported before close, which could overwrite errno.
        std::perror("HttpTestServer");
        if (m_Listener >= 0)
            ::close(m_Listener);
        m_Listener = -1;
        return;
    }
    // Handler and port are both in place before the accept thread starts, so no connection sees
    // them unset.
    m_Port = ntohs(address.sin_port);
    m_AcceptThread = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer()
{
    // Raised before the shutdown, so that the accept call it wakes finds the flag set and the loop
    // ends instead of trying again.
    m_Stopping = true;
    if (m_Listener >= 0)
        ::shutdown(m_Listener, SHUT_RDWR);
    // Once the accept thread is gone, no socket or connection thread can be added behind the steps
    // below.
    if (m_AcceptThread.joinable())
        m_AcceptThread.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Wakes threads blocked in a read. A handler that is still running is waited for in the
        // joins.
        for (int fd : m_OpenSockets)
            ::shutdown(fd, SHUT_RDWR);
        // Moved out so the joins happen without the mutex; Serve takes it on its way out and would
        // otherwise wait forever.
        connections.swap(m_Connections);
    }
    for (std::thread& connection : connections)
        connection.join();
    if (m_Listener >= 0)
        ::close(m_Listener);
    // Last, since connection threads use the context until they are joined. Freeing null does
    // nothing, which covers the plain server.
    SSL_CTX_free(static_cast<SSL_CTX*>(m_TlsContext));
}

// The path is appended unchanged, so it has to bring its own leading slash.
std::string HttpTestServer::Url(const std::string& path) const
{
    return std::string(m_TlsContext != nullptr ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) +
           path;
}

// Answers a copy taken under the lock, so a test can look through it while connections go on
// adding requests.
std::vector<HttpTestServer::Request> HttpTestServer::GetRequests() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

// Each line in extraHeaders must end with "\r\n" itself, since the one added after it forms the
// blank line before the body. Content-Length is the body's size in bytes, 5 for "hello", which
// lets a client find the end on a connection that stays open.
std::string HttpTestServer::Response(int status, const std::string& reason, const std::string& body,
                                     const std::string& extraHeaders)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

void HttpTestServer::AcceptLoop()
{
    while (!m_Stopping)
    {
        const int fd = ::accept(m_Listener, nullptr, nullptr);
        if (fd < 0)
        {
            if (m_Stopping)
                return;
            continue;
        }
        // Held over the check, the registration and the thread start, so the socket is listed
        // before Serve can try to remove it.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Stopping)
        {
            ::close(fd);
            return;
        }
        m_OpenSockets.push_back(fd);
        m_Connections.emplace_back([this, fd] { Serve(fd); });
    }
}

void HttpTestServer::Serve(int fd)
{
    // A peer that hangs up during a TLS write must not end the process: SIGPIPE stays blocked on this
    // thread (a pending one is dropped with it).
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    {
        // Lives in an inner scope so that the TLS shutdown in its destructor still finds the
        // socket open.
        Channel channel(fd, static_cast<SSL_CTX*>(m_TlsContext));
        // Outlives a single request: bytes read past the end of one are the beginning of the next.
        std::string buffer;
        char chunk[16384];
        bool keep = !channel.Failed();
        while (keep && !m_Stopping)
        {
            size_t end;
            // Reads until the blank line that ends the head. A peer that hangs up earlier ends the
            // connection, and the partial head is not recorded.
            while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
            {
                const long n = channel.Read(chunk, sizeof(chunk));
                if (n <= 0)
                {
                    keep = false;
                    break;
                }
                buffer.append(chunk, static_cast<size_t>(n));
            }
            if (!keep)
                break;

            Request request;
            const std::string head = buffer.substr(0, end);
            buffer.erase(0, end + 4);
            size_t lineEnd = head.find("\r\n");
            const std::string requestLine = head.substr(0, lineEnd);
            // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters
            // from 4, "/a". Without a second space the length becomes huge and substr stops at the
            // end of the line.
            const size_t firstSpace = requestLine.find(' ');
            const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
            request.method = requestLine.substr(0, firstSpace);
            if (firstSpace != std::string::npos)
                request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
            // The blank line was cut off with the head, so the last field has no line end and is
            // taken up to the end. A request without fields skips the loop.
            while (lineEnd != std::string::npos)
            {
                const size_t start = lineEnd + 2;
                lineEnd = head.find("\r\n", start);
                const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos
                                                                                         : lineEnd - start);
                const size_t colon = line.find(':');
                if (colon == std::string::npos)
                    continue;
                // Drops the spaces after the colon only; trailing ones stay in the value.
                const size_t valueStart = line.find_first_not_of(' ', colon + 1);
                request.headers.emplace_back(line.substr(0, colon), valueStart == std::string::npos
                                                                        ? std::string()
                                                                        : line.substr(valueStart));
            }
            // A missing or non-numeric Content-Length gives 0, which means no body.
            const size_t bodyLength = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
            while (buffer.size() < bodyLength)
            {
                const long n = channel.Read(chunk, sizeof(chunk));
                // Leaves only the body loop, so a request whose body was cut short is still
                // recorded and handed on with what arrived.
                if (n <= 0)
                    break;
                buffer.append(chunk, static_cast<size_t>(n));
            }
            request.body = buffer.substr(0, bodyLength);
            // Removes what was used and no more: with 8 bytes buffered and a length of 5, 3 stay
            // for the next request.
            buffer.erase(0, request.body.size());
            {
                // Recorded before the handler runs, so a client that has its answer finds the
                // request in GetRequests. The lock ends first, which lets the handler call
                // GetRequests itself.
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Requests.push_back(request);
            }
            // The handler may write in several pieces, but only during this call, as the function
            // refers to the local channel. Its answer decides whether another request is read from
            // the connection.
            keep = m_Handler(request, [&channel](const std::string& bytes) { return channel.Write(bytes); });
        }
    }
    // Unlisting and closing share one lock, so the destructor can't shut down a descriptor number
    // that was closed and given to something else.
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (size_t i = 0; i < m_OpenSockets.size(); ++i)
    {
        if (m_OpenSockets[i] == fd)
        {
            m_OpenSockets.erase(m_OpenSockets.begin() + static_cast<long>(i));
            break;
        }
    }
    ::close(fd);
}
