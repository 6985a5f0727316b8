#!/usr/bin/env python3
"""Compile the dialog templates of lib/dialogs into the tables of
src/wingui/items/dlgtmpl.h.

Usage: dialog_tables.py OUT.cpp TEMPLATE.dlg...

The format is described in lib/dialogs/README.  Each template is read
whole and checked: statements and their arguments, the classes and the
style words each class takes, ids, sizes, and that the file's name is
"<id>-<name>.dlg" with the id of its DIALOG statement.  A malformed
template stops with "file:line: what is wrong" and status 1, and nothing
is written, so the build fails at the template rather than at run time.
Where controls lie against each other (overlaps, bounds, mnemonics, tab
order) is the lint test's to judge, over the compiled tables.
"""
import os
import re
import sys

# The style words, by the classes that take them.  Every class takes the
# window styles.
WINDOW_STYLES = {
    "WS_TABSTOP": 0x00010000,
    "WS_GROUP": 0x00020000,
    "WS_DISABLED": 0x08000000,
    "WS_VSCROLL": 0x00200000,
    "WS_HSCROLL": 0x00100000,
}
LIST_STYLES = {
    "LBS_NOTIFY": 0x0001,
    "LBS_SORT": 0x0002,
    "LBS_MULTIPLESEL": 0x0008,
    "LBS_EXTENDEDSEL": 0x0800,
}
EDIT_STYLES = {
    "ES_MULTILINE": 0x0004,
    "ES_PASSWORD": 0x0020,
    "ES_AUTOHSCROLL": 0x0080,
    "ES_READONLY": 0x0800,
}
COMBO_STYLES = {
    "CBS_DROPDOWN": 0x0002,
    "CBS_DROPDOWNLIST": 0x0003,
}
CLASSES = {
    "LTEXT": {},
    "CTEXT": {},
    "RTEXT": {},
    "GROUPBOX": {},
    "PUSHBUTTON": {},
    "DEFPUSHBUTTON": {},
    "CHECKBOX": {},
    "AUTOCHECKBOX": {},
    "RADIOBUTTON": {},
    "AUTORADIOBUTTON": {},
    "EDITTEXT": EDIT_STYLES,
    "LISTBOX": LIST_STYLES,
    "COMBOBOX": COMBO_STYLES,
    "SCROLLBAR": {},
}

# Dialog units are small: nothing in a template is larger than this.
MAX_UNITS = 4000


class TemplateError(Exception):
    def __init__(self, line, text):
        super().__init__(text)
        self.line = line


def split_args(rest, line):
    """The comma-separated arguments of a statement, each as (text, quoted):
    a quoted text keeps its commas and takes the escapes \\" and \\\\."""
    args = []
    cur = ""
    quoted = None   # the text of a quoted argument, once it is closed
    i = 0
    while i < len(rest):
        c = rest[i]
        if c == '"':
            if cur.strip() or quoted is not None:
                raise TemplateError(line, "a quote inside an argument")
            j = i + 1
            text = ""
            while True:
                if j >= len(rest):
                    raise TemplateError(line, "a text without its closing quote")
                d = rest[j]
                if d == "\\":
                    if j + 1 >= len(rest) or rest[j + 1] not in '"\\':
                        raise TemplateError(line, 'only \\" and \\\\ may follow a backslash')
                    text += rest[j + 1]
                    j += 2
                    continue
                if d == '"':
                    break
                text += d
                j += 1
            quoted = text
            i = j + 1
            continue
        if c == ",":
            args.append((quoted, True) if quoted is not None else (cur.strip(), False))
            cur, quoted = "", None
        elif quoted is not None:
            if not c.isspace():
                raise TemplateError(line, "text after a closing quote")
        else:
            cur += c
        i += 1
    if quoted is not None or cur.strip() or args:
        args.append((quoted, True) if quoted is not None else (cur.strip(), False))
    return args


