import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The program's own open-file dialog in the real window: the composer's image button opens it in
// the home (no pictures folder there) with the images filter, a file chosen in it becomes the attachment, and a
// cancelled dialog attaches nothing.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "FileDialog"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }

        function init() { harness.restart(); }

        // Signs "writer" in and opens a new group with the friend "ada".
        function open_group() {
            harness.add_friends("writer", "ada");
            const w = ui.open(main_window, root);
            const b = harness.bridge;
            b.auth_username_edited("writer");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            b.home.toggle_group_create();
            b.home.group_name_changed("Pictures");
            b.home.toggle_group_member(harness.user_id("ada"));
            b.home.create_group();
            tryVerify(() => ui.shown("ConversationView"), 10000, "the group opens");
            tryCompare(b.conversation, "composer_enabled", true);
            return w;
        }

        // The first item below `item` (popups included: they sit in the window's overlay) that
        // `test_item` accepts.
        function find_where(item, test_item) {
            if (!item) return null;
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i];
                if (test_item(c)) return c;
                const deeper = find_where(c, test_item);
                if (deeper) return deeper;
            }
            return null;
        }
        function dialog_list(w) { return Tree.find(w.contentItem, "fileDialogListView"); }
        function shown_list(w) {
            const list = dialog_list(w);
            return list && list.visible && list.width > 0 ? list : null;
        }
        function file_row(w, name) {
            return find_where(shown_list(w), c => c.fileName === name && c.visible);
        }
        function button(w, label) {
            return find_where(w.contentItem, c => c.text === label && c.visible && "checkable" in c && c.width > 0);
        }

        function test_a_file_chosen_in_the_dialog_is_attached_and_a_cancelled_one_attaches_nothing() {
            const w = open_group();
            harness.use_file_dialog(w);
            // Without a pictures folder the dialog opens in the home, where the images filter
            // hides the files of other names.
            verify(harness.write_image_file("holiday.png", 40, 30, 0).length > 0);
            verify(harness.write_image_file("notes.txt", 40, 30, 0).length > 0);

            mouseClick(ui.part("AttachImageButton"));
            tryVerify(() => file_row(w, "holiday.png") !== null, 10000, "the dialog lists the picture");
            verify(file_row(w, "notes.txt") === null);
            harness.screenshot(w, "file-dialog-open");
            // Modal: the window behind takes no click while it is open.
            const input = ui.part("ComposerInput");
            mouseClick(input);
            verify(!input.activeFocus, "the composer took a click through the dialog");
            verify(shown_list(w) !== null, "a click beside the dialog closed it");
            mouseClick(file_row(w, "holiday.png"));
            mouseClick(button(w, "Open"));
            tryVerify(() => ui.shown("AttachmentBar"), 10000, "the chosen picture is attached");
            tryVerify(() => shown_list(w) === null, 5000, "the dialog closes");
            compare(harness.file_dialogs_shown(), 1);

            // Cancelled: the dialog closes and the attachment stays as it was.
            mouseClick(ui.part("AttachmentRemoveButton"));
            tryVerify(() => !ui.shown("AttachmentBar"));
            mouseClick(ui.part("AttachImageButton"));
            tryVerify(() => button(w, "Cancel") !== null && file_row(w, "holiday.png") !== null, 10000);
            mouseClick(button(w, "Cancel"));
            tryVerify(() => shown_list(w) === null, 5000, "the dialog closes");

            // The next dialog answers again; the cancelled one had attached nothing.
            mouseClick(ui.part("AttachImageButton"));
            tryVerify(() => file_row(w, "holiday.png") !== null, 10000);
            verify(!ui.shown("AttachmentBar") && !ui.shown("ComposerErrorLine"));
            mouseClick(file_row(w, "holiday.png"));
            mouseClick(button(w, "Open"));
            tryVerify(() => ui.shown("AttachmentBar"), 10000);
            compare(harness.file_dialogs_shown(), 3);
        }
    }
}
