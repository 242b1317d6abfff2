#pragma once
// The game's JSON client for the high-score service, over our REST client. Every call returns at
// once; the callback runs later on a worker thread, exactly once, also when the request failed
// (status 0 and a null value then). The application creates it at start-up and deletes it at
// teardown; deleting it cancels the requests in flight and waits for their callbacks.

#include "platform/rest/HttpClient.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class HTTPManager
{
public:
    static constexpr int kDefaultTimeoutMs = 2000;

    using Query = std::vector<std::pair<std::wstring, std::wstring>>;
    // Status 0 when no answer came. The value is the parsed body of a 200 answer, null otherwise;
    // a 200 body that is not JSON gives a discarded value (`is_discarded()`), logged as an error.
    using JsonCallback = std::function<void(uint16_t status, const nlohmann::json& value)>;
    using StatusCallback = std::function<void(uint16_t status)>;

    // Reads "HTTP.DefaultTimeoutMS" (milliseconds, default 2000).
    HTTPManager();
    ~HTTPManager();

    HTTPManager(const HTTPManager&) = delete;
    HTTPManager& operator=(const HTTPManager&) = delete;

    int GetDefaultTimeoutMs() const { return defaultTimeoutMs; }

    // GET of base URL + path (path already percent-encoded where needed).
    void GetJSON(const std::wstring& baseUrl, const std::wstring& path, JsonCallback callback);
    // As GetJSON with the pairs appended as percent-encoded query parameters, in list order.
    void GetJSONWithQuery(const std::wstring& baseUrl, const std::wstring& path, const Query& query,
                          JsonCallback callback);
    // POST of the body as UTF-8 "application/json"; the callback gets the status.
    void PostJSON(const std::wstring& baseUrl, const std::wstring& path, const nlohmann::ordered_json& body,
                  StatusCallback callback);

    // Requests whose callbacks have not returned yet.
    int GetInFlightCount() const { return client.GetInFlightCount(); }
    // Cancels the requests in flight and waits for their callbacks; later requests fail at once.
    void Shutdown() { client.Shutdown(); }

private:
    int defaultTimeoutMs = kDefaultTimeoutMs;
    rest::HttpClient client;
};
