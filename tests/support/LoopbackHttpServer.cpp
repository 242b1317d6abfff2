#include "tests/support/LoopbackHttpServer.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace
{
// A connection that sends nothing for this long is dropped, so a stuck client cannot hold a
// thread of the server for ever.
constexpr int kIdleLimitMs = 300000;
// Largest header block or body accepted from one request (1 MiB); a larger one closes the
// connection.
constexpr size_t kMaxRequestBytes = 1 << 20;

const char* ReasonPhrase(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        // Any other status still gets a non-empty reason phrase, so the status line stays well
        // formed.
        return "Status";
    }
}

std::string Lower(std::string text)
{
    // Header names are stored in lower case so lookups ignore case. The unsigned char cast keeps
    // tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool EnsureWinsock()
{
    // The static is initialised once, on the first call, even with several threads, so WSAStartup
    // runs at most once per process and its result is reused.
    static const bool started = []
    {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

SOCKET BindLoopback(uint16_t& boundPort)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return s;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, and getsockname then reads back the one it chose.
    address.sin_port = 0;
    int length = sizeof(address);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        closesocket(s);
        return INVALID_SOCKET;
    }
    boundPort = ntohs(address.sin_port);
    return s;
}
}   // namespace

LoopbackHttpServer::~LoopbackHttpServer()
{
    Stop();
}

bool LoopbackHttpServer::Start()
{
    if (!EnsureWinsock())
        return false;
    listener = BindLoopback(port);
    if (listener == INVALID_SOCKET)
        return false;
    if (listen(listener, 16) != 0)
    {
        closesocket(listener);
        listener = INVALID_SOCKET;
        return false;
    }
    // The accept thread starts only after the socket is listening, so Url is usable as soon as
    // Start returns true.
    acceptThread = std::thread(&LoopbackHttpServer::AcceptLoop, this);
    return true;
}

void LoopbackHttpServer::Stop()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A second Stop, or the destructor after Stop, returns here. A server that was never
        // started gets stopping set and has nothing else to do.
        if (stopping && !acceptThread.joinable())
            return;
        stopping = true;
    }
    // Wakes Serve threads waiting on a held or delayed reply so they see stopping.
    changed.notify_all();
    if (acceptThread.joinable())
        acceptThread.join();
    if (listener != INVALID_SOCKET)
    {
        // Closed only after the accept thread has been joined, so that thread never polls a closed
        // socket.
        closesocket(listener);
        listener = INVALID_SOCKET;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        // AcceptLoop adds threads only under the mutex after checking stopping, and it has been
        // joined, so the list cannot grow after this swap.
        threads.swap(connectionThreads);
    }
    for (std::thread& thread : threads)
        thread.join();
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

std::wstring LoopbackHttpServer::WideUrl(const std::string& path) const
{
    const std::string url = Url(path);
    // Widened byte by byte, which keeps the ASCII characters of this URL intact.
    return std::wstring(url.begin(), url.end());
}

void LoopbackHttpServer::SetDefaultReply(const Reply& reply)
{
    std::lock_guard<std::mutex> lock(mutex);
    defaultReply = reply;
}

void LoopbackHttpServer::SetReply(const std::string& target, const Reply& reply)
{
    std::lock_guard<std::mutex> lock(mutex);
    replies[target] = reply;
}

void LoopbackHttpServer::ReleaseFirst(size_t count)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // max keeps the count from going down: ReleaseFirst(3) followed by ReleaseFirst(1) still
        // releases three.
        released = std::max(released, count);
    }
    changed.notify_all();
}

void LoopbackHttpServer::Release()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Releases only the requests recorded so far; a held one that arrives later waits again.
    released = std::max(released, requests.size());
    changed.notify_all();
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::GetRequests() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

bool LoopbackHttpServer::WaitForRequests(size_t count, unsigned timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is rechecked on every notification. The result is false only when fewer than
    // count requests had arrived by the deadline.
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return requests.size() >= count; });
}

uint16_t LoopbackHttpServer::FindClosedPort()
{
    if (!EnsureWinsock())
        return 0;
    uint16_t free = 0;
    SOCKET s = BindLoopback(free);
    if (s != INVALID_SOCKET)
        closesocket(s);
    // A port that was free a moment ago and has nothing listening on it now, or 0 when binding
    // failed.
    return free;
}

LoopbackHttpServer::Reply LoopbackHttpServer::ReplyFor(const std::string& target) const
{
    // The caller holds the mutex. The target must match exactly, query string included; anything
    // else gets the default reply.
    auto it = replies.find(target);
    return it != replies.end() ? it->second : defaultReply;
}

