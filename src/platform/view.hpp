#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.hpp"

namespace tavrine {

class WebView;

class LayoutConstraint {
public:
    virtual ~LayoutConstraint() = default;
    virtual void setConstant(double constant) = 0;
    virtual double constant() const = 0;
};

enum class Edge { top, leading, trailing, bottom };
enum class FontWeight { regular, medium, bold };
enum class TextAlignment { left, center, right };

struct LabelStyle {
    std::string text;
    Color textColor;
    Color backgroundColor;
    double fontSize = 17;
    FontWeight fontWeight = FontWeight::regular;
    int numberOfLines = 1;  // 0: unlimited
    TextAlignment alignment = TextAlignment::left;
    double cornerRadius = 0;
    bool clipsToBounds = false;
    bool userInteractionEnabled = false;
};

// Where a label sits: centred horizontally on the root view, its bottom edge
// at the safe area's bottom plus bottomToSafeAreaBottom, its width at most the
// root view's width plus maxWidthToViewWidth.
struct LabelPlacement {
    double bottomToSafeAreaBottom = 0;
    double maxWidthToViewWidth = 0;
};

class Label {
public:
    virtual ~Label() = default;
    virtual void activatePlacement(const LabelPlacement& placement) = 0;
    virtual void setAlpha(double alpha) = 0;
    virtual void removeFromSuperview() = 0;
};

// The controller's root view.
class View {
public:
    virtual ~View() = default;
    virtual void setBackgroundColor(const Color& color) = 0;
    virtual Rect bounds() const = 0;
    virtual EdgeInsets safeAreaInsets() const = 0;
    // From the window's coordinates into this view's.
    virtual Rect convertRectFromWindow(const Rect& rect) const = 0;
    virtual void layoutIfNeeded() = 0;

    // Adds the web view as a subview laid out by constraints only.
    virtual void addWebView(WebView& webView) = 0;
    // A constraint tying an edge of the web view to the same edge of this
    // view, with constant 0; not yet active.
    virtual std::shared_ptr<LayoutConstraint> makeEdgeConstraint(WebView& webView, Edge edge) = 0;
    virtual void activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) = 0;

    // Adds a label as the topmost subview.
    virtual std::shared_ptr<Label> addLabel(const LabelStyle& style) = 0;
};

// View animations on the main thread. The animations run at once into the
// model; the completion comes when the animation ends, finished or not.
class Animator {
public:
    virtual ~Animator() = default;
    virtual void animate(double duration, double delay, std::function<void()> animations,
                         std::function<void(bool finished)> completion) = 0;
};

}  // namespace tavrine
