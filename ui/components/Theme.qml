pragma Singleton
import QtQuick

// The look of every screen in one place: colours by role, the fonts and their sizes, and the
// lengths that follow the UI scale. Screens take these names, never literals
// (scripts/check-theme keeps it so).
QtObject {
    // The UI's global scale factor; the main window keeps it equal to its ui_scale property.
    // Fixed pixel sizes (the font_fixed_ sizes) are never multiplied by it.
    property real scale: 1.0

    // Surfaces, darkest first.
    readonly property color floating: "#0F0C14"        // toasts, tooltips, the hover action bar
    readonly property color sunken: "#141019"          // inputs, quotes, the rail, the user panel
    readonly property color panel: "#1C1726"           // sidebars, cards, the conversation header
    readonly property color background: "#221D2C"      // the window behind everything
    readonly property color dialog: "#2C2538"          // the body of a modal dialog
    readonly property color input_focused: "#2C2538"   // the composer while it has the keyboard
    readonly property color hover: "#332B44"           // a row or control under the pointer
    readonly property color hover_clear: "#00332B44"   // the hover fill faded out
    readonly property color selected: "#3D3452"        // the selected row of a list
    readonly property color row_highlight: "#80332B44" // a message row the user jumped to
    readonly property color transparent: "#00000000"

    // Lines.
    readonly property color border: "#383045"
    readonly property color border_strong: "#4A4258"   // dialog edges and hovered borders
    readonly property color divider: "#12FFFFFF"

    // Text.
    readonly property color text: "#E3DEEE"
    readonly property color text_muted: "#9C94AD"
    readonly property color text_bright: "#FFFFFF"     // titles on the dark surfaces
    readonly property color text_on_accent: "#FFFFFF"  // labels on filled controls and badges

    // The accent.
    readonly property color accent: "#8B5CF6"
    readonly property color accent_strong: "#7C4DE8"   // the bars of quotes and jumped-to rows
    readonly property color accent_light: "#A78BFA"
    readonly property color accent_pale: "#C4B5FD"
    readonly property color accent_glow: "#3D8B5CF6"   // focus glows and violet shadows
    readonly property color accent_tint: "#2E8B5CF6"   // a selected chip or card
    readonly property color accent_tint_hover: "#3D8B5CF6"

    // Controls.
    readonly property color control: "#1C1726"         // an outline or round button at rest
    readonly property color control_pressed: "#141019"
    readonly property color button: "#453D54"          // a filled secondary button
    readonly property color button_hover: "#584E6B"
    readonly property color button_pressed: "#383045"
    readonly property color button_accent: "#7C4DE8"   // a filled main button
    readonly property color button_accent_hover: "#8B5CF6"
    readonly property color button_accent_pressed: "#6939D1"
    readonly property color chip: "#453D54"            // an unselected choice chip or card
    readonly property color hover_veil: "#0DFFFFFF"    // laid over a control under the pointer
    readonly property color hover_veil_strong: "#14FFFFFF"
    readonly property color press_veil: "#2E000000"    // laid over a pressed control
    readonly property color avatar_ring: "#1C1726"
    readonly property color badge_ring: "#141019"

    // Errors, alerts and destructive actions. `error` is the one colour of every error text.
    readonly property color error: "#DA373C"
    readonly property color error_fill: "#24DA373C"
    readonly property color error_edge: "#99DA373C"
    readonly property color alert: "#DA373C"           // count badges, a recording or muted control
    readonly property color danger: "#DA373C"          // destructive entries, deleted messages
    readonly property color danger_muted: "#99DA373C"
    readonly property color danger_fill: "#24DA373C"

    // Warnings and mentions.
    readonly property color warning: "#F0B232"
    readonly property color warning_soft: "#CCF0B232"
    readonly property color warning_fill: "#1AF0B232"
    readonly property color warning_edge: "#59F0B232"
    readonly property color warning_row_fill: "#14F0B232"
    readonly property color mention_fill: "#1AF0B232"  // a message that mentions the user
    readonly property color mention_fill_highlighted: "#2EF0B232"
    readonly property color everyone_fill: "#0AF0B232" // a message that mentions everyone
    readonly property color everyone_fill_highlighted: "#14F0B232"
    readonly property color success: "#23A55A"

    // Presence.
    readonly property color presence_online: "#23A55A"
    readonly property color presence_idle: "#F0B232"
    readonly property color presence_dnd: "#F23F43"
    readonly property color presence_offline: "#80848E"

    // Fallback colours of people whose own colour is not known yet.
    readonly property color author_fallback: "#4DB884"
    readonly property color pinned_author_fallback: "#3D946B"

    // Shades behind and under things.
    readonly property color shadow: "#59000000"
    readonly property color header_shadow: "#33000000"
    readonly property color scrim: "#88000000"         // behind a modal dialog
    readonly property color scrim_soft: "#55000000"    // behind a side panel
    readonly property color scrim_camera: "#99000000"  // behind the invite scanner
    readonly property color scrim_viewer: "#CC000000"  // behind a picture shown whole

    // Fonts.
    readonly property string font_regular: "Roboto"
    readonly property string font_medium: "Roboto Medium"

    // Font sizes that follow the UI scale.
    readonly property real font_10: 10 * scale
    readonly property real font_12: 12 * scale
    readonly property real font_14: 14 * scale
    readonly property real font_18: 18 * scale
    readonly property real font_24: 24 * scale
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
    readonly property int font_fixed_26: 26
    readonly property int font_fixed_28: 28
    readonly property int font_fixed_30: 30

    // Lengths that follow the UI scale.
    readonly property real radius_4: 4 * scale
    readonly property real radius_8: 8 * scale
    readonly property real radius_12: 12 * scale
    readonly property real space_4: 4 * scale
    readonly property real space_8: 8 * scale
    readonly property real space_12: 12 * scale
    readonly property real space_16: 16 * scale
    readonly property real space_24: 24 * scale
    readonly property real space_32: 32 * scale
}
