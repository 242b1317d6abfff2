#include "platform/ovr/OVRLoader.h"

namespace
{
ovrVector3f Cross(const ovrVector3f& a, const ovrVector3f& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// v turned by the unit quaternion q: v + 2w (u x v) + 2 u x (u x v), with u the vector part.
ovrVector3f Rotate(const ovrQuatf& q, const ovrVector3f& v)
{
    const ovrVector3f u{q.x, q.y, q.z};
    const ovrVector3f uv = Cross(u, v);
    const ovrVector3f uuv = Cross(u, uv);
    return {v.x + 2.0f * (q.w * uv.x + uuv.x), v.y + 2.0f * (q.w * uv.y + uuv.y), v.z + 2.0f * (q.w * uv.z + uuv.z)};
}
}   // namespace

void ovr_CalcEyePoses(ovrPosef headPose, const ovrVector3f hmdToEyeViewOffset[2], ovrPosef outEyePoses[2])
{
    if (!hmdToEyeViewOffset || !outEyePoses)
        return;
    for (int eye = 0; eye < ovrEye_Count; ++eye)
    {
        const ovrVector3f offset = Rotate(headPose.Orientation, hmdToEyeViewOffset[eye]);
        outEyePoses[eye].Orientation = headPose.Orientation;
        outEyePoses[eye].Position = {headPose.Position.x + offset.x, headPose.Position.y + offset.y,
                                     headPose.Position.z + offset.z};
    }
}
