#pragma once
// Mixes the playing voices into interleaved stereo 16-bit frames. 2D voices play at their volume
// (mono on both sides, stereo side by side); 3D voices are folded to mono, attenuated by their
// distance from the listener (inverse distance beyond the minimum distance) and panned by their
// direction relative to the listener's right. At most `maxAudible` voices are heard, the loudest
// ones; the others keep their place in time without being mixed.

#include "platform/sound/VoiceState.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FMOD
{
class SoundMixer
{
public:
    // Distances in world units: closer than the minimum plays at full volume; beyond the maximum
    // the attenuation no longer falls.
    static constexpr float kMinDistance = 1.0f;
    static constexpr float kMaxDistance = 10000.0f;

    // Left and right gains of a voice for the current listener.
    static void ComputeGains(const VoiceState& voice, const ListenerState& listener, float& left, float& right);

    // Renders `frames` stereo frames at `outputRate` into `out`, advancing every playing voice.
    // A voice that reaches the end of a non-looping sound is marked not in use.
    void Mix(VoiceState* const* voices, size_t voiceCount, const ListenerState& listener, int maxAudible,
             int outputRate, int16_t* out, unsigned frames);

private:
    struct ActiveVoice
    {
        VoiceState* voice;
        float left;
        float right;
        float loudness;
    };

    static void Advance(VoiceState& voice, double step, unsigned frames);
    static void Accumulate(VoiceState& voice, float left, float right, double step, float* accum, unsigned frames);

    std::vector<float> m_accum;
    std::vector<ActiveVoice> m_active;
};
}   // namespace FMOD
