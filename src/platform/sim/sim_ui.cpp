/*
 * Plays the system's screen side in memory: nothing is drawn, and calls change plain fields that a
 * test can read back, mostly leaving a line in the shared call log too. The root view hands out
 * constraints and labels and keeps them in its own lists. The animator leaves completions to the
 * virtual clock. The presenter takes one alert or picker at a time; an answer clears it first,
 * then runs the handler or delegate, and last lets the steps waiting for the dismissal go to the
 * main queue.
 */
#include "platform/sim/sim_ui.hpp"

#include <filesystem>
#include <thread>
#include <utility>

namespace tavrine::sim {
namespace {
const char* edgeName(Edge edge) {
    switch (edge) {
        case Edge::top:
            return "top";
        case Edge::leading:
            return "leading";
        case Edge::trailing:
            return "trailing";
        case Edge::bottom:
            return "bottom";
    }
    // Reached only when edge holds a value outside the four cases. Having no default label lets
    // the compiler warn about an enumerator the switch misses.
    return "?";
}
}  // namespace

void SimConstraint::setConstant(double value) {
    // std::to_string prints six decimals, so setting 12 on the top edge logs
    // "constraint.top.setConstant 12.000000".
    log_.record(std::string("constraint.") + edgeName(edge) + ".setConstant " + std::to_string(value));
    constant_ = value;
}

void SimLabel::activatePlacement(const LabelPlacement& value) {
    log_.record("label.activatePlacement");
    placement = value;
}
// Leaves no line in the log, unlike the label's other calls, so a fade is checked through alpha
// itself.
void SimLabel::setAlpha(double value) {
    alpha = value;
}
void SimLabel::removeFromSuperview() {
    log_.record("label.removeFromSuperview");
    // The label stays in the root view's list; this flag is what visibleLabels() filters on.
    onScreen = false;
}

void SimRootView::setBackgroundColor(const Color& color) {
    log_.record("view.setBackgroundColor");
    backgroundColor = color;
}
Rect SimRootView::convertRectFromWindow(const Rect& rect) const {
    // Only the origin shifts. With originInWindow at {0, 100}, a window rect at y 500 comes out at
    // y 400, its size unchanged.
    return {{rect.origin.x - originInWindow.x, rect.origin.y - originInWindow.y}, rect.size};
}
void SimRootView::layoutIfNeeded() {
    log_.record("view.layoutIfNeeded");
    ++layoutPasses;
}
void SimRootView::addWebView(WebView&) {
    log_.record("view.addWebView");
    hasWebView = true;
}
std::shared_ptr<LayoutConstraint> SimRootView::makeEdgeConstraint(WebView&, Edge edge) {
    log_.record(std::string("view.makeEdgeConstraint ") + edgeName(edge));
    // Starts inactive with constant 0, and is shared between the caller and the view's list.
    auto constraint = std::make_shared<SimConstraint>(log_, edge);
    constraints.push_back(constraint);
    return constraint;
}
void SimRootView::activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& list) {
    std::string line = "view.activateConstraints";
    for (auto& c : list) {
        // The cast is unchecked, so the list may hold only constraints that came from
        // makeEdgeConstraint().
        auto sim = std::static_pointer_cast<SimConstraint>(c);
        sim->active = true;
        line += std::string(" ") + edgeName(sim->edge);
    }
    // One line covers the whole batch, edges in list order, as in "view.activateConstraints top
    // bottom".
    log_.record(line);
}
std::shared_ptr<Label> SimRootView::addLabel(const LabelStyle& style) {
    log_.record("view.addLabel " + style.text);
    auto label = std::make_shared<SimLabel>(log_, style);
    labels.push_back(label);
    return label;
}
std::vector<std::shared_ptr<SimLabel>> SimRootView::visibleLabels() const {
    std::vector<std::shared_ptr<SimLabel>> out;
    for (auto& l : labels)
        if (l->onScreen) out.push_back(l);
    return out;
}

// The block is called run here because the header's name for it, animations, would hide the member
// vector that takes the record.
void SimAnimator::animate(double duration, double delay, std::function<void()> run,
                          std::function<void(bool)> completion) {
    log_.record("animator.animate duration=" + std::to_string(duration) + " delay=" + std::to_string(delay));
    animations.push_back({duration, delay, clock_.now()});
    if (run) run();
    // A duration of 0.3 with a delay of 1 completes after 1.3 seconds. The result passed is true
    // whatever happens in between, as there is no way to interrupt an animation here.
    if (completion) clock_.schedule(Seconds(duration + delay), [completion] { completion(true); });
}

void SimPresenter::presentAlert(Alert value, bool animated) {
    // A refused alert is dropped, not queued: its handlers don't run and it isn't added to
    // alertsShown.
    if (isPresenting()) {
        log_.record("presenter.presentAlert refused");
        ++refused;
        return;
    }
    log_.record(std::string("presenter.presentAlert ") + value.title.value_or("(no title)") +
                (animated ? " animated" : ""));
    // The copy has to come before the move below, which leaves value without its contents.
    alertsShown.push_back(value);
    alert = std::move(value);
}

bool SimPresenter::presentExportPicker(const ExportPickerRequest& request,
                                       std::weak_ptr<DocumentPickerDelegate> delegate, bool animated) {
    // A refusal leaves an open picker and its delegate untouched, so that picker can still be
    // answered.
    if (isPresenting() || refusePicker) {
        log_.record("presenter.presentExportPicker refused");
        ++refused;
        return false;
    }
    log_.record(std::string("presenter.presentExportPicker") + (animated ? " animated" : ""));
    picker = request;
    pickerDelegate_ = std::move(delegate);
    return true;
}

