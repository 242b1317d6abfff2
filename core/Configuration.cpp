/*
 * A process-wide typed key-value store for configuration: each value kind lives in its own map
 * inside one lazily built Store, setters overwrite by key, and getters fall back to a caller
 * default while logging the miss. Named complex objects are kept type-erased with a type tag and a
 * deleter, so lookups check the requested type and the store deletes them on release, on clear or
 * at process exit. Two string converters map narrow and wide characters one to one.
 */
#include "core/Configuration.h"

#include "core/Debug.h"

using namespace DirectX;

namespace
{
// Each kind has its own map, so one key can hold both an int and an enum without clashing.
struct Store
{
    std::unordered_map<std::string, bool> bools;
    std::unordered_map<std::string, int> ints;
    std::unordered_map<std::string, int> enums;
    std::unordered_map<std::string, float> floats;
    std::unordered_map<std::string, XMFLOAT2> float2s;
    std::unordered_map<std::string, XMFLOAT3> float3s;
    std::unordered_map<std::string, XMFLOAT4> float4s;
    std::unordered_map<std::string, std::string> strings;
    std::unordered_map<std::string, std::wstring> wstrings;
    std::unordered_map<std::string, std::vector<XMFLOAT4>> float4Tables;
    std::unordered_map<std::string, std::vector<XMINT4>> int4Tables;
    // Owns each stored object; it is freed through the entry's deleter, never by the map itself.
    std::unordered_map<std::string, ComplexTypeEntry> complexTypes;

    // Runs at static destruction; ReleaseComplexTypes empties the map first, so objects it already
    // released are not deleted twice.
    ~Store()
    {
        for (auto& entry : complexTypes)
            entry.second.deleter(entry.second.object);
    }
};

Store& GetStore()
{
    // Built on first use, which avoids depending on the order of static initialization across
    // files; C++11 makes that first construction thread-safe.
    static Store store;
    return store;
}

template <class Map, class T>
T Lookup(const Map& map, const std::string& key, T defaultValue, const char* missMessage, LogLevel level)
{
    // A hit returns the stored value without logging; a miss logs the message plus the key at the
    // given level and returns the default, so an absent key never stops the caller.
    auto found = map.find(key);
    if (found != map.end())
        return found->second;
    Debug::LogError(std::string(missMessage) + key, level);
    return defaultValue;
}
}   // namespace

std::wstring StringToWString(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    // One wchar_t per byte and the same length; ASCII bytes keep their code, e.g. 'A' (0x41)
    // becomes L'A'.
    for (size_t i = 0; i < text.size(); ++i)
        wide[i] = static_cast<wchar_t>(static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(text[i]))));
    return wide;
}

std::string WStringToString(const std::wstring& text)
{
    std::string narrow(text.size(), '\0');
    // Keeps only the low byte of each unit: L'A' gives 'A', and 0x20AC gives 0xAC.
    for (size_t i = 0; i < text.size(); ++i)
        narrow[i] = static_cast<char>(text[i] & 0xFF);
    return narrow;
}

bool Configuration::GetBool(const std::string& key, bool defaultValue)
{
    // The plain getters log misses only at LogLevel::Message, since a default is supplied;
    // FindEnum and the complex-type lookups use Warning.
    return Lookup(GetStore().bools, key, defaultValue, "Could not find bool configuration with key: ", LogLevel::Message);
}

int Configuration::GetInt(const std::string& key, int defaultValue)
{
    return Lookup(GetStore().ints, key, defaultValue, "Could not find int configuration with key: ", LogLevel::Message);
}

float Configuration::GetFloat(const std::string& key, float defaultValue)
{
    return Lookup(GetStore().floats, key, defaultValue, "Could not find float configuration with key: ", LogLevel::Message);
}

