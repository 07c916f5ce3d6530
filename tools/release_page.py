#!/usr/bin/env python3
"""The release's page, dist/index.html, and its check.

  release_page.py write DIST VERSION
      writes DIST/index.html: every file of DIST (but the page, the checksums
      and their signatures) with its size and SHA-256 and what it is for, as
      the README's table says; NEWS.md's entry for VERSION; the README's lines
      that install through apt and dnf, for packaging/maintainer's Site:; and
      the minisign key ID and OpenPGP fingerprint of DIST/release-key.pub,
      with the README's commands that check a download. It makes no request:
      its one style is in it, and its policy lets it load nothing else.
  release_page.py check DIST
      checks that DIST/index.html lists every file of DIST/SHA256SUMS (but
      itself) with its size and hash, and the fingerprints of
      DIST/release-key.pub, and that it loads nothing.
"""
import base64
import hashlib
import html
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import news  # noqa: E402 (beside this file)

ROOT = Path(__file__).resolve().parent.parent
PAGE = 'index.html'
# What the page does not list: itself, and the checksums with their
# signatures, which are made after it (it names them).
UNLISTED = re.compile(r'^(index\.html|SHA256SUMS(\..*)?)$')
STYLE = '''
body { font: 16px/1.5 sans-serif; max-width: 60em; margin: 2em auto; padding: 0 1em; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; vertical-align: top; padding: 0.3em 0.6em; border-bottom: 1px solid #ccc; }
td.size { text-align: right; white-space: nowrap; }
code { overflow-wrap: anywhere; }
td.hash code { font-size: 0.8em; word-break: break-all; }
pre { overflow-x: auto; background: #f4f4f4; padding: 0.6em; }
'''


def fail(message):
    print(f'release_page: {message}', file=sys.stderr)
    sys.exit(1)


def inline(text):
    """A line of the README or NEWS.md, in HTML: its `code` spans as <code>."""
    return re.sub(r'`([^`]+)`', lambda match: f'<code>{match.group(1)}</code>', html.escape(text, quote=False))


def section(readme, heading):
    found = re.search(rf'^## {re.escape(heading)}\n(.*?)(?=^## )', readme, re.M | re.S)
    return found.group(1) if found else fail(f'the README has no "## {heading}"')


def table_rows(readme):
    """The README's table of downloads: [(patterns, what it is for)], each name
    pattern with VERSION for the version and FILE for any file."""
    rows = []
    for line in section(readme, 'Download and check').splitlines():
        cells = [cell.strip() for cell in line.strip('|').split('|')] if line.startswith('| `') else []
        if len(cells) != 2:
            continue
        names = re.findall(r'`([^`]+)`', cells[0])
        # A name that starts with _ or . ends the first one otherwise:
        # `_arm64.deb` after `varneshika_VERSION_amd64.deb`.
        full = [names[0]]
        for name in names[1:]:
            if name[0] in '_.':
                parts = names[0].split(name[0])
                full.append(name[0].join(parts[:max(1, len(parts) - name.count(name[0]))]) + name)
            else:
                full.append(name)
        rows.append((full, cells[1]))
    return rows


def purpose(name, rows, version):
    """(the README's row of NAME, what it says NAME is for)."""
    for number, (names, what) in enumerate(rows):
        for pattern in names:
            expression = re.escape(pattern).replace('VERSION', re.escape(version)).replace('FILE', '.+')
            if re.fullmatch(expression, name):
                return number, what
    return fail(f"the README's table of downloads says nothing of {name}")


def in_order(names, rows, version):
    """NAMES in the README's order, each record right after the file it is of."""
    def place(name):
        of = name.removesuffix('.spdx.json')
        return purpose(of, rows, version)[0], of, name != of
    return sorted(names, key=place)


def key_ids(key):
    text = Path(key).read_text(encoding='utf-8')
    found = {label: re.search(rf'^{label}: *(.+)$', text, re.M) for label in ('minisign key ID', 'OpenPGP fingerprint')}
    for label, match in found.items():
        if not match:
            fail(f'{key} has no "{label}:" line')
    return {label: match.group(1).strip() for label, match in found.items()}


def site():
    found = re.search(r'^Site: *(\S+)$', (ROOT / 'packaging' / 'maintainer').read_text(encoding='utf-8'), re.M)
    return found.group(1).rstrip('/') if found else fail('packaging/maintainer has no "Site:" line')


def code_lines(text):
    """The indented command lines of a piece of the README."""
    return [line[4:] for line in text.splitlines() if line.startswith('    ')]


