#!/usr/bin/env python3
"""Writes the main window's C++ interface from its one table (main_window_interface.txt).

Out of one table come the row structs with their roles, the QObject with every property (a getter,
a setter that compares before it emits, a change signal), one long-lived list model per model
property, and every callback slot with the message its sender posts. Run by the build; the output
is never edited by hand.

Usage: generate_main_window.py TABLE OUT_DIR
"""
import re
import sys
from pathlib import Path

CXX = {'text': 'QString', 'bool': 'bool', 'int': 'int', 'real': 'double', 'color': 'QColor', 'image': 'QString'}
ARG = {'string': 'const QString&', 'int': 'int', 'real': 'double', 'bool': 'bool'}


def fail(msg):
    sys.exit(f'generate_main_window: {msg}')


# A reader of the QML cannot tell what `main_view_action3()` does; a word that ends in a number
# (action3, input1, flag2, tab_0) or a placeholder word only counts things.
NUMBERED = re.compile(r'(^|_)([a-z]*\d+|pair_action)(_|$)')


def is_numbered(name):
    return NUMBERED.search(name) is not None


def parse(path):
    props, callbacks, rows, areas = [], [], [], []
    window = {'name': None, 'cls': 'MainWindow', 'snapshot': None}  # what the window's own properties copy
    section = None  # entries before the first area line are the window's own
    for n, raw in enumerate(Path(path).read_text(encoding='utf-8').splitlines(), 1):
        line = raw.split('  # ')[0].rstrip()
        if not line or line.startswith('#'):
            continue
        kind, _, rest = line.partition(' ')
        if kind == 'window':
            parts = rest.split()
            if len(parts) != 2 or parts[0] != 'from' or section is not None:
                fail(f'line {n}: "window from SNAPSHOT" comes before the first area')
            window['snapshot'] = parts[1]
        elif kind == 'area':
            parts = rest.split()
            if len(parts) not in (2, 4) or (len(parts) == 4 and parts[2] != 'from'):
                fail(f'line {n}: bad area')
            section = {'name': parts[0], 'cls': parts[1], 'snapshot': parts[3] if len(parts) == 4 else None}
            if any(a['name'] == section['name'] or a['cls'] == section['cls'] for a in areas):
                fail(f'line {n}: area {section["name"]} named twice')
            areas.append(section)
        elif kind == 'property':
            parts = rest.split()
            p = {'name': parts[0], 'type': parts[1], 'twoway': 'twoway' in parts[2:], 'default': None, 'row': None,
                 'area': section, 'from': None}
            extra = [x for x in parts[2:] if x != 'twoway']
            if 'from' in extra:
                at = extra.index('from')
                if at + 1 >= len(extra):
                    fail(f'line {n}: "from" without a field')
                p['from'] = extra[at + 1]
                del extra[at:at + 2]
                if (section or window)['snapshot'] is None:
                    fail(f'line {n}: {p["name"]} names a field, and its area no snapshot')
                if p['type'] not in ('text', 'bool', 'int', 'real'):
                    fail(f'line {n}: only text, bool, int and real properties copy a field')
            if p['type'] == 'model':
                p['row'] = extra[0]
                p['model'] = extra[1] if len(extra) > 1 else None
            elif extra:
                p['default'] = ' '.join(extra)
            props.append(p)
        elif kind == 'callback':
            m = re.match(r'(\w+)\((.*?)\)\s*(?:(edits|clears) (\w+)\s*)?->\s*(.*)$', rest)
            if not m:
                fail(f'line {n}: bad callback')
            args = []
            for a in filter(None, (x.strip() for x in m.group(2).split(','))):
                t, name = a.split()
                args.append((t, name))
            target = m.group(5).strip()
            cb = {'name': m.group(1), 'args': args, 'edits': m.group(4), 'clears': m.group(3) == 'clears',
                  'waits': None, 'area': None, 'expr': None, 'owner': section}
            if target.startswith('waits '):
                if cb['clears']:
                    fail(f'line {n}: a callback that clears a text needs its message')
                cb['waits'] = target.split()[1]
            else:
                area, _, expr = target.partition(' ')
                cb['area'], cb['expr'] = area, expr.strip()
                cb['type'] = expr.split('{')[0].strip()
            callbacks.append(cb)
        elif kind == 'row':
            parts = rest.split()
            r = {'name': parts[0], 'key': None, 'fields': []}
            for f in parts[1:]:
                if f.startswith('key='):
                    r['key'] = f[4:]
                    continue
                fname, ftype = f.split(':', 1)
                image_key = None
                m = re.match(r'image\((\w+)\)', ftype)
                if m:
                    ftype, image_key = 'image', m.group(1)
                r['fields'].append({'name': fname, 'type': ftype, 'image_key': image_key})
            rows.append(r)
        else:
            fail(f'line {n}: unknown entry {kind}')
    names = [a['name'] for a in areas] + [p['name'] for p in props] + [c['name'] for c in callbacks]
    twice = {x for x in names if names.count(x) > 1}
    if twice:
        fail(f'named twice: {", ".join(sorted(twice))}')
    numbered = [x for x in names + [f['name'] for r in rows for f in r['fields']] if is_numbered(x)]
    if numbered:
        fail(f'a name says what it does, not which one it is: {", ".join(numbered)}')
    return props, callbacks, rows, areas, window


