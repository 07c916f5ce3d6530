#!/usr/bin/env python3
"""The release's page (tools/release_page.py), on a small release of a few
files: it lists each file of SHA256SUMS with its size and hash and the keys'
fingerprints, and its check finds a file left out, a wrong hash, a page that
would load something, and a file the README's table says nothing of."""

import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TOOLS = Path(__file__).resolve().parent
ROOT = TOOLS.parent
sys.path.insert(0, str(TOOLS))
import news  # noqa: E402 (beside this file)

VERSION = news.entries(ROOT / 'NEWS.md')[0]['version']
FILES = [f'varneshika-{VERSION}.tar.gz', f'varneshika-{VERSION}.tar.gz.spdx.json', f'varneshika_{VERSION}_armhf.deb',
         f'varneshika-{VERSION}-web.zip']


def run(*arguments):
    return subprocess.run([sys.executable, '-B', str(TOOLS / 'release_page.py'), *arguments], capture_output=True,
                          text=True, check=False)


def release(directory, extra=()):
    """A small release in DIRECTORY: its files, the key, and the page, then SHA256SUMS."""
    dist = Path(directory)
    for number, name in enumerate([*FILES, *extra]):
        (dist / name).write_bytes(bytes(range(number + 1)) * 7)
    shutil.copy(ROOT / 'packaging' / 'release-key.pub', dist / 'release-key.pub')
    written = run('write', str(dist), VERSION)
    names = sorted(path.name for path in dist.iterdir())
    subprocess.run(['sha256sum', '--', *names], cwd=dist, stdout=(dist / 'SHA256SUMS').open('w'), check=True)
    return written


class ReleasePage(unittest.TestCase):
    def test_lists_every_file_with_its_hash_and_the_fingerprints(self):
        with tempfile.TemporaryDirectory() as directory:
            self.assertEqual(release(directory).returncode, 0)
            checked = run('check', directory)
            self.assertEqual(checked.returncode, 0, checked.stderr)
            page = (Path(directory) / 'index.html').read_text(encoding='utf-8')
            self.assertIn(f'{(Path(directory) / FILES[2]).stat().st_size:,}', page)
            key = (ROOT / 'packaging' / 'release-key.pub').read_text(encoding='utf-8')
            self.assertIn(re.search(r'^OpenPGP fingerprint: *(.+)$', key, re.M).group(1), page)

    def test_the_check_finds_what_is_wrong(self):
        # (what is done to the page, what the check says)
        cases = [
            ('a file left out', lambda page: re.sub(rf'<tr id="{re.escape(FILES[0])}">.*?</tr>', '', page), f'{FILES[0]} is not listed'),
            ('a wrong hash', lambda page: re.sub(r'<code>[0-9a-f]{64}</code>', '<code>' + '0' * 64 + '</code>', page, count=1),
             'without its SHA-256'),
            ('a fingerprint left out', lambda page: re.sub(r'<dt>OpenPGP fingerprint</dt><dd>.*?</dd>', '', page),
             'OpenPGP fingerprint'),
            ('a picture from elsewhere', lambda page: page.replace('</body>', '<img src="https://example.org/a.png"></body>'),
             'may load something'),
        ]
        for what, change, said in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as directory:
                release(directory)
                page = Path(directory) / 'index.html'
                page.write_text(change(page.read_text(encoding='utf-8')), encoding='utf-8')
                checked = run('check', directory)
                self.assertNotEqual(checked.returncode, 0)
                self.assertIn(said, checked.stderr)

    def test_a_file_the_readme_says_nothing_of_stops_it(self):
        with tempfile.TemporaryDirectory() as directory:
            written = release(directory, extra=['notes.pdf'])
            self.assertNotEqual(written.returncode, 0)
            self.assertIn('says nothing of notes.pdf', written.stderr)


if __name__ == '__main__':
    unittest.main()
