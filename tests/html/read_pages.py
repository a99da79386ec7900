#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads exported HTML pages with html5lib, the HTML5 parsing algorithm, and prints per page what
a reader sees, as one JSON object per line:

  lines     each line as "kind:text", kind h1, h2, p, code, empty or li<depth>/<dir>, the text in
            stretches of equal marks written "{marks}text" (b bold, i italic, s strike,
            h highlight, u underline, m monospace, S small, L large, H huge, d time stamp, l link)
  hrefs     every link's href, in order
  meta      the <meta name=...> elements' contents
  title     the <title>
  footer    the footer's text
  problems  parse errors (html5lib's strict mode) and broken rules: not one <h1>, an empty
            heading, a list holding anything but items, a block inside a paragraph
"""
import json
import sys

import html5lib

NS = "{http://www.w3.org/1999/xhtml}"
MARKS = {"strong": "b", "em": "i", "del": "s", "mark": "h", "u": "u", "code": "m", "a": "l"}
CLASSES = {"small": "S", "large": "L", "huge": "H", "datetime": "d"}
BLOCKS = {"p", "ul", "ol", "li", "pre", "div", "h1", "h2", "h3", "h4", "h5", "h6", "footer", "table"}


def tag(element):
    return element.tag[len(NS):] if isinstance(element.tag, str) and element.tag.startswith(NS) else None


class Line:
    def __init__(self, kind):
        self.kind = kind
        self.stretches = []

    def add(self, text, marks):
        if not text:
            return
        marks = "".join(sorted(marks))
        if self.stretches and self.stretches[-1][0] == marks:
            self.stretches[-1][1] += text
        else:
            self.stretches.append([marks, text])

    def __str__(self):
        return self.kind + ":" + "".join(("{%s}" % m if m else "") + t for m, t in self.stretches)


class Reader:
    def __init__(self):
        self.lines = []
        self.hrefs = []
        self.problems = []

    def inline(self, element, marks, line, breaks, in_block):
        """The phrasing content of `element` into `line`; a <br> starts a new line of `breaks`
        kind, or adds U+2028 where `breaks` is None."""
        if element.text:
            line.add(element.text, marks)
        for child in element:
            name = tag(child)
            if name == "br":
                if breaks is None:
                    line.add("\u2028", marks)
                else:
                    line = Line(breaks)
                    self.lines.append(line)
            elif name == "ul":
                return line, child
            else:
                if name in BLOCKS:
                    self.problems.append("<%s> inside <%s>" % (name, in_block))
                added = MARKS.get(name, "")
                if name == "a":
                    self.hrefs.append(child.get("href"))
                if name == "span":
                    added = CLASSES.get(child.get("class"), "?")
                line, nested = self.inline(child, marks + added, line, breaks, in_block)
                if nested is not None:
                    self.problems.append("list inside <%s>" % name)
            if child.tail:
                line.add(child.tail, marks)
        return line, None

    def items(self, ul, depth):
        for child in ul:
            if tag(child) != "li":
                self.problems.append("<%s> in a list" % tag(child))
                continue
            if (child.tail or "").strip():
                self.problems.append("text in a list")
            line = Line("li%d/%s" % (depth, child.get("dir", "")))
            self.lines.append(line)
            # The item's own text, then its nested list, then nothing else.
            nested = self.inline_until_list(child, line)
            if nested is not None:
                self.items(nested, depth + 1)

    def inline_until_list(self, li, line):
        if li.text:
            line.add(li.text, "")
        nested = None
        for child in li:
            name = tag(child)
            if name == "ul":
                if nested is not None:
                    self.problems.append("two lists in one item")
                nested = child
                if (child.tail or "").strip():
                    self.problems.append("text after a nested list")
                continue
            if nested is not None:
                self.problems.append("<%s> after a nested list" % name)
            if name == "br":
                line.add("\u2028", "")
            else:
                added = MARKS.get(name, "")
                if name == "a":
                    self.hrefs.append(child.get("href"))
                if name == "span":
                    added = CLASSES.get(child.get("class"), "?")
                self.inline(child, added, line, None, "li")
            if child.tail:
                line.add(child.tail, "")
        return nested

    def body(self, body):
        if (body.text or "").strip():
            self.problems.append("text outside a block")
        for child in body:
            name = tag(child)
            if name in ("h1", "h2", "p"):
                line = Line(name)
                self.lines.append(line)
                self.inline(child, "", line, name, name)
            elif name == "pre":
                line = Line("code")
                self.lines.append(line)
                self.inline(child, "", line, "code", "pre")
                # The parser drops the line end right after <pre>: the rest are the lines.
                self.lines.pop()
                for part in self.split_code(line.stretches):
                    self.lines.append(part)
            elif name == "br":
                self.lines.append(Line("empty"))
            elif name == "ul":
                self.items(child, 1)
            elif name == "footer":
                pass
            else:
                self.problems.append("<%s> at the top" % name)
            if (child.tail or "").strip():
                self.problems.append("text outside a block")

    @staticmethod
    def split_code(stretches):
        lines = [Line("code")]
        for marks, text in stretches:
            parts = text.split("\n")
            for i, part in enumerate(parts):
                if i > 0:
                    lines.append(Line("code"))
                lines[-1].add(part, marks)
        return lines


def text_of(element):
    return "".join(element.itertext())


def read(path):
    with open(path, "rb") as page:
        data = page.read()
    problems = []
    try:
        html5lib.HTMLParser(strict=True, namespaceHTMLElements=True).parse(data)
    except html5lib.html5parser.ParseError as error:
        problems.append("parse error: %s" % error)
    document = html5lib.parse(data)
    reader = Reader()
    head = document.find(NS + "head")
    body = document.find(NS + "body")
    reader.body(body)
    meta = {m.get("name"): m.get("content") for m in head.iter(NS + "meta") if m.get("name")}
    charset = [m.get("charset") for m in head.iter(NS + "meta") if m.get("charset")]
    if charset != ["utf-8"]:
        problems.append("charset %s" % charset)
    if len(list(document.iter(NS + "script"))) or head.find(NS + "link") is not None:
        problems.append("a script or an outside resource")
    h1s = list(document.iter(NS + "h1"))
    if len(h1s) != 1:
        problems.append("%d <h1>" % len(h1s))
    for level in range(1, 7):
        for heading in document.iter(NS + "h%d" % level):
            if not text_of(heading).strip():
                problems.append("empty <h%d>" % level)
    footer = body.find(NS + "footer")
    title = head.find(NS + "title")
    return {
        "lines": [str(line) for line in reader.lines],
        "hrefs": reader.hrefs,
        "meta": meta,
        "title": text_of(title) if title is not None else None,
        "footer": text_of(footer) if footer is not None else "",
        "problems": problems + reader.problems,
    }


for path in sys.argv[1:]:
    print(json.dumps(read(path)))
