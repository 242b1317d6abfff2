#include "core/Application.h"

#include "graphics/D3DClass.h"

Application::Application() : m_d3dClass(new D3DClass()) {}

Application::~Application()
{
    Shutdown();
}

void Application::Shutdown()
{
    delete m_d3dClass;
    m_d3dClass = nullptr;
}

D3DClass* Application::GetD3DClass()
{
    Application* application = Instance();
    return application ? application->m_d3dClass : nullptr;
}
