#pragma once
// The application's own device wrapper brought up on a hidden window, for tests of code that
// reaches the device through Application::GetD3DClass.

class D3DClass;

// Initialises Application::GetD3DClass() once per process (COM, a 64 x 64 hidden window); the
// wrapper, or null when no device could be made.
D3DClass* InitApplicationDevice();