// With nothing on screen the step still goes through the main queue, so callers get the same path
// in both cases.
void SimPresenter::afterDismissal(std::function<void()> step) {
    afterDismissal_.push_back(std::move(step));
    if (!isPresenting()) dismissed();
}

// Called once the handler of what closed has run.
void SimPresenter::dismissed() {
    if (afterDismissal_.empty()) return;
    queue_.post([this] {
        if (isPresenting()) return;  // the next dismissal runs them
        // The list is emptied before the first step runs, so a step that calls afterDismissal()
        // adds to a new list and not to the one being walked. A second block posted meanwhile
        // finds nothing left to do.
        for (auto& step : std::exchange(afterDismissal_, {})) step();
    });
}

// Only the first button with this title counts; an unknown title leaves the alert open.
void SimPresenter::tap(const std::string& title) {
    if (!alert) return;
    for (auto& action : alert->actions) {
        if (action.title != title) continue;
        // Copied because alert.reset() destroys the action this reference points to.
        auto handler = action.handler;
        log_.record("alert.tap " + title);
        alert.reset();
        // The alert is already cleared, so the handler may present another one without being
        // refused. The waiting steps then hold until that one closes.
        if (handler) handler();
        dismissed();
        return;
    }
}

void SimPresenter::pickExport(const std::filesystem::path& folder) {
    if (!picker) return;
    std::vector<std::filesystem::path> destinations;
    for (auto& file : picker->urls) {
        auto destination = folder / file.filename();
        // A file of the same name is replaced. A failed copy throws, for example when folder
        // doesn't exist, and the picker then stays open because endPicker() isn't reached.
        std::filesystem::copy_file(file, destination, std::filesystem::copy_options::overwrite_existing);
        destinations.push_back(destination);
    }
    endPicker("picker.pick",
              [&](DocumentPickerDelegate& delegate) { delegate.documentPickerDidPickDocuments(destinations); });
}

void SimPresenter::cancelExport() {
    endPicker("picker.cancel", [](DocumentPickerDelegate& delegate) { delegate.documentPickerWasCancelled(); });
}

void SimPresenter::failExport() {
    endPicker("picker.copyFailed", [](DocumentPickerDelegate& delegate) { delegate.documentPickerDidFailToCopy(); });
}

// Shared end of the three picker answers. With no picker open it does nothing, so a second answer
// has no effect.
void SimPresenter::endPicker(const std::string& record, const std::function<void(DocumentPickerDelegate&)>& tell) {
    if (!picker) return;
    log_.record(record);
    picker.reset();
    // The delegate is held weakly; if it is gone, the picker still closes and waiting steps still
    // run. The lock keeps it alive through the call, even if it presents a new picker that
    // replaces pickerDelegate_.
    if (auto delegate = pickerDelegate_.lock()) tell(*delegate);
    dismissed();
}

void SimWindowScene::requestGeometryUpdate(OrientationMask orientations, std::function<void()> errorHandler) {
    log_.record("scene." + name + ".requestGeometryUpdate " + std::to_string(orientations));
    requests.push_back(orientations);
    // The join makes this call return only after the handler has finished on its own thread, so
    // the handler must not wait for the calling thread.
    if (refuse && errorHandler) std::thread(errorHandler).join();
}

void SimScreenChrome::setNeedsStatusBarAppearanceUpdate() {
    log_.record("chrome.setNeedsStatusBarAppearanceUpdate");
}
void SimScreenChrome::setNeedsUpdateOfHomeIndicatorAutoHidden() {
    log_.record("chrome.setNeedsUpdateOfHomeIndicatorAutoHidden");
}
void SimScreenChrome::setNeedsUpdateOfSupportedInterfaceOrientations() {
    log_.record("chrome.setNeedsUpdateOfSupportedInterfaceOrientations");
}
void SimScreenChrome::attemptRotationToDeviceOrientation() {
    log_.record("chrome.attemptRotationToDeviceOrientation");
}
std::vector<std::shared_ptr<WindowScene>> SimScreenChrome::connectedWindowScenes() const {
    // Builds a new vector because one of derived pointers doesn't convert to one of base pointers.
    return {connectedScenes.begin(), connectedScenes.end()};
}

void SimWindow::setBackgroundColor(const Color& color) {
    log_.record("window.setBackgroundColor");
    backgroundColor = color;
}
void SimWindow::setRootViewController(std::shared_ptr<ViewController> controller) {
    log_.record("window.setRootViewController");
    rootViewController = std::move(controller);
}
void SimWindow::makeKeyAndVisible() {
    log_.record("window.makeKeyAndVisible");
    keyAndVisible = true;
    // The controller must be set before this call: setRootViewController() by itself loads no
    // view.
    if (rootViewController) rootViewController->loadViewIfNeeded();
}

std::shared_ptr<Window> SimApplication::makeWindow(const Rect& frame) {
    log_.record("application.makeWindow");
    auto window = std::make_shared<SimWindow>(log_, frame);
    // The list keeps a weak pointer, so the window lives only as long as the caller holds the
    // returned one.
    windows.push_back(window);
    return window;
}

}  // namespace tavrine::sim
