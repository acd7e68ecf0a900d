/*
 * Lays out and paints the app's content: a background colour, the web view over it and labels on
 * top. A small GtkWidget subclass forwards GTK's allocate and snapshot calls to the C++
 * DesktopRootView, which computes the boxes of its children by hand. Constraints and label
 * placements only store numbers and ask for a new layout; allocate reads them when GTK next runs
 * one. Widget, view and labels can go in different orders, so each link between them is cleared
 * when one side goes.
 */
#include "platform/gtk/desktop_root_view.hpp"

#include <algorithm>
#include <string>

#include "platform/gtk/rules/css_text.hpp"
#include "platform/gtk/desktop_animator.hpp"
#include "platform/gtk/desktop_web_view.hpp"
#include "platform/gtk/style_sheet.hpp"

// A small GtkWidget subclass: GTK lays out its children through the C++ view.
struct TavrineRootWidget {
    // Has to stay the first member: GObject treats a pointer to this struct as a pointer to its
    // parent type.
    GtkWidget parent;
    // Not owned. Null before the view's constructor sets it and after its destructor, while GTK
    // may still hold the widget; the callbacks check for that.
    tavrine::gtk::DesktopRootView* view;
};
struct TavrineRootWidgetClass {
    GtkWidgetClass parent;
};
// Ties the functions below to the type by their names: it expects tavrine_root_widget_init and
// tavrine_root_widget_class_init, and supplies the parent class pointer that dispose chains up to.
G_DEFINE_TYPE(TavrineRootWidget, tavrine_root_widget, GTK_TYPE_WIDGET)

static void tavrine_root_widget_size_allocate(GtkWidget* widget, int width, int height, int) {
    auto* self = reinterpret_cast<TavrineRootWidget*>(widget);
    if (self->view) self->view->allocate(width, height);
}

// The background goes first and the children follow in sibling order, so later siblings cover
// earlier ones.
static void tavrine_root_widget_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    auto* self = reinterpret_cast<TavrineRootWidget*>(widget);
    if (self->view)
        self->view->snapshotBackground(snapshot, gtk_widget_get_width(widget), gtk_widget_get_height(widget));
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        gtk_widget_snapshot_child(widget, child, snapshot);
}

// Asks for no room at all, so neither the page nor a long label can force the window to a larger
// size. The widget fills its place by the expand flags set in the view's constructor.
static void tavrine_root_widget_measure(GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int*, int*) {
    *minimum = 0;
    *natural = 0;
}

static void tavrine_root_widget_dispose(GObject* object) {
    // GTK wants a widget's children unparented before it is finalized. Dispose may run more than
    // once; the loop then finds no child.
    GtkWidget* widget = GTK_WIDGET(object);
    while (GtkWidget* child = gtk_widget_get_first_child(widget)) gtk_widget_unparent(child);
    G_OBJECT_CLASS(tavrine_root_widget_parent_class)->dispose(object);
}

static void tavrine_root_widget_class_init(TavrineRootWidgetClass* klass) {
    GTK_WIDGET_CLASS(klass)->size_allocate = tavrine_root_widget_size_allocate;
    GTK_WIDGET_CLASS(klass)->snapshot = tavrine_root_widget_snapshot;
    GTK_WIDGET_CLASS(klass)->measure = tavrine_root_widget_measure;
    G_OBJECT_CLASS(klass)->dispose = tavrine_root_widget_dispose;
}

static void tavrine_root_widget_init(TavrineRootWidget* self) {
    self->view = nullptr;
}

namespace tavrine::gtk {
namespace {

class EdgeConstraint : public LayoutConstraint {
public:
    EdgeConstraint(Edge edge, GtkWidget* root) : edge(edge), root_(root) {}
    void setConstant(double value) override {
        constant_ = value;
        // Only an active bottom edge affects allocate, so a change to any other constraint needs
        // no new layout.
        if (active && edge == Edge::bottom) gtk_widget_queue_allocate(root_);
    }
    double constant() const override { return constant_; }

