#pragma once
// The theme's colours: the palette, each tone written once, and the colours by role that the
// screens take as `Theme.<role>` (ui/components/Theme.qml is this object with the fonts and the
// sizes added). They are constants of a C++ object: a QML property per colour was a binding that
// the theme singleton made and ran before the first screen's first frame.
#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvane::ui {

namespace tones {
inline constexpr QRgb ink = 0xFF0F0C14;
inline constexpr QRgb night = 0xFF141019;
inline constexpr QRgb plum_900 = 0xFF1C1726;
inline constexpr QRgb plum_850 = 0xFF221D2C;
inline constexpr QRgb plum_800 = 0xFF2C2538;
inline constexpr QRgb plum_750 = 0xFF332B44;
inline constexpr QRgb plum_700 = 0xFF383045;
inline constexpr QRgb plum_650 = 0xFF3D3452;
inline constexpr QRgb plum_600 = 0xFF453D54;
inline constexpr QRgb plum_550 = 0xFF4A4258;
inline constexpr QRgb plum_500 = 0xFF584E6B;
inline constexpr QRgb lavender = 0xFFE3DEEE;
inline constexpr QRgb mauve = 0xFF9C94AD;
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb violet = 0xFF8B5CF6;
inline constexpr QRgb violet_deep = 0xFF7C4DE8;
inline constexpr QRgb violet_deeper = 0xFF6939D1;
inline constexpr QRgb violet_light = 0xFFA78BFA;
inline constexpr QRgb violet_pale = 0xFFC4B5FD;
inline constexpr QRgb red = 0xFFDA373C;
inline constexpr QRgb red_bright = 0xFFF23F43;
inline constexpr QRgb red_soft = 0xFFF47174;  // red that small text can be read in on the dark surfaces
inline constexpr QRgb amber = 0xFFF0B232;
inline constexpr QRgb green = 0xFF23A55A;
inline constexpr QRgb grey = 0xFF80848E;
inline constexpr QRgb mint = 0xFF4DB884;
inline constexpr QRgb mint_deep = 0xFF3D946B;
}  // namespace tones

//! A tone of the palette with the given alpha (0–255).
inline QColor with_alpha(QRgb tone, int alpha) { return QColor::fromRgba((tone & 0x00FFFFFFu) | (QRgb(alpha) << 24)); }

//! The palette by name, as `Theme.palette.<tone>`.
class ThemePalette : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor ink MEMBER ink CONSTANT)
    Q_PROPERTY(QColor night MEMBER night CONSTANT)
    Q_PROPERTY(QColor plum_900 MEMBER plum_900 CONSTANT)
    Q_PROPERTY(QColor plum_850 MEMBER plum_850 CONSTANT)
    Q_PROPERTY(QColor plum_800 MEMBER plum_800 CONSTANT)
    Q_PROPERTY(QColor plum_750 MEMBER plum_750 CONSTANT)
    Q_PROPERTY(QColor plum_700 MEMBER plum_700 CONSTANT)
    Q_PROPERTY(QColor plum_650 MEMBER plum_650 CONSTANT)
    Q_PROPERTY(QColor plum_600 MEMBER plum_600 CONSTANT)
    Q_PROPERTY(QColor plum_550 MEMBER plum_550 CONSTANT)
    Q_PROPERTY(QColor plum_500 MEMBER plum_500 CONSTANT)
    Q_PROPERTY(QColor lavender MEMBER lavender CONSTANT)
    Q_PROPERTY(QColor mauve MEMBER mauve CONSTANT)
    Q_PROPERTY(QColor white MEMBER white CONSTANT)
    Q_PROPERTY(QColor black MEMBER black CONSTANT)
    Q_PROPERTY(QColor violet MEMBER violet CONSTANT)
    Q_PROPERTY(QColor violet_deep MEMBER violet_deep CONSTANT)
    Q_PROPERTY(QColor violet_deeper MEMBER violet_deeper CONSTANT)
    Q_PROPERTY(QColor violet_light MEMBER violet_light CONSTANT)
    Q_PROPERTY(QColor violet_pale MEMBER violet_pale CONSTANT)
    Q_PROPERTY(QColor red MEMBER red CONSTANT)
    Q_PROPERTY(QColor red_bright MEMBER red_bright CONSTANT)
    Q_PROPERTY(QColor red_soft MEMBER red_soft CONSTANT)
    Q_PROPERTY(QColor amber MEMBER amber CONSTANT)
    Q_PROPERTY(QColor green MEMBER green CONSTANT)
    Q_PROPERTY(QColor grey MEMBER grey CONSTANT)
    Q_PROPERTY(QColor mint MEMBER mint CONSTANT)
    Q_PROPERTY(QColor mint_deep MEMBER mint_deep CONSTANT)

