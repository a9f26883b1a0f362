#include "ui/fonts.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <array>
#include <thread>

#include <fontconfig/fontconfig.h>

namespace quorvane::ui {

namespace {

constexpr std::array<const char*, 2> font_files = {
    "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf",
    "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf",
};

// The sign-in screen's text styles: family, size at scale 1 (cut to whole pixels as the theme's
// sizes are), weight.
struct TextStyle {
    const char* family;
    int pixel_size;
    QFont::Weight weight;
};
constexpr std::array<TextStyle, 5> first_screen_styles = {{
    {"Roboto Medium", 24, QFont::Normal},    // the title
    {"Roboto", 12, QFont::Normal},           // the subtitle and the links
    {"Roboto Medium", 10, QFont::Normal},    // the field captions and the footnotes
    {"Roboto", 14, QFont::Normal},           // the inputs and their placeholders
    {"Roboto Medium", 14, QFont::DemiBold},  // the main button
}};

}  // namespace

std::vector<QFont> first_screen_fonts(double ui_scale) {
    std::vector<QFont> fonts;
    for (const auto& style : first_screen_styles) {
        QFont font(QString::fromLatin1(style.family));
        font.setPixelSize(std::max(1, static_cast<int>(style.pixel_size * ui_scale)));
        font.setWeight(style.weight);
        fonts.push_back(font);
    }
    return fonts;
}

void prepare_first_screen_fonts(double ui_scale) {
    // Asking for a metric loads the engine into this thread's font cache.
    for (const QFont& font : first_screen_fonts(ui_scale)) (void)QFontMetricsF(font).height();
}

void start_reading_font_configuration() {
    // Fontconfig publishes its configuration atomically: a reader that comes first builds one of
    // its own and nothing waits. The thread ends when the configuration is read.
    std::thread([] { FcInit(); }).detach();
}

std::expected<void, std::string> load_fonts() {
    static bool loaded = false;
    if (loaded) return {};
    for (const char* file : font_files) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) {
            return std::unexpected(std::string("cannot load the font ") + file);
        }
    }
    QGuiApplication::setFont(QFont(QStringLiteral("Roboto")));
    loaded = true;
    return {};
}

}  // namespace quorvane::ui
