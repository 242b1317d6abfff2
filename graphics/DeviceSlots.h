#pragma once
// Helpers of the device's source files for the engine's slots (pointers to interface pointers).

namespace DeviceSlots
{
// Releases the object and clears the pointer; nothing for a null pointer.
template <class T> void SafeRelease(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// The object in the slot; null for a null slot.
template <class I> I* Read(I** slot)
{
    return slot ? *slot : nullptr;
}
}   // namespace DeviceSlots
