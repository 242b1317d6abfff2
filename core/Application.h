#pragma once

#include "core/Singleton.h"

class D3DClass;

// The running program. It owns the device wrapper, which it creates without a device;
// Init brings the device up. Drawing code reaches the wrapper through GetD3DClass.
class Application : public Singleton<Application>
{
public:
    // Deleted at exit after the texture, sound, mesh and material managers, before the clock and
    // the log, which the wrapper's teardown may still write to.
    static constexpr int kSingletonExitOrder = 5;

    Application();
    ~Application() override;

    static D3DClass* GetD3DClass();
    // Tears down what the application owns: the device wrapper goes, and with it every GPU object.
    void Shutdown();

private:
    D3DClass* m_d3dClass = nullptr;
};
