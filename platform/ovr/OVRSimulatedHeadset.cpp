/*
 * Keeps a process-wide simulated headset behind one mutex. Tests switch it on and set its pose,
 * ovr_Initialize marks it running, and each Create adds a session record whose address is the
 * handle. Each session owns its swap-texture sets and mirrors as heap records, so the handed-out
 * pointers stay valid until the matching destroy call or the session's end. Every call first looks
 * its handle up, so an unknown handle is answered without being dereferenced. SubmitFrame records
 * the topmost eye layer for tests, then paints every mirror of the session with
 * OVRMirrorCompositor after unlocking.
 */
#include "platform/ovr/OVRSimulatedHeadset.h"

#include "platform/ovr/OVRLoader.h"
#include "platform/ovr/OVRMirrorCompositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
// The application's pointer is the address of set. set lives inside this heap record, so it does
// not move when the owning vector grows.
struct SimulatedSwapSet
{
    ovrSwapTextureSet set{};
    // Holds each texture's single reference from CreateTexture2D; the destructor releases them.
    std::vector<ovrD3D11Texture> textures;
    // The format as described. It is kept because the textures themselves may be typeless, and the
    // compositor needs a typed format to read them.
    DXGI_FORMAT typedFormat = DXGI_FORMAT_UNKNOWN;

    ~SimulatedSwapSet()
    {
        for (ovrD3D11Texture& texture : textures)
            if (texture.D3D11.pTexture)
                texture.D3D11.pTexture->Release();
    }
};

struct SimulatedMirror
{
    ovrD3D11Texture texture{};
    // As in SimulatedSwapSet: the typed format the compositor writes with, even when the texture
    // is typeless.
    DXGI_FORMAT typedFormat = DXGI_FORMAT_UNKNOWN;

    ~SimulatedMirror()
    {
        if (texture.D3D11.pTexture)
            texture.D3D11.pTexture->Release();
    }
};
}   // namespace

// The session handle of the simulation points at one of these.
struct ovrHmdStruct
{
    // Copied from the settings at creation; it decides whether GetHmdDesc fills the product name.
    bool displayEnabled = true;
    std::vector<std::unique_ptr<SimulatedSwapSet>> swapSets;
    std::vector<std::unique_ptr<SimulatedMirror>> mirrors;
};

