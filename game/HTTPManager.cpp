/*
 * Wraps the REST client in JSON-shaped GET and POST calls. Each method fills a rest::HttpRequest
 * with the manager's single timeout and hands it to client.Send together with a reply lambda. That
 * lambda logs the outcome and turns a missing reply into status 0. For a GET it also parses a 200
 * body into JSON. It then passes the result to the caller's callback through RunCallback, so a
 * callback that throws is only logged.
 */
#include "game/HTTPManager.h"

#include "core/Configuration.h"
#include "core/Debug.h"
#include "game/GameSettings.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace
{
// A callback that throws must not take the worker thread (and with it the process) down.
template <typename Call> void RunCallback(const char* what, Call&& call)
{
    try
    {
        call();
    }
    catch (const std::exception& exception)
    {
        // Only exceptions derived from std::exception carry a message; the catch-all below logs
        // the same line without one.
        Debug::LogError(std::string("HTTP ") + what + " callback failed: " + exception.what(), LogLevel::Message);
    }
    catch (...)
    {
        Debug::LogError(std::string("HTTP ") + what + " callback failed", LogLevel::Message);
    }
}
}   // namespace

// A timeout of 0 or less would wait for ever or fail every request.
HTTPManager::HTTPManager() : defaultTimeoutMs(GameSettings::PositiveInt("HTTP.DefaultTimeoutMS", kDefaultTimeoutMs)) {}

// Shutdown runs in the destructor body, so it finishes before the client member itself is
// destroyed.
HTTPManager::~HTTPManager()
{
    // A reply must not run after the game that asked for it is gone.
    client.Shutdown();
}

void HTTPManager::GetJSON(const std::wstring& baseUrl, const std::wstring& path, JsonCallback callback)
{
    // An empty query makes the plain GET the same request as the query form, so both share one
    // path.
    GetJSONWithQuery(baseUrl, path, {}, std::move(callback));
}

void HTTPManager::GetJSONWithQuery(const std::wstring& baseUrl, const std::wstring& path, const Query& query,
                                   JsonCallback callback)
{
    rest::HttpRequest request;
    request.method = L"GET";
    request.baseUrl = baseUrl;
    request.relativePath = path;
    request.query = query;
    // Every request uses the timeout read at construction; there is no per-call override.
    request.timeoutMs = defaultTimeoutMs;
    client.Send(
        std::move(request),
        [callback = std::move(callback)](const rest::HttpResponse& response)
        {
            // The value starts as JSON null and stays null on a failed request and on any status
            // other than 200, which is what the callback then receives.
            nlohmann::json value;
            if (!response.received)
            {
                Debug::LogError(
                    L"HTTP request failed: " + response.error + L" (GET request: " + response.requestUri + L")", LogLevel::Message);
            }
            else
            {
                Debug::Log(L"HTTP response " + std::to_wstring(response.status) + L" (GET request: " +
                           response.requestUri + L")");
                if (response.status == 200)
                {
                    // With exceptions turned off, a malformed body yields a discarded value
                    // instead of throwing on the worker thread.
                    value = nlohmann::json::parse(response.body, nullptr, false);
                    if (value.is_discarded())
                        Debug::LogError(L"HTTP response is not JSON (GET request: " + response.requestUri + L")", LogLevel::Message);
                }
            }
            if (callback)
                RunCallback("GET", [&] { callback(response.received ? response.status : 0, value); });
        });
}

void HTTPManager::PostJSON(const std::wstring& baseUrl, const std::wstring& path, const nlohmann::ordered_json& body,
                           StatusCallback callback)
{
    rest::HttpRequest request;
    request.method = L"POST";
    request.baseUrl = baseUrl;
    request.relativePath = path;
    // Names come in as UTF-16 and leave as UTF-8; a lone surrogate is replaced, not thrown over.
    request.body = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    request.contentType = L"application/json";
    request.timeoutMs = defaultTimeoutMs;
    client.Send(std::move(request),
                [callback = std::move(callback)](const rest::HttpResponse& response)
                {
                    if (!response.received)
                    {
                        Debug::LogError(L"HTTP request failed: " + response.error + L" (POST request: " +
                                            response.requestUri + L")",
                                        LogLevel::Message);
                    }
                    else
                    {
                        // The logged reply body is converted from UTF-8 so that it fits the wide
                        // log line.
                        Debug::Log(L"HTTP response " + std::to_wstring(response.status) + L" " +
                                   rest::FromUtf8(response.body) + L" (POST request: " + response.requestUri + L")");
                    }
                    if (callback)
                        RunCallback("POST", [&] { callback(response.received ? response.status : 0); });
                });
}