def default_value(p):
    t, d = p['type'], p['default']
    if d is None:
        return {'text': '', 'bool': 'false', 'int': '0', 'real': '0.0', 'color': 'QColor(0, 0, 0)',
                'image': '', 'card': ''}[t]
    if t == 'text':
        return f'QStringLiteral({d})'
    if t == 'color':
        return f'QColor(QStringLiteral("{d}"))'
    return d


def row_header(rows):
    names = {r['name'] for r in rows}
    out = ['#pragma once', '// Generated from main_window_interface.txt: the row types of the main window\'s list models.',
           '#include <QColor>', '#include <QHash>', '#include <QList>', '#include <QString>', '#include <QVariant>', '',
           'namespace quorvane::ui {', '']
    for r in rows:
        out.append(f'struct {r["name"]} {{')
        for f in r['fields']:
            t = f['type']
            if t in names:
                out.append(f'    QList<{t}> {f["name"]};')
            else:
                init = {'bool': ' = false', 'int': ' = 0', 'real': ' = 0.0'}.get(t, '')
                out.append(f'    {CXX[t]} {f["name"]}{init};')
        out.append(f'    bool operator==(const {r["name"]}&) const = default;')
        out.append('};')
        out.append('')
    out.append('template <class Row>\nstruct RowTraits;\n')
    for r in rows:
        n = r['name']
        key = r['key']
        out.append(f'template <>\nstruct RowTraits<{n}> {{')
        out.append(f'    static constexpr int field_count = {len(r["fields"])};')
        out.append('    static QHash<int, QByteArray> role_names();')
        out.append(f'    static QVariant value(const {n}& row, int field);')
        out.append(f'    static QVariantMap to_map(const {n}& row);')
        if key:
            kf = next(f for f in r['fields'] if f['name'] == key)
            expr = f'QString::number(row.{key})' if kf['type'] == 'int' else f'row.{key}'
            out.append(f'    static QString key(const {n}& row) {{ return {expr}; }}')
        imgs = [f for f in r['fields'] if f['image_key']]
        out.append('    //! Puts each image field\'s picture (a provider URL, or "") from its key field.')
        out.append('    template <class Lookup>')
        out.append(f'    static void fill_images([[maybe_unused]] {n}& row, [[maybe_unused]] Lookup&& lookup) {{')
        for f in imgs:
            out.append(f'        row.{f["name"]} = lookup(row.{f["image_key"]});')
        out.append('    }')
        out.append('};')
        out.append('')
    out.append('}  // namespace quorvane::ui')
    return '\n'.join(out) + '\n'