namespace
{
struct SimulationState
{
    std::mutex mutex;
    bool enabled = false;
    // enabled is what tests switch. running is set by Initialize, cleared by Shutdown and Disable,
    // and required by Create.
    bool running = false;
    OVRSimulatedHeadset::Settings settings;
    // Session handles are the addresses of these records; destroying a session erases its entry.
    std::vector<std::unique_ptr<ovrHmdStruct>> sessions;
    // Overwritten by each SubmitFrame that passes validation; reset by Enable.
    OVRSimulatedHeadset::SubmittedFrame lastFrame;
    int recenterCount = 0;
};

SimulationState& State()
{
    // A function-local static, so it is built on first use, whatever the order of static
    // initialization.
    static SimulationState state;
    return state;
}

// Callers hold the state's mutex.
ovrHmdStruct* Find(SimulationState& state, ovrSession session)
{
    // Compares addresses only and never dereferences the handle, so a stray or freed handle just
    // fails the lookup.
    if (!session)
        return nullptr;
    for (const std::unique_ptr<ovrHmdStruct>& owned : state.sessions)
        if (owned.get() == session)
            return owned.get();
    return nullptr;
}

// Maps a typed format to its typeless family. Any format not listed comes back unchanged, so the
// typeless flag has no effect on it.
DXGI_FORMAT TypelessOf(DXGI_FORMAT format)
{
    switch (format)
    {
    case DXGI_FORMAT_R16G16B16A16_FLOAT:
        return DXGI_FORMAT_R16G16B16A16_TYPELESS;
    case DXGI_FORMAT_R32G32B32A32_FLOAT:
        return DXGI_FORMAT_R32G32B32A32_TYPELESS;
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
        return DXGI_FORMAT_R8G8B8A8_TYPELESS;
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
        return DXGI_FORMAT_B8G8R8A8_TYPELESS;
    case DXGI_FORMAT_R10G10B10A2_UNORM:
        return DXGI_FORMAT_R10G10B10A2_TYPELESS;
    default:
        return format;
    }
}

bool IsUsableDescription(const D3D11_TEXTURE2D_DESC* desc)
{
    // A zero width, height, array size or sample count is refused as ovrError_InvalidParameter,
    // before creation is attempted.
    return desc && desc->Width > 0 && desc->Height > 0 && desc->ArraySize > 0 && desc->SampleDesc.Count > 0;
}

// Records the size actually created. The shader-resource view stays null, and the wrapper takes
// over the caller's texture reference, which the owning record releases.
ovrD3D11Texture WrapTexture(ID3D11Texture2D* texture, const D3D11_TEXTURE2D_DESC& desc)
{
    ovrD3D11Texture wrapped{};
    wrapped.D3D11.Header.API = ovrRenderAPI_D3D11;
    wrapped.D3D11.Header.TextureSize = {int(desc.Width), int(desc.Height)};
    wrapped.D3D11.pTexture = texture;
    wrapped.D3D11.pSRView = nullptr;
    return wrapped;
}

int TexturePixels(float density, float tangentSum)
{
    const float pixels = density * OVRSimulatedHeadset::kPixelsPerTangent * tangentSum;
    // Rounded to the nearest pixel; zero, negative or NaN products give 0. Example: a view of ±45°
    // has a tangent sum of 1 + 1 = 2, so at density 1 it spans 2 * kPixelsPerTangent pixels.
    return pixels > 0.0f ? static_cast<int>(std::lround(pixels)) : 0;
}

// What both texture creations check first, under the state's mutex: the session's record, or the
// error the call returns (ovrSuccess when the request may go ahead).
ovrResult CheckTextureRequest(SimulationState& state, ovrSession session, ID3D11Device* device,
                              const D3D11_TEXTURE2D_DESC* desc, bool failing, ovrHmdStruct*& simulated)
{
    // The order decides which error wins: an unknown session beats a bad parameter, which beats
    // the failure configured by the test.
    simulated = Find(state, session);
    if (!simulated)
        return ovrError_InvalidSession;
    if (!device || !IsUsableDescription(desc))
        return ovrError_InvalidParameter;
    if (failing)
        return ovrError_TextureCreation;
    return ovrSuccess;
}

// Takes the record that owns the handle out of the list; null when none does. The caller lets the
// record go after unlocking, so that releasing its textures happens outside the state's mutex.
template <class Record, class Owns>
std::unique_ptr<Record> TakeRecord(std::vector<std::unique_ptr<Record>>& records, Owns owns)
{
    // Matches by handle address. The returned pointer owns the record, so its textures are
    // released when the caller's variable dies.
    auto found = std::find_if(records.begin(), records.end(),
                              [&owns](const std::unique_ptr<Record>& owned) { return owns(*owned); });
    if (found == records.end())
        return nullptr;
    std::unique_ptr<Record> taken = std::move(*found);
    records.erase(found);
    return taken;
}

// Finds the set among the session's; callers hold the state's mutex.
SimulatedSwapSet* FindSwapSet(ovrHmdStruct* session, const ovrSwapTextureSet* set)
{
    // A null set matches no record, so an eye without a texture is simply not found.
    for (const std::unique_ptr<SimulatedSwapSet>& owned : session->swapSets)
        if (&owned->set == set)
            return owned.get();
    return nullptr;
}
}   // namespace

void OVRSimulatedHeadset::Enable()
{
    Enable(Settings());
}