public:
    using QObject::QObject;

    QColor ink = QColor::fromRgb(tones::ink);
    QColor night = QColor::fromRgb(tones::night);
    QColor plum_900 = QColor::fromRgb(tones::plum_900);
    QColor plum_850 = QColor::fromRgb(tones::plum_850);
    QColor plum_800 = QColor::fromRgb(tones::plum_800);
    QColor plum_750 = QColor::fromRgb(tones::plum_750);
    QColor plum_700 = QColor::fromRgb(tones::plum_700);
    QColor plum_650 = QColor::fromRgb(tones::plum_650);
    QColor plum_600 = QColor::fromRgb(tones::plum_600);
    QColor plum_550 = QColor::fromRgb(tones::plum_550);
    QColor plum_500 = QColor::fromRgb(tones::plum_500);
    QColor lavender = QColor::fromRgb(tones::lavender);
    QColor mauve = QColor::fromRgb(tones::mauve);
    QColor white = QColor::fromRgb(tones::white);
    QColor black = QColor::fromRgb(tones::black);
    QColor violet = QColor::fromRgb(tones::violet);
    QColor violet_deep = QColor::fromRgb(tones::violet_deep);
    QColor violet_deeper = QColor::fromRgb(tones::violet_deeper);
    QColor violet_light = QColor::fromRgb(tones::violet_light);
    QColor violet_pale = QColor::fromRgb(tones::violet_pale);
    QColor red = QColor::fromRgb(tones::red);
    QColor red_bright = QColor::fromRgb(tones::red_bright);
    QColor red_soft = QColor::fromRgb(tones::red_soft);  // red that small text can be read in on the dark surfaces
    QColor amber = QColor::fromRgb(tones::amber);
    QColor green = QColor::fromRgb(tones::green);
    QColor grey = QColor::fromRgb(tones::grey);
    QColor mint = QColor::fromRgb(tones::mint);
    QColor mint_deep = QColor::fromRgb(tones::mint_deep);
};

