#pragma once

#include <memory>

#include "platform/geometry.hpp"
#include "platform/screen_chrome.hpp"

namespace tavrine {

// What the system asks of the root controller.
class ViewController {
public:
    virtual ~ViewController() = default;
    // The platform calls this when it first needs the controller's view.
    virtual void loadViewIfNeeded() = 0;
    virtual void viewDidLayoutSubviews() = 0;
    virtual StatusBarStyle preferredStatusBarStyle() const = 0;
    virtual OrientationMask supportedInterfaceOrientations() const = 0;
    virtual bool prefersStatusBarHidden() const = 0;
    virtual bool prefersHomeIndicatorAutoHidden() const = 0;
    virtual bool shouldAutorotate() const = 0;
};

class Window {
public:
    virtual ~Window() = default;
    virtual void setBackgroundColor(const Color& color) = 0;
    virtual void setRootViewController(std::shared_ptr<ViewController> controller) = 0;
    // Shows the window; its root controller's view is loaded then.
    virtual void makeKeyAndVisible() = 0;
};

class Application {
public:
    virtual ~Application() = default;
    virtual Rect mainScreenBounds() const = 0;
    virtual std::shared_ptr<Window> makeWindow(const Rect& frame) = 0;
};

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching() = 0;
    virtual OrientationMask supportedInterfaceOrientationsForWindow(const Window& window) const = 0;
};

}  // namespace tavrine