void OVRSimulatedHeadset::Enable(const Settings& settings)
{
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Sessions already created are kept; only the settings, the recorded frame and the recenter
    // count start afresh. running is not set, so ovr_Initialize is still needed.
    state.enabled = true;
    state.settings = settings;
    state.lastFrame = SubmittedFrame();
    state.recenterCount = 0;
}

void OVRSimulatedHeadset::Disable()
{
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Sessions survive Disable and keep answering calls until destroyed.
    state.enabled = false;
    state.running = false;
}

bool OVRSimulatedHeadset::IsEnabled()
{
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.enabled;
}

void OVRSimulatedHeadset::SetHeadPose(const ovrPosef& pose)
{
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.settings.headPose = pose;
}

OVRSimulatedHeadset::SubmittedFrame OVRSimulatedHeadset::GetLastSubmittedFrame()
{
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.lastFrame;
}

int OVRSimulatedHeadset::GetRecenterCount()
{
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.recenterCount;
}

int OVRSimulatedHeadset::GetLiveSessionCount()
{
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return static_cast<int>(state.sessions.size());
}

ovrResult OVRSimulatedHeadset::Initialize()
{
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Fails while the simulation is off, leaving running unchanged.
    if (!state.enabled)
        return ovrError_Initialize;
    state.running = true;
    return ovrSuccess;
}

void OVRSimulatedHeadset::Shutdown()
{
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.running = false;
}

bool OVRSimulatedHeadset::IsRunning()
{
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.running;
}

bool OVRSimulatedHeadset::Owns(ovrSession session)
{
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return Find(state, session) != nullptr;
}

ovrResult OVRSimulatedHeadset::Create(ovrSession* outSession, ovrGraphicsLuid* outLuid)
{
    if (!outSession)
        return ovrError_InvalidParameter;
    *outSession = nullptr;
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.running)
        return ovrError_NotInitialized;
    if (!state.enabled)
        return ovrError_NoHmd;
    // Each Create makes a new heap record, so every handle is distinct and non-null.
    auto session = std::make_unique<ovrHmdStruct>();
    session->displayEnabled = state.settings.displayEnabled;
    *outSession = session.get();
    state.sessions.push_back(std::move(session));
    if (outLuid)
    {
        // The adapter the simulation is "attached" to: any fixed identity does.
        const ovrGraphicsLuid luid{{'S', 'I', 'M', 'H', 'M', 'D', 0, 1}};
        *outLuid = luid;
    }
    return ovrSuccess;
}

void OVRSimulatedHeadset::Destroy(ovrSession session)
{
    // Declared before the locked block, so the record outlives the lock_guard.
    std::unique_ptr<ovrHmdStruct> doomed;
    {
        SimulationState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto found =
            std::find_if(state.sessions.begin(), state.sessions.end(),
                         [session](const std::unique_ptr<ovrHmdStruct>& owned) { return owned.get() == session; });
        // A null or unknown handle is ignored.
        if (found == state.sessions.end())
            return;
        doomed = std::move(*found);
        state.sessions.erase(found);
    }
    // Its sets and mirrors release their textures here, outside the lock.
}

ovrHmdDesc OVRSimulatedHeadset::GetHmdDesc(ovrSession session)
{
    ovrHmdDesc desc{};
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ovrHmdStruct* simulated = Find(state, session);
    if (!simulated)
        return desc;
    // An empty ProductName is how a session created with the display off shows it; the rest of the
    // description is filled either way.
    if (simulated->displayEnabled)
        std::strncpy(desc.ProductName, kProductName, sizeof(desc.ProductName) - 1);
    // strncpy into the zeroed desc copies at most size - 1 characters, so the last byte stays a
    // terminator.
    std::strncpy(desc.Manufacturer, kManufacturer, sizeof(desc.Manufacturer) - 1);
    desc.Resolution = {kPanelWidthPixels, kPanelHeightPixels};
    desc.DisplayRefreshRate = kRefreshRateHz;
    desc.DefaultEyeFov[ovrEye_Left] = kEyeFov[ovrEye_Left];
    desc.DefaultEyeFov[ovrEye_Right] = kEyeFov[ovrEye_Right];
    return desc;
}

