import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

Item {
    id: root
    width: 400
    height: 300

    Component { id: avatar; Avatar {} }
    Component { id: badge; Badge {} }
    Component { id: count; CountBadge {} }
    Component { id: bot; BotBadge {} }
    Component { id: pill; KeyStatePill {} }
    Component { id: panel; SettingsPanel { width: 200 } }
    Component { id: header; ChannelSectionHeader { sidebar_width: 240 } }
    Component { id: group; MemberGroupHeader {} }
    Component { id: field; FieldCaption {} }
    Component { id: settings_caption; SettingsSectionCaption {} }
    Component { id: link; LinkText {} }
    Component { id: empty; EmptyStateText { width: 200 } }


    TestCase {
        name: "SharedWidgets"
        when: windowShown

        function cleanup() { UiScale.scale = 1.0; }

        function test_avatar_defaults() {
            const a = createTemporaryObject(avatar, root);
            compare(a.width, 36);
            compare(a.height, 36);
            verify(!a.has_photo);
            compare(a.border_width, 1);
            verify(Tree.find(a, "AvatarInitials").active);
            verify(!Tree.find(a, "AvatarPhoto").active);
            verify(!Tree.find(a, "AvatarStatusDot").active);
        }

        function test_avatar_photo_replaces_the_initial() {
            const a = createTemporaryObject(avatar, root, {image: Qt.resolvedUrl("photo.png")});
            tryVerify(() => a.has_photo);
            compare(a.border_width, 0);
            verify(Tree.find(a, "AvatarPhoto").active);
            verify(!Tree.find(a, "AvatarInitials").active);
        }

        function test_avatar_photo_is_cut_round() {
            // A wide photo: the avatar shows its middle, scaled to cover the whole circle.
            const a = createTemporaryObject(avatar, root, {image: Qt.resolvedUrl("wide_photo.png"), size: 40, x: 20, y: 20});
            tryVerify(() => a.has_photo);
            const photo = "#e0402a";
            tryVerify(() => String(grabImage(a).pixel(20, 20)) === photo);
            const shot = grabImage(a);
            compare(String(shot.pixel(20, 2)), photo);
            compare(String(shot.pixel(2, 20)), photo);
            // The square's corners outside the circle show what lies behind the avatar.
            const behind = String(grabImage(root).pixel(5, 5));
            verify(behind !== photo);
            compare(String(shot.pixel(1, 1)), behind);
            compare(String(shot.pixel(38, 38)), behind);
        }

        function test_avatar_asks_the_shelf_at_its_drawn_size_data() {
            return [
                {tag: "a picture of the shelf", image: "image://quorvane/k1", size: 36, want: "image://quorvane/k1?s=36"},
                {tag: "one with a query already", image: "image://quorvane/k1?v=2", size: 36, want: "image://quorvane/k1?v=2&s=36"},
                {tag: "another size", image: "image://quorvane/k1", size: 80, want: "image://quorvane/k1?s=80"},
                {tag: "a file is left as it is", image: "file:///tmp/p.png", size: 36, want: "file:///tmp/p.png"},
                {tag: "none", image: "", size: 36, want: ""},
                {tag: "none, unset by a row going away", image: undefined, size: 36, want: ""},
            ];
        }
        function test_avatar_asks_the_shelf_at_its_drawn_size(data) {
            const a = createTemporaryObject(avatar, root, {size: data.size});
            a.image = data.image;
            compare(a.sized_image, data.want);
            // The size changes after the picture, as a resized list would change it.
            a.size = data.size + 4;
            if (data.want.startsWith("image://"))
                compare(a.sized_image, data.want.replace("s=" + data.size, "s=" + (data.size + 4)));
        }

        function test_avatar_status_dot_data() {
            return [
                {tag: "dnd wins", dnd: true, idle: false, online: true, want: "#f23f43"},
                {tag: "idle next", dnd: false, idle: true, online: true, want: "#f0b232"},
                {tag: "online", dnd: false, idle: false, online: true, want: "#23a55a"},
                {tag: "offline", dnd: false, idle: false, online: false, want: "#80848e"},
            ];
        }
        function test_avatar_status_dot(data) {
            const a = createTemporaryObject(avatar, root, {show_status: true, size: 80, dnd: data.dnd, idle: data.idle, online: data.online});
            const dot = Tree.find(a, "AvatarStatusDot");
            verify(dot.active);
            compare(dot.x, 70);
            compare(dot.item.color.toString(), data.want);
        }

        function test_badges_size_from_their_text() {
            const empty_badge = createTemporaryObject(badge, root);
            compare(empty_badge.width, 16);
            compare(empty_badge.height, 16);
            const owner = createTemporaryObject(badge, root, {text: "OWNER"});
            verify(owner.width > 16);
            const c3 = createTemporaryObject(count, root, {text: "3"});
            compare(c3.width, 16);
            const c128 = createTemporaryObject(count, root, {text: "128"});
            verify(c128.width > 16);
            UiScale.scale = 1.5;
            const b = createTemporaryObject(bot, root);
            compare(b.radius, 6);
            compare(b.height, 14);
        }

        function test_key_state_pill_colours() {
            const p = createTemporaryObject(pill, root, {text: "verified"});
            compare(p.border.color.toString(), "#4a4258");
            p.warning = true;
            compare(p.border.color.a.toFixed(2), (0x59 / 255).toFixed(2));
            compare(p.height, 22);
        }

        function test_settings_panel_grows_with_its_text() {
            const p = createTemporaryObject(panel, root);
            const one_line = p.height;
            p.text = "one\ntwo\nthree";
            verify(p.height > one_line);
            p.error = true;
            compare(p.border.color, Theme.error);
        }

        function test_section_header_toggles() {
            const h = createTemporaryObject(header, root);
            compare(h.chevron_path, "M 1 3 L 5 7 L 9 3");
            mouseClick(h);
            verify(h.collapsed);
            compare(h.chevron_path, "M 3 1 L 7 5 L 3 9");
            mouseClick(h);
            verify(!h.collapsed);
            compare(h.width, 200);
        }

        function test_scaled_texts() {
            UiScale.scale = 1.25;
            const f = createTemporaryObject(field, root, {text: "USERNAME"});
            compare(f.font.pixelSize, 12);  // 12.5 px rounds to a whole pixel size
            const g = createTemporaryObject(group, root, {text: "ONLINE — 3"});
            compare(g.height, 28);
            compare(g.children[0].x, 15);
        }

        function test_outside_text_stays_plain() {
            const l = createTemporaryObject(link, root, {text: "<b>bold</b>"});
            compare(Tree.find(l, "LinkLabel").textFormat, Text.PlainText);
            const e = createTemporaryObject(empty, root, {text: "<img src='http://x/y.png'>"});
            compare(e.children[0].textFormat, Text.PlainText);
            compare(e.children[0].width, 176);
            const s = createTemporaryObject(settings_caption, root, {text: "<i>x</i>"});
            compare(s.textFormat, Text.PlainText);
        }

        function test_link_click() {
            const l = createTemporaryObject(link, root, {text: "Forgot password?"});
            const spy = createTemporaryObject(spyComponent, root, {target: l, signalName: "clicked"});
            mouseClick(l);
            compare(spy.count, 1);
        }
    }

    Component { id: spyComponent; SignalSpy {} }
}