def row_source(rows):
    names = {r['name'] for r in rows}
    out = ['// Generated from main_window_interface.txt.', '#include "ui/window/main_window_rows.hpp"', '',
           'namespace quorvane::ui {', '', 'namespace {',
           'template <class Row>', 'QVariantList list_value(const QList<Row>& rows) {',
           '    QVariantList out;', '    out.reserve(rows.size());',
           '    for (const auto& r : rows) out.push_back(RowTraits<Row>::to_map(r));', '    return out;', '}',
           '}  // namespace', '']
    for r in rows:
        n = r['name']
        out.append(f'QHash<int, QByteArray> RowTraits<{n}>::role_names() {{')
        out.append('    return {')
        for i, f in enumerate(r['fields']):
            out.append(f'        {{Qt::UserRole + {i}, QByteArrayLiteral("{f["name"]}")}},')
        out.append('    };\n}\n')
        out.append(f'QVariant RowTraits<{n}>::value(const {n}& row, int field) {{')
        out.append('    switch (field) {')
        for i, f in enumerate(r['fields']):
            v = f'list_value(row.{f["name"]})' if f['type'] in names else f'QVariant::fromValue(row.{f["name"]})'
            out.append(f'        case {i}: return {v};')
        out.append('        default: return {};')
        out.append('    }\n}\n')
        out.append(f'QVariantMap RowTraits<{n}>::to_map(const {n}& row) {{')
        out.append('    QVariantMap map;')
        for i, f in enumerate(r['fields']):
            out.append(f'    map.insert(QStringLiteral("{f["name"]}"), value(row, {i}));')
        out.append('    return map;\n}\n')
    out.append('}  // namespace quorvane::ui')
    return '\n'.join(out) + '\n'


def model_type(p):
    if p['model']:
        return p['model']
    return 'StringListModel' if p['row'] == 'string' else f'RowModel<{p["row"]}>'


def model_header(cls):
    """The header of a model class of its own: its name in snake case, beside the list model."""
    return 'ui/window/' + re.sub(r'(?<!^)(?=[A-Z])', '_', cls).lower() + '.hpp'


def owner_of(p):
    """The C++ expression, inside an area's or the window's member function, that reaches p's object."""
    return p['area']['name'] + '_' if p['area'] else None


def member_lines(items, cls):
    """Q_PROPERTY lines, public accessors, invokables, signals and members of one class's properties."""
    decl, public, signals, private = [], [], [], []
    for p in items:
        n = p['name']
        if p['type'] == 'model':
            decl.append(f'    Q_PROPERTY(QAbstractItemModel* {n} READ {n} CONSTANT)')
            public.append(f'    QAbstractItemModel* {n}() {{ return &{n}_; }}')
            public.append(f'    {model_type(p)}& {n}_model() {{ return {n}_; }}')
            private.append(f'    {model_type(p)} {n}_;')
            continue
        if p['type'] == 'card':
            decl.append(f'    Q_PROPERTY(QVariantMap {n} READ {n} NOTIFY {n}_changed)')
            public.append(f'    QVariantMap {n}() const {{ return RowTraits<AdminUserCard>::to_map({n}_); }}')
            public.append(f'    const AdminUserCard& {n}_card() const {{ return {n}_; }}')
            public.append(f'    void write_{n}(const AdminUserCard& v) {{ if ({n}_ == v) return; {n}_ = v; emit {n}_changed(); }}')
            private.append(f'    AdminUserCard {n}_;')
        else:
            t = CXX[p['type']]
            ref = f'const {t}&' if t in ('QString', 'QColor') else t
            decl.append(f'    Q_PROPERTY({t} {n} READ {n} NOTIFY {n}_changed)')
            public.append(f'    {t} {n}() const {{ return {n}_; }}')
            public.append(f'    void write_{n}({ref} v) {{ if ({n}_ == v) return; {n}_ = v; emit {n}_changed(); }}')
            d = default_value(p)
            private.append(f'    {t} {n}_' + (f'{{{d}}};' if d else '{};'))
        signals.append(f'    void {n}_changed();')
    return decl, public, signals, private


def callback_decls(cbs):
    out = []
    for cb in cbs:
        args = ', '.join(f'{ARG[t]} {n}' for t, n in cb['args'])
        out.append(f'    Q_INVOKABLE void {cb["name"]}({args});')
    return out


