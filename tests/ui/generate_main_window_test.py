#!/usr/bin/env python3
"""The window interface's generator: it writes the real table, and it refuses a name that only
counts its thing (a reader of the QML could not tell what it does).

usage: generate_main_window_test.py GENERATOR TABLE
"""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

GENERATOR = TABLE = None

GOOD = """window from UiSnapshot
property toast_text text
callback stop_editing() -> ComposerMsg msg::StopEditing{}
"""


def run(table_text):
    with tempfile.TemporaryDirectory() as folder:
        table = Path(folder) / 'table.txt'
        table.write_text(table_text, encoding='utf-8')
        return subprocess.run([sys.executable, GENERATOR, str(table), folder], capture_output=True, text=True)


class Generator(unittest.TestCase):
    def test_the_shipped_table_is_written(self):
        with tempfile.TemporaryDirectory() as folder:
            done = subprocess.run([sys.executable, GENERATOR, TABLE, folder], capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertTrue(any(Path(folder).iterdir()))

    def test_a_table_of_meaningful_names_is_written(self):
        done = run(GOOD)
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_numbered_names_are_refused(self):
        cases = [
            'property auth_input1_text text twoway',
            'property conversation_spare_flag1 bool',
            'callback main_view_action3() -> ComposerMsg msg::StopEditing{}',
            'callback call_view_action3_2() -> CallMsg msg::CallViewAction3{}',
            'callback set_member_panel_tab_0() -> PanelMsg msg::SetMemberPanelTab{0}',
            'callback server_settings_pair_action(string id, string name) -> SettingsMsg msg::ServerSettingsPairAction{id, name}',
            'row FriendItem key=id id:text label2:text',
        ]
        for line in cases:
            with self.subTest(line=line):
                done = run(GOOD + line + '\n')
                self.assertNotEqual(done.returncode, 0)
                self.assertIn('says what it does', done.stderr)
                self.assertIn(line.split()[1].split('(')[0] if not line.startswith('row') else 'label2', done.stderr)

    def test_a_digit_inside_a_word_is_a_name(self):
        done = run(GOOD + 'callback toggle_e2ee_padding() -> SettingsMsg msg::ToggleE2eePadding{}\n')
        self.assertEqual(done.returncode, 0, done.stderr)


if __name__ == '__main__':
    GENERATOR, TABLE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
