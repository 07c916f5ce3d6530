#!/usr/bin/env python3
"""The third-party notices that a download must carry, from what it holds.

What a program holds comes from its link: a GNU ld link map (-Wl,-Map: each
object file loaded and each archive member included, as ARCHIVE(MEMBER)), a
wasm-ld --trace (the same, for the web page's wasm), and a bundle's list of
source modules (the vendored xterm.js, web/vendor/xterm/bundled-sources.txt).
An archive that is searched but gives no member is not in the program. The
page's script is emscripten's runtime when the page names emscripten's
functions. The game's own objects (relative paths, CMakeFiles/,
libvarneshika_*) are the game's, under LICENSE; every other piece must be
covered by a notice in packaging/notices/, or this stops with the pieces that
none covers.

A notice is a file packaging/notices/NAME.txt: a header of fields
(Component: what it is, Matches: a regular expression searched in each
piece's file, an object or an archive, and in ARCHIVE(MEMBER), License: its
licence's short name, SPDX-License: the same as an SPDX expression,
Copyright:, and optionally Excludes: (one or more) the
pieces that Matches finds but that carry a licence of their own, so that
they need a notice of their own, Includes: other notices it brings along and
License-File: a file of the source whose text follows its own), an empty
line, then its text. Each notice is named with the files of the link it
covers (an archive's member where only that member is the notice's), so
that it names only what the link took.

  notices.py run-traced TRACE -- COMMAND...
      runs COMMAND (a link with -Wl,--trace) with its standard output in TRACE
  notices.py [--map MAP]... [--trace TRACE]... [--bundle NAME=LIST]... [--page HTML]
             [--title TEXT] [--text OUT] [--debian BASE OUT] [--into-page HTML] [--pieces OUT]
             [--verify FILE]...

--text writes the notices as plain text; --debian writes a Debian copyright
file: BASE (the game's own) with the pieces linked in listed and their
licences added; --into-page puts the text, as HTML, where the page has
%THIRD_PARTY_NOTICES%, with the game's own LICENSE in it (a page has no file
beside it); --pieces writes, as JSON, the licence of the whole (an SPDX
expression, the game's own MIT first) and each component with its licence
and the pieces it covers, each piece's label and file (for tools/sbom.py);
--verify checks that FILE names every component found and holds its notice,
and a page also the game's LICENSE.
"""
import argparse
import html
import json
import os
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
NOTICES = ROOT / 'packaging' / 'notices'
MARKER = '%THIRD_PARTY_NOTICES%'
LICENSE = ROOT / 'LICENSE'


def fail(message):
    print(f'notices: {message}', file=sys.stderr)
    sys.exit(1)


def read_notices():
    notices = {}
    for path in sorted(NOTICES.glob('*.txt')):
        head, _, body = path.read_text(encoding='utf-8').partition('\n\n')
        fields = {'Excludes': []}
        for line in head.splitlines():
            key, _, value = line.partition(': ')
            if key == 'Excludes':
                fields[key].append(value)
            else:
                fields[key] = value
        for key in ('Component', 'Matches', 'License', 'SPDX-License', 'Copyright'):
            if key not in fields:
                fail(f'{path}: no {key}: field')
        if 'License-File' in fields:
            body = body.rstrip('\n') + '\n\n' + (ROOT / fields['License-File']).read_text(encoding='utf-8')
        fields['text'] = body.rstrip('\n') + '\n'
        fields['pattern'] = re.compile(fields['Matches'])
        fields['excludes'] = [re.compile(pattern) for pattern in fields['Excludes']]
        notices[path.stem] = fields
    return notices


def split(piece):
    """An archive's member as (ARCHIVE, MEMBER); any other piece as (PIECE, None)."""
    found = re.match(r'^(.*?\.a)\((.*)\)$', piece)
    return (found.group(1), found.group(2)) if found else (piece, None)


def member(archive, name):
    return f'{os.path.normpath(archive) if archive.startswith("/") else archive}({name})'


def own(piece):
    """The game's own objects, under LICENSE."""
    return (not piece.startswith('/') and ':' not in piece) or '/CMakeFiles/' in piece or os.path.basename(piece).startswith('libvarneshika_')


