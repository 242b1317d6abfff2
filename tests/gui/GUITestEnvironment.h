#pragma once
// The application brought up for GUI tests (hidden window, device, scheduler, GUI compositor), with
// the shipped GUI configuration and the game folder's compiled shaders, plus helpers to read a
// camera's eye target back and to make labels that draw with the game's own font.

#include <d3d11.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/XMath.h"

class Camera;
class D3DClass;
class GUILabel;
class GUILayer;
class Texture;

// Size of the application window, and so of every camera made here.
constexpr int kTargetWidth = 128;
constexpr int kTargetHeight = 64;

// Once per test process; false (with a test failure) when the device does not come up.
bool StartGUITestApplication();

// A camera of the window's size whose eye target the tests clear and read.
std::unique_ptr<Camera> MakeTestCamera();

struct Colour
{
    float r, g, b, a;
};

// The camera's RGBA16F eye target (or any RGBA16F texture) as floats, row by row from the top.
std::vector<Colour> ReadColours(D3DClass& device, const Texture& texture);
void ClearTexture(D3DClass& device, const Texture& texture, const Colour& colour);

// "Data\Font\shanghai.ttf" of the source tree.
std::wstring ShanghaiFontPath();
// Gives the label the game's font ("Shanghai", leading alignment) at the given size.
void UseShanghai(GUILabel& label, float size);

// Pixel rectangle, right and bottom exclusive.
struct PixelRect
{
    int left, top, right, bottom;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Compares every pixel with the background: counts pixels that differ inside and outside the
// rectangle, and pixels inside that carry exactly the given colour.
struct Coverage
{
    int changedInside = 0;
    int changedOutside = 0;
    int exactInside = 0;
};
Coverage MeasureCoverage(const std::vector<Colour>& pixels, int width, const Colour& background, const PixelRect& rect,
                         const Colour& exact);
// The smallest rectangle that holds every pixel differing from the background; empty (all zero)
// when none does.
PixelRect ChangedBounds(const std::vector<Colour>& pixels, int width, const Colour& background);
