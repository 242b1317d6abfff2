/*
 * Reads Xbox game pads through XInput, loaded at run time, and turns each reading into button
 * edges and normalized stick vectors. Every read and vibration goes through GetState or SetState,
 * which prefer functions installed by SetXInputFunctions and otherwise use the library, loaded
 * once on first use. Update shifts the current reading into the previous one before reading again,
 * so the edge queries compare two consecutive Updates. Rescan builds the shared list of pads that
 * answered, which GetFirst draws on.
 */
#include "core/XBoxController.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace GameIO
{
namespace
{
// Used when the library or either export is missing, so every pad reads as not connected and
// vibration fails.
DWORD WINAPI NoPadGetState(DWORD, XINPUT_STATE*)
{
    return ERROR_DEVICE_NOT_CONNECTED;
}
DWORD WINAPI NoPadSetState(DWORD, XINPUT_VIBRATION*)
{
    return ERROR_DEVICE_NOT_CONNECTED;
}

struct XInputFunctions
{
    XBoxController::GetStateFunction getState = NoPadGetState;
    XBoxController::SetStateFunction setState = NoPadSetState;
};

XInputFunctions LoadXInput()
{
    XInputFunctions functions;
    HMODULE library = LoadLibraryW(L"xinput9_1_0.dll");
    if (!library)
        return functions;
    auto getState = reinterpret_cast<XBoxController::GetStateFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "XInputGetState")));
    auto setState = reinterpret_cast<XBoxController::SetStateFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "XInputSetState")));
    // Both exports must be found; otherwise both keep the not-connected versions, so reads and
    // vibration never come from different sources.
    if (getState && setState)
    {
        functions.getState = getState;
        functions.setState = setState;
    }
    return functions;
}

const XInputFunctions& SystemXInput()
{
    // Loaded on the first call only; C++ initializes a function-local static exactly once, even
    // across threads.
    static const XInputFunctions functions = LoadXInput();
    return functions;
}

XBoxController::GetStateFunction g_getState = nullptr;
XBoxController::SetStateFunction g_setState = nullptr;

DWORD GetState(DWORD userIndex, XINPUT_STATE* state)
{
    // An installed function wins; a null one falls back to the system library, each of the two
    // independently.
    return (g_getState ? g_getState : SystemXInput().getState)(userIndex, state);
}

DWORD SetState(DWORD userIndex, XINPUT_VIBRATION* vibration)
{
    return (g_setState ? g_setState : SystemXInput().setState)(userIndex, vibration);
}
}   // namespace

std::vector<std::shared_ptr<XBoxController>> XBoxController::s_pads;

XBoxController::XBoxController(int playerNumber) : userIndex(static_cast<uint32_t>(playerNumber - 1)) {}

void XBoxController::ApplyDeadZone(SHORT rawX, SHORT rawY, float deadZone, DirectX::XMFLOAT2& stick, float& magnitude)
{
    const float x = rawX;
    const float y = rawY;
    const float length = std::sqrt(x * x + y * y);
    // Radial dead zone; the direction stays the raw stick direction, and a diagonal beyond the
    // full deflection (up to about 46340) counts as full.
    if (length > deadZone)
    {
        // A left stick at raw (16000, 0) gives (16000 - 7849) / (32767 - 7849), about 0.327; a
        // full diagonal of length about 46339 is capped at 32767 and gives 1.
        magnitude = (std::min(length, kFullDeflection) - deadZone) / (kFullDeflection - deadZone);
        // Length is above the dead zone here, so it is never zero.
        stick = {x / length * magnitude, y / length * magnitude};
    }
    else
    {
        magnitude = 0.0f;
        stick = {0.0f, 0.0f};
    }
}

XINPUT_STATE XBoxController::Update()
{
    previousState = currentState;
    // Zeroed first, so a failed read leaves an idle pad; the result code itself is not kept.
    currentState = {};
    GetState(userIndex, &currentState);
    const XINPUT_GAMEPAD& pad = currentState.Gamepad;
    ApplyDeadZone(pad.sThumbLX, pad.sThumbLY, kLeftThumbDeadZone, leftStick, leftMagnitude);
    ApplyDeadZone(pad.sThumbRX, pad.sThumbRY, kRightThumbDeadZone, rightStick, rightMagnitude);
    return currentState;
}

bool XBoxController::IsConnected()
{
    // Overwrites the current state without moving it into the previous one or recomputing the
    // sticks, so a call between Updates changes what the button queries compare.
    return GetState(userIndex, &currentState) == ERROR_SUCCESS;
}

bool XBoxController::IsButtonDown(WORD mask) const
{
    return (currentState.Gamepad.wButtons & mask) != 0;
}

bool XBoxController::WasButtonPressed(WORD mask) const
{
    // With a mask of A and B, holding A while newly pressing B returns false, because A was
    // already down.
    return (currentState.Gamepad.wButtons & mask) != 0 && (previousState.Gamepad.wButtons & mask) == 0;
}

bool XBoxController::WasStartReleased() const
{
    return (previousState.Gamepad.wButtons & kButtonStart) != 0 && (currentState.Gamepad.wButtons & kButtonStart) == 0;
}

DWORD XBoxController::Vibrate(WORD leftSpeed, WORD rightSpeed)
{
    XINPUT_VIBRATION vibration = {};
    vibration.wLeftMotorSpeed = leftSpeed;
    vibration.wRightMotorSpeed = rightSpeed;
    return SetState(userIndex, &vibration);
}

void XBoxController::Rescan()
{
    // Clearing drops only the list's references; pads held elsewhere stay alive but are no longer
    // listed.
    s_pads.clear();
    for (int player = 1; player <= 4; ++player)
    {
        auto pad = std::make_shared<XBoxController>(player);
        pad->currentState = {};
        // Only pads that answer are kept, in slot order, so list positions need not match player
        // numbers.
        if (GetState(pad->userIndex, &pad->currentState) == ERROR_SUCCESS)
            s_pads.push_back(std::move(pad));
    }
}

std::shared_ptr<XBoxController> XBoxController::GetFirst()
{
    if (s_pads.empty())
        Rescan();
    // An empty pointer when no pad answered, and every such call rescans again.
    return s_pads.empty() ? nullptr : s_pads.front();
}

void XBoxController::ClearAll()
{
    s_pads.clear();
}

void XBoxController::SetXInputFunctions(GetStateFunction getState, SetStateFunction setState)
{
    g_getState = getState;
    g_setState = setState;
}
}   // namespace GameIO