void LoopbackHttpServer::AcceptLoop()
{
    // The listener is polled in short slices: closing a socket does not wake a blocked accept
    // everywhere.
    for (;;)
    {
        SOCKET listening;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping)
                return;
            listening = listener;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listening, &readable);
        timeval slice{0, 50 * 1000};
        // A 50 ms wait so that stopping is rechecked at least that often; a time-out or an error
        // just loops.
        if (select(0, &readable, nullptr, nullptr, &slice) <= 0)
            continue;
        SOCKET client = accept(listening, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            continue;
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
        {
            closesocket(client);
            return;
        }
        // The thread is added under the lock after stopping was checked, so Stop's join will
        // include it.
        connectionThreads.emplace_back(&LoopbackHttpServer::Serve, this, client);
    }
}

// Reads what has arrived; waits in short slices so a stopping server is noticed at once. 0 when
// the peer closed, the server stops or nothing came for the idle limit.
int LoopbackHttpServer::Receive(SOCKET client, char* buffer, int size)
{
    // The idle limit is counted from this call, so it bounds the wait for each chunk, not the
    // whole connection.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIdleLimitMs);
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping)
                return 0;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(client, &readable);
        timeval slice{0, 50 * 1000};
        const int ready = select(0, &readable, nullptr, nullptr, &slice);
        if (ready < 0)
            return 0;
        if (ready > 0)
        {
            const int got = recv(client, buffer, size, 0);
            // Errors are folded into 0, the same as a closed peer.
            return got > 0 ? got : 0;
        }
        if (std::chrono::steady_clock::now() > end)
            return 0;
    }
}

void LoopbackHttpServer::Serve(SOCKET client)
{
    // Keep-alive: one connection may carry several requests.
    std::string data;
    for (;;)
    {
        size_t headerEnd;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
        {
            char buffer[4096];
            const int got = Receive(client, buffer, sizeof(buffer));
            // A header block that grows past kMaxRequestBytes without its blank line ends the
            // connection.
            if (got <= 0 || data.size() > kMaxRequestBytes)
                goto done;
            data.append(buffer, static_cast<size_t>(got));
        }
        Request request;
        {
            const std::string head = data.substr(0, headerEnd);
            size_t lineEnd = head.find("\r\n");
            const std::string requestLine = head.substr(0, lineEnd);
            const size_t firstSpace = requestLine.find(' ');
            // For "GET /score?x=1 HTTP/1.1" the method is "GET" and the target "/score?x=1".
            const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
            request.method = requestLine.substr(0, firstSpace);
            request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
            while (lineEnd != std::string::npos)
            {
                const size_t start = lineEnd + 2;
                lineEnd = head.find("\r\n", start);
                const std::string line =
                    head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
                const size_t colon = line.find(':');
                if (colon == std::string::npos)
                    continue;
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                // Leading spaces of the value are trimmed, a repeated header keeps its last value,
                // and lines without a colon are skipped.
                request.headers[Lower(line.substr(0, colon))] = value;
            }
        }
        size_t contentLength = 0;
        auto length = request.headers.find("content-length");
        if (length != request.headers.end())
            contentLength = static_cast<size_t>(std::strtoul(length->second.c_str(), nullptr, 10));
        if (contentLength > kMaxRequestBytes)
            break;
        // Bytes after the body stay in data and start the next request on this connection.
        data.erase(0, headerEnd + 4);
        while (data.size() < contentLength)
        {
            char buffer[4096];
            const int got = Receive(client, buffer, sizeof(buffer));
            if (got <= 0)
                goto done;
            data.append(buffer, static_cast<size_t>(got));
        }
        request.body = data.substr(0, contentLength);
        data.erase(0, contentLength);

        Reply reply;
        size_t index = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The reply is chosen and the request recorded in one locked step, so WaitForRequests
            // sees the request before any hold or delay.
            reply = ReplyFor(request.target);
            index = requests.size();
            requests.push_back(request);
        }
        changed.notify_all();
        if (reply.hold)
        {
            std::unique_lock<std::mutex> lock(mutex);
            // index is zero-based, so ReleaseFirst(2) frees the requests at 0 and 1. A stopping
            // server closes the connection instead of replying.
            changed.wait(lock, [&] { return stopping || index < released; });
            if (stopping)
                break;
        }
        if (reply.delayMs > 0)
        {
            std::unique_lock<std::mutex> lock(mutex);
            // wait_for returns true only once stopping has become true, and then no reply is sent;
            // otherwise the full delay passes first.
            if (changed.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [&] { return stopping; }))
                break;
        }
        const std::string answer =
            "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonPhrase(reply.status) +
            "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n" +
            reply.body;
        // A short send ends the connection instead of being retried.
        if (send(client, answer.data(), static_cast<int>(answer.size()), 0) != static_cast<int>(answer.size()))
            break;
    }
done:
    closesocket(client);
}
