#pragma once

#include <vector>

#include "scene/Renderable.h"

class Texture;

// A planar reflection: the scene is rendered mirrored into its render target ("ReflectionRTV" +
// number), copied into its reflection texture ("ReflexTexture" + number), and its surface
// renderables are drawn with the reflective-surface pass on the floor. The object itself is drawn
// by the compositing pass. Only what the render-pass scheduler reads is here so far.
class ReflectionObject : public Renderable
{
public:
    ReflectionObject(Material* material, Geometry* geometry, BufferContainer* container, Texture* renderTarget,
                     Texture* reflexTexture)
        : Renderable(material, geometry, container, {}), m_renderTarget(renderTarget), m_reflexTexture(reflexTexture)
    {
    }

    void AddSurface(Renderable* surface) { m_surfaces.push_back(surface); }
    const std::vector<Renderable*>& GetSurfaces() const { return m_surfaces; }
    Texture* GetRenderTarget() const { return m_renderTarget; }
    Texture* GetReflexTexture() const { return m_reflexTexture; }

private:
    Texture* m_renderTarget = nullptr;
    Texture* m_reflexTexture = nullptr;
    std::vector<Renderable*> m_surfaces;
};
