/*
 * Tests BufferContainer, which keeps one list of constant-buffer slots per shader stage and
 * addresses the stages by mask bits. The plain tests store made-up slot values and compare them
 * without a device. The ContainerBinding fixture creates three real constant buffers and clears
 * the context state. Its tests call Bind and read the stage slots back to see what reached each
 * stage. The last test shows that the BufferContainerManager singleton creates a container on a
 * first Get and keeps the stored container when Add reuses a name.
 */
#include <gtest/gtest.h>

#include "graphics/BufferContainer.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "tests/support/ApplicationDevice.h"

namespace
{
// Made-up slot addresses; these tests only store and compare them, so no buffer lies behind them.
ID3D11Buffer** Slot(uintptr_t value)
{
    return reinterpret_cast<ID3D11Buffer**>(value);
}

class ContainerBinding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_d3d = InitApplicationDevice();
        ASSERT_NE(m_d3d, nullptr);
        D3D11_BUFFER_DESC desc{};
        desc.ByteWidth = 16;
        desc.Usage = D3D11_USAGE_DYNAMIC;
        desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        for (int i = 0; i < 3; ++i)
            m_buffers[i] = m_d3d->CreateConstantBuffer(L"ContainerBuffer" + std::to_wstring(i), desc);
        // Clears bindings left by earlier tests, so every slot starts unbound.
        m_d3d->GetDeviceContext()->ClearState();
    }

    ID3D11Buffer* Bound(void (STDMETHODCALLTYPE ID3D11DeviceContext::*get)(UINT, UINT, ID3D11Buffer**), UINT slot)
    {
        ID3D11Buffer* buffer = nullptr;
        (m_d3d->GetDeviceContext()->*get)(slot, 1, &buffer);
        if (buffer)
            buffer->Release();
        return buffer;
    }

    D3DClass* m_d3d = nullptr;
    ID3D11Buffer** m_buffers[3] = {};
};
}   // namespace

TEST(BufferContainer, AddGoesToEveryStageOfTheMask)
{
    BufferContainer container;
    // Mask 17 sets bits 1 and 16, so the slot lands in the vertex list (1) and the pixel list
    // (16), and the lists for 2, 4, 8 and 32 stay empty.
    container.AddConstantBuffer(17, Slot(8));
    EXPECT_EQ(container.GetConstantBuffers(1), std::vector<ID3D11Buffer**>{Slot(8)});
    EXPECT_EQ(container.GetConstantBuffers(16), std::vector<ID3D11Buffer**>{Slot(8)});
    for (uint32_t stage : {2u, 4u, 8u, 32u})
        EXPECT_TRUE(container.GetConstantBuffers(stage).empty());
}

TEST(BufferContainer, SetAtIndexPadsWithNulls)
{
    BufferContainer container;
    // Setting index 3 on an empty list grows it to four entries, with null in 0, 1 and 2.
    container.SetConstantBuffer(16 | 32, Slot(8), 3);
    const std::vector<ID3D11Buffer**> expected = {nullptr, nullptr, nullptr, Slot(8)};
    EXPECT_EQ(container.GetConstantBuffers(16), expected);
    EXPECT_EQ(container.GetConstantBuffers(32), expected);
    // Setting an index inside the list replaces that entry and leaves the size at 4.
    container.SetConstantBuffer(16, Slot(16), 1);
    EXPECT_EQ(container.GetConstantBuffers(16)[1], Slot(16));
    EXPECT_EQ(container.GetConstantBuffers(16).size(), 4u);
}

TEST(BufferContainer, CopyAndClear)
{
    BufferContainer container;
    container.SetConstantBuffers(63, {Slot(8), Slot(16)});
    // The copy keeps its own lists, so clearing the original leaves the copy's two entries in
    // place.
    BufferContainer copy(container);
    container.Clear();
    EXPECT_TRUE(container.GetConstantBuffers(32).empty());
    EXPECT_EQ(copy.GetConstantBuffers(32), (std::vector<ID3D11Buffer**>{Slot(8), Slot(16)}));
}

TEST_F(ContainerBinding, ComputeMaskBindsOnlyTheComputeList)
{
    BufferContainer container;
    container.AddConstantBuffer(32, m_buffers[0]);
    container.AddConstantBuffer(32, m_buffers[1]);
    container.AddConstantBuffer(1, m_buffers[2]);
    // Bind(32) reaches only the compute stage, in list order; the vertex entry is bound only by
    // the later Bind(1).
    container.Bind(32);
    EXPECT_EQ(Bound(&ID3D11DeviceContext::CSGetConstantBuffers, 0), *m_buffers[0]);
    EXPECT_EQ(Bound(&ID3D11DeviceContext::CSGetConstantBuffers, 1), *m_buffers[1]);
    EXPECT_EQ(Bound(&ID3D11DeviceContext::VSGetConstantBuffers, 0), nullptr);
    container.Bind(1);
    EXPECT_EQ(Bound(&ID3D11DeviceContext::VSGetConstantBuffers, 0), *m_buffers[2]);
}

TEST_F(ContainerBinding, EmptyListsKeepWhatTheStageHad)
{
    BufferContainer first;
    first.AddConstantBuffer(16, m_buffers[0]);
    first.Bind(16);
    BufferContainer empty;
    // An empty container bound with all six bits leaves pixel slot 0 holding m_buffers[0] from the
    // earlier bind.
    empty.Bind(63);
    EXPECT_EQ(Bound(&ID3D11DeviceContext::PSGetConstantBuffers, 0), *m_buffers[0]);
}

TEST_F(ContainerBinding, PixelGapsBindNullBuffers)
{
    BufferContainer container;
    container.SetConstantBuffer(16, m_buffers[1], 1);
    BufferContainer before;
    before.SetConstantBuffers(16, {m_buffers[0], m_buffers[2]});
    before.Bind(16);
    // Before this bind, pixel slot 0 holds m_buffers[0]; the padded null at index 0 overwrites it,
    // and index 1 gets m_buffers[1].
    container.Bind(16);
    EXPECT_EQ(Bound(&ID3D11DeviceContext::PSGetConstantBuffers, 0), nullptr);
    EXPECT_EQ(Bound(&ID3D11DeviceContext::PSGetConstantBuffers, 1), *m_buffers[1]);
}

TEST(BufferContainerManager, MissingNameStoresAnEmptyContainer)
{
    // The manager is a process-wide singleton, so these names stay stored for later tests in the
    // same process.
    BufferContainer* created = BufferContainerManager::Instance()->Get(L"GOBuf");
    EXPECT_TRUE(created->GetConstantBuffers(1).empty());
    created->AddConstantBuffer(1, Slot(8));
    EXPECT_EQ(BufferContainerManager::Instance()->Get(L"GOBuf"), created);
    BufferContainer other;
    // Adding under a name that is already taken returns the stored container and keeps its one
    // entry; the empty other is not applied.
    EXPECT_EQ(BufferContainerManager::Instance()->Add(L"GOBuf", other), created);
    EXPECT_EQ(created->GetConstantBuffers(1).size(), 1u);
    // Added before any request: the request returns the added copy, never a new default.
    BufferContainer added;
    added.AddConstantBuffer(32, Slot(16));
    BufferContainer* stored = BufferContainerManager::Instance()->Add(L"Added", added);
    EXPECT_EQ(BufferContainerManager::Instance()->Get(L"Added"), stored);
    EXPECT_EQ(stored->GetConstantBuffers(32).size(), 1u);
}
