import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// Another user's real program, a process of its own, killed with SIGKILL: nothing of it runs
// after, no leave and no sign-out go, the system closes its sockets. What this window shows of
// that member: online without a flicker while the program lives, offline at the backend's word.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        name: "KilledMember"
        when: windowShown

        // The loopback backend's offline grace (LoopbackBackend::Options::offline_grace): it tells
        // a user offline once their last realtime socket has been closed that long.
        readonly property int backend_grace: 3000

        function init() { harness.restart(); }
        function cleanup() {
            harness.kill_program("ben");
            harness.kill_program("cara");
        }

        function add(name) { harness.add_user(name, "secret-pass-1", name + "@example.org", true); }

        function row_of(panel, name) {
            for (const row of Tree.find_all(panel, "MemberRow"))
                if (row.name === name) return row;
            return null;
        }

        // `holds` stays true for `ms`, looked at every 50 ms: a single false look fails.
        function keeps(holds, ms, what) {
            const until = Date.now() + ms;
            while (Date.now() < until) {
                verify(holds(), what());
                wait(50);
            }
        }

        // Boss's Den, with Ben a member and a friend, and Cara a member. Ben and Cara sign in on
        // real programs of their own; boss's column and friends list show them online, and keep
        // showing them so while the programs live, past the backend's grace (the time a closed
        // socket would take to count). Ben's program is killed: his row turns grey within the
        // grace and 2 s, the friends list says "Offline", and Cara and boss himself stay online.
        function test_a_member_whose_real_program_is_killed_turns_offline_within_the_grace() {
            for (const name of ["boss", "ben", "cara"]) add(name);
            harness.befriend("boss", "ben");
            const server = harness.add_server("boss", "Den", "inv-den");
            harness.add_member(server, "ben");
            harness.add_member(server, "cara");
            const w = createTemporaryObject(main_window, root, {bridge: harness.bridge});
            const b = harness.bridge;
            tryCompare(b, "connection_status", "Connected to server", 10000);
            b.auth_username_edited("boss");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);

            const said = () => "\nben: " + harness.program_said("ben") + "\ncara: " + harness.program_said("cara");
            verify(harness.start_program("ben") && harness.start_program("cara"), said());
            tryVerify(() => harness.has_published_key("ben") && harness.has_published_key("cara"), 30000,
                      "the programs sign in" + said());
            tryVerify(() => harness.row_values(b.home.servers, "id").indexOf(server) >= 0, 10000, "the server is listed");
            b.home.select_server(server);
            tryCompare(b.home, "member_count", 3, 10000);
            const host = Tree.find(Tree.find(w.contentItem, "HomeView").item, "MemberPanelHost");
            tryVerify(() => host.item !== null, 10000);
            const loader = Tree.find(host.item, "MemberListPanel");
            tryVerify(() => loader.item !== null, 10000);
            const panel = loader.item;

            const online = () => harness.row_values(b.home.members_online, "name").sort().join();
            const ben_friend = () => harness.row_values(b.home.friends, "status_line")[0] || "";
            const ben_shown = () => row_of(panel, "ben") !== null && row_of(panel, "ben").online;
            const all_online = () => online() === "ben,boss,cara" && ben_shown() && ben_friend().startsWith("Online");
            const seen = () => "column " + online() + ", friends list \"" + ben_friend() + "\"";
            tryVerify(all_online, 20000, "both show online: " + seen() + said());
            keeps(all_online, backend_grace + 2000, () => "ben flickered while his program runs: " + seen());
            verify(harness.program_running("ben") && harness.program_running("cara"), said());

            harness.kill_program("ben");
            const killed_at = Date.now();
            tryVerify(() => online() === "boss,cara" && row_of(panel, "ben") !== null && !row_of(panel, "ben").online,
                      backend_grace + 2000, "ben turns offline in the column: " + seen());
            console.log("ben offline in the column " + (Date.now() - killed_at) + " ms after his program was killed");
            tryVerify(() => ben_friend().startsWith("Offline"), backend_grace + 2000 - (Date.now() - killed_at),
                      "the friends list says so: " + seen());
            compare(b.home.members_online_count, 2);
            compare(harness.row_values(b.home.members_offline, "name").join(), "ben");
            // The word is final while nothing newer comes; Cara, alive, and boss himself stay.
            keeps(() => online() === "boss,cara" && ben_friend().startsWith("Offline"), 1500, seen);
            verify(harness.program_running("cara"), said());
        }
    }
}