    Edge edge;
    bool active = false;

private:
    // Borrowed: the constraint takes no reference on the widget.
    GtkWidget* root_;
    double constant_ = 0;
};

// Text as a screen reader should speak it: without the spaces around it.
std::string spokenText(const std::string& text) {
    // For "  Saved  " first is 2 and last is 6, which gives the 5 letters of "Saved". Text of
    // nothing but blanks finds no first and gives an empty string.
    auto first = text.find_first_not_of(" \t\n"), last = text.find_last_not_of(" \t\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace

// One label over the web view; it goes when it is removed from the view.
class DesktopLabel : public Label {
public:
    DesktopLabel(DesktopRootView& view, const LabelStyle& style) : view_(&view) {
        // A label over the page is a message that comes and goes (the toast):
        // a screen reader announces it when it appears, by its text without
        // the spaces that pad it on screen.
        widget_ = GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "accessible-role", GTK_ACCESSIBLE_ROLE_ALERT, "label",
                                          style.text.c_str(), nullptr));
        // The label's own reference, beside the parent's: the widget outlives its unparenting
        // until the destructor lets go.
        g_object_ref_sink(widget_);
        gtk_accessible_update_property(GTK_ACCESSIBLE(widget_), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       spokenText(style.text).c_str(), -1);
        // Zero lines means no limit, so the text wraps; any other number leaves wrapping off.
        gtk_label_set_wrap(GTK_LABEL(widget_), style.numberOfLines == 0);
        gtk_label_set_wrap_mode(GTK_LABEL(widget_), PANGO_WRAP_WORD_CHAR);
        GtkJustification justify = style.alignment == TextAlignment::center  ? GTK_JUSTIFY_CENTER
                                   : style.alignment == TextAlignment::right ? GTK_JUSTIFY_RIGHT
                                                                             : GTK_JUSTIFY_LEFT;
        gtk_label_set_justify(GTK_LABEL(widget_), justify);
        // When interaction is off, clicks and touches pass through the label to the page beneath.
        gtk_widget_set_can_target(widget_, style.userInteractionEnabled);
        if (style.clipsToBounds) gtk_widget_set_overflow(widget_, GTK_OVERFLOW_HIDDEN);
        // Each label has a provider of its own, attached to its own style context, so one label's
        // style does not reach another.
        provider_ = gtk_css_provider_new();
        loadStyleSheet(provider_, labelCss(style));
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_style_context_add_provider(gtk_widget_get_style_context(widget_), GTK_STYLE_PROVIDER(provider_),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        G_GNUC_END_IGNORE_DEPRECATIONS
        gtk_widget_set_visible(widget_, FALSE);
        // Becomes a child at once but stays hidden until activatePlacement, as allocate has no
        // position for it before that.
        gtk_widget_set_parent(widget_, view.widget());
    }
    ~DesktopLabel() override {
        // Takes the widget out of the view while it is still referenced; the two references are
        // dropped after that.
        removeFromSuperview();
        g_object_unref(provider_);
        g_object_unref(widget_);
    }

    void activatePlacement(const LabelPlacement& placement) override {
        placement_ = placement;
        gtk_widget_set_visible(widget_, TRUE);
    }
    void setAlpha(double alpha) override;
    void removeFromSuperview() override {
        // A second call does nothing, so the caller, the view's destructor and the label's own may
        // each remove it.
        if (!view_) return;
        view_->forgetLabel(this);
        gtk_widget_unparent(widget_);
        view_ = nullptr;
    }

    GtkWidget* widget() const { return widget_; }
    const std::optional<LabelPlacement>& placement() const { return placement_; }

private:
    DesktopRootView* view_;
    GtkWidget* widget_;
    GtkCssProvider* provider_;
    std::optional<LabelPlacement> placement_;
};

DesktopRootView::DesktopRootView() {
    widget_ = GTK_WIDGET(g_object_new(tavrine_root_widget_get_type(), nullptr));
    g_object_ref_sink(widget_);
    reinterpret_cast<TavrineRootWidget*>(widget_)->view = this;
    gtk_widget_set_hexpand(widget_, TRUE);
    gtk_widget_set_vexpand(widget_, TRUE);
}

DesktopRootView::~DesktopRootView() {
    // Goes through a copy, because each removal erases the label from labels_. Labels that callers
    // still hold lose their pointer to this view here.
    for (DesktopLabel* label : std::vector<DesktopLabel*>(labels_)) label->removeFromSuperview();
    reinterpret_cast<TavrineRootWidget*>(widget_)->view = nullptr;
    g_object_unref(widget_);
}

void DesktopRootView::setBackgroundColor(const Color& color) {
    background_ = color;
    gtk_widget_queue_draw(widget_);
}

Rect DesktopRootView::bounds() const {
    return Rect{
        {0, 0},
        {static_cast<double>(gtk_widget_get_width(widget_)), static_cast<double>(gtk_widget_get_height(widget_))}};
}

void DesktopRootView::layoutIfNeeded() {
    // Only asks for a layout: allocate runs in a later pass of GTK's, so bounds() does not change
    // on return.
    gtk_widget_queue_allocate(widget_);
}

void DesktopRootView::addWebView(WebView& webView) {
    auto& gtkWebView = dynamic_cast<DesktopWebView&>(webView);
    webView_ = GTK_WIDGET(gtkWebView.widget());
    // No sibling to follow means first child, so the web view is drawn beneath the labels, even
    // those added earlier.
    gtk_widget_insert_after(webView_, widget_, nullptr);
}

std::shared_ptr<LayoutConstraint> DesktopRootView::makeEdgeConstraint(WebView&, Edge edge) {
    return std::make_shared<EdgeConstraint>(edge, widget_);
}

void DesktopRootView::activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& constraint : constraints) {
        // An unchecked cast: the constraints must come from makeEdgeConstraint. If several are for
        // the bottom edge, the last one counts.
        auto edge = std::static_pointer_cast<EdgeConstraint>(constraint);
        edge->active = true;
        if (edge->edge == Edge::bottom) bottom_ = constraint;
    }
    gtk_widget_queue_allocate(widget_);
}

std::shared_ptr<Label> DesktopRootView::addLabel(const LabelStyle& style) {
    auto label = std::make_shared<DesktopLabel>(*this, style);
    // The view keeps a bare pointer and the caller owns the label: dropping the last shared
    // pointer takes it off the screen, and forgetLabel clears the entry.
    labels_.push_back(label.get());
    return label;
}

void DesktopRootView::forgetLabel(DesktopLabel* label) {
    std::erase(labels_, label);
}

void DesktopRootView::allocate(int width, int height) {
    if (webView_) {
        // Only the bottom edge moves (above a keyboard); the others stay at 0.
        int lift = bottom_ ? static_cast<int>(-bottom_->constant()) : 0;
        // A bottom constant of -300 in a height of 800 leaves the web view 500 high. A positive
        // constant counts as no lift, and a lift beyond the height gives 0, not a negative size.
        GtkAllocation box{0, 0, width, std::max(0, height - std::max(0, lift))};
        gtk_widget_size_allocate(webView_, &box, -1);
    }
    EdgeInsets safe = safeAreaInsets();
    for (DesktopLabel* label : labels_) {
        if (!label->placement()) continue;
        GtkWidget* w = label->widget();
        // The placement's number is added to the width, so -40 in a view 400 wide allows 360. A
        // natural width of 500 is cut to that, but never below the label's minimum.
        int maxWidth = std::max(0, width + static_cast<int>(label->placement()->maxWidthToViewWidth));
        int minW = 0, natW = 0, minH = 0, natH = 0;
        gtk_widget_measure(w, GTK_ORIENTATION_HORIZONTAL, -1, &minW, &natW, nullptr, nullptr);
        int labelWidth = std::max(minW, std::min(natW, maxWidth));
        // Measured for the width just chosen, since wrapped text grows taller as it gets narrower.
        gtk_widget_measure(w, GTK_ORIENTATION_VERTICAL, labelWidth, &minH, &natH, nullptr, nullptr);
        // With a height of 800, a safe bottom of 20 and an offset of -30 the label ends at 750; if
        // it is 40 high, its top is at 710.
        int bottom =
            height - static_cast<int>(safe.bottom) + static_cast<int>(label->placement()->bottomToSafeAreaBottom);
        GtkAllocation box{(width - labelWidth) / 2, bottom - natH, labelWidth, natH};
        gtk_widget_size_allocate(w, &box, -1);
    }
    // Called last, so the observer finds the web view and the labels already in their new places.
    if (layoutObserver_) layoutObserver_();
}

void DesktopRootView::snapshotBackground(GtkSnapshot* snapshot, int width, int height) const {
    // The components are passed on unscaled, so they have to be in GDK's range of 0 to 1.
    GdkRGBA rgba{static_cast<float>(background_.red), static_cast<float>(background_.green),
                 static_cast<float>(background_.blue), static_cast<float>(background_.alpha)};
    graphene_rect_t rect = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    gtk_snapshot_append_color(snapshot, &rgba, &rect);
}

}  // namespace tavrine::gtk

namespace tavrine::gtk {
// Inside an animations block this only schedules the fade and the opacity changes later; elsewhere
// it changes before the return.
void DesktopLabel::setAlpha(double alpha) {
    animateOpacity(widget_, alpha);
}
}  // namespace tavrine::gtk
