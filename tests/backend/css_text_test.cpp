// The app's style sheets under the users' locale, which writes a decimal
// comma: GTK must read every one of them, with the colours they name.
#include "platform/gtk/rules/css_text.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "platform/gtk/style_sheet.hpp"

namespace tavrine::gtk {
namespace {

// The C library's numbers in the Russian locale, as GTK sets it from LANG.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = std::setlocale(LC_NUMERIC, nullptr);
        ASSERT_NE(std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"), nullptr)
            << "the ru_RU.UTF-8 locale is missing (scripts/install-deps.sh generates it)";
        char text[8];
        std::snprintf(text, sizeof text, "%.1f", 0.5);
        ASSERT_STREQ(text, "0,5") << "the locale does not write a decimal comma";
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, before_.c_str()); }

    // The parse errors GTK reports for a style sheet.
    static std::string parseErrors(const std::string& css) {
        std::string errors;
        g_autoptr(GtkCssProvider) provider = gtk_css_provider_new();
        g_signal_connect(provider, "parsing-error",
                         G_CALLBACK(+[](GtkCssProvider*, GtkCssSection*, const GError* error, gpointer out) {
                             *static_cast<std::string*>(out) += error->message;
                         }),
                         &errors);
        loadStyleSheet(provider, css);
        return errors;
    }

private:
    std::string before_;
};

TEST_F(CommaLocale, ColoursAreWrittenWithADecimalPointAndReadBackAsTheyWere) {
    struct Case {
        Color color;
        const char* css;
    };
    const Case cases[] = {
        {{0.12, 0.16, 0.22, 1.0}, "rgba(31,41,56,1.000)"},
        {Color::white(0.1, 0.92), "rgba(26,26,26,0.920)"},
        {Color::white(1.0, 1.0), "rgba(255,255,255,1.000)"},
        {{0, 0, 0, 0}, "rgba(0,0,0,0.000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.css);
        std::string css = cssColor(c.color);
        EXPECT_EQ(css, c.css);
        GdkRGBA parsed;
        ASSERT_TRUE(gdk_rgba_parse(&parsed, css.c_str()));
        EXPECT_NEAR(parsed.red, c.color.red, 1.0 / 255);
        EXPECT_NEAR(parsed.green, c.color.green, 1.0 / 255);
        EXPECT_NEAR(parsed.blue, c.color.blue, 1.0 / 255);
        EXPECT_NEAR(parsed.alpha, c.color.alpha, 0.0005);
    }
}

TEST_F(CommaLocale, TheToastsAndTheWindowsStyleSheetsParse) {
    LabelStyle toast;
    toast.textColor = Color::white(1.0, 1.0);
    toast.backgroundColor = Color::white(0.1, 0.92);
    toast.fontSize = 14;
    toast.fontWeight = FontWeight::medium;
    toast.cornerRadius = 14;
    EXPECT_EQ(parseErrors(labelCss(toast)), "") << labelCss(toast);
    EXPECT_EQ(parseErrors(windowCss({0.12, 0.16, 0.22, 1.0})), "");
    EXPECT_NE(parseErrors("label { background-color: rgba(26,26,26,0,920); }"), "")
        << "a decimal comma is what GTK refuses";
}

}  // namespace
}  // namespace tavrine::gtk