def number(text, what, line, lo=0, hi=MAX_UNITS):
    if not re.fullmatch(r"-?[0-9]+", text):
        raise TemplateError(line, f"{what} must be a whole number, not '{text}'")
    n = int(text)
    if n < lo or n > hi:
        raise TemplateError(line, f"{what} {n} is outside {lo}..{hi}")
    return n


def quoted_arg(args, index, what, line):
    if not args[index][1]:
        raise TemplateError(line, f"{what} must be a quoted text")
    return args[index][0]


def parse_styles(text, cls, line):
    if text == "0":
        return 0
    allowed = dict(WINDOW_STYLES)
    allowed.update(CLASSES[cls])
    bits = 0
    for word in text.split("|"):
        word = word.strip()
        if word not in allowed:
            known = ", ".join(sorted(allowed))
            raise TemplateError(line, f"style word '{word}' is not one of {cls}'s ({known})")
        bits |= allowed[word]
    return bits


def parse_template(path):
    base = os.path.basename(path)
    m = re.fullmatch(r"([0-9]+)-([a-z0-9]+(?:-[a-z0-9]+)*)\.dlg", base)
    if not m:
        raise TemplateError(0, "the file's name must be <id>-<name>.dlg (name: lower-case words and hyphens)")
    dlg = {"id": None, "name": m.group(2), "caption": None, "font": None, "points": None,
           "width": None, "height": None, "controls": [], "items": {}}
    ids = {}
    items = dlg["items"]
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for lineno, raw in enumerate(lines, 1):
        s = raw.strip()
        if not s or s.startswith("#"):
            continue
        word, _, rest = s.partition(" ")
        args = split_args(rest, lineno) if rest.strip() else []
        # A quoted number or class keeps its quotes, so that it reads as
        # no number and no class in the error.
        values = ['"' + a + '"' if q else a for a, q in args]
        if word == "DIALOG":
            if dlg["id"] is not None:
                raise TemplateError(lineno, "a second DIALOG statement")
            if len(values) != 3:
                raise TemplateError(lineno, "DIALOG takes id, width, height")
            dlg["id"] = number(values[0], "the dialog id", lineno, 1, 65535)
            dlg["width"] = number(values[1], "the width", lineno, 1)
            dlg["height"] = number(values[2], "the height", lineno, 1)
            if dlg["id"] != int(m.group(1)):
                raise TemplateError(lineno, f"the dialog id {dlg['id']} is not the file name's {m.group(1)}")
            continue
        if dlg["id"] is None:
            raise TemplateError(lineno, "the first statement must be DIALOG")
        if word == "CAPTION":
            if dlg["caption"] is not None:
                raise TemplateError(lineno, "a second CAPTION statement")
            if len(args) != 1:
                raise TemplateError(lineno, "CAPTION takes one quoted text")
            dlg["caption"] = quoted_arg(args, 0, "the caption", lineno)
        elif word == "FONT":
            if dlg["font"] is not None:
                raise TemplateError(lineno, "a second FONT statement")
            if len(args) != 2:
                raise TemplateError(lineno, "FONT takes points, \"family\"")
            dlg["points"] = number(values[0], "the font's points", lineno, 1, 72)
            dlg["font"] = quoted_arg(args, 1, "the font's family", lineno)
        elif word == "CONTROL":
            if len(args) != 8:
                raise TemplateError(lineno, "CONTROL takes \"text\", id, class, styles, x, y, width, height")
            text = quoted_arg(args, 0, "the control's text", lineno)
            cid = number(values[1], "the control id", lineno, -1, 65535)
            cls = values[2]
            if cls not in CLASSES:
                raise TemplateError(lineno, f"unknown class '{cls}' (one of {', '.join(CLASSES)})")
            style = parse_styles(values[3], cls, lineno)
            x = number(values[4], "x", lineno)
            y = number(values[5], "y", lineno)
            w = number(values[6], "the width", lineno, 1)
            h = number(values[7], "the height", lineno, 1)
            if cid == 0:
                raise TemplateError(lineno, "id 0 is no id: give -1 to a control without one")
            if cid != -1:
                if cid in ids:
                    raise TemplateError(lineno, f"control id {cid} was given on line {ids[cid]} too")
                ids[cid] = lineno
            if cid == -1 and cls not in ("LTEXT", "CTEXT", "RTEXT", "GROUPBOX"):
                raise TemplateError(lineno, f"a {cls} needs an id of its own")
            dlg["controls"].append((text, cid, cls, style, x, y, w, h))
        elif word == "ITEMS":
            if len(args) < 2:
                raise TemplateError(lineno, "ITEMS takes id, \"text\"...")
            cid = number(values[0], "the control id", lineno, 1, 65535)
            at = [i for i, c in enumerate(dlg["controls"]) if c[1] == cid]
            if not at:
                raise TemplateError(lineno, f"ITEMS for control {cid}, which no CONTROL line before it has")
            if dlg["controls"][at[0]][2] not in ("LISTBOX", "COMBOBOX"):
                raise TemplateError(lineno, f"ITEMS for control {cid}, which is no LISTBOX or COMBOBOX")
            if cid in items:
                raise TemplateError(lineno, f"a second ITEMS statement for control {cid}")
            items[cid] = [quoted_arg(args, i, "an item", lineno) for i in range(1, len(args))]
        else:
            raise TemplateError(lineno, f"unknown statement '{word}' (DIALOG, CAPTION, FONT, CONTROL, ITEMS)")
    if dlg["id"] is None:
        raise TemplateError(0, "no DIALOG statement")
    for key, what in (("caption", "CAPTION"), ("font", "FONT")):
        if dlg[key] is None:
            raise TemplateError(0, f"no {what} statement")
    if not dlg["controls"]:
        raise TemplateError(0, "no CONTROL statement")
    return dlg


