#pragma once
// A material that shows a light's cascaded shadows in pixel slot 1: the lit materials
// (PhongShading) and the reflective floor. Every one of them is in PhongShading's registry, through
// which PhongShading::ReceiveShadowsFrom hands them all the scene's light.

class ILight;

class IShadowReceiver
{
public:
    virtual ~IShadowReceiver() = default;
    // Takes the light's shadow-map array and rebinds; a null light (or one without a map) goes back
    // to the blank "FullLightMap".
    virtual void SetShadowMap(ILight* light) = 0;
};
