#pragma once

namespace tavrine {

enum class AudioCategory { playback };
enum class AudioMode { moviePlayback };

// The shared audio session. Both calls report success.
class AudioSession {
public:
    virtual ~AudioSession() = default;
    virtual bool setCategory(AudioCategory category, AudioMode mode, unsigned options) = 0;
    virtual bool setActive(bool active, unsigned options) = 0;
};

}  // namespace tavrine