def c_literal(text):
    out = ['"']
    for b in text.encode("utf-8"):
        c = chr(b)
        if c in '"\\':
            out.append("\\" + c)
        elif 0x20 <= b < 0x7F and c != "?":
            out.append(c)
        else:
            # Octal escapes end after three digits, so the next character
            # is never read as part of one (a hex escape would swallow it).
            out.append(f"\\{b:03o}")
    out.append('"')
    return "".join(out)


def generate(dialogs):
    out = ["// Generated by scripts/dialog_tables.py from lib/dialogs/*.dlg: do not edit.",
           '#include "wingui/items/dlgtmpl.h"', "",
           "const std::vector<DialogTemplate>& AllDialogTemplates() {",
           "    static const std::vector<DialogTemplate> all = {"]
    for d in dialogs:
        out.append(f"        {{{d['id']}, {c_literal(d['name'])}, {c_literal(d['caption'])}, "
                   f"{c_literal(d['font'])}, {d['points']}, {d['width']}, {d['height']}, {{")
        for text, cid, cls, style, x, y, w, h in d["controls"]:
            listed = ", {" + ", ".join(c_literal(t) for t in d["items"].get(cid, [])) + "}"
            out.append(f"            {{{c_literal(text)}, {cid}, {c_literal(cls)}, 0x{style:x}u, "
                       f"{x}, {y}, {w}, {h}{listed}}},")
        out.append("        }},")
    out += ["    };", "    return all;", "}", ""]
    return "\n".join(out)


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: dialog_tables.py OUT.cpp TEMPLATE.dlg...\n")
        return 2
    out_path, paths = argv[0], argv[1:]
    dialogs = []
    seen = {}
    for path in paths:
        try:
            d = parse_template(path)
        except TemplateError as e:
            where = f"{path}:{e.line}" if e.line else path
            sys.stderr.write(f"{where}: error: {e}\n")
            return 1
        if d["id"] in seen:
            sys.stderr.write(f"{path}: error: dialog {d['id']} is also {seen[d['id']]}\n")
            return 1
        seen[d["id"]] = path
        dialogs.append(d)
    dialogs.sort(key=lambda d: d["id"])
    text = generate(dialogs)
    # Only a changed table is written, so that an unchanged one compiles
    # nothing again.
    try:
        with open(out_path, encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(out_path)), exist_ok=True)
    tmp = out_path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, out_path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