def window_header(props, callbacks, rows, areas):
    twoway = [p for p in props if p['twoway']]
    out = ['#pragma once',
           '// Generated from main_window_interface.txt: the main window\'s areas, with their properties, models and',
           '// callbacks.',
           '#include <QAbstractItemModel>', '#include <QColor>', '#include <QObject>', '#include <QString>',
           '#include <QVariantList>', '#include <QVariantMap>', '#include <QtQml/qqmlregistration.h>', '',
           '#include <array>', '#include <cstdint>', '#include <optional>', '#include <vector>', '',
           '#include "runtime/sender.hpp"', '#include "ui/window/list_model.hpp"',
           '#include "ui/window/main_window_rows.hpp"', '#include "ui/window/two_way_guard.hpp"']
    out += sorted({f'#include "{model_header(p["model"])}"' for p in props if p['type'] == 'model' and p['model']})
    out += ['',
           '// Only the callbacks build messages: the files that show the window need not parse them all.',
           'namespace quorvane {', 'struct StateMsg;', '}  // namespace quorvane', '',
           'namespace quorvane::ui {', '',
           '//! The two-way texts: properties that an input writes at once and the state writes back.',
           'enum class TwoWay : std::uint8_t {']
    for p in twoway:
        out.append(f'    {p["name"]},')
    out.append('};')
    out.append(f'inline constexpr std::size_t two_way_count = {len(twoway)};')
    out.append('using TwoWayTexts = std::array<std::optional<std::string>, two_way_count>;')
    out.append('using TwoWayMarks = std::array<EditMark, two_way_count>;')
    out.append('')
    out.append('//! The two-way texts that one message edits, with the text it carries; empty for other messages.')
    out.append('struct TextEdit { std::vector<TwoWay> fields; std::string_view text; };')
    out.append('std::optional<TextEdit> text_edit_of(const StateMsg& msg);')
    out.append('')
    out.append('//! One callback of the window: its name and whether its message exists yet.')
    out.append('struct CallbackInfo { const char* name; const char* message; bool wired; };')
    out.append(f'extern const std::array<CallbackInfo, {len(callbacks)}> callback_table;')
    out.append('')
    out.append('class MainWindow;')
    out.append('')
    for a in areas:
        items = [p for p in props if p['area'] is a]
        decl, public, signals, private = member_lines(items, a['cls'])
        out.append(f'//! The {a["name"].replace("_", " ")} area of the main window: a constant property of it, named "{a["name"]}".')
        out.append(f'class {a["cls"]} : public QObject {{')
        out.append('    Q_OBJECT')
        out.append('    QML_ELEMENT')
        out.append('    QML_UNCREATABLE("an area of the main window")')
        out += decl
        out.append('')
        out.append('public:')
        out.append('    //! Without a window (a stand-in of the tests) the callbacks post nothing and emit `called`.')
        out.append(f'    explicit {a["cls"]}(MainWindow* window, QObject* parent = nullptr) : QObject(parent), window_(window) {{}}')
        out.append('')
        out += public
        out.append('')
        out += callback_decls([c for c in callbacks if c['owner'] is a])
        out.append('')
        out.append('signals:')
        out += signals
        out.append('    void called(const QString& name, const QVariantList& args);')
        out.append('')
        out.append('private:')
        out.append('    MainWindow* window_;')
        out += private
        out.append('};')
        out.append('')
    own = [p for p in props if p['area'] is None]
    decl, public, signals, private = member_lines(own, 'MainWindow')
    out.append('class MainWindow : public QObject {')
    out.append('    Q_OBJECT')
    out.append('    QML_ELEMENT')
    out.append('    QML_UNCREATABLE("the window interface is made by the program")')
    for a in areas:
        out.append(f'    Q_PROPERTY(quorvane::ui::{a["cls"]}* {a["name"]} READ {a["name"]} CONSTANT)')
    out += decl
    out.append('')
    out.append('public:')
    out.append('    explicit MainWindow(runtime::Sender<StateMsg> tx, QObject* parent = nullptr);')
    out.append('    ~MainWindow() override;')
    out.append('')
    for a in areas:
        out.append(f'    {a["cls"]}* {a["name"]}() {{ return &{a["name"]}_; }}')
    out += public
    out.append('')
    out.append('    //! Writes a two-way text from a snapshot unless the user typed past it (see TwoWayGuard).')
    out.append('    void write_two_way(TwoWay field, const QString& text, const EditMark& mark);')
    out.append('    const TwoWayGuard& two_way_guard() const { return guard_; }')
    out.append('')
    out += callback_decls([c for c in callbacks if c['owner'] is None])
    out.append('')
    out.append('signals:')
    out += signals
    out.append('')
    out.append('private:')
    for a in areas:
        out.append(f'    friend class {a["cls"]};')
    out.append('    void post(StateMsg msg);')
    out.append('    runtime::Sender<StateMsg> tx_;')
    out.append(f'    TwoWayGuard guard_{{two_way_count}};')
    for a in areas:
        out.append(f'    {a["cls"]} {a["name"]}_{{this}};')
    out += private
    out.append('};')
    out.append('')
    out.append('}  // namespace quorvane::ui')
    return '\n'.join(out) + '\n'


