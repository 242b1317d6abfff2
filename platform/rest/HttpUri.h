#pragma once
// Text helpers of the REST client: splitting a base URL, joining it with a relative path, building a
// query string and percent-encoding path segments and query values (RFC 3986 unreserved characters
// stay as they are, everything else goes out as %XX of its UTF-8 bytes).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rest
{
// The parts of an absolute "http://" or "https://" URL the client connects with.
struct HttpTarget
{
    bool secure = false;
    std::wstring host;
    uint16_t port = 0;
    // The path below the host, always beginning with "/".
    std::wstring basePath;
};

// Splits an absolute http(s) URL; false (target untouched) for an empty URL, another scheme, no host
// or a port that does not fit.
bool ParseBaseUrl(const std::wstring& url, HttpTarget& target);

// The request URI: base path and relative path joined by exactly one "/", then "?" and the
// percent-encoded name=value pairs joined by "&", in list order.
std::wstring BuildRequestUri(const std::wstring& basePath, const std::wstring& relativePath,
                             const std::vector<std::pair<std::wstring, std::wstring>>& query);

// Percent-encodes everything but the unreserved characters A-Z a-z 0-9 - . _ ~ (UTF-8 first).
std::wstring PercentEncode(const std::wstring& text);

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
}   // namespace rest
