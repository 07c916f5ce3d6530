#!/usr/bin/env python3
"""Lets the page's own Japanese break between its phrases, as the game's
texts do: in the page's shell, each run of text outside <title>, <script>,
<style> and comments gets a <wbr> where a phrase starts, as the
texts' generator finds phrases with the phrase model (tools/build_texts.py,
phrase_starts), and the page's styles keep the text from breaking anywhere
else (word-break: keep-all). Nothing is asked for when the page is read.
The title screen and the notices go into the page after this, as they are.

    phrases.py MODEL IN OUT
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from build_texts import TextError, phrase_starts, read_phrase_model  # noqa: E402

# The elements whose text is no text of the page's body.
AS_IT_IS = {"title", "script", "style"}
# A tag, a comment, or a character reference: never broken into.
MARKUP = re.compile(r"<!--.*?-->|<(/?)([a-zA-Z]+)[^>]*>|&[#\w]+;", re.S)


def is_ascii(character):
    return character < "\x80"


def with_breaks(text, model):
    """The text with a <wbr> at each phrase start that is not beside a space
    (which breaks there anyway) nor between two ASCII characters (a word)."""
    starts = [
        at for at in phrase_starts(text, model)
        if not (text[at - 1].isspace() or text[at].isspace() or (is_ascii(text[at - 1]) and is_ascii(text[at])))
    ]
    pieces = [text[start:end] for start, end in zip([0] + starts, starts + [len(text)])]
    return "<wbr>".join(pieces)


def marked(html, model):
    out = []
    inside = []
    at = 0
    for tag in MARKUP.finditer(html):
        text = html[at:tag.start()]
        out.append(text if inside else with_breaks(text, model))
        out.append(tag.group(0))
        closing, name = tag.group(1), (tag.group(2) or "").lower()
        if name in AS_IT_IS:
            if closing and inside and inside[-1] == name:
                inside.pop()
            elif not closing:
                inside.append(name)
        at = tag.end()
    out.append(html[at:] if inside else with_breaks(html[at:], model))
    return "".join(out)


def main(arguments):
    if len(arguments) != 3:
        sys.exit("usage: phrases.py MODEL IN OUT")
    model_path, source, output = arguments
    try:
        model = read_phrase_model(model_path)
    except TextError as fault:
        sys.exit(str(fault))
    with open(source, encoding="utf-8") as file:
        html = file.read()
    with open(output, "w", encoding="utf-8") as file:
        file.write(marked(html, model))


if __name__ == "__main__":
    main(sys.argv[1:])