def window_source(props, callbacks, areas):
    twoway = {p['name'] for p in props if p['twoway']}
    by_name = {p['name']: p for p in props}
    by_type = {}
    clearing = set()  # the messages whose edit empties their texts
    for cb in callbacks:
        if cb['edits']:
            if cb['edits'] not in twoway:
                fail(f'{cb["name"]} edits {cb["edits"]}, which is not a two-way text')
            if cb['waits'] is None:
                key = (cb['area'], cb['type'])
                by_type.setdefault(key, [])
                if cb['edits'] not in by_type[key]:
                    by_type[key].append(cb['edits'])
                if cb['clears']:
                    clearing.add(key)
    out = ['// Generated from main_window_interface.txt.', '#include "ui/window/main_window.hpp"', '',
           '#include <algorithm>', '', '#include "state/msg/state_msg.hpp"', '',
           'namespace quorvane::ui {', '', 'namespace {',
           '[[maybe_unused]] std::uint8_t narrow(int v) { return static_cast<std::uint8_t>(v); }',
           '// A ban or mute length: a count of hours above 0, else none (without end).',
           '[[maybe_unused]] std::optional<std::uint32_t> hours_if_positive(int hours) {',
           '    if (hours <= 0) return std::nullopt;',
           '    return static_cast<std::uint32_t>(hours);',
           '}',
           '}  // namespace', '',
           'MainWindow::MainWindow(AppSender tx, QObject* parent) : QObject(parent), tx_(std::move(tx)) {}', '',
           'MainWindow::~MainWindow() = default;', '',
           'void MainWindow::post(StateMsg msg) {',
           '    tx_.send(std::move(msg));  // dropped without a word once the loop has ended', '}', '',
           'void MainWindow::write_two_way(TwoWay field, const QString& text, const EditMark& mark) {',
           '    if (!guard_.accept(static_cast<std::size_t>(field), mark)) return;',
           '    switch (field) {']
    for p in props:
        if p['twoway']:
            where = owner_of(p)
            target = f'{where}.write_{p["name"]}' if where else f'write_{p["name"]}'
            out.append(f'        case TwoWay::{p["name"]}: {target}(text); break;')
    out.append('    }\n}\n')
    out.append('std::optional<TextEdit> text_edit_of(const StateMsg& msg) {')
    for (area, typ), fields in by_type.items():
        fl = ', '.join(f'TwoWay::{f}' for f in fields)
        out.append(f'    if (const auto* a = std::get_if<{area}>(&msg)) {{')
        if (area, typ) in clearing:
            out.append(f'        if (std::holds_alternative<{typ}>(*a)) return TextEdit{{{{{fl}}}, {{}}}};')
        else:
            out.append(f'        if (const auto* m = std::get_if<{typ}>(a)) return TextEdit{{{{{fl}}}, m->text}};')
        out.append('    }')
    out.append('    return std::nullopt;\n}\n')
    out.append(f'const std::array<CallbackInfo, {len(callbacks)}> callback_table{{{{')
    for cb in callbacks:
        msgname = cb['waits'] or cb['type'].replace('msg::', '')
        out.append(f'    {{"{cb["name"]}", "{msgname}", {"false" if cb["waits"] else "true"}}},')
    out.append('}};\n')
    for cb in callbacks:
        owner = cb['owner']
        cls = owner['cls'] if owner else 'MainWindow'
        win = 'window_->' if owner else ''
        args = ', '.join(f'{ARG[t]} {n}_in' for t, n in cb['args'])
        out.append(f'void {cls}::{cb["name"]}({args}) {{')
        if owner:
            values = ', '.join(f'QVariant({n}_in)' for t, n in cb['args'])
            out.append('    if (window_ == nullptr) {')
            out.append(f'        emit called(QStringLiteral("{cb["name"]}"), QVariantList{{{values}}});')
            out.append('        return;')
            out.append('    }')
        if cb['waits']:
            for t, n in cb['args']:
                out.append(f'    (void){n}_in;')
            out.append(f'    // {cb["waits"]} is posted once its area exists.')
            out.append('}\n')
            continue
        for t, n in cb['args']:
            if t == 'string':
                out.append(f'    [[maybe_unused]] std::string {n} = {n}_in.toStdString();')
            else:
                out.append(f'    [[maybe_unused]] auto {n} = {n}_in;')
        if cb['edits']:
            edited = by_name[cb['edits']]
            where = owner_of(edited)
            target = f'{win}{where}.write_{cb["edits"]}' if where else f'{win}write_{cb["edits"]}'
            if cb['clears']:
                out.append(f'    {target}(QString());')
            else:
                text_arg = next(n for t, n in cb['args'] if t == 'string')
                out.append(f'    {target}({text_arg}_in);')
            for f in by_type[(cb['area'], cb['type'])]:
                out.append(f'    {win}guard_.sent(static_cast<std::size_t>(TwoWay::{f}));')
        out.append(f'    {win}post(StateMsg{{{cb["area"]}{{{cb["expr"]}}}}});')
        out.append('}\n')
    out.append('}  // namespace quorvane::ui')
    return '\n'.join(out) + '\n'


