/*
 * Splits an absolute http or https base URL into the parts the client connects with, joins a base
 * path, relative path and query pairs into one request URI, and converts between wide strings and
 * UTF-8 through the Win32 code-page calls. PercentEncode goes through ToUtf8, so BuildRequestUri
 * encodes query names and values byte by byte but appends the relative path as given.
 */
#include "platform/rest/HttpUri.h"

#include <windows.h>

namespace rest
{
namespace
{
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix, size_t length)
{
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (towlower(text[i]) != prefix[i])
            return false;
    return true;
}

// Works on UTF-8 bytes: a byte of 0x80 or above is never unreserved, so every byte of a multibyte
// character gets encoded.
bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}
}   // namespace

bool ParseBaseUrl(const std::wstring& url, HttpTarget& target)
{
    // Fills a local copy and assigns target only after every check passes, so a rejected URL
    // leaves the caller's target as it was.
    HttpTarget parsed;
    size_t rest = 0;
    if (StartsWithNoCase(url, L"http://", 7))
    {
        rest = 7;
        parsed.port = 80;
    }
    else if (StartsWithNoCase(url, L"https://", 8))
    {
        rest = 8;
        parsed.secure = true;
        parsed.port = 443;
    }
    else
        return false;

    const size_t pathStart = url.find_first_of(L"/?#", rest);
    const std::wstring authority =
        url.substr(rest, pathStart == std::wstring::npos ? std::wstring::npos : pathStart - rest);
    // User information is not something a high-score address carries; refuse it rather than guess.
    if (authority.empty() || authority.find(L'@') != std::wstring::npos)
        return false;

    std::wstring host = authority;
    // "[::1]:8080" keeps its brackets as WinHTTP expects; the port follows the last ':' after them.
    const size_t closing = authority.rfind(L']');
    // Only a colon after the last ']' starts a port: "[::1]:8080" gives host "[::1]" and port
    // 8080, while "[::1]" keeps the scheme's default port.
    const size_t colon = authority.rfind(L':');
    if (colon != std::wstring::npos && (closing == std::wstring::npos || colon > closing))
    {
        const std::wstring portText = authority.substr(colon + 1);
        // At most five digits keeps the accumulated value within 99999 before the range check;
        // "host:" with nothing after the colon is refused.
        if (portText.empty() || portText.size() > 5)
            return false;
        unsigned long port = 0;
        for (wchar_t c : portText)
        {
            if (c < L'0' || c > L'9')
                return false;
            port = port * 10 + static_cast<unsigned long>(c - L'0');
        }
        if (port == 0 || port > 65535)
            return false;
        parsed.port = static_cast<uint16_t>(port);
        host = authority.substr(0, colon);
    }
    if (host.empty())
        return false;
    for (wchar_t c : host)
        if (c <= L' ' || c == 0x7f)
            return false;
    parsed.host = host;

    parsed.basePath = L"/";
    // A query or fragment straight after the authority leaves the path at "/", and either one is
    // dropped from the base path.
    if (pathStart != std::wstring::npos && url[pathStart] == L'/')
    {
        const size_t pathEnd = url.find_first_of(L"?#", pathStart);
        parsed.basePath =
            url.substr(pathStart, pathEnd == std::wstring::npos ? std::wstring::npos : pathEnd - pathStart);
    }
    target = parsed;
    return true;
}

std::wstring BuildRequestUri(const std::wstring& basePath, const std::wstring& relativePath,
                             const std::vector<std::pair<std::wstring, std::wstring>>& query)
{
    // An empty base path becomes "/", so uri.back() below always has a character to read.
    std::wstring uri = basePath.empty() ? L"/" : basePath;
    if (!relativePath.empty())
    {
        // Joins with exactly one slash: "/api/" with "/insert" and "/api" with "insert" both give
        // "/api/insert".
        const bool baseSlash = uri.back() == L'/';
        const bool relativeSlash = relativePath.front() == L'/';
        if (baseSlash && relativeSlash)
            uri += relativePath.substr(1);
        else if (!baseSlash && !relativeSlash)
            uri += L"/" + relativePath;
        else
            uri += relativePath;
    }
    for (size_t i = 0; i < query.size(); ++i)
    {
        uri += i == 0 ? L"?" : L"&";
        uri += PercentEncode(query[i].first) + L"=" + PercentEncode(query[i].second);
    }
    return uri;
}

std::wstring PercentEncode(const std::wstring& text)
{
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring encoded;
    for (unsigned char c : ToUtf8(text))
    {
        if (IsUnreserved(c))
            encoded += static_cast<wchar_t>(c);
        else
        {
            encoded += L'%';
            // High nibble first, in upper case: U+00E9 is UTF-8 C3 A9 and leaves as "%C3%A9".
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

std::string ToUtf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    // The first call measures the UTF-8 byte count with no buffer and the second fills it; a
    // failed measurement yields an empty string.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr,
                            nullptr);
    return result;
}

std::wstring FromUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}
}   // namespace rest
