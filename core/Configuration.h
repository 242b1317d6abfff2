#pragma once
// Every tunable value, in typed tables keyed by dotted names ("Window.Width"), filled once at
// start-up and read where used. A miss logs "Could not find <type> configuration with key: " + key
// and yields the caller's default; it never inserts anything.

#include "platform/math/XMath.h"

#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

// 8-bit to wide text: each byte widened as a signed 8-bit value (0x80-0xFF become 0xFF80-0xFFFF).
std::wstring StringToWString(const std::string& text);
// Wide to 8-bit text: each character keeps its low 8 bits.
std::string WStringToString(const std::wstring& text);

// A complex value owned by the store, with the type it was stored as and how to destroy it.
struct ComplexTypeEntry
{
    void* object = nullptr;
    void (*deleter)(void*) = nullptr;
    std::type_index type = typeid(void);
};

class Configuration
{
public:
    static bool GetBool(const std::string& key, bool defaultValue);
    static int GetInt(const std::string& key, int defaultValue);
    static float GetFloat(const std::string& key, float defaultValue);
    static DirectX::XMFLOAT2 GetFloat2(const std::string& key, const DirectX::XMFLOAT2& defaultValue);
    static DirectX::XMFLOAT3 GetFloat3(const std::string& key, const DirectX::XMFLOAT3& defaultValue);
    static DirectX::XMFLOAT4 GetFloat4(const std::string& key, const DirectX::XMFLOAT4& defaultValue);
    static std::string GetString(const std::string& key, std::string defaultValue);
    static std::wstring GetWString(const std::string& key, std::wstring defaultValue);
    // Points into the store (valid until exit); null on a miss.
    static const std::vector<DirectX::XMFLOAT4>* GetFloat4Table(const std::string& key);
    static const std::vector<DirectX::XMINT4>* GetInt4Table(const std::string& key,
                                                             const std::vector<DirectX::XMINT4>* defaultValue);

    // Stored as an integer; a miss is a warning (level 1).
    template <class T>
    static T GetEnum(const std::string& key, T defaultValue)
    {
        int value = 0;
        if (!FindEnum(key, value))
            return defaultValue;
        return static_cast<T>(value);
    }

    // A copy of the stored object; a miss or a value stored as another type is a warning (level 1).
    template <class T>
    static T GetComplexType(const std::string& key, T defaultValue)
    {
        const void* object = FindComplexType(key, typeid(T));
        if (!object)
            return defaultValue;
        return *static_cast<const T*>(object);
    }

    static void SetBool(const std::string& key, bool value);
    static void SetInt(const std::string& key, int value);
    static void SetEnum(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetFloat2(const std::string& key, const DirectX::XMFLOAT2& value);
    static void SetFloat3(const std::string& key, const DirectX::XMFLOAT3& value);
    static void SetFloat4(const std::string& key, const DirectX::XMFLOAT4& value);
    static void SetString(const std::string& key, const std::string& value);
    static void SetWString(const std::string& key, const std::wstring& value);
    static void SetFloat4Table(const std::string& key, std::vector<DirectX::XMFLOAT4> value);
    static void SetInt4Table(const std::string& key, std::vector<DirectX::XMINT4> value);

    // Takes the value over; a later value under the same key replaces (and destroys) the earlier.
    template <class T>
    static void SetComplexType(const std::string& key, T value)
    {
        ComplexTypeEntry entry;
        entry.object = new T(std::move(value));
        entry.deleter = [](void* object) { delete static_cast<T*>(object); };
        entry.type = typeid(T);
        StoreComplexType(key, entry);
    }

    // Name -> value of every wstring entry whose key contains text; the name is the part of the
    // key after the first "." at or after the match. The first entry met wins a name.
    static std::unordered_map<std::string, std::wstring> GetWStringsMatching(const std::string& text);

    static bool HasComplexType(const std::string& key);
    // Destroys every complex value; called once at teardown.
    static void ReleaseComplexTypes();
    // Empties every table (tests and reloads).
    static void Clear();

private:
    static bool FindEnum(const std::string& key, int& value);
    static const void* FindComplexType(const std::string& key, std::type_index type);
    static void StoreComplexType(const std::string& key, ComplexTypeEntry entry);
};