SHOWN = {'text': 'shown_text', 'bool': '', 'int': 'static_cast<int>', 'real': 'static_cast<double>'}


def copied(props, areas, window):
    """Each object with fields to copy: the window itself, then the areas."""
    out = []
    for a in [window] + areas:
        fields = [p for p in props if p['area'] is (a if a is not window else None) and p['from']]
        if a['snapshot'] and fields:
            out.append((a, fields))
    return out


def copies_header(props, areas, window):
    out = ['#pragma once',
           '// Generated from main_window_interface.txt: the properties that show a snapshot field as it is.',
           '#include "ui/bridge/snapshot.hpp"', '#include "ui/window/main_window.hpp"', '',
           'namespace quorvane::ui {', '']
    for a, _ in copied(props, areas, window):
        what = f'{a["name"].replace("_", " ")} properties' if a['name'] else "window's own properties"
        out.append(f'//! Writes the {what} that copy a field of the snapshot.')
        out.append(f'void copy_fields({a["cls"]}& area, const {a["snapshot"]}& s);')
    out.append('')
    out.append('}  // namespace quorvane::ui')
    return '\n'.join(out) + '\n'


def copies_source(props, areas, window):
    out = ['// Generated from main_window_interface.txt.', '#include "ui/window/main_window_copies.hpp"', '',
           'namespace quorvane::ui {', '', 'namespace {',
           '[[maybe_unused]] QString shown_text(const std::string& s) {',
           '    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));', '}',
           '[[maybe_unused]] QString shown_text(const std::optional<std::string>& s) { return s ? shown_text(*s) : QString(); }',
           '}  // namespace', '']
    for a, fields in copied(props, areas, window):
        out.append(f'void copy_fields({a["cls"]}& area, const {a["snapshot"]}& s) {{')
        for p in fields:
            value = f's.{p["from"]}'
            out.append(f'    area.write_{p["name"]}({SHOWN[p["type"]]}({value}));' if SHOWN[p['type']]
                       else f'    area.write_{p["name"]}({value});')
        out.append('}\n')
    out.append('}  // namespace quorvane::ui')
    return '\n'.join(out) + '\n'


