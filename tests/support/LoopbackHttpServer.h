#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of the high-score client: it listens on a free
// port of its own, records every request (method, target, headers, body) and answers each with
// the reply set for its path, or, without one, the default reply. A reply can also hold the answer
// back until the test releases it, or (the client times out) until the server stops. Every wait is
// bounded; Stop (or the destructor) closes all sockets and joins the server's threads.

#include <winsock2.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;
        // Keeps the connection open without answering until Release (then answers) or Stop.
        bool hold = false;
        // Answers only after this many milliseconds (cut short when the server stops).
        unsigned delayMs = 0;
    };

    struct Request
    {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers;   // names in lower case
        std::string body;
    };

    LoopbackHttpServer() = default;
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Binds 127.0.0.1 on a free port and starts accepting; false when the socket could not be made.
    bool Start();
    void Stop();

    uint16_t GetPort() const { return port; }
    // "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path = "/") const;
    std::wstring WideUrl(const std::string& path = "/") const;

    void SetDefaultReply(const Reply& reply);
    // For requests whose target (path and query) equals `target` exactly.
    void SetReply(const std::string& target, const Reply& reply);

    // Answers the held requests among the first `count` recorded; Release() answers all held so far.
    void ReleaseFirst(size_t count);
    void Release();

    std::vector<Request> GetRequests() const;
    // Waits up to timeoutMs for at least `count` recorded requests.
    bool WaitForRequests(size_t count, unsigned timeoutMs) const;

    // A 127.0.0.1 port nothing listens on (bound once, then released).
    static uint16_t FindClosedPort();

private:
    void AcceptLoop();
    void Serve(SOCKET client);
    int Receive(SOCKET client, char* buffer, int size);
    Reply ReplyFor(const std::string& target) const;

    SOCKET listener = INVALID_SOCKET;
    uint16_t port = 0;
    std::thread acceptThread;
    std::vector<std::thread> connectionThreads;
    bool stopping = false;
    size_t released = 0;   // held requests with a lower index (in `requests`) are answered
    Reply defaultReply;
    std::map<std::string, Reply> replies;
    std::vector<Request> requests;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
};
