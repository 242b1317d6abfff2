#pragma once
#include <d3d11.h>

// The device's reference count: every live buffer, view, texture, state and shader holds one, so
// a count that comes back to where it was shows that nothing made in between was leaked.
inline ULONG CountDeviceReferences(ID3D11Device* device)
{
    if (!device)
        return 0;
    device->AddRef();
    return device->Release();
}
