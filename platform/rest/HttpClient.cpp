/*
 * Sends HTTP requests through WinHTTP with one worker thread per request, and delivers each result
 * to a callback on that worker. Send adds a shared Transfer to the client's list and starts Run.
 * Run parses the base URL, lets Exchange open the session, connection and request handles, send
 * the body and read the status and body, then closes the handles, calls the callback and marks the
 * transfer finished. Finished workers are joined by the next Send through ReapFinished. Shutdown
 * refuses new sends, cancels every pending transfer by closing its handles so blocking WinHTTP
 * calls return, and joins the workers.
 */
#include "platform/rest/HttpClient.h"

#include "platform/rest/HttpUri.h"

#include <windows.h>
#include <winhttp.h>

namespace rest
{
// One request's worker thread and the WinHTTP handles Shutdown may close under it. The handles are
// written under the transfer's lock; whoever takes a handle out of it closes that handle.
struct HttpClient::Transfer
{
    std::thread worker;
    // Run sets this as its last step, after the callback has returned, so ReapFinished only joins
    // threads that are about to exit.
    std::atomic<bool> finished{false};
    std::mutex handleMutex;
    // Set by Cancel and never cleared; Adopt reads it under handleMutex.
    bool cancelled = false;
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;

    // Keeps a freshly opened handle unless the transfer was cancelled meanwhile (then closes it).
    bool Adopt(HINTERNET& slot, HINTERNET handle)
    {
        std::lock_guard<std::mutex> lock(handleMutex);
        // Shutdown may cancel while WinHttpOpen or WinHttpConnect is blocking, and its CloseAll
        // has then already run; storing the new handle would leave it open, so it is closed here
        // and false makes Exchange report the cancellation.
        if (cancelled)
        {
            if (handle)
                WinHttpCloseHandle(handle);
            return false;
        }
        slot = handle;
        // A null handle means the WinHTTP call failed; false lets the caller read GetLastError for
        // the message.
        return handle != nullptr;
    }

    void CloseAll()
    {
        std::lock_guard<std::mutex> lock(handleMutex);
        // Closes in the reverse order of opening, and nulls each slot so a second CloseAll
        // (Cancel, then Run) does nothing.
        for (HINTERNET* slot : {&request, &connection, &session})
        {
            if (*slot)
                WinHttpCloseHandle(*slot);
            *slot = nullptr;
        }
    }

    void Cancel()
    {
        {
            std::lock_guard<std::mutex> lock(handleMutex);
            cancelled = true;
        }
        // Closing the request handle ends a blocking send or receive on it early.
        CloseAll();
    }

    bool IsCancelled()
    {
        std::lock_guard<std::mutex> lock(handleMutex);
        return cancelled;
    }
};

namespace
{
// Builds text like "WinHttpOpen failed (<code>)" and appends a plain explanation for the listed
// WinHTTP codes; any other code gets the number alone.
std::wstring SystemErrorText(const wchar_t* call, DWORD error)
{
    std::wstring text = std::wstring(call) + L" failed (" + std::to_wstring(error) + L")";
    switch (error)
    {
    case ERROR_WINHTTP_TIMEOUT:
        return text + L": the request timed out";
    case ERROR_WINHTTP_CANNOT_CONNECT:
        return text + L": could not connect to the server";
    case ERROR_WINHTTP_CONNECTION_ERROR:
        return text + L": the connection was reset";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        return text + L": the server name could not be resolved";
    case ERROR_WINHTTP_OPERATION_CANCELLED:
        return text + L": the request was cancelled";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
        return text + L": the server's answer could not be read";
    default:
        return text;
    }
}

// Reads the whole body; false (and the error) when the connection fails part-way.
bool ReadBody(HINTERNET request, std::string& body, std::wstring& error)
{
    for (;;)
    {
        DWORD available = 0;
        // Waits until data arrives; zero available bytes means the body has ended.
        if (!WinHttpQueryDataAvailable(request, &available))
        {
            error = SystemErrorText(L"WinHttpQueryDataAvailable", GetLastError());
            return false;
        }
        if (available == 0)
            return true;
        const size_t start = body.size();
        // The string grows first so WinHttpReadData writes straight into it; it is then cut to the
        // bytes actually read, or back to start on failure.
        body.resize(start + available);
        DWORD read = 0;
        if (!WinHttpReadData(request, body.data() + start, available, &read))
        {
            body.resize(start);
            error = SystemErrorText(L"WinHttpReadData", GetLastError());
            return false;
        }
        body.resize(start + read);
        // A read of zero bytes is taken as the end, so the loop cannot spin.
        if (read == 0)
            return true;
    }
}
}   // namespace

HttpClient::~HttpClient()
{
    Shutdown();
}

void HttpClient::Send(HttpRequest request, Callback callback)
{
    // Each Send joins workers that have finished; those finishing after the last Send are joined
    // by Shutdown.
    ReapFinished();
    auto transfer = std::make_shared<Transfer>();
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!stopping)
        {
            // Counted before the thread starts and released by Run after the callback returns.
            inFlight.fetch_add(1);
            transfers.push_back(transfer);
            // The thread holds its own copy of the shared_ptr, so the Transfer outlives its
            // removal from the list by a reap or by Shutdown.
            transfer->worker = std::thread(&HttpClient::Run, this, transfer, std::move(request), std::move(callback));
            // The worker may finish before this line; its handle is joined by the next reap.
            return;
        }
    }
    // After Shutdown the callback runs at once on the caller's thread, with an error and received
    // left false.
    HttpResponse refused;
    refused.error = L"the HTTP client is shutting down";
    if (callback)
        callback(refused);
}

