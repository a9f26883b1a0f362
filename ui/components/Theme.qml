pragma Singleton
import QtQuick

// The look of every screen in one place: colours by role, the fonts and their sizes. The scale
// and the lengths that follow it are UiScale's. Screens take these names, never literals
// (scripts/check-theme keeps it so).
QtObject {
    // The palette: each tone is named here once. The roles below are written out as the tone each
    // names in its comment (with an alpha where it says so; scripts/check-theme keeps them equal):
    // as plain values they cost nothing when the theme is made, where a binding per role delayed
    // the first frame by milliseconds.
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

    // Surfaces, darkest first.
    readonly property color floating: "#0F0C14"                     // ink: toasts, tooltips, the hover action bar
    readonly property color sunken: "#141019"                       // night: inputs, quotes, the rail, the user panel
    readonly property color panel: "#1C1726"                        // plum_900: sidebars, cards, the conversation header
    readonly property color background: "#221D2C"                   // plum_850: the window behind everything
    readonly property color dialog: "#2C2538"                       // plum_800: the body of a modal dialog
    readonly property color call_band: "#2C2538"                    // plum_800: the call card across the top, out of ringing
    readonly property color tile: "#2C2538"                         // plum_800: a small framed icon tile
    readonly property color input_focused: "#2C2538"                // plum_800: the composer while it has the keyboard
    readonly property color hover: "#332B44"                        // plum_750: a row or control under the pointer
    readonly property color hover_clear: "#00332B44"                // plum_750 at alpha 0x00: the hover fill faded out
    readonly property color selected: "#3D3452"                     // plum_650: the selected row of a list
    readonly property color row_highlight: "#80332B44"              // plum_750 at alpha 0x80: a message row the user jumped to
    readonly property color transparent: "#00000000"                // black at alpha 0x00

    // Lines.
    readonly property color border: "#383045"                       // plum_700
    readonly property color border_strong: "#4A4258"                // plum_550: dialog edges and hovered borders
    readonly property color divider: "#12FFFFFF"                    // white at alpha 0x12

    // Text.
    readonly property color text: "#E3DEEE"                         // lavender
    readonly property color text_muted: "#9C94AD"                   // mauve
    readonly property color text_bright: "#FFFFFF"                  // white: titles on the dark surfaces
    readonly property color text_on_accent: "#FFFFFF"               // white: labels on filled controls and badges
    readonly property color text_on_light: "#0F0C14"                // ink: labels on light fills (amber, a pale role)

    // The accent.
    readonly property color accent: "#8B5CF6"                       // violet
    readonly property color accent_strong: "#7C4DE8"                // violet_deep: the bars of quotes and jumped-to rows
    readonly property color accent_light: "#A78BFA"                 // violet_light
    readonly property color accent_pale: "#C4B5FD"                  // violet_pale
    readonly property color accent_glow: "#3D8B5CF6"                // violet at alpha 0x3D: focus glows and violet shadows
    readonly property color accent_tint: "#2E8B5CF6"                // violet at alpha 0x2E: a selected chip or card
    readonly property color accent_tint_hover: "#3D8B5CF6"          // violet at alpha 0x3D

    // Controls.
    readonly property color control: "#1C1726"                      // plum_900: an outline or round button at rest
    readonly property color control_pressed: "#141019"              // night
    readonly property color button: "#453D54"                       // plum_600: a filled secondary button
    readonly property color button_hover: "#584E6B"                 // plum_500
    readonly property color button_pressed: "#383045"               // plum_700
    readonly property color button_accent: "#7C4DE8"                // violet_deep: a filled main button
    readonly property color button_accent_hover: "#8B5CF6"          // violet
    readonly property color button_accent_pressed: "#6939D1"        // violet_deeper
    readonly property color chip: "#453D54"                         // plum_600: an unselected choice chip or card
    readonly property color hover_veil: "#0DFFFFFF"                 // white at alpha 0x0D: laid over a control under the pointer
    readonly property color hover_veil_strong: "#14FFFFFF"          // white at alpha 0x14
    readonly property color press_veil: "#2E000000"                 // black at alpha 0x2E: laid over a pressed control
    readonly property color avatar_ring: "#1C1726"                  // plum_900
    readonly property color badge_ring: "#141019"                   // night
    readonly property color switch_off: "#80848E"                   // grey: the mark of a switch that is off

    // Errors, alerts and destructive actions. `error` is the one colour of every error text: light
    // enough for small text on every dark surface (4.5:1), where the fills keep the deeper red.
    readonly property color error: "#F47174"                        // red_soft
    readonly property color error_fill: "#24DA373C"                 // red at alpha 0x24
    readonly property color error_edge: "#99DA373C"                 // red at alpha 0x99
    readonly property color alert: "#DA373C"                        // red: count badges, a recording or muted control
    readonly property color danger: "#F47174"                       // red_soft: destructive entries, deleted messages (text)
    readonly property color danger_muted: "#99DA373C"               // red at alpha 0x99
    readonly property color danger_fill: "#24DA373C"                // red at alpha 0x24
    readonly property color danger_pressed: "#A1292C"               // red darkened by 1.35: an outlined red button held down
    readonly property color danger_clear: "#00DA373C"               // red at alpha 0x00: its fill and edge faded out

    // Warnings and mentions.
    readonly property color warning: "#F0B232"                      // amber
    readonly property color warning_soft: "#CCF0B232"               // amber at alpha 0xCC
    readonly property color warning_fill: "#1AF0B232"               // amber at alpha 0x1A
    readonly property color warning_edge: "#59F0B232"               // amber at alpha 0x59
    readonly property color warning_row_fill: "#14F0B232"           // amber at alpha 0x14
    readonly property color mention_fill: "#1AF0B232"               // amber at alpha 0x1A: a message that mentions the user
    readonly property color mention_fill_highlighted: "#2EF0B232"   // amber at alpha 0x2E
    readonly property color everyone_fill: "#0AF0B232"              // amber at alpha 0x0A: a message that mentions everyone
    readonly property color everyone_fill_highlighted: "#14F0B232"  // amber at alpha 0x14
    readonly property color success: "#23A55A"                      // green

    // Presence.
    readonly property color presence_online: "#23A55A"              // green
    readonly property color presence_idle: "#F0B232"                // amber
    readonly property color presence_dnd: "#F23F43"                 // red_bright
    readonly property color presence_offline: "#80848E"             // grey
    readonly property color presence_dnd_fill: "#26F23F43"          // red_bright at alpha 0x26
    readonly property color presence_idle_fill: "#26F0B232"         // amber at alpha 0x26

    // Fallback colours of people whose own colour is not known yet.
    readonly property color author_fallback: "#4DB884"              // mint
    readonly property color pinned_author_fallback: "#3D946B"       // mint_deep

    // Shades behind and under things.
    readonly property color shadow: "#59000000"                     // black at alpha 0x59
    readonly property color header_shadow: "#33000000"              // black at alpha 0x33
    readonly property color scrim: "#88000000"                      // black at alpha 0x88: behind a modal dialog
    readonly property color scrim_soft: "#55000000"                 // black at alpha 0x55: behind a side panel
    readonly property color scrim_camera: "#99000000"               // black at alpha 0x99: behind the invite scanner
    readonly property color scrim_viewer: "#CC000000"               // black at alpha 0xCC: behind a picture shown whole
    readonly property color scrim_console: "#99000000"              // black at alpha 0x99: behind the staff console
    readonly property color shadow_deep: "#AA000000"                // black at alpha 0xAA: under the staff console's panel

    // The accent bars of the staff console's counters.
    readonly property color stat_users: "#8B5CF6"                   // violet
    readonly property color stat_online: "#23A55A"                  // green
    readonly property color stat_staff: "#A78BFA"                   // violet_light
    readonly property color stat_banned: "#F23F43"                  // red_bright
    readonly property color stat_bots: "#F0B232"                    // amber
    readonly property color stat_servers: "#C4B5FD"                 // violet_pale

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
