#!/usr/bin/env python3
"""Fills the translations of .ts files from a table kept beside this script.

Run after lupdate: `scripts/fill-translations.py resources/translations/*.ts`. Texts already
translated by hand are left as they are; texts the table does not know stay unfinished.
"""
import json
import os
import sys
import xml.etree.ElementTree as ET

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "translations.json")


def language_of(path):
    name = os.path.basename(path)
    return name[:-3].split("_")[-1]


def main(paths):
    with open(TABLE, encoding="utf-8") as f:
        table = json.load(f)
    for path in paths:
        lang = language_of(path)
        tree = ET.parse(path)
        missing = 0
        for message in tree.iter("message"):
            source = message.findtext("source")
            translation = message.find("translation")
            if translation is None:
                continue
            if translation.get("type") != "unfinished" and (translation.text or ""):
                continue
            text = table.get(source, {}).get(lang)
            if text is None:
                missing += 1
                continue
            translation.text = text
            translation.attrib.pop("type", None)
        tree.write(path, encoding="utf-8", xml_declaration=True)
        with open(path, encoding="utf-8") as f:
            body = f.read()
        if "<!DOCTYPE TS>" not in body:
            body = body.replace("?>\n", "?>\n<!DOCTYPE TS>\n", 1)
            with open(path, "w", encoding="utf-8") as f:
                f.write(body)
        print(f"{path}: {missing} text(s) without translation")


if __name__ == "__main__":
    main(sys.argv[1:])