//! The colours by role.
class ThemeColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvane::ui::ThemePalette* palette READ palette CONSTANT)
    Q_PROPERTY(QColor floating MEMBER floating CONSTANT)
    Q_PROPERTY(QColor sunken MEMBER sunken CONSTANT)
    Q_PROPERTY(QColor panel MEMBER panel CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor dialog MEMBER dialog CONSTANT)
    Q_PROPERTY(QColor call_band MEMBER call_band CONSTANT)
    Q_PROPERTY(QColor tile MEMBER tile CONSTANT)
    Q_PROPERTY(QColor input_focused MEMBER input_focused CONSTANT)
    Q_PROPERTY(QColor hover MEMBER hover CONSTANT)
    Q_PROPERTY(QColor hover_clear MEMBER hover_clear CONSTANT)
    Q_PROPERTY(QColor selected MEMBER selected CONSTANT)
    Q_PROPERTY(QColor row_highlight MEMBER row_highlight CONSTANT)
    Q_PROPERTY(QColor transparent MEMBER transparent CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QColor border_strong MEMBER border_strong CONSTANT)
    Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor text_muted MEMBER text_muted CONSTANT)
    Q_PROPERTY(QColor text_bright MEMBER text_bright CONSTANT)
    Q_PROPERTY(QColor text_on_accent MEMBER text_on_accent CONSTANT)
    Q_PROPERTY(QColor text_on_light MEMBER text_on_light CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor accent_strong MEMBER accent_strong CONSTANT)
    Q_PROPERTY(QColor accent_light MEMBER accent_light CONSTANT)
    Q_PROPERTY(QColor accent_pale MEMBER accent_pale CONSTANT)
    Q_PROPERTY(QColor accent_glow MEMBER accent_glow CONSTANT)
    Q_PROPERTY(QColor accent_tint MEMBER accent_tint CONSTANT)
    Q_PROPERTY(QColor accent_tint_hover MEMBER accent_tint_hover CONSTANT)
    Q_PROPERTY(QColor control MEMBER control CONSTANT)
    Q_PROPERTY(QColor control_pressed MEMBER control_pressed CONSTANT)
    Q_PROPERTY(QColor button MEMBER button CONSTANT)
    Q_PROPERTY(QColor button_hover MEMBER button_hover CONSTANT)
    Q_PROPERTY(QColor button_pressed MEMBER button_pressed CONSTANT)
    Q_PROPERTY(QColor button_accent MEMBER button_accent CONSTANT)
    Q_PROPERTY(QColor button_accent_hover MEMBER button_accent_hover CONSTANT)
    Q_PROPERTY(QColor button_accent_pressed MEMBER button_accent_pressed CONSTANT)
    Q_PROPERTY(QColor chip MEMBER chip CONSTANT)
    Q_PROPERTY(QColor hover_veil MEMBER hover_veil CONSTANT)
    Q_PROPERTY(QColor hover_veil_strong MEMBER hover_veil_strong CONSTANT)
    Q_PROPERTY(QColor press_veil MEMBER press_veil CONSTANT)
    Q_PROPERTY(QColor avatar_ring MEMBER avatar_ring CONSTANT)
    Q_PROPERTY(QColor badge_ring MEMBER badge_ring CONSTANT)
    Q_PROPERTY(QColor switch_off MEMBER switch_off CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor error_fill MEMBER error_fill CONSTANT)
    Q_PROPERTY(QColor error_edge MEMBER error_edge CONSTANT)
    Q_PROPERTY(QColor alert MEMBER alert CONSTANT)
    Q_PROPERTY(QColor danger MEMBER danger CONSTANT)
    Q_PROPERTY(QColor danger_muted MEMBER danger_muted CONSTANT)
    Q_PROPERTY(QColor danger_fill MEMBER danger_fill CONSTANT)
    Q_PROPERTY(QColor danger_pressed MEMBER danger_pressed CONSTANT)
    Q_PROPERTY(QColor danger_clear MEMBER danger_clear CONSTANT)
    Q_PROPERTY(QColor warning MEMBER warning CONSTANT)
    Q_PROPERTY(QColor warning_soft MEMBER warning_soft CONSTANT)
    Q_PROPERTY(QColor warning_fill MEMBER warning_fill CONSTANT)
    Q_PROPERTY(QColor warning_edge MEMBER warning_edge CONSTANT)
    Q_PROPERTY(QColor warning_row_fill MEMBER warning_row_fill CONSTANT)
    Q_PROPERTY(QColor mention_fill MEMBER mention_fill CONSTANT)
    Q_PROPERTY(QColor mention_fill_highlighted MEMBER mention_fill_highlighted CONSTANT)
    Q_PROPERTY(QColor everyone_fill MEMBER everyone_fill CONSTANT)
    Q_PROPERTY(QColor everyone_fill_highlighted MEMBER everyone_fill_highlighted CONSTANT)
    Q_PROPERTY(QColor success MEMBER success CONSTANT)
    Q_PROPERTY(QColor presence_online MEMBER presence_online CONSTANT)
    Q_PROPERTY(QColor presence_idle MEMBER presence_idle CONSTANT)
    Q_PROPERTY(QColor presence_dnd MEMBER presence_dnd CONSTANT)
    Q_PROPERTY(QColor presence_offline MEMBER presence_offline CONSTANT)
    Q_PROPERTY(QColor presence_dnd_fill MEMBER presence_dnd_fill CONSTANT)
    Q_PROPERTY(QColor presence_idle_fill MEMBER presence_idle_fill CONSTANT)
    Q_PROPERTY(QColor author_fallback MEMBER author_fallback CONSTANT)
    Q_PROPERTY(QColor pinned_author_fallback MEMBER pinned_author_fallback CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(QColor header_shadow MEMBER header_shadow CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)
    Q_PROPERTY(QColor scrim_soft MEMBER scrim_soft CONSTANT)
    Q_PROPERTY(QColor scrim_camera MEMBER scrim_camera CONSTANT)
    Q_PROPERTY(QColor scrim_viewer MEMBER scrim_viewer CONSTANT)
    Q_PROPERTY(QColor scrim_console MEMBER scrim_console CONSTANT)
    Q_PROPERTY(QColor shadow_deep MEMBER shadow_deep CONSTANT)
    Q_PROPERTY(QColor stat_users MEMBER stat_users CONSTANT)
    Q_PROPERTY(QColor stat_online MEMBER stat_online CONSTANT)
    Q_PROPERTY(QColor stat_staff MEMBER stat_staff CONSTANT)
    Q_PROPERTY(QColor stat_banned MEMBER stat_banned CONSTANT)
    Q_PROPERTY(QColor stat_bots MEMBER stat_bots CONSTANT)
    Q_PROPERTY(QColor stat_servers MEMBER stat_servers CONSTANT)

public:
    explicit ThemeColors(QObject* parent = nullptr) : QObject(parent) {}
    ThemePalette* palette() { return &palette_; }

    // Surfaces, darkest first.
    QColor floating = QColor::fromRgb(tones::ink);  // toasts, tooltips, the hover action bar
    QColor sunken = QColor::fromRgb(tones::night);  // inputs, quotes, the rail, the user panel
    QColor panel = QColor::fromRgb(tones::plum_900);  // sidebars, cards, the conversation header
    QColor background = QColor::fromRgb(tones::plum_850);  // the window behind everything
    QColor dialog = QColor::fromRgb(tones::plum_800);  // the body of a modal dialog
    QColor call_band = QColor::fromRgb(tones::plum_800);  // the call card across the top, out of ringing
    QColor tile = QColor::fromRgb(tones::plum_800);  // a small framed icon tile
    QColor input_focused = QColor::fromRgb(tones::plum_800);  // the composer while it has the keyboard
    QColor hover = QColor::fromRgb(tones::plum_750);  // a row or control under the pointer
    QColor hover_clear = with_alpha(tones::plum_750, 0x00);  // the hover fill faded out
    QColor selected = QColor::fromRgb(tones::plum_650);  // the selected row of a list
    QColor row_highlight = with_alpha(tones::plum_750, 0x80);  // a message row the user jumped to
    QColor transparent = with_alpha(tones::black, 0x00);

    // Lines.
    QColor border = QColor::fromRgb(tones::plum_700);
    QColor border_strong = QColor::fromRgb(tones::plum_550);  // dialog edges and hovered borders
    QColor divider = with_alpha(tones::white, 0x12);

    // Text.
    QColor text = QColor::fromRgb(tones::lavender);
    QColor text_muted = QColor::fromRgb(tones::mauve);
    QColor text_bright = QColor::fromRgb(tones::white);  // titles on the dark surfaces
    QColor text_on_accent = QColor::fromRgb(tones::white);  // labels on filled controls and badges
    QColor text_on_light = QColor::fromRgb(tones::ink);  // labels on light fills (amber, a pale role)

    // The accent.
    QColor accent = QColor::fromRgb(tones::violet);
    QColor accent_strong = QColor::fromRgb(tones::violet_deep);  // the bars of quotes and jumped-to rows
    QColor accent_light = QColor::fromRgb(tones::violet_light);
    QColor accent_pale = QColor::fromRgb(tones::violet_pale);
    QColor accent_glow = with_alpha(tones::violet, 0x3D);  // focus glows and violet shadows
    QColor accent_tint = with_alpha(tones::violet, 0x2E);  // a selected chip or card
    QColor accent_tint_hover = with_alpha(tones::violet, 0x3D);

    // Controls.
    QColor control = QColor::fromRgb(tones::plum_900);  // an outline or round button at rest
    QColor control_pressed = QColor::fromRgb(tones::night);
    QColor button = QColor::fromRgb(tones::plum_600);  // a filled secondary button
    QColor button_hover = QColor::fromRgb(tones::plum_500);
    QColor button_pressed = QColor::fromRgb(tones::plum_700);
    QColor button_accent = QColor::fromRgb(tones::violet_deep);  // a filled main button
    QColor button_accent_hover = QColor::fromRgb(tones::violet);
    QColor button_accent_pressed = QColor::fromRgb(tones::violet_deeper);
    QColor chip = QColor::fromRgb(tones::plum_600);  // an unselected choice chip or card
    QColor hover_veil = with_alpha(tones::white, 0x0D);  // laid over a control under the pointer
    QColor hover_veil_strong = with_alpha(tones::white, 0x14);
    QColor press_veil = with_alpha(tones::black, 0x2E);  // laid over a pressed control
    QColor avatar_ring = QColor::fromRgb(tones::plum_900);
    QColor badge_ring = QColor::fromRgb(tones::night);
    QColor switch_off = QColor::fromRgb(tones::grey);  // the mark of a switch that is off

    // Errors, alerts and destructive actions. `error` is the one colour of every error text: light
    // enough for small text on every dark surface (4.5:1), where the fills keep the deeper red.
    QColor error = QColor::fromRgb(tones::red_soft);
    QColor error_fill = with_alpha(tones::red, 0x24);
    QColor error_edge = with_alpha(tones::red, 0x99);
    QColor alert = QColor::fromRgb(tones::red);  // count badges, a recording or muted control
    QColor danger = QColor::fromRgb(tones::red_soft);  // destructive entries, deleted messages (text)
    QColor danger_muted = with_alpha(tones::red, 0x99);
    QColor danger_fill = with_alpha(tones::red, 0x24);
    QColor danger_pressed = QColor::fromRgb(tones::red).darker(135);  // an outlined red button held down
    QColor danger_clear = with_alpha(tones::red, 0x00);  // its fill and edge faded out

    // Warnings and mentions.
    QColor warning = QColor::fromRgb(tones::amber);
    QColor warning_soft = with_alpha(tones::amber, 0xCC);
    QColor warning_fill = with_alpha(tones::amber, 0x1A);
    QColor warning_edge = with_alpha(tones::amber, 0x59);
    QColor warning_row_fill = with_alpha(tones::amber, 0x14);
    QColor mention_fill = with_alpha(tones::amber, 0x1A);  // a message that mentions the user
    QColor mention_fill_highlighted = with_alpha(tones::amber, 0x2E);
    QColor everyone_fill = with_alpha(tones::amber, 0x0A);  // a message that mentions everyone
    QColor everyone_fill_highlighted = with_alpha(tones::amber, 0x14);
    QColor success = QColor::fromRgb(tones::green);

    // Presence.
    QColor presence_online = QColor::fromRgb(tones::green);
    QColor presence_idle = QColor::fromRgb(tones::amber);
    QColor presence_dnd = QColor::fromRgb(tones::red_bright);
    QColor presence_offline = QColor::fromRgb(tones::grey);
    QColor presence_dnd_fill = with_alpha(tones::red_bright, 0x26);
    QColor presence_idle_fill = with_alpha(tones::amber, 0x26);

    // Fallback colours of people whose own colour is not known yet.
    QColor author_fallback = QColor::fromRgb(tones::mint);
    QColor pinned_author_fallback = QColor::fromRgb(tones::mint_deep);

    // Shades behind and under things.
    QColor shadow = with_alpha(tones::black, 0x59);
    QColor header_shadow = with_alpha(tones::black, 0x33);
    QColor scrim = with_alpha(tones::black, 0x88);  // behind a modal dialog
    QColor scrim_soft = with_alpha(tones::black, 0x55);  // behind a side panel
    QColor scrim_camera = with_alpha(tones::black, 0x99);  // behind the invite scanner
    QColor scrim_viewer = with_alpha(tones::black, 0xCC);  // behind a picture shown whole
    QColor scrim_console = with_alpha(tones::black, 0x99);  // behind the staff console
    QColor shadow_deep = with_alpha(tones::black, 0xAA);  // under the staff console's panel

    // The accent bars of the staff console's counters.
    QColor stat_users = QColor::fromRgb(tones::violet);
    QColor stat_online = QColor::fromRgb(tones::green);
    QColor stat_staff = QColor::fromRgb(tones::violet_light);
    QColor stat_banned = QColor::fromRgb(tones::red_bright);
    QColor stat_bots = QColor::fromRgb(tones::amber);
    QColor stat_servers = QColor::fromRgb(tones::violet_pale);

private:
    ThemePalette palette_;
};

}  // namespace quorvane::ui
