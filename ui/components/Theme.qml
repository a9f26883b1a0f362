pragma Singleton
import QtQuick

// The look of every screen in one place: colours by role, the fonts and their sizes. The scale
// and the lengths that follow it are UiScale's. Screens take these names, never literals
// (scripts/check-theme keeps it so).
QtObject {
    // The palette: each colour is written here once; the roles below take from it.
    readonly property QtObject palette: QtObject {
        readonly property color ink: "#0F0C14"
        readonly property color night: "#141019"
        readonly property color plum_900: "#1C1726"
        readonly property color plum_850: "#221D2C"
        readonly property color plum_800: "#2C2538"
        readonly property color plum_750: "#332B44"
        readonly property color plum_700: "#383045"
        readonly property color plum_650: "#3D3452"
        readonly property color plum_600: "#453D54"
        readonly property color plum_550: "#4A4258"
        readonly property color plum_500: "#584E6B"
        readonly property color lavender: "#E3DEEE"
        readonly property color mauve: "#9C94AD"
        readonly property color white: "#FFFFFF"
        readonly property color black: "#000000"
        readonly property color violet: "#8B5CF6"
        readonly property color violet_deep: "#7C4DE8"
        readonly property color violet_deeper: "#6939D1"
        readonly property color violet_light: "#A78BFA"
        readonly property color violet_pale: "#C4B5FD"
        readonly property color red: "#DA373C"
        readonly property color red_bright: "#F23F43"
        readonly property color red_soft: "#F47174"                     // red that small text can be read in on the dark surfaces
        readonly property color amber: "#F0B232"
        readonly property color green: "#23A55A"
        readonly property color grey: "#80848E"
        readonly property color mint: "#4DB884"
        readonly property color mint_deep: "#3D946B"
    }
    // A palette colour with the given alpha (0–255).
    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a / 255) }

    // Surfaces, darkest first.
    readonly property color floating: palette.ink                       // toasts, tooltips, the hover action bar
    readonly property color sunken: palette.night                       // inputs, quotes, the rail, the user panel
    readonly property color panel: palette.plum_900                     // sidebars, cards, the conversation header
    readonly property color background: palette.plum_850                // the window behind everything
    readonly property color dialog: palette.plum_800                    // the body of a modal dialog
    readonly property color call_band: palette.plum_800                 // the call card across the top, out of ringing
    readonly property color tile: palette.plum_800                      // a small framed icon tile
    readonly property color input_focused: palette.plum_800             // the composer while it has the keyboard
    readonly property color hover: palette.plum_750                     // a row or control under the pointer
    readonly property color hover_clear: alpha(palette.plum_750, 0x00)  // the hover fill faded out
    readonly property color selected: palette.plum_650                  // the selected row of a list
    readonly property color row_highlight: alpha(palette.plum_750, 0x80)// a message row the user jumped to
    readonly property color transparent: alpha(palette.black, 0x00)

    // Lines.
    readonly property color border: palette.plum_700
    readonly property color border_strong: palette.plum_550             // dialog edges and hovered borders
    readonly property color divider: alpha(palette.white, 0x12)

    // Text.
    readonly property color text: palette.lavender
    readonly property color text_muted: palette.mauve
    readonly property color text_bright: palette.white                  // titles on the dark surfaces
    readonly property color text_on_accent: palette.white               // labels on filled controls and badges
    readonly property color text_on_light: palette.ink                  // labels on light fills (amber, a pale role)

    // The accent.
    readonly property color accent: palette.violet
    readonly property color accent_strong: palette.violet_deep          // the bars of quotes and jumped-to rows
    readonly property color accent_light: palette.violet_light
    readonly property color accent_pale: palette.violet_pale
    readonly property color accent_glow: alpha(palette.violet, 0x3D)    // focus glows and violet shadows
    readonly property color accent_tint: alpha(palette.violet, 0x2E)    // a selected chip or card
    readonly property color accent_tint_hover: alpha(palette.violet, 0x3D)

    // Controls.
    readonly property color control: palette.plum_900                   // an outline or round button at rest
    readonly property color control_pressed: palette.night
    readonly property color button: palette.plum_600                    // a filled secondary button
    readonly property color button_hover: palette.plum_500
    readonly property color button_pressed: palette.plum_700
    readonly property color button_accent: palette.violet_deep          // a filled main button
    readonly property color button_accent_hover: palette.violet
    readonly property color button_accent_pressed: palette.violet_deeper
    readonly property color chip: palette.plum_600                      // an unselected choice chip or card
    readonly property color hover_veil: alpha(palette.white, 0x0D)      // laid over a control under the pointer
    readonly property color hover_veil_strong: alpha(palette.white, 0x14)
    readonly property color press_veil: alpha(palette.black, 0x2E)      // laid over a pressed control
    readonly property color avatar_ring: palette.plum_900
    readonly property color badge_ring: palette.night
    readonly property color switch_off: palette.grey                    // the mark of a switch that is off

    // Errors, alerts and destructive actions. `error` is the one colour of every error text: light
    // enough for small text on every dark surface (4.5:1), where the fills keep the deeper red.
    readonly property color error: palette.red_soft
    readonly property color error_fill: alpha(palette.red, 0x24)
    readonly property color error_edge: alpha(palette.red, 0x99)
    readonly property color alert: palette.red                          // count badges, a recording or muted control
    readonly property color danger: palette.red_soft                    // destructive entries, deleted messages (text)
    readonly property color danger_muted: alpha(palette.red, 0x99)
    readonly property color danger_fill: alpha(palette.red, 0x24)
    readonly property color danger_pressed: Qt.darker(palette.red, 1.35)  // an outlined red button held down
    readonly property color danger_clear: alpha(palette.red, 0x00)      // its fill and edge faded out

    // Warnings and mentions.
    readonly property color warning: palette.amber
    readonly property color warning_soft: alpha(palette.amber, 0xCC)
    readonly property color warning_fill: alpha(palette.amber, 0x1A)
    readonly property color warning_edge: alpha(palette.amber, 0x59)
    readonly property color warning_row_fill: alpha(palette.amber, 0x14)
    readonly property color mention_fill: alpha(palette.amber, 0x1A)    // a message that mentions the user
    readonly property color mention_fill_highlighted: alpha(palette.amber, 0x2E)
    readonly property color everyone_fill: alpha(palette.amber, 0x0A)   // a message that mentions everyone
    readonly property color everyone_fill_highlighted: alpha(palette.amber, 0x14)
    readonly property color success: palette.green

    // Presence.
    readonly property color presence_online: palette.green
    readonly property color presence_idle: palette.amber
    readonly property color presence_dnd: palette.red_bright
    readonly property color presence_offline: palette.grey
    readonly property color presence_dnd_fill: alpha(palette.red_bright, 0x26)
    readonly property color presence_idle_fill: alpha(palette.amber, 0x26)

    // Fallback colours of people whose own colour is not known yet.
    readonly property color author_fallback: palette.mint
    readonly property color pinned_author_fallback: palette.mint_deep

    // Shades behind and under things.
    readonly property color shadow: alpha(palette.black, 0x59)
    readonly property color header_shadow: alpha(palette.black, 0x33)
    readonly property color scrim: alpha(palette.black, 0x88)           // behind a modal dialog
    readonly property color scrim_soft: alpha(palette.black, 0x55)      // behind a side panel
    readonly property color scrim_camera: alpha(palette.black, 0x99)    // behind the invite scanner
    readonly property color scrim_viewer: alpha(palette.black, 0xCC)    // behind a picture shown whole
    readonly property color scrim_console: alpha(palette.black, 0x99)   // behind the staff console
    readonly property color shadow_deep: alpha(palette.black, 0xAA)     // under the staff console's panel

    // The accent bars of the staff console's counters.
    readonly property color stat_users: palette.violet
    readonly property color stat_online: palette.green
    readonly property color stat_staff: palette.violet_light
    readonly property color stat_banned: palette.red_bright
    readonly property color stat_bots: palette.amber
    readonly property color stat_servers: palette.violet_pale

    // The colours a server role can take, as the texts the backend stores.
    readonly property var role_colors: ["#33FF66", "#88FFAA", "#00CC55", "#CCFF33", "#66DD88", "#FAA61A", "#EB459E", "#ED4245"]

    // The avatar colours a user can pick for the own profile, as the texts the account stores
    // (the state matches them exactly, case included).
    readonly property var avatar_palette: ["#3FB36B", "#2E9E6B", "#7FCBA0", "#2F8F57",
                                           "#A9B85E", "#5FB98C", "#27814F", "#9FD3B5"]

    // Fonts.
    readonly property string font_regular: "Roboto"
    readonly property string font_medium: "Roboto Medium"

    // Font sizes that follow the UI scale, in whole pixels: a font takes an int size, and the
    // compiled bindings cut a fraction off where the interpreted ones round it, so the cut is
    // made here, the same for both.
    readonly property int font_10: Math.floor(10 * UiScale.scale)
    readonly property int font_12: Math.floor(12 * UiScale.scale)
    readonly property int font_14: Math.floor(14 * UiScale.scale)
    readonly property int font_18: Math.floor(18 * UiScale.scale)
    readonly property int font_24: Math.floor(24 * UiScale.scale)
    readonly property int font_code: Math.floor(32 * UiScale.scale)  // a safety code read aloud
    // Font sizes in fixed pixels.
    readonly property int font_fixed_9: 9
    readonly property int font_fixed_10: 10
    readonly property int font_fixed_11: 11
    readonly property int font_fixed_12: 12
    readonly property int font_fixed_13: 13
    readonly property int font_fixed_14: 14
    readonly property int font_fixed_15: 15
    readonly property int font_fixed_16: 16
    readonly property int font_fixed_18: 18
    readonly property int font_fixed_20: 20
    readonly property int font_fixed_22: 22
    readonly property int font_fixed_26: 26
    readonly property int font_fixed_28: 28
    readonly property int font_fixed_30: 30

    // A small corner that follows the UI scale; the other lengths are UiScale's.
    readonly property real radius_4: 4 * UiScale.scale
}
