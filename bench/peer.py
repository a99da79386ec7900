#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the text of every Tomboy note below SOURCE into DESTINATION as "<title>.txt".

What a user could do in a few lines instead of running Quillmere: the benchmark times it
against the program. Usage: peer.py SOURCE DESTINATION
"""
import os
import sys
import xml.etree.ElementTree as ElementTree

NAMESPACE = "{http://beatniksoftware.com/tomboy}"
# Leaves room in a 255-byte file name for " 99999.txt".
LONGEST_NAME_BYTES = 240


def read_note(path):
    try:
        root = ElementTree.parse(path).getroot()
    except ElementTree.ParseError:
        return "(ERROR)", "(ERROR)"
    title = root.findtext(NAMESPACE + "title") or ""
    text = root.find(NAMESPACE + "text")
    return title, "".join(text.itertext()) if text is not None else ""


def file_name(title):
    name = title.replace("/", "_").replace("\0", "_") or "(untitled)"
    return name.encode("utf-8")[:LONGEST_NAME_BYTES].decode("utf-8", "ignore")


def write_new(destination, name, text):
    """Writes into a file that did not exist: "name.txt", else "name 1.txt", "name 2.txt", ..."""
    candidate, number = name, 0
    while True:
        try:
            with open(os.path.join(destination, candidate + ".txt"), "x", encoding="utf-8", newline="") as out:
                out.write(text)
            return
        except FileExistsError:
            number += 1
            candidate = f"{name} {number}"


def main():
    source, destination = sys.argv[1], sys.argv[2]
    os.makedirs(destination, exist_ok=True)
    for folder, _, names in os.walk(source):
        for name in names:
            if name.endswith(".note") and name != ".note":
                title, text = read_note(os.path.join(folder, name))
                write_new(destination, file_name(title), text)


if __name__ == "__main__":
    main()
