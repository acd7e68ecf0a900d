#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/application.hpp"
#include "platform/presenter.hpp"
#include "platform/screen_chrome.hpp"
#include "platform/sim/call_log.hpp"
#include "platform/sim/sim_clock.hpp"
#include "platform/sim/sim_main_queue.hpp"
#include "platform/view.hpp"

namespace tavrine::sim {

class SimConstraint : public LayoutConstraint {
public:
    SimConstraint(CallLog& log, Edge edge) : edge(edge), log_(log) {}
    void setConstant(double value) override;
    double constant() const override { return constant_; }

    Edge edge;
    bool active = false;

private:
    CallLog& log_;
    double constant_ = 0;
};

class SimLabel : public Label {
public:
    SimLabel(CallLog& log, LabelStyle style) : style(std::move(style)), log_(log) {}
    void activatePlacement(const LabelPlacement& placement) override;
    void setAlpha(double value) override;
    void removeFromSuperview() override;

    LabelStyle style;
    std::optional<LabelPlacement> placement;
    double alpha = 1;
    bool onScreen = true;

private:
    CallLog& log_;
};

// The root view: its size, safe area and window offset are set by tests.
class SimRootView : public View {
public:
    explicit SimRootView(CallLog& log) : log_(log) {}

    void setBackgroundColor(const Color& color) override;
    Rect bounds() const override { return bounds_; }
    EdgeInsets safeAreaInsets() const override { return safeArea; }
    Rect convertRectFromWindow(const Rect& rect) const override;
    void layoutIfNeeded() override;
    void addWebView(WebView& webView) override;
    std::shared_ptr<LayoutConstraint> makeEdgeConstraint(WebView& webView, Edge edge) override;
    void activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) override;
    std::shared_ptr<Label> addLabel(const LabelStyle& style) override;

    // Labels still on screen, bottom-most first.
    std::vector<std::shared_ptr<SimLabel>> visibleLabels() const;

    Rect bounds_{{0, 0}, {390, 844}};
    EdgeInsets safeArea{47, 0, 34, 0};
    Point originInWindow{0, 0};
    std::optional<Color> backgroundColor;
    bool hasWebView = false;
    int layoutPasses = 0;
    std::vector<std::shared_ptr<SimConstraint>> constraints;
    std::vector<std::shared_ptr<SimLabel>> labels;  // every label ever added, in order

private:
    CallLog& log_;
};

// Animations on the virtual clock: the animations block runs at once, the
// completion when delay plus duration have passed.
class SimAnimator : public Animator {
public:
    SimAnimator(CallLog& log, SimClock& clock) : log_(log), clock_(clock) {}
    void animate(double duration, double delay, std::function<void()> animations,
                 std::function<void(bool)> completion) override;

    struct Record {
        double duration;
        double delay;
        TimePoint started;
    };
    std::vector<Record> animations;

private:
    CallLog& log_;
    SimClock& clock_;
};

// Modal presentation: one thing at a time; tests tap alert buttons and answer
// the export picker. Steps waiting for a dismissal run on the main queue.
class SimPresenter : public Presenter {
public:
    SimPresenter(CallLog& log, SimMainQueue& queue) : log_(log), queue_(queue) {}

    bool isPresenting() const override { return alert.has_value() || picker.has_value(); }
    void presentAlert(Alert alert, bool animated) override;
    bool presentExportPicker(const ExportPickerRequest& request, std::weak_ptr<DocumentPickerDelegate> delegate,
                             bool animated) override;
    void afterDismissal(std::function<void()> step) override;

    // Taps the alert button with this title: the alert closes, then its handler runs.
    void tap(const std::string& title);
    // Copies the offered file into folder as the system would, then reports the pick.
    void pickExport(const std::filesystem::path& folder);
    void cancelExport();
    // The user picked a place, and the copy there failed.
    void failExport();

    std::optional<Alert> alert;
    std::optional<ExportPickerRequest> picker;
    std::vector<Alert> alertsShown;
    int refused = 0;
    // Refuse the export picker even with nothing on screen.
    bool refusePicker = false;

private:
    // Closes the picker and tells its delegate how it ended.
    void endPicker(const std::string& record, const std::function<void(DocumentPickerDelegate&)>& tell);
    void dismissed();

    CallLog& log_;
    SimMainQueue& queue_;
    std::weak_ptr<DocumentPickerDelegate> pickerDelegate_;
    std::vector<std::function<void()>> afterDismissal_;
};

class SimWindowScene : public WindowScene {
public:
    SimWindowScene(CallLog& log, std::string name) : name(std::move(name)), log_(log) {}
    void requestGeometryUpdate(OrientationMask orientations, std::function<void()> errorHandler) override;

    std::string name;
    bool refuse = false;  // call the error handler, from another thread
    std::vector<OrientationMask> requests;

private:
    CallLog& log_;
};

class SimScreenChrome : public ScreenChrome {
public:
    explicit SimScreenChrome(CallLog& log) : log_(log) {}
    void setNeedsStatusBarAppearanceUpdate() override;
    void setNeedsUpdateOfHomeIndicatorAutoHidden() override;
    void setNeedsUpdateOfSupportedInterfaceOrientations() override;
    void attemptRotationToDeviceOrientation() override;
    bool isSystemVersionAtLeast16() const override { return systemAtLeast16; }
    std::shared_ptr<WindowScene> windowSceneOfView() const override { return viewScene; }
    std::vector<std::shared_ptr<WindowScene>> connectedWindowScenes() const override;

    bool systemAtLeast16 = true;
    std::shared_ptr<SimWindowScene> viewScene;
    std::vector<std::shared_ptr<SimWindowScene>> connectedScenes;

private:
    CallLog& log_;
};

class SimWindow : public Window {
public:
    explicit SimWindow(CallLog& log, Rect frame) : frame(frame), log_(log) {}
    void setBackgroundColor(const Color& color) override;
    void setRootViewController(std::shared_ptr<ViewController> controller) override;
    void makeKeyAndVisible() override;

    Rect frame;
    std::optional<Color> backgroundColor;
    std::shared_ptr<ViewController> rootViewController;
    bool keyAndVisible = false;

private:
    CallLog& log_;
};

class SimApplication : public Application {
public:
    explicit SimApplication(CallLog& log) : log_(log) {}
    Rect mainScreenBounds() const override { return screen; }
    std::shared_ptr<Window> makeWindow(const Rect& frame) override;

    Rect screen{{0, 0}, {390, 844}};
    // Held weakly: the app delegate owns its window, and the window's
    // controller holds the device's services, which include this object.
    std::vector<std::weak_ptr<SimWindow>> windows;

private:
    CallLog& log_;
};

}  // namespace tavrine::sim
