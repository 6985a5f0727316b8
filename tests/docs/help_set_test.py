#!/usr/bin/env python3
"""The program's help set holds together: every keyword of lib/ovui.hlp
names a page and an anchor that exist, the contents page's keyword list
names every keyword with the same target, every link between the pages
leads to a page and anchor that exist, and every topic the windows ask
for by keyword is a keyword.

Usage: help_set_test.py SOURCE_DIR
"""
import html.parser
import os
import re
import sys


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.anchors = set()
        self.links = []      # (href, text)
        self._href = None
        self._text = ""

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "a" and "name" in a:
            self.anchors.add(a["name"])
        if tag == "a" and "href" in a:
            self._href, self._text = a["href"], ""

    def handle_data(self, data):
        if self._href is not None:
            self._text += data

    def handle_endtag(self, tag):
        if tag == "a" and self._href is not None:
            self.links.append((self._href, " ".join(self._text.split())))
            self._href = None


def fold(k):
    return " ".join(k.split()).lower()


def main():
    src = sys.argv[1]
    lib = os.path.join(src, "lib")
    faults = []
    keywords = {}
    with open(os.path.join(lib, "ovui.hlp"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            keyword, target = line.split("\t", 1)
            keywords[fold(keyword)] = (keyword, target)
    pages = {}

    def page(path):
        if path not in pages:
            p = Page()
            with open(os.path.join(lib, path), encoding="utf-8") as f:
                p.feed(f.read())
            pages[path] = p
        return pages[path]

    def check_target(target, where):
        path, _, anchor = target.partition("#")
        if not os.path.isfile(os.path.join(lib, path)):
            faults.append(f"{where}: no page {path}")
        elif anchor and anchor not in page(path).anchors:
            faults.append(f"{where}: {path} has no anchor {anchor}")

    for keyword, target in keywords.values():
        check_target(target, f"keyword {keyword!r}")
    if "contents" not in keywords:
        faults.append("no keyword Contents")
    else:
        contents = keywords["contents"][1].partition("#")[0]
        if "keywords" not in page(contents).anchors:
            faults.append("the contents page has no keyword list")
        listed = {}
        text = open(os.path.join(lib, contents), encoding="utf-8").read()
        part = text[text.find('name="keywords"'):]
        p = Page()
        p.feed(part)
        for href, label in p.links:
            listed[fold(label)] = os.path.normpath(os.path.join(os.path.dirname(contents), href))
        for k, (keyword, target) in keywords.items():
            if k == "contents":
                continue
            if k not in listed:
                faults.append(f"the keyword list lacks {keyword!r}")
            elif listed[k] != os.path.normpath(target):
                faults.append(f"the keyword list sends {keyword!r} to {listed[k]}, the index to {target}")
    # Every link of every page.
    for root, _, files in os.walk(os.path.join(lib, "ovui")):
        for name in files:
            if not name.endswith(".html"):
                continue
            path = os.path.relpath(os.path.join(root, name), lib)
            for href, _ in page(path).links:
                if re.match(r"[a-z]+:", href):
                    faults.append(f"{path}: a link out of the help: {href}")
                    continue
                file, _, anchor = href.partition("#")
                target = os.path.normpath(os.path.join(os.path.dirname(path), file)) if file else path
                check_target(target + ("#" + anchor if anchor else ""), f"{path} link {href}")
    # The topics the windows ask for by keyword.
    asked = re.compile(r'gui_show_help\(\s*"([^"]+)"\s*,\s*(0x[0-9a-fA-F]+|\d+|HELP_\w+)')
    constant = re.compile(r'k\w*HelpTopic\w*(?:\[\])?\s*=\s*"([^"]+)"')
    for root, _, files in os.walk(os.path.join(src, "src", "wingui")):
        for name in files:
            text = open(os.path.join(root, name), encoding="utf-8").read()
            topics = [(t, f) for t, f in asked.findall(text)]
            topics += [(t, "2") for t in constant.findall(text)]
            for topic, flags in topics:
                if flags in ("8", "0x8", "0", "HELP_PAGED"):
                    continue    # the command help
                if fold(topic) not in keywords:
                    faults.append(f"{name}: the help has no keyword {topic!r}")
    for f in faults:
        print(f)
    print(f"{len(keywords)} keywords, {len(pages)} pages")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