def stand_ins_header(props, areas):
    """Test doubles of the areas, for the component tests: every property also writable from QML."""
    out = ['#pragma once',
           '// Generated from main_window_interface.txt: each area with every property writable, for tests that',
           '// feed a screen plain values. Its callbacks post nothing; each one emits `called` with its name.',
           '#include <QPointer>', '#include <QtQml/qqml.h>', '', '#include "ui/window/main_window.hpp"', '',
           'namespace quorvane::ui {', '']
    for a in areas:
        name = a['cls'].removesuffix('Area') + 'StandIn'
        items = [p for p in props if p['area'] is a]
        out.append(f'class {name} : public {a["cls"]} {{')
        out.append('    Q_OBJECT')
        for p in items:
            n = p['name']
            if p['type'] == 'model':
                out.append(f'    Q_PROPERTY(QAbstractItemModel* {n} READ {n}_shown WRITE set_{n} NOTIFY {n}_replaced)')
            elif p['type'] == 'card':
                out.append(f'    Q_PROPERTY(QVariantMap {n} READ {n}_shown WRITE set_{n} NOTIFY {n}_replaced)')
            else:
                t = CXX[p['type']]
                out.append(f'    Q_PROPERTY({t} {n} READ {n} WRITE write_{n} NOTIFY {n}_changed)')
        out.append('')
        out.append('public:')
        out.append(f'    explicit {name}(QObject* parent = nullptr) : {a["cls"]}(nullptr, parent) {{}}')
        for p in items:
            n = p['name']
            if p['type'] == 'model':
                out.append(f'    QAbstractItemModel* {n}_shown() {{ return {n}_in_ ? {n}_in_.data() : {a["cls"]}::{n}(); }}')
                out.append(f'    void set_{n}(QAbstractItemModel* m) {{ {n}_in_ = m; emit {n}_replaced(); }}')
            elif p['type'] == 'card':
                out.append(f'    QVariantMap {n}_shown() const {{ return {n}_in_; }}')
                out.append(f'    void set_{n}(const QVariantMap& m) {{ {n}_in_ = m; emit {n}_replaced(); }}')
        out.append('')
        out.append('signals:')
        for p in items:
            if p['type'] in ('model', 'card'):
                out.append(f'    void {p["name"]}_replaced();')
        out.append('')
        out.append('private:')
        for p in items:
            if p['type'] == 'model':
                out.append(f'    QPointer<QAbstractItemModel> {p["name"]}_in_;')
            elif p['type'] == 'card':
                out.append(f'    QVariantMap {p["name"]}_in_;')
        out.append('};')
        out.append('')
    out.append('//! Registers every stand-in as the QML type of its name in `uri` 1.0.')
    out.append('inline void register_stand_ins(const char* uri) {')
    for a in areas:
        name = a['cls'].removesuffix('Area') + 'StandIn'
        out.append(f'    qmlRegisterType<{name}>(uri, 1, 0, "{name}");')
    out.append('}')
    out.append('')
    out.append('}  // namespace quorvane::ui')
    return '\n'.join(out) + '\n'


def write(path, text):
    p = Path(path)
    if p.exists() and p.read_text(encoding='utf-8') == text:
        return  # unchanged: keep the time stamp so nothing rebuilds
    p.write_text(text, encoding='utf-8')


def main():
    table, out_dir = sys.argv[1], Path(sys.argv[2])
    props, callbacks, rows, areas, window = parse(table)
    out_dir.mkdir(parents=True, exist_ok=True)
    write(out_dir / 'main_window_rows.hpp', row_header(rows))
    write(out_dir / 'main_window_rows.cpp', row_source(rows))
    write(out_dir / 'main_window.hpp', window_header(props, callbacks, rows, areas))
    write(out_dir / 'main_window.cpp', window_source(props, callbacks, areas))
    write(out_dir / 'main_window_copies.hpp', copies_header(props, areas, window))
    write(out_dir / 'main_window_copies.cpp', copies_source(props, areas, window))
    write(out_dir / 'main_window_stand_ins.hpp', stand_ins_header(props, areas))


if __name__ == '__main__':
    main()
