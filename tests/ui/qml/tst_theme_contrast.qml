import QtQuick
import QtTest
import Quorvane

// Small error and hint texts must be readable on every dark surface they are drawn on: the
// contrast ratio of the theme's colours, as the accessibility guidelines define it, is at least
// 4.5:1 for text under 18 points.
TestCase {
    name: "ThemeContrast"

    function channel(c) { return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4); }
    function luminance(c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); }
    function ratio(a, b) {
        const la = luminance(a), lb = luminance(b);
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
    }
    // A translucent fill laid over an opaque surface, as it is drawn.
    function over(fill, surface) {
        const a = fill.a;
        return Qt.rgba(fill.r * a + surface.r * (1 - a), fill.g * a + surface.g * (1 - a), fill.b * a + surface.b * (1 - a), 1);
    }

    function test_the_formula() {
        // The guidelines' own end points: white on black is 21:1, a colour on itself 1:1.
        fuzzyCompare(ratio(Theme.palette.white, Theme.palette.black), 21, 0.01);
        fuzzyCompare(ratio(Theme.panel, Theme.panel), 1, 0.001);
        // The red of the fills, as error text, stayed below the mark on the panel (3.8:1).
        verify(ratio(Theme.palette.red, Theme.panel) < 4.5);
    }

    function test_error_and_hint_text_reach_4_5_to_1_on_the_dark_surfaces_data() {
        const surfaces = [["floating", Theme.floating], ["sunken", Theme.sunken], ["panel", Theme.panel],
                          ["background", Theme.background], ["dialog", Theme.dialog]];
        const rows = [];
        for (const [name, colour] of surfaces) {
            rows.push({tag: "error on " + name, text: Theme.error, surface: colour});
            rows.push({tag: "hint on " + name, text: Theme.text_muted, surface: colour});
        }
        // The error line's tinted box, on the sign-in card and in a dialog.
        rows.push({tag: "error in an error line on a panel", text: Theme.error, surface: over(Theme.error_fill, Theme.panel)});
        rows.push({tag: "error in an error line on a dialog", text: Theme.error, surface: over(Theme.error_fill, Theme.dialog)});
        return rows;
    }
    function test_error_and_hint_text_reach_4_5_to_1_on_the_dark_surfaces(data) {
        const r = ratio(data.text, data.surface);
        verify(r >= 4.5, data.tag + ": " + r.toFixed(2) + ":1");
    }
}