def write(dist, version):
    readme = (ROOT / 'README.md').read_text(encoding='utf-8')
    rows = table_rows(readme)
    entry = news.entries(ROOT / 'NEWS.md')[0]
    if entry['version'] != version:
        fail(f"NEWS.md's newest entry is {entry['version']}, not {version}")
    ids = key_ids(dist / 'release-key.pub')
    address = site()
    files = in_order([path.name for path in dist.iterdir() if path.is_file() and not UNLISTED.match(path.name)], rows, version)
    body = [f'<h1>varneshika {html.escape(version)}</h1>',
            f'<p>The trial edition, released {entry["date"]}. What each file is for, and how to check it, is below; '
            'the game itself is described in its README.</p>',
            '<h2>What is new</h2>', '<ul>']
    body += [f'<li>{inline(item)}</li>' for item in entry['items']]
    body += ['</ul>', '<h2>Downloads</h2>',
             '<table>', '<tr><th>file</th><th>for</th><th>size (bytes)</th><th>SHA-256</th></tr>']
    for file in files:
        data = (dist / file).read_bytes()
        name = html.escape(file)
        body.append(f'<tr id="{name}"><td><a href="{name}">{name}</a></td><td>{inline(purpose(file, rows, version)[1])}</td>'
                    f'<td class="size">{len(data):,}</td><td class="hash"><code>{hashlib.sha256(data).hexdigest()}</code></td></tr>')
    body += ['</table>',
             '<p>The repositories <a href="apt/">apt/</a> and <a href="rpm/">rpm/</a> are signed with the release\'s OpenPGP key; '
             'their own signed indexes carry their checksums.</p>',
             '<h2>Updates through apt or dnf</h2>', '<pre>']
    updates = re.search(r'^\*\*Updates through apt or dnf\.\*\*(.*?)^\*\*', section(readme, 'Play'), re.M | re.S)
    if not updates:
        fail('the README\'s Play has no "**Updates through apt or dnf.**"')
    body += [html.escape(line.replace('SITE', address)) for line in code_lines(updates.group(1))]
    body += ['</pre>', '<h2>Check what you downloaded</h2>',
             '<p>The signatures of <a href="SHA256SUMS">SHA256SUMS</a> (<a href="SHA256SUMS.minisig">.minisig</a>, '
             '<a href="SHA256SUMS.asc">.asc</a>) are checked with the public keys in '
             '<a href="release-key.pub">release-key.pub</a>. Before you trust it, check that it holds these:</p>',
             '<dl>']
    body += [f'<dt>{html.escape(label)}</dt><dd><code>{html.escape(value)}</code></dd>' for label, value in ids.items()]
    body += ['</dl>', '<pre>']
    body += [html.escape(line) for line in code_lines(section(readme, 'Download and check'))]
    body.append('</pre>')
    style = base64.b64encode(hashlib.sha256(STYLE.encode('utf-8')).digest()).decode('ascii')
    page = ['<!DOCTYPE html>', '<html lang="en">', '<head>', '<meta charset="utf-8">',
            f'<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; style-src \'sha256-{style}\'">',
            '<meta name="viewport" content="width=device-width, initial-scale=1">',
            f'<title>varneshika {html.escape(version)}</title>', f'<style>{STYLE}</style>', '</head>', '<body>',
            *body, '</body>', '</html>']
    (dist / PAGE).write_text('\n'.join(page) + '\n', encoding='utf-8')


def check(dist):
    page = (dist / PAGE).read_text(encoding='utf-8')
    problems = []
    sums = [line.split('  ', 1) for line in (dist / 'SHA256SUMS').read_text(encoding='utf-8').splitlines()]
    rows = dict(re.findall(r'<tr id="([^"]+)">(.*?)</tr>', page))
    for digest, name in sums:
        if name == PAGE:
            continue
        row = rows.get(html.escape(name))
        size = f'{(dist / name).stat().st_size:,}'
        if row is None:
            problems.append(f'{name} is not listed')
        elif f'<code>{digest}</code>' not in row or f'<td class="size">{size}</td>' not in row:
            problems.append(f'{name} is listed without its SHA-256 {digest} or its size {size}')
    for label, value in key_ids(dist / 'release-key.pub').items():
        if f'<code>{html.escape(value)}</code>' not in page:
            problems.append(f'the {label} {value} is not on the page')
    if "default-src 'none'" not in page or re.search(r'\ssrc=|<link\b|url\(|<script\b', page):
        problems.append('the page may load something')
    for problem in problems:
        print(f'release_page: {dist / PAGE}: {problem}', file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f'release_page: {PAGE} lists the {len(sums) - 1} files of SHA256SUMS with their sizes and hashes, '
          'and the keys\' ID and fingerprint; it loads nothing')


def main():
    if len(sys.argv) == 4 and sys.argv[1] == 'write':
        write(Path(sys.argv[2]), sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == 'check':
        check(Path(sys.argv[2]))
    else:
        fail(__doc__)


if __name__ == '__main__':
    main()
