/*
 * Mixes in three passes: each playing, unpaused voice gets left and right gains, then only the
 * loudest voices up to the limit are resampled into a float stereo accumulator while the rest just
 * move their cursors, and finally the accumulator is clamped and rounded into 16-bit output.
 * Resampling interpolates linearly between neighbouring source frames at a step of source rate
 * over output rate. A voice that runs off the end of a non-looping sound is released by clearing
 * inUse and sound; looping voices wrap their cursor with fmod.
 */
#include "platform/sound/SoundMixer.h"

#include "platform/sound/Sound.h"

#include <algorithm>
#include <cmath>

namespace FMOD
{
namespace
{
FMOD_VECTOR Cross(const FMOD_VECTOR& a, const FMOD_VECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const FMOD_VECTOR& a, const FMOD_VECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float Length(const FMOD_VECTOR& v)
{
    return std::sqrt(Dot(v, v));
}
}   // namespace

void SoundMixer::ComputeGains(const VoiceState& voice, const ListenerState& listener, float& left, float& right)
{
    // Negative volumes count as silence.
    const float volume = std::max(0.0f, voice.volume);
    if (!(voice.mode & FMOD_3D))
    {
        left = right = volume;
        return;
    }

    const FMOD_VECTOR offset = {voice.position.x - listener.position.x, voice.position.y - listener.position.y,
                                voice.position.z - listener.position.z};
    const float distance = Length(offset);
    // Distance is clamped to [1, 10000] before the inverse: at 0.5 units the attenuation is 1, at
    // 4 units 0.25, and beyond 10000 it stays at 0.0001.
    const float attenuation = kMinDistance / std::clamp(distance, kMinDistance, kMaxDistance);

    // Left-handed: with forward +z and up +y the listener's right is +x.
    float pan = 0.0f;
    // With the default up (0,1,0) and forward (0,0,1) this cross product gives (1,0,0).
    FMOD_VECTOR rightAxis = Cross(listener.up, listener.forward);
    const float rightLength = Length(rightAxis);
    // Pan is the cosine between the offset and the right axis; a voice at the listener, or an up
    // parallel to forward, stays centred.
    if (distance > 1e-6f && rightLength > 1e-6f)
        pan = std::clamp(Dot(offset, rightAxis) / (distance * rightLength), -1.0f, 1.0f);

    const float gain = volume * attenuation;
    // Panning only cuts the far side: pan 0.5 gives left 0.5 times the gain and right the full
    // gain, and a centred voice keeps full gain on both sides.
    left = gain * std::min(1.0f, 1.0f - pan);
    right = gain * std::min(1.0f, 1.0f + pan);
}

// Moves the cursor without mixing. Example: length 100, cursor 90, step 0.5 and 40 frames give
// 110, which a looping voice wraps to 10 and any other voice ends at.
void SoundMixer::Advance(VoiceState& voice, double step, unsigned frames)
{
    const double length = static_cast<double>(voice.sound->m_pcm.FrameCount());
    voice.cursor += step * frames;
    if (voice.cursor < length)
        return;
    // The length test keeps fmod from getting a zero divisor.
    if ((voice.mode & FMOD_LOOP_NORMAL) && length > 0.0)
    {
        voice.cursor = std::fmod(voice.cursor, length);
        return;
    }
    voice.inUse = false;
    voice.sound = nullptr;
}

// Adds this voice into accum, two floats per output frame, working on a local cursor that is
// written back at the end.
void SoundMixer::Accumulate(VoiceState& voice, float left, float right, double step, float* accum, unsigned frames)
{
    const PcmData& pcm = voice.sound->m_pcm;
    const size_t length = pcm.FrameCount();
    const bool loop = (voice.mode & FMOD_LOOP_NORMAL) != 0;
    const bool fold = (voice.mode & FMOD_3D) != 0;
    const bool stereo = pcm.channels == 2;
    const int16_t* samples = pcm.samples.data();
    constexpr float kScale = 1.0f / 32768.0f;

    double cursor = voice.cursor;
    for (unsigned i = 0; i < frames; ++i)
    {
        // Checked before each read, so a non-looping voice stops at the exact frame it runs out
        // and contributes nothing to the rest of the block.
        if (cursor >= static_cast<double>(length))
        {
            if (!loop || length == 0)
            {
                voice.inUse = false;
                voice.sound = nullptr;
                return;
            }
            cursor = std::fmod(cursor, static_cast<double>(length));
        }
        // A cursor of 10.25 reads frames 10 and 11 and weights them 0.75 and 0.25.
        const size_t index = static_cast<size_t>(cursor);
        const float fraction = static_cast<float>(cursor - static_cast<double>(index));
        size_t next = index + 1;
        // At the last frame a loop interpolates towards frame 0, while a one-shot repeats the last
        // frame instead of reading past the buffer.
        if (next >= length)
            next = loop ? 0 : index;

        float sampleLeft, sampleRight;
        if (stereo)
        {
            const float l0 = samples[index * 2], l1 = samples[next * 2];
            const float r0 = samples[index * 2 + 1], r1 = samples[next * 2 + 1];
            sampleLeft = l0 + (l1 - l0) * fraction;
            sampleRight = r0 + (r1 - r0) * fraction;
        }
        else
        {
            const float s0 = samples[index], s1 = samples[next];
            sampleLeft = sampleRight = s0 + (s1 - s0) * fraction;
        }
        if (fold)
            sampleLeft = sampleRight = 0.5f * (sampleLeft + sampleRight);

        // Samples are scaled to [-1, 1) before the gains, so several voices may sum past 1 and
        // only the final conversion clips.
        accum[i * 2] += sampleLeft * kScale * left;
        accum[i * 2 + 1] += sampleRight * kScale * right;
        cursor += step;
    }
    voice.cursor = cursor;
    Advance(voice, 0.0, 0);   // applies the end or the wrap of the last step
}

void SoundMixer::Mix(VoiceState* const* voices, size_t voiceCount, const ListenerState& listener, int maxAudible,
                     int outputRate, int16_t* out, unsigned frames)
{
    // Silence for frames stereo pairs; m_accum and m_active are members, so their capacity carries
    // over between calls.
    m_accum.assign(static_cast<size_t>(frames) * 2, 0.0f);
    m_active.clear();
    for (size_t i = 0; i < voiceCount; ++i)
    {
        VoiceState* voice = voices[i];
        if (!voice->inUse || voice->paused || !voice->sound)
            continue;
        ActiveVoice active = {voice, 0.0f, 0.0f, 0.0f};
        ComputeGains(*voice, listener, active.left, active.right);
        // Loudness is the larger side gain, the key for choosing which voices are heard.
        active.loudness = std::max(active.left, active.right);
        m_active.push_back(active);
    }

    size_t audible = m_active.size();
    // A negative limit means no limit. nth_element only partitions, leaving the loudest voices in
    // the first audible slots in no particular order, which is all the loop below needs.
    if (maxAudible >= 0 && audible > static_cast<size_t>(maxAudible))
    {
        audible = static_cast<size_t>(maxAudible);
        std::nth_element(m_active.begin(), m_active.begin() + static_cast<std::ptrdiff_t>(audible), m_active.end(),
                         [](const ActiveVoice& a, const ActiveVoice& b) { return a.loudness > b.loudness; });
    }

    for (size_t i = 0; i < m_active.size(); ++i)
    {
        ActiveVoice& active = m_active[i];
        // Source frames per output frame: a 22050 Hz sound at 44100 Hz output advances 0.5 per
        // frame.
        const double step = static_cast<double>(active.voice->sound->m_pcm.sampleRate) / outputRate;
        // Voices beyond the limit still advance, so they come back at the right place once they
        // are loud enough again.
        if (i < audible)
            Accumulate(*active.voice, active.left, active.right, step, m_accum.data(), frames);
        else
            Advance(*active.voice, step, frames);
    }

    for (size_t i = 0; i < m_accum.size(); ++i)
    {
        // Clamping before rounding turns 1.2 into 32767 rather than letting the int16 cast wrap.
        const float value = std::clamp(m_accum[i] * 32768.0f, -32768.0f, 32767.0f);
        out[i] = static_cast<int16_t>(std::lround(value));
    }
}
}   // namespace FMOD
