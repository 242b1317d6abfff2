#pragma once
// Our REST client over WinHTTP. Every request returns at once and runs on a worker thread of its
// own, which also runs the completion callback; nothing of a reply ever reaches the caller's thread
// except through that callback. Shutdown (or the destructor) refuses new requests, cancels those in
// flight by closing their handles and waits for every worker, so no callback runs afterwards.

#include "platform/rest/HttpUri.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace rest
{
struct HttpRequest
{
    std::wstring method = L"GET";
    // Absolute "http://" or "https://" URL; the request URI is relative to its path.
    std::wstring baseUrl;
    // Already percent-encoded where needed.
    std::wstring relativePath;
    // Encoded by the client and appended in list order.
    std::vector<std::pair<std::wstring, std::wstring>> query;
    std::string body;
    std::wstring contentType;
    // Connect, send and receive time-outs (each), milliseconds.
    int timeoutMs = 2000;
};

struct HttpResponse
{
    // True when a status line came back; false for a refused connection, a time-out, a bad URL or
    // a cancelled request (error then says why).
    bool received = false;
    uint16_t status = 0;
    std::string body;
    std::wstring error;
    // The path and query the request went to ("/insert"), for the caller's log lines.
    std::wstring requestUri;
};

class HttpClient
{
public:
    using Callback = std::function<void(const HttpResponse&)>;

    HttpClient() = default;
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request on a worker thread; the callback runs there exactly once. After Shutdown
    // the callback runs at once on the calling thread with an error.
    void Send(HttpRequest request, Callback callback);

    // Cancels what is in flight and waits for every worker (and its callback) to finish.
    void Shutdown();

    // Requests started and not yet finished (their callbacks included).
    int GetInFlightCount() const { return inFlight.load(); }

private:
    struct Transfer;

    void Run(const std::shared_ptr<Transfer>& transfer, const HttpRequest& request, const Callback& callback);
    static void Exchange(Transfer& transfer, const HttpRequest& request, const HttpTarget& target,
                         HttpResponse& response);
    void ReapFinished();

    std::mutex mutex;
    bool stopping = false;
    std::list<std::shared_ptr<Transfer>> transfers;
    std::atomic<int> inFlight{0};
};
}   // namespace rest
