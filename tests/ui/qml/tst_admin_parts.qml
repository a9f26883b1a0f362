import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The admin console's user-detail drawer and user row on their own, fed records as the bridge
// publishes them (admin_user_detail, admin_users) and the main window's size.
Item {
    id: root
    width: 1400
    height: 900

    Component { id: detail_c; AdminUserDetail {} }
    Component { id: row_c; AdminUserRow { width: 560; user_id: "u1"; display_name: "Ann"; username: "ann" } }
    Component { id: spy_c; SignalSpy {} }


    TestCase {
        name: "AdminParts"
        when: windowShown

        function cleanup() { UiScale.scale = 1.0; }

        function test_drawer_geometry_data() {
            return [
                {tag: "large window", w: 1400, h: 900, area_w: 1120, area_h: 760, panel_w: 360, panel_x: 744},
                {tag: "larger still", w: 1600, h: 1000, area_w: 1120, area_h: 760, panel_w: 360, panel_x: 744},
                {tag: "small window", w: 600, h: 500, area_w: 560, area_h: 460, panel_w: 360, panel_x: 184},
                {tag: "narrow window", w: 400, h: 500, area_w: 360, area_h: 460, panel_w: 328, panel_x: 16},
            ];
        }
        function test_drawer_geometry(data) {
            const v = createTemporaryObject(detail_c, root, {window_width: data.w, window_height: data.h});
            compare(v.width, data.area_w);
            compare(v.height, data.area_h);
            const panel = Tree.find(v, "AdminDetailPanel");
            compare(panel.x, data.panel_x);
            compare(panel.y, 16);
            compare(panel.width, data.panel_w);
            compare(panel.height, data.area_h - 32);
            // Every child of the column sits 16 px in and is as wide as the panel less 32; the
            // divider is the fourth, one pixel high.
            const column = Tree.find(v, "AdminDetailColumn");
            compare(column.x, 16);
            for (let i = 0; i < column.children.length; ++i)
                compare(column.children[i].width, data.panel_w - 32, column.children[i].objectName);
            compare(column.children[3].objectName, "AdminDetailDivider");
            compare(column.children[3].height, 1);
            // "Close" ends the header row: 26 high, eight pixels each side of its label.
            const close = Tree.find(v, "AdminDetailCloseButton");
            const label = Tree.find(close, "OutlineButtonLabel");
            compare(close.height, 26);
            compare(close.width, label.implicitWidth + 16);
            compare(label.x, 8);
            compare(close.x + close.width, data.panel_w - 32);
            compare(Tree.find(v, "AdminDetailTitle").width, data.panel_w - 32 - close.width);
        }

        function test_detail_texts_data() {
            return [
                {tag: "online, banned for a while, muted",
                 record: {present: true, online: true, ban_text: "temp ban until 2026-12-24 10:00", mute_text: "muted",
                          display_name: "Ada", username: "ada", role: "moderator", friend_count: 12,
                          servers: "Night Owls, Day Crew", bio: "hello", status_message: "  ",
                          created_at: "2025-01-02 03:04", last_seen: "\u2014"},
                 status: "Online \u00B7 temp ban until 2026-12-24 10:00 \u00B7 muted", handle: "@ada \u00B7 moderator",
                 friends: "12", servers: "Night Owls, Day Crew", bio: "hello", message: "  ",
                 created: "2025-01-02 03:04", last_seen: "\u2014"},
                {tag: "empty fields",
                 record: {present: true, online: false, ban_text: "not banned", mute_text: "not muted",
                          display_name: "Bo", username: "bo", role: "", friend_count: 0, servers: "", bio: "",
                          status_message: "", created_at: "", last_seen: "2026-01-01 00:00"},
                 status: "Offline \u00B7 not banned \u00B7 not muted", handle: "@bo \u00B7 ", friends: "0",
                 servers: "\u2014", bio: "\u2014", message: "\u2014", created: "", last_seen: "2026-01-01 00:00"},
                {tag: "no record", record: undefined,
                 status: "Offline \u00B7  \u00B7 ", handle: "@ \u00B7 ", friends: "0", servers: "\u2014",
                 bio: "\u2014", message: "\u2014", created: "", last_seen: ""},
            ];
        }
        function test_detail_texts(data) {
            const v = createTemporaryObject(detail_c, root, {detail: data.record});
            compare(Tree.find(v, "AdminDetailStatus").text, data.status);
            compare(Tree.find(v, "AdminDetailHandle").text, data.handle);
            compare(Tree.find(v, "AdminDetailFriends").text, data.friends);
            compare(Tree.find(v, "AdminDetailServers").text, data.servers);
            compare(Tree.find(v, "AdminDetailBio").text, data.bio);
            compare(Tree.find(v, "AdminDetailStatusMessage").text, data.message);
            compare(Tree.find(v, "AdminDetailCreated").text, data.created);
            compare(Tree.find(v, "AdminDetailLastSeen").text, data.last_seen);
            compare(Tree.find(v, "AdminDetailName").text, data.record ? data.record.display_name : "");
        }

        function test_long_name_stays_on_one_line_and_bio_wraps() {
            const v = createTemporaryObject(detail_c, root, {window_width: 600, window_height: 500,
                detail: {display_name: "N".repeat(120), bio: "word ".repeat(120)}});
            const name = Tree.find(v, "AdminDetailName");
            compare(name.lineCount, 1);
            verify(!name.truncated);
            verify(Tree.find(v, "AdminDetailBio").lineCount > 1);
        }

        function test_close_and_backdrop_ask_once_each_the_panel_does_not() {
            const v = createTemporaryObject(detail_c, root, {window_width: 1400, window_height: 900, detail: {present: true}});
            const asked = spy_c.createObject(v, {target: v, signalName: "admin_close_user_detail"});
            const closed = spy_c.createObject(v, {target: v, signalName: "close"});
            mouseClick(Tree.find(v, "AdminDetailCloseButton"));
            compare(closed.count, 1);
            compare(asked.count, 1);
            mouseClick(Tree.find(v, "AdminDetailPanel"), 100, 400);  // the panel's empty part
            compare(asked.count, 1);
            mouseClick(v, 40, 300);  // the dimmed area left of the panel
            compare(asked.count, 2);
            compare(closed.count, 1);
        }

        function test_only_the_corners_follow_the_scale() {
            UiScale.scale = 2.0;
            const v = createTemporaryObject(detail_c, root, {window_width: 1400, window_height: 900});
            compare(Tree.find(v, "AdminDetailPanel").radius, 16);
            compare(Tree.find(Tree.find(v, "AdminDetailCloseButton"), "OutlineButtonFace").radius, 8);
            compare(Tree.find(v, "AdminDetailTitle").font.pixelSize, 15);
            compare(Tree.find(v, "AdminDetailPanel").width, 360);
            compare(Tree.find(v, "AdminDetailCloseButton").height, 26);
        }

        // The buttons a row shows, in strip order.
        function strip(item) {
            const names = [];
            const flow = Tree.find(item, "AdminUserActions");
            for (let i = 0; i < flow.children.length; ++i) {
                const c = flow.children[i];
                if (c.visible && c.objectName.length > 0) names.push(c.objectName);
            }
            return names;
        }

        function test_row_strip_data() {
            const bans = ["Ban1hButton", "Ban24hButton", "Ban7dButton", "BanCustomDaysButton", "PermaBanButton"];
            const mutes = ["AdminMute1hButton", "AdminMute24hButton", "AdminMute7dButton", "AdminMuteCustomButton"];
            const ranks = ["RankUserButton", "RankModButton", "RankAdminButton"];
            return [
                {tag: "admin viewer", admin: true, banned: false, muted: false, locked: false, shown: ranks.concat(bans, mutes)},
                {tag: "moderator viewer", admin: false, banned: false, muted: false, locked: false, shown: bans.concat(mutes)},
                {tag: "banned and muted", admin: true, banned: true, muted: true, locked: false,
                 shown: ranks.concat(["UnbanButton", "AdminUnmuteButton"])},
                {tag: "locked", admin: true, banned: true, muted: false, locked: true, shown: ["RankLockedCaption"]},
            ];
        }
        function test_row_strip(data) {
            const row = createTemporaryObject(row_c, root, {can_set_rank: data.admin, banned: data.banned, muted: data.muted,
                                                            rank_locked: data.locked});
            compare(strip(row), data.shown);
        }

        function test_row_buttons_send_the_current_record() {
            const row = createTemporaryObject(row_c, root, {can_set_rank: true});
            const sent = [];
            row.set_role.connect((id, role) => sent.push(["role", id, role]));
            row.ban_for.connect((id, hours) => sent.push(["ban", id, hours]));
            row.mute_for.connect((id, hours) => sent.push(["mute", id, hours]));
            row.ban_custom.connect((id) => sent.push(["ban_custom", id]));
            row.mute_custom.connect((id) => sent.push(["mute_custom", id]));
            row.unban.connect((id) => sent.push(["unban", id]));
            row.unmute.connect((id) => sent.push(["unmute", id]));
            const opened = spy_c.createObject(row, {target: row, signalName: "clicked"});
            // The list hands the row another record: the buttons act on the new one.
            row.user_id = "u2";
            for (const name of ["RankModButton", "Ban7dButton", "PermaBanButton", "BanCustomDaysButton", "AdminMute1hButton",
                                "AdminMuteCustomButton"])
                mouseClick(Tree.find(row, name));
            row.banned = true;
            row.muted = true;
            waitForItemPolished(Tree.find(row, "AdminUserActions"));
            mouseClick(Tree.find(row, "UnbanButton"));
            mouseClick(Tree.find(row, "AdminUnmuteButton"));
            compare(sent, [["role", "u2", "moderator"], ["ban", "u2", 168], ["ban", "u2", 0], ["ban_custom", "u2"],
                           ["mute", "u2", 1], ["mute_custom", "u2"], ["unban", "u2"], ["unmute", "u2"]]);
            // No button opens the detail; the row's texts do.
            compare(opened.count, 0);
            mouseClick(Tree.find(row, "AdminUserStatus"));
            compare(opened.count, 1);
        }

        function test_row_texts_are_plain() {
            const row = createTemporaryObject(row_c, root, {display_name: "<i>Ann</i>", badge: "STAFF", status: "admin \u00B7 muted"});
            compare(Tree.find(row, "AdminUserName").text, "<i>Ann</i> (@ann)");
            compare(Tree.find(row, "AdminUserName").textFormat, Text.PlainText);
            verify(Tree.find(row, "AdminUserBadge").visible);
            row.badge = "";
            verify(!Tree.find(row, "AdminUserBadge").visible);
        }

        // Which slots the drawer shows, by the record's flags and the rank lock.
        function slots(v) {
            return ["DetailBanRow", "DetailUnbanSlot", "DetailMuteRow", "DetailUnmuteSlot", "DetailRankLocked"]
                .filter((name) => Tree.find(v, name).visible);
        }

        function test_detail_slots_data() {
            return [
                {tag: "neither", banned: false, muted: false, locked: false, shown: ["DetailBanRow", "DetailMuteRow"]},
                {tag: "banned and muted", banned: true, muted: true, locked: false, shown: ["DetailUnbanSlot", "DetailUnmuteSlot"]},
                {tag: "muted", banned: false, muted: true, locked: false, shown: ["DetailBanRow", "DetailUnmuteSlot"]},
                {tag: "locked", banned: true, muted: false, locked: true, shown: ["DetailRankLocked"]},
            ];
        }
        function test_detail_slots(data) {
            const v = createTemporaryObject(detail_c, root, {detail: {present: true, banned: data.banned, muted: data.muted},
                                                             rank_locked: data.locked});
            compare(slots(v), data.shown);
        }

        function test_detail_actions_send_the_shown_user() {
            const v = createTemporaryObject(detail_c, root, {detail: {present: true, user_id: "u1", username: "ann"}});
            const sent = [];
            v.ban_for.connect((id, hours) => sent.push(["ban", id, hours]));
            v.mute_for.connect((id, hours) => sent.push(["mute", id, hours]));
            v.ban_custom.connect((id) => sent.push(["ban_custom", id]));
            v.mute_custom.connect((id) => sent.push(["mute_custom", id]));
            v.unban.connect((id) => sent.push(["unban", id]));
            v.unmute.connect((id) => sent.push(["unmute", id]));
            const closes = spy_c.createObject(v, {target: v, signalName: "admin_close_user_detail"});
            // Another user's record arrives while the drawer is open.
            v.detail = {present: true, user_id: "u2", username: "bob"};
            for (const name of ["DetailBan7dButton", "DetailBanCustomButton", "DetailPermaButton", "DetailMute24hButton",
                                "DetailMuteCustomButton"])
                mouseClick(Tree.find(v, name));
            v.detail = {present: true, user_id: "u2", username: "bob", banned: true, muted: true};
            waitForItemPolished(Tree.find(v, "AdminDetailActions"));
            mouseClick(Tree.find(v, "DetailUnbanButton"));
            mouseClick(Tree.find(v, "DetailUnmuteButton"));
            compare(sent, [["ban", "u2", 168], ["ban_custom", "u2"], ["ban", "u2", 0], ["mute", "u2", 24], ["mute_custom", "u2"],
                           ["unban", "u2"], ["unmute", "u2"]]);
            compare(closes.count, 0);
            compare(Tree.find(v, "DetailPermaButton").accessible_name, "Ban permanently \u2014 @bob");
        }
    }
}
