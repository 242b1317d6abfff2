/*
 * Tests the device's buffer cache, where CreateBuffer returns a slot rather than a buffer.
 * Requests with equal descriptions, and with equal initial bytes when data is given, share one
 * slot unless uniqueness is asked for or the buffer is writable by the GPU or CPU. Constant
 * buffers are found by name, and the first request fixes their size and usage. A refused creation
 * keeps a null slot under its key and raises one warning. Contents reads a buffer back through a
 * staging copy so tests can check the bytes the GPU actually holds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "tests/support/DeviceFixture.h"

namespace
{
// Fixture over a TestDevice; SetUp fails the test when the device is not ready.
class BufferCache : public ::testing::Test
{
protected:
    TestDevice test;
    D3DClass& device = test.Device();

    void SetUp() override { ASSERT_TRUE(test.Ready()); }

    // The buffer's bytes, read through a staging copy.
    std::vector<uint8_t> Contents(ID3D11Buffer* buffer)
    {
        // Stays empty when the staging buffer cannot be created or mapped, so callers check the
        // size before comparing bytes.
        std::vector<uint8_t> bytes;
        D3D11_BUFFER_DESC desc{};
        buffer->GetDesc(&desc);
        // Same width as the source, staging usage, CPU read access and no bind flags, as D3D11
        // needs for a buffer mapped for reading.
        D3D11_BUFFER_DESC stagingDesc{desc.ByteWidth, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
        ID3D11Buffer* staging = nullptr;
        if (FAILED(device.GetDevice()->CreateBuffer(&stagingDesc, nullptr, &staging)))
            return bytes;
        device.GetDeviceContext()->CopyResource(staging, buffer);
        D3D11_MAPPED_SUBRESOURCE mapped{};
        if (SUCCEEDED(device.GetDeviceContext()->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
        {
            const auto* data = static_cast<const uint8_t*>(mapped.pData);
            bytes.assign(data, data + desc.ByteWidth);
            device.GetDeviceContext()->Unmap(staging, 0);
        }
        staging->Release();
        return bytes;
    }
};

// A default-usage vertex buffer description of the given width, with no CPU access or misc flags.
D3D11_BUFFER_DESC VertexBuffer(UINT bytes)
{
    return D3D11_BUFFER_DESC{bytes, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
}

// The object's debug name, or an empty string for a null object or when none is set. One byte of
// the 64 is kept back, and size returns the bytes written.
std::string DebugName(ID3D11DeviceChild* object)
{
    char name[64] = {};
    UINT size = sizeof(name) - 1;
    if (!object || FAILED(object->GetPrivateData(WKPDID_D3DDebugObjectName, &size, name)))
        return {};
    return std::string(name, size);
}
}   // namespace

TEST_F(BufferCache, EqualDescriptionsShareUnlessUnique)
{
    ID3D11Buffer** shared = device.CreateBuffer(VertexBuffer(256), false);
    ASSERT_NE(*shared, nullptr);
    EXPECT_EQ(device.CreateBuffer(VertexBuffer(256), false), shared);
    // Unique requests get a fresh slot and a fresh buffer even when their descriptions are equal.
    ID3D11Buffer** unique = device.CreateBuffer(VertexBuffer(256), true);
    ID3D11Buffer** another = device.CreateBuffer(VertexBuffer(256), true);
    EXPECT_NE(unique, shared);
    EXPECT_NE(unique, another);
    EXPECT_NE(*unique, *another);
    // A different width is a different key and never meets the shared 256-byte slot.
    EXPECT_NE(device.CreateBuffer(VertexBuffer(512), false), shared);
}

TEST_F(BufferCache, EqualDataSharesAndOneChangedWordDoesNot)
{
    const std::vector<float> vertices = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    std::vector<float> changed = vertices;
    changed[5] = 6.0f;
    const D3D11_BUFFER_DESC desc = VertexBuffer(24);
    ID3D11Buffer** first = device.CreateBuffer(desc, D3D11_SUBRESOURCE_DATA{vertices.data(), 0, 0});
    const std::vector<float> copy = vertices;   // equal bytes at another address
    // Sharing is decided by the bytes, not the address: an equal copy elsewhere gets the first
    // slot.
    EXPECT_EQ(device.CreateBuffer(desc, D3D11_SUBRESOURCE_DATA{copy.data(), 0, 0}), first);
    ID3D11Buffer** second = device.CreateBuffer(desc, D3D11_SUBRESOURCE_DATA{changed.data(), 0, 0});
    EXPECT_NE(second, first);
    // A buffer with data never meets one without.
    EXPECT_NE(device.CreateBuffer(desc, false), first);
}

TEST_F(BufferCache, DataWhoseKeysCollideGetsItsOwnBuffer)
{
    // 65 chunks of 8 bytes: chunks 1 and 65 share a shift, so swapping them keeps the key.
    std::vector<uint64_t> first(65, 0x0101010101010101ull), second = first;
    first[0] = second[64] = 0x1111111111111111ull;
    first[64] = second[0] = 0x2222222222222222ull;
    const D3D11_BUFFER_DESC desc = VertexBuffer(65 * 8);
    ID3D11Buffer** a = device.CreateBuffer(desc, D3D11_SUBRESOURCE_DATA{first.data(), 0, 0});
    ID3D11Buffer** b = device.CreateBuffer(desc, D3D11_SUBRESOURCE_DATA{second.data(), 0, 0});
    ASSERT_NE(a, b);
    ASSERT_NE(*a, nullptr);
    ASSERT_NE(*b, nullptr);
    // Each buffer must hold its own bytes: both are read back and compared with the data they were
    // made from, so the second request cannot be handed the first buffer.
    std::vector<uint8_t> bytesA = Contents(*a), bytesB = Contents(*b);
    ASSERT_EQ(bytesA.size(), 65u * 8u);
    ASSERT_EQ(bytesB.size(), 65u * 8u);
    EXPECT_EQ(std::memcmp(bytesA.data(), first.data(), bytesA.size()), 0);
    EXPECT_EQ(std::memcmp(bytesB.data(), second.data(), bytesB.size()), 0);
}

TEST_F(BufferCache, WritableBuffersWithDataAreNeverShared)
{
    const std::vector<uint32_t> data(64, 7);
    const D3D11_SUBRESOURCE_DATA initial{data.data(), 0, 0};
    struct Case
    {
        const char* what;
        D3D11_BUFFER_DESC desc;
    };
    const Case cases[] = {
        {"unordered access",
         {256, D3D11_USAGE_DEFAULT, D3D11_BIND_UNORDERED_ACCESS | D3D11_BIND_SHADER_RESOURCE, 0,
          D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 16}},
        {"stream output", {256, D3D11_USAGE_DEFAULT, D3D11_BIND_STREAM_OUTPUT | D3D11_BIND_VERTEX_BUFFER, 0, 0, 0}},
        {"CPU write", {256, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0}},
    };
    // Each writable kind, unordered access, stream output and CPU write, created twice with the
    // same data must give two slots.
    for (const Case& c : cases)
    {
        ID3D11Buffer** first = device.CreateBuffer(c.desc, initial);
        ID3D11Buffer** second = device.CreateBuffer(c.desc, initial);
        EXPECT_NE(*first, nullptr) << c.what;
        EXPECT_NE(first, second) << c.what;
    }
    // Read-only data still shares.
    ID3D11Buffer** readOnly = device.CreateBuffer(VertexBuffer(256), initial);
    EXPECT_EQ(device.CreateBuffer(VertexBuffer(256), initial), readOnly);
}

TEST_F(BufferCache, ConstantBuffersAreOnePerName)
{
    // float[36] is 144 bytes; the buffer is expected to be dynamic and to carry the name as its
    // debug name.
    ID3D11Buffer** buffer = device.CreateConstantBuffer<float[36]>(L"TestMatrices");
    ASSERT_NE(*buffer, nullptr);
    D3D11_BUFFER_DESC desc{};
    (*buffer)->GetDesc(&desc);
    EXPECT_EQ(desc.ByteWidth, 144u);
    EXPECT_EQ(desc.Usage, D3D11_USAGE_DYNAMIC);
    EXPECT_EQ(DebugName(*buffer), "TestMatrices");

    // The first request fixes size and usage.
    D3D11_BUFFER_DESC bigger{512, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
    // A later request under the same name with 512 bytes returns the existing slot, whose buffer
    // stays 144 bytes.
    EXPECT_EQ(device.CreateConstantBuffer(L"TestMatrices", bigger), buffer);
    (*buffer)->GetDesc(&desc);
    EXPECT_EQ(desc.ByteWidth, 144u);
    EXPECT_EQ(device.FindConstantBuffer(L"TestMatrices"), buffer);
}

TEST_F(BufferCache, MissingConstantBufferIsNullAndLoggedOnlyAsAMessage)
{
    // The missing-name message is expected in the captured errors log without raising the warning
    // count; false as second argument silences it, so Silent never appears.
    LogCapture log("buffers_missing_constant_buffer");
    const int warnings = Debug::GetWarningCount();
    EXPECT_EQ(device.FindConstantBuffer(L"Nowhere"), nullptr);
    EXPECT_EQ(device.FindConstantBuffer(L"Silent", false), nullptr);
    EXPECT_EQ(Debug::GetWarningCount(), warnings);
    const std::string errors = log.Read("errors");
    EXPECT_NE(errors.find("Could not find the constant buffer with name: Nowhere"), std::string::npos);
    EXPECT_EQ(errors.find("Silent"), std::string::npos);
}

TEST_F(BufferCache, RefusedBufferWarnsOnceAndKeepsItsNullSlot)
{
    const D3D11_BUFFER_DESC empty = VertexBuffer(0);
    const int warnings = Debug::GetWarningCount();
    // A zero-width buffer is refused, but its key still gets a non-null slot holding null, and one
    // warning is counted.
    ID3D11Buffer** slot = device.CreateBuffer(empty, false);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(Debug::GetWarningCount(), warnings + 1);
    // The repeat request finds the cached null slot and counts no new warning.
    EXPECT_EQ(device.CreateBuffer(empty, false), slot);
    EXPECT_EQ(Debug::GetWarningCount(), warnings + 1);

    D3D11_BUFFER_DESC badConstant{0, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
    // A refused constant buffer also warns once and stays findable by name as a null slot.
    ID3D11Buffer** named = device.CreateConstantBuffer(L"Broken", badConstant);
    EXPECT_EQ(*named, nullptr);
    EXPECT_EQ(Debug::GetWarningCount(), warnings + 2);
    EXPECT_EQ(device.FindConstantBuffer(L"Broken"), named);
}

TEST_F(BufferCache, MappedConstantBufferWritesReachTheGpu)
{
    ID3D11Buffer** buffer = device.CreateConstantBuffer<float[4]>(L"Upload");
    // Write-discard gives a CPU pointer; the four floats written are read back through staging to
    // prove they reached the buffer, and a null slot maps to null.
    void* data = device.MapConstantBuffer(buffer, D3D11_MAP_WRITE_DISCARD);
    ASSERT_NE(data, nullptr);
    const float values[4] = {1.5f, -2.0f, 3.25f, 4.0f};
    std::memcpy(data, values, sizeof(values));
    device.UnmapConstantBuffer(buffer);
    const std::vector<uint8_t> bytes = Contents(*buffer);
    ASSERT_EQ(bytes.size(), sizeof(values));
    EXPECT_EQ(std::memcmp(bytes.data(), values, sizeof(values)), 0);
    EXPECT_EQ(device.MapConstantBuffer(nullptr, D3D11_MAP_WRITE_DISCARD), nullptr);
}