ovrSizei OVRSimulatedHeadset::GetFovTextureSize(ovrSession session, ovrEyeType eye, ovrFovPort fov,
                                                float pixelsPerDisplayPixel)
{
    // Owns takes and drops the lock; the rest reads only constants and arguments. The width comes
    // from the horizontal tangents, the height from the vertical ones.
    if (!Owns(session) || (eye != ovrEye_Left && eye != ovrEye_Right))
        return ovrSizei{0, 0};
    return ovrSizei{TexturePixels(pixelsPerDisplayPixel, fov.LeftTan + fov.RightTan),
                    TexturePixels(pixelsPerDisplayPixel, fov.UpTan + fov.DownTan)};
}

ovrEyeRenderDesc OVRSimulatedHeadset::GetRenderDesc(ovrSession session, ovrEyeType eye, ovrFovPort fov)
{
    ovrEyeRenderDesc desc{};
    if (!Owns(session) || (eye != ovrEye_Left && eye != ovrEye_Right))
        return desc;
    desc.Eye = eye;
    desc.Fov = fov;
    // The eyes sit symmetrically about the head, 2 * kHalfInterpupillaryMetres apart along its x
    // axis. ovr_CalcEyePoses turns these offsets by the head orientation.
    desc.HmdToEyeViewOffset = {eye == ovrEye_Left ? -kHalfInterpupillaryMetres : kHalfInterpupillaryMetres, 0.0f, 0.0f};
    return desc;
}

ovrResult OVRSimulatedHeadset::CreateSwapTextureSet(ovrSession session, ID3D11Device* device,
                                                    const D3D11_TEXTURE2D_DESC* desc, unsigned miscFlags,
                                                    ovrSwapTextureSet** outTextureSet)
{
    if (!outTextureSet)
        return ovrError_InvalidParameter;
    *outTextureSet = nullptr;
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ovrHmdStruct* simulated = nullptr;
    const ovrResult checked =
        CheckTextureRequest(state, session, device, desc, state.settings.failSwapTextureSets, simulated);
    if (checked != ovrSuccess)
        return checked;

    // Everything else in the description is kept as the application gave it, including mips, array
    // size, samples, usage and bind flags.
    D3D11_TEXTURE2D_DESC made = *desc;
    if (miscFlags & ovrSwapTextureSetD3D11_Typeless)
        made.Format = TypelessOf(desc->Format);
    auto record = std::make_unique<SimulatedSwapSet>();
    record->typedFormat = desc->Format;
    for (int i = 0; i < kSwapTextureCount; ++i)
    {
        ID3D11Texture2D* texture = nullptr;
        // An early return destroys the record, which releases the textures created in earlier
        // iterations.
        if (FAILED(device->CreateTexture2D(&made, nullptr, &texture)))
            return ovrError_TextureCreation;   // the record releases what it holds
        record->textures.push_back(WrapTexture(texture, made));
    }
    // The vector is not resized after this, so the pointer into its storage stays valid for the
    // set's life. It points at the first ovrTexture member of the union array.
    record->set.Textures = &record->textures.front().Texture;
    record->set.TextureCount = kSwapTextureCount;
    record->set.CurrentIndex = 0;
    *outTextureSet = &record->set;
    simulated->swapSets.push_back(std::move(record));
    return ovrSuccess;
}

void OVRSimulatedHeadset::DestroySwapTextureSet(ovrSession session, ovrSwapTextureSet* textureSet)
{
    // doomed is declared before the lock_guard, so it is destroyed after the lock is released. An
    // unknown session or set leaves it empty, and nothing happens.
    std::unique_ptr<SimulatedSwapSet> doomed;
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (ovrHmdStruct* simulated = Find(state, session))
        doomed = TakeRecord(simulated->swapSets,
                            [textureSet](const SimulatedSwapSet& owned) { return &owned.set == textureSet; });
}