XMFLOAT2 Configuration::GetFloat2(const std::string& key, const XMFLOAT2& defaultValue)
{
    return Lookup(GetStore().float2s, key, defaultValue, "Could not find XMFloat2 configuration with key: ", LogLevel::Message);
}

XMFLOAT3 Configuration::GetFloat3(const std::string& key, const XMFLOAT3& defaultValue)
{
    return Lookup(GetStore().float3s, key, defaultValue, "Could not find XMFloat3 configuration with key: ", LogLevel::Message);
}

XMFLOAT4 Configuration::GetFloat4(const std::string& key, const XMFLOAT4& defaultValue)
{
    return Lookup(GetStore().float4s, key, defaultValue, "Could not find XMFloat4 configuration with key: ", LogLevel::Message);
}

std::string Configuration::GetString(const std::string& key, std::string defaultValue)
{
    return Lookup(GetStore().strings, key, std::move(defaultValue), "Could not find string configuration with key: ",
                  LogLevel::Message);
}

std::wstring Configuration::GetWString(const std::string& key, std::wstring defaultValue)
{
    return Lookup(GetStore().wstrings, key, std::move(defaultValue),
                  "Could not find wstring configuration with key: ", LogLevel::Message);
}

const std::vector<XMFLOAT4>* Configuration::GetFloat4Table(const std::string& key)
{
    // Returns a pointer into the map, valid until the entry is cleared; a later SetFloat4Table on
    // the same key changes what it points to. A miss yields nullptr, so callers must check.
    auto& tables = GetStore().float4Tables;
    auto found = tables.find(key);
    if (found != tables.end())
        return &found->second;
    Debug::LogError("Could not find vector XMFloat4 configuration with key: " + key, LogLevel::Message);
    return nullptr;
}

const std::vector<XMINT4>* Configuration::GetInt4Table(const std::string& key, const std::vector<XMINT4>* defaultValue)
{
    auto& tables = GetStore().int4Tables;
    auto found = tables.find(key);
    if (found != tables.end())
        return &found->second;
    Debug::LogError("Could not find vector XMint4 configuration with key: " + key, LogLevel::Message);
    // Unlike GetFloat4Table, a miss returns the caller's fallback pointer, which may itself be
    // null.
    return defaultValue;
}

bool Configuration::FindEnum(const std::string& key, int& value)
{
    auto& enums = GetStore().enums;
    auto found = enums.find(key);
    if (found != enums.end())
    {
        // value is written only on a hit; on a miss it keeps whatever the caller put there.
        value = found->second;
        return true;
    }
    Debug::LogError("Could not find enum configuration with key: " + key, LogLevel::Warning);
    return false;
}

const void* Configuration::FindComplexType(const std::string& key, std::type_index type)
{
    auto& entries = GetStore().complexTypes;
    auto found = entries.find(key);
    if (found == entries.end())
    {
        Debug::LogError("Could not find complex type with key: " + key, LogLevel::Warning);
        return nullptr;
    }
    // A key stored under another type yields nullptr with a warning, never the object read as the
    // wrong type.
    if (found->second.type != type)
    {
        Debug::LogError("Complex type with key: " + key + " is stored as another type than requested", LogLevel::Warning);
        return nullptr;
    }
    return found->second.object;
}

void Configuration::InsertComplexType(const std::string& key, ComplexTypeEntry entry, bool replace)
{
    auto& entries = GetStore().complexTypes;
    auto found = entries.find(key);
    if (found == entries.end())
    {
        entries.emplace(key, entry);
        return;
    }
    // Ownership passes in either case: with replace the stored object is deleted and the new entry
    // takes its slot; without it the incoming object is deleted and the old one stays.
    ComplexTypeEntry& discarded = replace ? found->second : entry;
    discarded.deleter(discarded.object);
    if (replace)
        found->second = entry;
}

