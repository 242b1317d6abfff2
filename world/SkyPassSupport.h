#pragma once
// What the sky's bodies share: the additive pre-render passes that draw the sun, the moon and the
// stars onto the sky, and the texture and sampler of the sun's and the moon's quad materials.

#include <string>

class Material;
class RenderPass;

namespace SkyPassSupport
{
// A pass of the pre-render bucket that adds its draws onto the sky: the compiled vertex and pixel
// shaders (entry points "main"), the default rasterizer, no depth test and no depth writes,
// additive blending for colour and alpha, no clear, render-call flags 0, and the given automatic
// assignment. Created and registered with the application's scheduler; null without one.
RenderPass* CreateAdditivePass(const std::wstring& name, const std::wstring& vertexShader,
                               const std::wstring& pixelShader, bool autoAssign);

// Gives a quad material shared by name (every sun, every moon) its texture at pixel slot 0 and a
// linear sampler with a transparent border, once: a material that has a texture already is left
// alone.
void TextureQuadMaterial(Material* material, const std::wstring& textureName);
}   // namespace SkyPassSupport