ovrResult OVRSimulatedHeadset::CreateMirrorTexture(ovrSession session, ID3D11Device* device,
                                                   const D3D11_TEXTURE2D_DESC* desc, unsigned miscFlags,
                                                   ovrTexture** outMirrorTexture)
{
    if (!outMirrorTexture)
        return ovrError_InvalidParameter;
    *outMirrorTexture = nullptr;
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ovrHmdStruct* simulated = nullptr;
    const ovrResult checked =
        CheckTextureRequest(state, session, device, desc, state.settings.failMirrorTexture, simulated);
    if (checked != ovrSuccess)
        return checked;

    // One plain texture of the described size and format that the application can read and copy.
    D3D11_TEXTURE2D_DESC made{};
    made.Width = desc->Width;
    made.Height = desc->Height;
    made.MipLevels = 1;
    made.ArraySize = 1;
    // Unlike a swap set, the mirror always has one mip, one slice and fixed bind flags. A
    // multisampled description is kept, but Compose later refuses it.
    made.Format = (miscFlags & ovrSwapTextureSetD3D11_Typeless) ? TypelessOf(desc->Format) : desc->Format;
    made.SampleDesc = desc->SampleDesc;
    made.Usage = D3D11_USAGE_DEFAULT;
    made.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    ID3D11Texture2D* texture = nullptr;
    if (FAILED(device->CreateTexture2D(&made, nullptr, &texture)))
        return ovrError_TextureCreation;
    auto record = std::make_unique<SimulatedMirror>();
    record->texture = WrapTexture(texture, made);
    record->typedFormat = desc->Format;
    *outMirrorTexture = &record->texture.Texture;
    simulated->mirrors.push_back(std::move(record));
    return ovrSuccess;
}

void OVRSimulatedHeadset::DestroyMirrorTexture(ovrSession session, ovrTexture* mirrorTexture)
{
    // Same ordering as DestroySwapTextureSet: the record dies after the lock is released.
    std::unique_ptr<SimulatedMirror> doomed;
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (ovrHmdStruct* simulated = Find(state, session))
        doomed = TakeRecord(simulated->mirrors, [mirrorTexture](const SimulatedMirror& owned)
                            { return &owned.texture.Texture == mirrorTexture; });
}

double OVRSimulatedHeadset::GetPredictedDisplayTime(ovrSession session, long long frameIndex)
{
    // frameIndex is not used; every frame is predicted one refresh period after the current clock.
    if (!Owns(session))
        return 0.0;
    // The coming frame is shown one refresh from now.
    return ovr_GetTimeInSeconds() + 1.0 / kRefreshRateHz;
}

ovrTrackingState OVRSimulatedHeadset::GetTrackingState(ovrSession session, double absTime)
{
    ovrTrackingState tracking{};
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!Find(state, session))
        return tracking;
    // Always the pose set by the test, whatever absTime is; only the timestamp follows the
    // request.
    tracking.HeadPose.ThePose = state.settings.headPose;
    tracking.HeadPose.TimeInSeconds = absTime;
    tracking.CameraPose = kTrackingCameraPose;
    tracking.LeveledCameraPose = kTrackingCameraPose;
    tracking.StatusFlags = kStatusFlags;
    return tracking;
}

ovrResult OVRSimulatedHeadset::RecenterPose(ovrSession session)
{
    SimulationState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!Find(state, session))
        return ovrError_InvalidSession;
    // The simulated head stays where the test put it; the request is only counted.
    ++state.recenterCount;
    return ovrSuccess;
}

