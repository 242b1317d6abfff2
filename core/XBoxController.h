#pragma once
// One Xbox game pad read through XInput 9.1.0: previous and current state for edge detection,
// both thumbsticks as dead-zone-corrected vectors of length 0 to 1, button queries and the two
// vibration motors. A static list holds the connected pads in XInput slot order. Main thread only.

#include <windows.h>
#include <xinput.h>

#include "platform/math/XMath.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace GameIO
{
class XBoxController
{
public:
    using GetStateFunction = DWORD(WINAPI*)(DWORD userIndex, XINPUT_STATE* state);
    using SetStateFunction = DWORD(WINAPI*)(DWORD userIndex, XINPUT_VIBRATION* vibration);

    // The published XInput thresholds.
    static constexpr float kLeftThumbDeadZone = 7849.0f;
    static constexpr float kRightThumbDeadZone = 8689.0f;
    static constexpr float kFullDeflection = 32767.0f;
    static constexpr WORD kButtonStart = 0x0010;

    // Player number 1 to 4 (XInput user index 0 to 3).
    explicit XBoxController(int playerNumber);

    // Previous state = current, then a new reading; a pad that does not answer reads as idle.
    // Returns the new current state.
    XINPUT_STATE Update();
    // Reads the pad into the current state only; true when it answered.
    bool IsConnected();
    // Any bit of the mask down now.
    bool IsButtonDown(WORD mask) const;
    // Any bit of the mask down now and none of them down in the previous reading.
    bool WasButtonPressed(WORD mask) const;
    // START down in the previous reading and up now.
    bool WasStartReleased() const;
    // Motor speeds 0 to 65535; returns the XInput result code.
    DWORD Vibrate(WORD leftSpeed, WORD rightSpeed);

    // Rebuilds the list from the four XInput slots.
    static void Rescan();
    // The first listed pad, rescanning first while the list is empty; empty when there is none.
    static std::shared_ptr<XBoxController> GetFirst();
    static void ClearAll();

    // The one seam to XInput: tests install functions that feed pad states. Passing nulls goes
    // back to xinput9_1_0.dll (loaded on first use; without it every pad reads as absent).
    static void SetXInputFunctions(GetStateFunction getState, SetStateFunction setState);

    // Read directly by game code.
    DirectX::XMFLOAT2 leftStick;
    float leftMagnitude = 0.0f;
    DirectX::XMFLOAT2 rightStick;
    float rightMagnitude = 0.0f;
    uint32_t userIndex = 0;
    XINPUT_STATE previousState = {};
    XINPUT_STATE currentState = {};

private:
    static void ApplyDeadZone(SHORT rawX, SHORT rawY, float deadZone, DirectX::XMFLOAT2& stick, float& magnitude);
    static std::vector<std::shared_ptr<XBoxController>> s_pads;
};
}   // namespace GameIO
