#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/view.hpp"

namespace tavrine::gtk {

class DesktopLabel;

// The controller's root view: a widget of its own that lays the web view out
// edge to edge (its bottom edge moved by the bottom constraint) and places
// labels above it, centred, a set distance above the bottom, with a capped
// width. After every layout pass it reports to the layout observer, as the
// phone reports its layout passes to the controller.
class DesktopRootView : public View {
public:
    DesktopRootView();
    ~DesktopRootView() override;

    GtkWidget* widget() const { return widget_; }
    void setLayoutObserver(std::function<void()> observer) { layoutObserver_ = std::move(observer); }

    void setBackgroundColor(const Color& color) override;
    Rect bounds() const override;
    // A desktop window has no notch, status bar or home indicator.
    EdgeInsets safeAreaInsets() const override { return {}; }
    // The root view fills its window.
    Rect convertRectFromWindow(const Rect& rect) const override { return rect; }
    void layoutIfNeeded() override;
    void addWebView(WebView& webView) override;
    std::shared_ptr<LayoutConstraint> makeEdgeConstraint(WebView& webView, Edge edge) override;
    void activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) override;
    std::shared_ptr<Label> addLabel(const LabelStyle& style) override;

    // Called by the widget.
    void allocate(int width, int height);
    void snapshotBackground(GtkSnapshot* snapshot, int width, int height) const;
    void forgetLabel(DesktopLabel* label);

private:
    GtkWidget* widget_ = nullptr;
    GtkWidget* webView_ = nullptr;
    Color background_;
    std::shared_ptr<LayoutConstraint> bottom_;
    std::vector<DesktopLabel*> labels_;
    std::function<void()> layoutObserver_;
};

}  // namespace tavrine::gtk
