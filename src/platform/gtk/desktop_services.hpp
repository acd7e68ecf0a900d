#pragma once

#include <gio/gio.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio_session.hpp"
#include "platform/bundle.hpp"
#include "platform/clock.hpp"
#include "platform/notifications.hpp"

namespace tavrine::gtk {

class DesktopClock : public Clock {
public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }
};

// Observers by name; the device posts what a desktop has of the phone's
// notifications (coming back to the foreground; a desktop has no on-screen
// keyboard that covers the view, so the keyboard notification never comes).
class DesktopNotificationCenter : public NotificationCenter {
public:
    void addObserver(const std::string& name, std::function<void(const Notification&)> observer) override;
    void post(const Notification& notification);

private:
    std::multimap<std::string, std::function<void(const Notification&)>> observers_;
};

// A desktop's sound server needs no session: playback is always allowed and
// mixed, which is what the playback category asks for.
class DesktopAudioSession : public AudioSession {
public:
    bool setCategory(AudioCategory, AudioMode, unsigned) override { return true; }
    bool setActive(bool, unsigned) override { return true; }
};

// The Info entries from a key file ("[Info]" group) built into the program.
class DesktopBundle : public Bundle {
public:
    explicit DesktopBundle(std::string_view keyFile);
    std::optional<JsValue> objectForInfoDictionaryKey(const std::string& key) const override;

private:
    std::map<std::string, std::string> entries_;
};

// The key file this build carries.
std::string_view infoKeyFile();

}  // namespace tavrine::gtk
