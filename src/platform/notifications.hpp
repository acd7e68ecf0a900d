#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/geometry.hpp"

namespace tavrine {

namespace notification {
inline constexpr const char* kKeyboardWillChangeFrame = "UIKeyboardWillChangeFrameNotification";
inline constexpr const char* kWillEnterForeground = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kKeyboardFrameEndKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationKey = "UIKeyboardAnimationDurationUserInfoKey";
}  // namespace notification

using UserInfoValue = std::variant<Rect, double, std::string>;
using UserInfo = std::map<std::string, UserInfoValue>;

struct Notification {
    std::string name;
    std::optional<UserInfo> userInfo;
};

// The default notification centre. Observers are called on the main thread.
class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;
    virtual void addObserver(const std::string& name, std::function<void(const Notification&)> observer) = 0;
};

}  // namespace tavrine
