#include "scene/GUICompositor.h"

#include "graphics/D3DClass.h"

GUICompositor::GUICompositor(D3DClass* device, RenderPassManager* scheduler) : device(device), scheduler(scheduler) {}

void GUICompositor::Unregister(GUILayer* layer)
{
    for (size_t i = 0; i < layers.size();)
    {
        if (layers[i] == layer)
        {
            layers[i] = layers.back();
            layers.pop_back();
            continue;
        }
        ++i;
    }
}

void GUICompositor::Render(Camera* camera)
{
    device->BeginEvent(L"GUI");
    // Layers arrive with the GUI; until then the event stays empty.
    device->EndEvent();
}
