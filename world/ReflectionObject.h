#pragma once

#include <cstdint>
#include <vector>

#include "scene/Renderable.h"

class Camera;
class RenderPass;
class RenderPassManager;
class Texture;

// A planar reflection (the mirror plane is y = 0). The scheduler renders the scene mirrored into
// its target "ReflectionRTV" + index and copies it into "ReflexTexture" + index every eye; the
// floor phase then draws the surface renderables into the target with the surface pass and the
// object itself, a full-screen quad whose material "Reflection" + index reads both textures, with
// the compositing pass. Indices count constructions from 0 in the process. The first object creates
// the two shared passes from "Reflective.ReflectiveRenderPass" and "PhongReflect.PhongReflectRenderPass";
// every object joins the compositing pass's draw list and the scheduler's reflection list. The
// object owns neither its textures (TextureManager), its passes (RenderPassManager) nor its surfaces.
class ReflectionObject : public Renderable
{
public:
    // Textures shaped like the main camera's eye target; without a main camera like the device's
    // main render target (logged at level 1). Registers with the application's scheduler; without
    // one (logged at level 2) the object has its textures but draws nothing.
    ReflectionObject();
    // The same with the textures shaped like this camera's current eye target.
    explicit ReflectionObject(Camera* camera);
    // Leaves the scheduler's reflection list; textures and passes stay with their managers.
    ~ReflectionObject() override;

    // Appends a surface (no duplicate check; drawn once per entry).
    void AddSurface(Renderable* surface) { m_surfaces.push_back(surface); }
    const std::vector<Renderable*>& GetSurfaces() const { return m_surfaces; }
    int32_t GetIndex() const { return m_index; }
    Texture* GetRenderTarget() const { return m_renderTarget; }
    Texture* GetReflexTexture() const { return m_reflexTexture; }

    // The shared passes, null before the first object made them (or when their descriptions are
    // missing from the configuration).
    static RenderPass* GetCompositePass();
    static RenderPass* GetSurfacePass();
    // The scheduler that owns the shared passes is going away: the next object makes them anew.
    static void ForgetSharedPasses(const RenderPassManager* owner);
    // Number of objects constructed so far: the index of the next one.
    static int32_t GetCounter();

private:
    void CreateTextures(Camera* camera);
    void JoinScheduler();

    int32_t m_index = 0;
    Texture* m_reflexTexture = nullptr;
    Texture* m_renderTarget = nullptr;
    std::vector<Renderable*> m_surfaces;
};
