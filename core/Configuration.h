#pragma once
// Every tunable value, in typed tables keyed by dotted names ("Window.Width"), filled once at
// start-up and read where used. A miss logs "Could not find <type> configuration with key: " + key
// and yields the caller's default; it never inserts anything.

#include "core/RenderFlags.h"
#include "platform/math/XMath.h"

#include <string>
#include <type_traits>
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

    // A copy of the stored object. With T = const U* the result points at the stored U instead
    // (the state descriptions are read this way) and the default is usually null. A miss, or a
    // value stored as another type, is a warning (level 1) and yields the default.
    template <class T>
    static T GetComplexType(const std::string& key, T defaultValue)
    {
        if constexpr (std::is_pointer_v<T>)
        {
            static_assert(std::is_const_v<std::remove_pointer_t<T>>, "stored values are read-only");
            using Stored = std::remove_cv_t<std::remove_pointer_t<T>>;
            const void* object = FindComplexType(key, typeid(Stored));
            return object ? static_cast<T>(object) : defaultValue;
        }
        else
        {
            const void* object = FindComplexType(key, typeid(T));
            if (!object)
                return defaultValue;
            return *static_cast<const T*>(object);
        }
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
        InsertComplexType(key, MakeComplexEntry(std::move(value)), true);
    }

    // Stores a parsed block: the first value under a key stays, a later one is discarded
    // without a message.
    template <class T>
    static void StoreComplexType(const std::string& key, T value)
    {
        if (!HasComplexType(key))
            InsertComplexType(key, MakeComplexEntry(std::move(value)), false);
    }

    // The block a reference word names: first "<section>.<reference>", then the reference as a
    // whole key. Unresolved (or naming a block of another type): a level-1 message and T()
    // (a default record, or null for T = const U*).
    template <class T>
    static T ResolveReference(const std::string& reference, const std::string& section,
                              const std::string& referrerKey)
    {
        using Stored = std::remove_cv_t<std::remove_pointer_t<T>>;
        const void* object = ResolveReferenceObject(reference, section, referrerKey, typeid(Stored));
        if constexpr (std::is_pointer_v<T>)
        {
            static_assert(std::is_const_v<std::remove_pointer_t<T>>, "stored values are read-only");
            return static_cast<T>(object);
        }
        else
            return object ? *static_cast<const T*>(object) : T();
    }

    // Name -> value of every wstring entry whose key contains text; the name is the part of the
    // key after the first "." at or after the match. The first entry met wins a name.
    static std::unordered_map<std::string, std::wstring> GetWStringsMatching(const std::string& text);

    static bool HasComplexType(const std::string& key);
    // Destroys every complex value; called once at teardown.
    static void ReleaseComplexTypes();
    // Empties every table (tests and reloads).
    static void Clear();

    // Reads "Config/includes.cfg" and every file it names (breadth-first, each once), then parses
    // the typed blocks. False when a file could not be opened; every problem is logged, and an
    // error (level 2) stops the start-up. The folder ends with a separator.
    static bool Load();
    static bool Load(const std::wstring& folder, const std::wstring& rootFile);
    // Rows of a table file under "Pathes.Table"; an unreadable file leaves the list as it was.
    static void LoadFloatTable(std::vector<DirectX::XMFLOAT4>& table, const std::wstring& fileName);
    static void LoadIntTable(std::vector<DirectX::XMINT4>& table, const std::wstring& fileName);
    // Each delimiter ends a word (so two in a row give an empty word); a non-empty tail is a word.
    static std::vector<std::string> SplitString(const std::string& text, char delimiter);
    // False only for exactly "false" or "0".
    static bool ParseBool(const std::string& text);
    static void StripQuotes(std::string& text);

    // Parsers of the typed blocks, called by Load in this order; each stores its record under
    // "<section>.<name>" (or reports why it cannot).
    static void ParseRasterizerDesc(const std::string& section, const std::string& name,
                                    const std::vector<std::string>& lines);
    static void ParseDepthStencilDesc(const std::string& section, const std::string& name,
                                      const std::vector<std::string>& lines);
    static void ParseBlendDesc(const std::string& section, const std::string& name,
                               const std::vector<std::string>& lines);
    static void ParseShaderFile(const std::string& section, const std::string& name,
                                const std::vector<std::string>& lines);
    static void ParseShaderMacroSet(const std::string& section, const std::string& name,
                                    const std::vector<std::string>& lines);
    static void ParseRenderCallFlags(const std::string& section, const std::string& name,
                                     const std::vector<std::string>& lines);
    static void ParseShaderInit(const std::string& section, const std::string& name,
                                const std::vector<std::string>& lines);
    static void ParseRenderPassInit(const std::string& section, const std::string& name,
                                    const std::vector<std::string>& lines);
    // One flag word (any case) to its bits. Unknown words are logged (level 1) and give 0;
    // an unknown shader type counts as the vertex shader.
    static RenderFlag ParseRenderFlag(const std::string& flagWord);
    static ShaderType ParseShaderType(const std::string& flagWord);
    static RenderPassBucket ParseRenderPassBucket(const std::string& flagWord);

private:
    template <class T>
    static ComplexTypeEntry MakeComplexEntry(T value)
    {
        ComplexTypeEntry entry;
        entry.object = new T(std::move(value));
        entry.deleter = [](void* object) { delete static_cast<T*>(object); };
        entry.type = typeid(T);
        return entry;
    }

    static bool FindEnum(const std::string& key, int& value);
    static const void* FindComplexType(const std::string& key, std::type_index type);
    static void InsertComplexType(const std::string& key, ComplexTypeEntry entry, bool replace);
    static const void* ResolveReferenceObject(const std::string& reference, const std::string& section,
                                              const std::string& referrerKey, std::type_index type);
};