def from_map(path):
    """The objects loaded and the archives whose members were included."""
    pieces = set()
    members = False
    for line in Path(path).read_text(encoding='utf-8', errors='replace').splitlines():
        if line.startswith('Archive member included'):
            members = True
            continue
        if members and re.match(r'^(Discarded|Allocating|Merging|Memory map|Linker script)', line):
            members = False
        if members:
            found = re.match(r'^(\S+?\.a)\((\S+)\)$', line)
            if found:
                pieces.add(member(found.group(1), found.group(2)))
        found = re.match(r'^LOAD (\S+\.o(bj)?)$', line)
        if found:
            pieces.add(found.group(1))
    return pieces


def from_trace(path):
    pieces = set()
    for line in Path(path).read_text(encoding='utf-8', errors='replace').splitlines():
        found = re.match(r'^(\S+?\.a)\((\S+)\)$', line)
        if found:
            pieces.add(member(found.group(1), found.group(2)))
        elif re.match(r'^\S+\.o$', line):
            pieces.add(line)
    return pieces


def found_pieces(arguments):
    pieces = set()
    for path in arguments.map:
        pieces |= from_map(path)
    for path in arguments.trace:
        pieces |= from_trace(path)
    for bundle in arguments.bundle:
        name, _, listing = bundle.partition('=')
        pieces |= {f'{name}:{line}' for line in Path(listing).read_text(encoding='utf-8').split()}
    if arguments.page:
        page = Path(arguments.page).read_text(encoding='utf-8')
        # emscripten's runtime calls into the wasm by these names.
        if re.search(r'\b_?emscripten_[a-z_]+\b', page):
            pieces.add('emscripten:runtime')
    return {os.path.normpath(piece) if piece.startswith('/') and '(' not in piece else piece for piece in pieces}


def covers(notice, piece):
    """Whether NOTICE is the notice of PIECE, and under what name: the file's, or
    the member's where the notice is that member's alone ('' for a piece
    that is no file, such as a bundled module)."""
    file, name = split(piece)
    if any(pattern.search(piece) for pattern in notice['excludes']):
        return None
    if notice['pattern'].search(file):
        return os.path.basename(file) if file.startswith('/') else ''
    if name is not None and notice['pattern'].search(piece):
        return f'{name} in {os.path.basename(file)}'
    return None


def components(pieces, notices):
    """The notices of the pieces, each with the files it covers, sorted by name."""
    return {name: sorted(set(labels) - {''}) for name, labels in covered(pieces, notices).items()}


def covered(pieces, notices):
    """The notices of the pieces, each with {label: [piece...]} of what it covers, sorted by name."""
    found = {}
    uncovered = []
    for piece in sorted(pieces):
        if own(piece):
            continue
        matched = False
        for name, notice in notices.items():
            label = covers(notice, piece)
            if label is not None:
                matched = True
                found.setdefault(name, {}).setdefault(label, []).append(piece)
        if not matched:
            uncovered.append(piece)
    if uncovered:
        fail('no notice in packaging/notices/ covers ' + ', '.join(uncovered))
    pending = list(found)
    while pending:
        for included in notices[pending.pop()].get('Includes', '').split():
            if included not in notices:
                fail(f'a notice includes {included}, which packaging/notices/ does not have')
            if included not in found:
                found[included] = {}
                pending.append(included)
    return {name: found[name] for name in sorted(found)}


def pieces_json(pieces, notices):
    """What --pieces writes: the whole's licence and each component's pieces."""
    found = covered(pieces, notices)
    licences = ['MIT'] + [notices[name]['SPDX-License'] for name in found]
    return {
        'license': ' AND '.join(f'({x})' if ' OR ' in x else x for x in dict.fromkeys(licences)),
        'components': [{'notice': name, 'name': notices[name]['Component'], 'license': notices[name]['SPDX-License'],
                        'copyright': notices[name]['Copyright'],
                        'pieces': [{'label': label, 'file': piece} for label, held in sorted(labels.items())
                                   for piece in sorted(held)]}
                       for name, labels in found.items()],
    }


def heading(notice, files):
    """The component's name, with the files of the link that hold it."""
    return notice['Component'] + (f' ({", ".join(files)})' if files else '')