float OVRSimulatedHeadset::GetFloat(ovrSession session, const char* propertyName, float defaultValue)
{
    if (!Owns(session) || !propertyName)
        return defaultValue;
    // Only "EyeHeight" is known; any other name gets the caller's default.
    return std::strcmp(propertyName, "EyeHeight") == 0 ? kProfileEyeHeightMetres : defaultValue;
}

ovrResult OVRSimulatedHeadset::SubmitFrame(ovrSession session, ovrLayerHeader const* const* layerPtrList,
                                           unsigned layerCount)
{
    OVRMirrorCompositor::EyeImage eyes[ovrEye_Count];
    std::vector<std::pair<ID3D11Texture2D*, DXGI_FORMAT>> mirrors;
    {
        SimulationState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        ovrHmdStruct* simulated = Find(state, session);
        if (!simulated)
            return ovrError_InvalidSession;
        // A null list with a zero count is a valid empty submission.
        if (layerCount > 0 && !layerPtrList)
            return ovrError_InvalidParameter;

        const ovrLayerEyeFov* eyeLayer = nullptr;
        for (unsigned i = 0; i < layerCount; ++i)
        {
            const ovrLayerHeader* header = layerPtrList[i];
            // Null entries and other layer types are skipped.
            if (!header || header->Type != ovrLayerType_EyeFov)
                continue;
            const auto* layer = reinterpret_cast<const ovrLayerEyeFov*>(header);
            // Every eye layer is checked, not only the last. A failure returns before lastFrame
            // changes.
            for (int e = 0; e < ovrEye_Count; ++e)
                if (layer->ColorTexture[e] && !FindSwapSet(simulated, layer->ColorTexture[e]))
                    return ovrError_InvalidParameter;
            // The last eye layer is the one on top; the simulation shows only that one.
            eyeLayer = layer;
        }

        // Counted even when no eye layer was submitted.
        ++state.lastFrame.frameCount;
        state.lastFrame.hadEyeFovLayer = eyeLayer != nullptr;
        // Copies the layer struct, so tests can read it after the application reuses its own. Its
        // texture-set pointers are copied only as pointers.
        state.lastFrame.layer = eyeLayer ? *eyeLayer : ovrLayerEyeFov{};
        if (!eyeLayer)
            return ovrSuccess;   // nothing to show: the mirror keeps its last picture
        for (int e = 0; e < ovrEye_Count; ++e)
        {
            // A null ColorTexture finds no set, so that half of the mirror stays black.
            const SimulatedSwapSet* set = FindSwapSet(simulated, eyeLayer->ColorTexture[e]);
            if (!set || set->set.TextureCount <= 0)
                continue;
            // A CurrentIndex outside the set is clamped. Example: in a set of 3, index 5 reads
            // texture 2 and -1 reads texture 0.
            const int index = std::clamp(set->set.CurrentIndex, 0, set->set.TextureCount - 1);
            eyes[e].texture = set->textures[index].D3D11.pTexture;
            // The added reference keeps the texture alive if the set is destroyed while the
            // compositor reads it outside the lock.
            eyes[e].texture->AddRef();
            eyes[e].format = set->typedFormat;
            eyes[e].viewport = eyeLayer->Viewport[e];
        }
        // Every mirror of the session is painted from the same eye images.
        for (const std::unique_ptr<SimulatedMirror>& mirror : simulated->mirrors)
        {
            mirror->texture.D3D11.pTexture->AddRef();
            mirrors.emplace_back(mirror->texture.D3D11.pTexture, mirror->typedFormat);
        }
    }

    // GPU read-backs run outside the lock; the references keep the textures alive meanwhile.
    for (const auto& [mirror, format] : mirrors)
    {
        // Compose's result is not reported; the submission has already been accepted.
        OVRMirrorCompositor::Compose(mirror, format, eyes);
        mirror->Release();
    }
    for (OVRMirrorCompositor::EyeImage& eye : eyes)
        if (eye.texture)
            eye.texture->Release();
    return ovrSuccess;
}
