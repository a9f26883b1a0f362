#include "ui/fonts.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <array>
#include <filesystem>
#include <thread>

#include <fontconfig/fontconfig.h>

namespace quorvane::ui {

namespace {

// The two faces, by what fontconfig knows of them, and where Debian's fonts-roboto puts them
// (taken when fontconfig lists that file, and when it lists none at all).
struct Face {
    const char* name;
    int weight;
    const char* debian_file;
};
constexpr std::array<Face, 2> faces = {{
    {"Roboto Medium", FC_WEIGHT_MEDIUM, "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf"},
    {"Roboto", FC_WEIGHT_REGULAR, "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"},
}};

// The files of Roboto at `weight`, upright and not variable, that the configuration lists.
std::vector<std::string> listed_files(int weight) {
    std::vector<std::string> files;
    FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, reinterpret_cast<const FcChar8*>("Roboto"),
                                        FC_WEIGHT, FcTypeInteger, weight, FC_SLANT, FcTypeInteger, FC_SLANT_ROMAN,
                                        FC_VARIABLE, FcTypeBool, FcFalse, static_cast<char*>(nullptr));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, static_cast<char*>(nullptr));
    if (FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch) files.emplace_back(reinterpret_cast<const char*>(file));
        }
        FcFontSetDestroy(set);
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    std::ranges::sort(files);  // the same choice at every start
    return files;
}

FaceFiles find_face_files() {
    if (!FcInit()) return std::unexpected(std::string("the font configuration cannot be read"));
    std::vector<std::string> chosen;
    for (const Face& face : faces) {
        const auto files = listed_files(face.weight);
        if (std::ranges::find(files, face.debian_file) != files.end() || files.empty()) {
            if (!std::filesystem::exists(face.debian_file))
                return std::unexpected(std::string("the font ") + face.name + " is not installed (fonts-roboto)");
            chosen.emplace_back(face.debian_file);
        } else {
            chosen.push_back(files.front());
        }
    }
    return chosen;
}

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

std::shared_future<FaceFiles> start_reading_font_configuration() {
    // Fontconfig publishes its configuration atomically: a reader that comes first builds one of
    // its own and nothing waits. The thread ends when the faces are found.
    std::packaged_task<FaceFiles()> find(find_face_files);
    std::shared_future<FaceFiles> found = find.get_future().share();
    std::thread(std::move(find)).detach();
    return found;
}

std::expected<void, std::string> load_fonts(std::shared_future<FaceFiles> found) {
    static bool loaded = false;
    if (loaded) return {};
    const FaceFiles files = found.valid() ? found.get() : find_face_files();
    if (!files) return std::unexpected(files.error());
    for (const std::string& file : *files) {
        if (QFontDatabase::addApplicationFont(QString::fromStdString(file)) < 0) {
            return std::unexpected("cannot load the font " + file);
        }
    }
    QGuiApplication::setFont(QFont(QStringLiteral("Roboto")));
    loaded = true;
    return {};
}

}  // namespace quorvane::ui