void HttpClient::Run(const std::shared_ptr<Transfer>& transfer, const HttpRequest& request, const Callback& callback)
{
    HttpResponse response;
    HttpTarget target;
    if (!ParseBaseUrl(request.baseUrl, target))
    {
        // A bad base URL still yields a requestUri, built against "/", so the callback can show
        // what was asked for.
        response.requestUri = BuildRequestUri(L"/", request.relativePath, request.query);
        response.error =
            request.baseUrl.empty() ? L"no base URL is set" : L"the base URL is not an absolute http or https URL";
    }
    else
    {
        response.requestUri = BuildRequestUri(target.basePath, request.relativePath, request.query);
        Exchange(*transfer, request, target, response);
    }
    // Runs on every path; handles Shutdown already closed are null by now.
    transfer->CloseAll();
    if (callback)
        callback(response);
    inFlight.fetch_sub(1);
    transfer->finished.store(true);
}

void HttpClient::ReapFinished()
{
    std::vector<std::shared_ptr<Transfer>> done;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = transfers.begin(); it != transfers.end();)
        {
            if ((*it)->finished.load())
            {
                done.push_back(*it);
                it = transfers.erase(it);
            }
            else
                ++it;
        }
    }
    for (auto& transfer : done)
        if (transfer->worker.joinable())
            transfer->worker.join();
}

void HttpClient::Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Send tests stopping under the same mutex, so from here no transfer can join the list.
        stopping = true;
    }
    for (;;)
    {
        // Transfers are taken out under the lock but cancelled and joined outside it, so a worker
        // whose callback calls Send can take the lock while it is being joined.
        std::list<std::shared_ptr<Transfer>> pending;
        {
            std::lock_guard<std::mutex> lock(mutex);
            pending.swap(transfers);
        }
        if (pending.empty())
            return;
        // Every transfer is cancelled before any is joined, so they end together rather than one
        // after another.
        for (auto& transfer : pending)
            transfer->Cancel();
        for (auto& transfer : pending)
        {
            // A callback that calls Shutdown itself must not wait for its own thread.
            if (transfer->worker.get_id() == std::this_thread::get_id())
                transfer->worker.detach();
            else if (transfer->worker.joinable())
                transfer->worker.join();
        }
    }
}

void HttpClient::Exchange(Transfer& transfer, const HttpRequest& request, const HttpTarget& target,
                          HttpResponse& response)
{
    // No proxy: the service is addressed directly, and a proxy setting of the machine must not
    // reroute (or stall) the game's requests.
    if (!transfer.Adopt(transfer.session, WinHttpOpen(L"Zorvat", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                                      WINHTTP_NO_PROXY_BYPASS, 0)))
    {
        response.error =
            transfer.IsCancelled() ? L"the request was cancelled" : SystemErrorText(L"WinHttpOpen", GetLastError());
        return;
    }
    // A timeoutMs of zero or less becomes 1 ms; for example, 0 gives 1 ms for name resolution,
    // connecting, sending and receiving.
    const int timeout = request.timeoutMs > 0 ? request.timeoutMs : 1;
    WinHttpSetTimeouts(transfer.session, timeout, timeout, timeout, timeout);

    if (!transfer.Adopt(transfer.connection, WinHttpConnect(transfer.session, target.host.c_str(), target.port, 0)))
    {
        response.error =
            transfer.IsCancelled() ? L"the request was cancelled" : SystemErrorText(L"WinHttpConnect", GetLastError());
        return;
    }
    if (!transfer.Adopt(transfer.request,
                        WinHttpOpenRequest(transfer.connection, request.method.c_str(), response.requestUri.c_str(),
                                           nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                           target.secure ? WINHTTP_FLAG_SECURE : 0)))
    {
        response.error = transfer.IsCancelled() ? L"the request was cancelled"
                                                : SystemErrorText(L"WinHttpOpenRequest", GetLastError());
        return;
    }
    // The request handle is now adopted, so a Cancel closes it under the blocking calls below,
    // which then fail and are reported through SystemErrorText.
    HINTERNET handle = transfer.request;
    // The wait for the answer's headers has a time-out of its own, which WinHttpSetTimeouts does
    // not set everywhere (Wine leaves it unlimited).
    DWORD responseTimeout = static_cast<DWORD>(timeout);
    WinHttpSetOption(handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout, sizeof(responseTimeout));

    std::wstring headers;
    if (!request.contentType.empty())
        headers = L"Content-Type: " + request.contentType + L"\r\n";
    const DWORD bodySize = static_cast<DWORD>(request.body.size());
    // WinHttpSendRequest takes a non-const pointer; an empty body passes no data at all.
    LPVOID bodyData = bodySize ? const_cast<char*>(request.body.data()) : WINHTTP_NO_REQUEST_DATA;
    if (!WinHttpSendRequest(handle, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                            headers.empty() ? 0 : static_cast<DWORD>(-1L), bodyData, bodySize, bodySize, 0))
    {
        response.error = SystemErrorText(L"WinHttpSendRequest", GetLastError());
        return;
    }
    if (!WinHttpReceiveResponse(handle, nullptr))
    {
        response.error = SystemErrorText(L"WinHttpReceiveResponse", GetLastError());
        return;
    }
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!WinHttpQueryHeaders(handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    {
        response.error = SystemErrorText(L"WinHttpQueryHeaders", GetLastError());
        return;
    }
    // Set before the body is read and cleared again if the read fails.
    response.received = true;
    response.status = static_cast<uint16_t>(status);
    if (!ReadBody(handle, response.body, response.error))
    {
        // A status without its body is no answer: the caller sees the failure, not a half reply.
        response.received = false;
        response.body.clear();
    }
}
}   // namespace rest