def text(title, names, notices, own_licence=False):
    """The notices; with own_licence, the game's LICENSE too, for a download
    that has no LICENSE file beside them."""
    where = 'which follows' if own_licence else 'in LICENSE'
    out = [title, '=' * len(title), '',
           f'Besides its own code (under the MIT licence, {where}), it holds these',
           'pieces of other software, each under the licence that follows it:', '']
    out += [f'- {heading(notices[name], files)}' for name, files in names.items()]
    if own_licence:
        out += ['', '', 'varneshika', '-' * len('varneshika'), '', LICENSE.read_text(encoding='utf-8').rstrip('\n')]
    for name, files in names.items():
        line = heading(notices[name], files)
        out += ['', '', line, '-' * len(line), '', notices[name]['text'].rstrip('\n')]
    return '\n'.join(out) + '\n'


def debian(base, names, notices):
    """BASE, the game's copyright file, with the pieces linked in."""
    header, _, rest = Path(base).read_text(encoding='utf-8').partition('\n\n')
    if names:
        header += ('\nComment: Beside the system\'s shared libraries, the game holds these pieces of\n'
                   ' other software, linked statically, each under the licence named:\n .')
        for name, files in names.items():
            header += f'\n {heading(notices[name], files)}: {notices[name]["License"]}'
    paragraphs = [header, rest.rstrip('\n')]
    present = set(re.findall(r'^License: (.*)$', rest, re.M))
    for name in names:
        notice = notices[name]
        if notice['License'] in present:
            continue
        present.add(notice['License'])
        lines = [f'License: {notice["License"]}']
        lines += [' .' if not line.strip() else f' {line}' for line in notice['text'].rstrip('\n').splitlines()]
        paragraphs.append('\n'.join(lines))
    return '\n\n'.join(paragraphs) + '\n'


def main():
    if sys.argv[1:2] == ['run-traced']:
        if len(sys.argv) < 5 or sys.argv[3] != '--':
            fail('usage: notices.py run-traced TRACE -- COMMAND...')
        with open(sys.argv[2], 'w', encoding='utf-8') as trace:
            sys.exit(subprocess.run(sys.argv[4:], stdout=trace, check=False).returncode)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--map', action='append', default=[])
    parser.add_argument('--trace', action='append', default=[])
    parser.add_argument('--bundle', action='append', default=[])
    parser.add_argument('--page')
    parser.add_argument('--title', default='Third-party notices')
    parser.add_argument('--text')
    parser.add_argument('--debian', nargs=2, metavar=('BASE', 'OUT'))
    parser.add_argument('--into-page')
    parser.add_argument('--pieces')
    parser.add_argument('--verify', action='append', default=[])
    arguments = parser.parse_args()
    notices = read_notices()
    pieces = found_pieces(arguments)
    names = components(pieces, notices)
    if arguments.pieces:
        Path(arguments.pieces).write_text(json.dumps(pieces_json(pieces, notices), indent=1, ensure_ascii=False) + '\n',
                                          encoding='utf-8')
    if arguments.text:
        Path(arguments.text).write_text(text(arguments.title, names, notices), encoding='utf-8')
    if arguments.debian:
        Path(arguments.debian[1]).write_text(debian(arguments.debian[0], names, notices), encoding='utf-8')
    if arguments.into_page:
        page = Path(arguments.into_page)
        content = page.read_text(encoding='utf-8')
        if content.count(MARKER) != 1:
            fail(f'{page} has {content.count(MARKER)} places for the notices, not one')
        page_text = text(arguments.title, names, notices, own_licence=True)
        page.write_text(content.replace(MARKER, html.escape(page_text, quote=False)), encoding='utf-8')
    for path in arguments.verify:
        content = Path(path).read_text(encoding='utf-8', errors='replace')
        content = ' '.join((html.unescape(content) if path.endswith('.html') else content).split())
        # Each component's name, and the first paragraph of its notice, however the file wraps or indents it.
        missing = [heading(notices[name], files) for name, files in names.items()
                   if heading(notices[name], files) not in content
                   or ' '.join(notices[name]['text'].split('\n\n')[0].split()) not in content]
        if path.endswith('.html') and ' '.join(LICENSE.read_text(encoding='utf-8').split()) not in content:
            missing.append("the game's own LICENSE")
        if missing:
            fail(f'{path} carries no notice for ' + '; '.join(missing))
    for name, files in names.items():
        print(f'  {heading(notices[name], files)}: {notices[name]["License"]}')


if __name__ == '__main__':
    main()