const void* Configuration::ResolveReferenceObject(const std::string& reference, const std::string& section,
                                                  const std::string& referrerKey, std::type_index type)
{
    const auto& entries = GetStore().complexTypes;
    bool otherType = false;
    // The section-qualified name is tried first, then the bare name; a match of the wrong type
    // under the first does not stop the search, it only marks the message.
    for (const std::string& key : {section + "." + reference, reference})
    {
        auto found = entries.find(key);
        if (found == entries.end())
            continue;
        if (found->second.type == type)
            return found->second.object;
        otherType = true;
    }
    std::string message = "Could not resolve reference to: " + reference + " in object with key: " + referrerKey;
    if (otherType)
        message += " (the name belongs to a block of another type)";
    Debug::LogError(message, LogLevel::Warning);
    return nullptr;
}

std::unordered_map<std::string, std::wstring> Configuration::GetWStringsMatching(const std::string& text)
{
    std::unordered_map<std::string, std::wstring> result;
    for (const auto& entry : GetStore().wstrings)
    {
        const std::string& key = entry.first;
        const size_t match = key.find(text);
        if (match == std::string::npos)
            continue;
        // The name is cut after the dot with the length (key length - match); without a dot the
        // cut starts at the beginning of the key.
        const size_t dot = key.find('.', match);
        // Example: key "Text.Hello" with text "Text" matches at 0, the dot is at 4, and the name
        // "Hello" starts at 5.
        const size_t start = dot == std::string::npos ? 0 : dot + 1;
        result.emplace(key.substr(start, key.size() - match), entry.second);
    }
    return result;
}

bool Configuration::HasComplexType(const std::string& key)
{
    return GetStore().complexTypes.count(key) != 0;
}

void Configuration::ReleaseComplexTypes()
{
    auto& entries = GetStore().complexTypes;
    // Each object is deleted through its own deleter, then the map is emptied so the Store
    // destructor finds nothing left.
    for (auto& entry : entries)
        entry.second.deleter(entry.second.object);
    entries.clear();
}

void Configuration::Clear()
{
    // Complex objects go first so their deleters run before the entries are dropped; every other
    // map is then emptied, which also ends the life of pointers handed out by the table getters.
    ReleaseComplexTypes();
    Store& store = GetStore();
    store.bools.clear();
    store.ints.clear();
    store.enums.clear();
    store.floats.clear();
    store.float2s.clear();
    store.float3s.clear();
    store.float4s.clear();
    store.strings.clear();
    store.wstrings.clear();
    store.float4Tables.clear();
    store.int4Tables.clear();
}

// Setters insert or overwrite with operator[]: the last write to a key wins, and nothing is
// logged.
void Configuration::SetBool(const std::string& key, bool value) { GetStore().bools[key] = value; }
void Configuration::SetInt(const std::string& key, int value) { GetStore().ints[key] = value; }
void Configuration::SetEnum(const std::string& key, int value) { GetStore().enums[key] = value; }
void Configuration::SetFloat(const std::string& key, float value) { GetStore().floats[key] = value; }
void Configuration::SetFloat2(const std::string& key, const XMFLOAT2& value) { GetStore().float2s[key] = value; }
void Configuration::SetFloat3(const std::string& key, const XMFLOAT3& value) { GetStore().float3s[key] = value; }
void Configuration::SetFloat4(const std::string& key, const XMFLOAT4& value) { GetStore().float4s[key] = value; }
void Configuration::SetString(const std::string& key, const std::string& value) { GetStore().strings[key] = value; }
void Configuration::SetWString(const std::string& key, const std::wstring& value) { GetStore().wstrings[key] = value; }
void Configuration::SetFloat4Table(const std::string& key, std::vector<XMFLOAT4> value)
{
    // The table is moved in; an existing entry keeps its address, so earlier pointers to it see
    // the new contents.
    GetStore().float4Tables[key] = std::move(value);
}
void Configuration::SetInt4Table(const std::string& key, std::vector<XMINT4> value)
{
    GetStore().int4Tables[key] = std::move(value);
}
