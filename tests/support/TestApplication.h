#pragma once
// Bringing the whole application up inside a test process.

#include <functional>
#include <initializer_list>

class Renderable;

// Once per test process: COM, the settings configure makes, then Application::InitInstance. True
// when start-up logged no error, the device exists and ready (when given) agrees; false with a
// test failure otherwise. Later calls return the first answer and configure nothing.
bool StartTestApplication(const std::function<void()>& configure, const std::function<bool()>& ready = nullptr);

// Loads the shipped configuration of the source tree (Config/includes.cfg) and asks for a window of
// the given size on the first monitor, not full screen, with the headset off. False when the
// configuration did not load.
bool UseShippedConfiguration(int width, int height);

// Takes renderables that a test deletes itself (or that live on its stack) off the process-wide
// renderable lists.
void RemoveFromRenderableLists(std::initializer_list<const Renderable*> renderables);
