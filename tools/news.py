#!/usr/bin/env python3
"""Reads NEWS.md, the one home of each version's date and of what changed.

Each entry is a heading "## VERSION — YYYY-MM-DD" and a list of "- " items.
The newest entry must be the version being built, so the build stops when
project(VERSION) and NEWS.md disagree.

  news.py NEWS.md VERSION --date               the version's date, YYYY-MM-DD
  news.py NEWS.md VERSION --notes              its entry: the release notes
  news.py NEWS.md VERSION --debian MAINTAINER OUT
                                               the Debian changelog, every
                                               entry, signed on its date by
                                               the maintainer that the file
                                               MAINTAINER names (its first
                                               line, NAME <ADDRESS>)
  news.py NEWS.md VERSION --appstream OUT      the AppStream releases, every
                                               entry with its date and list
  news.py NEWS.md VERSION --rpm MAINTAINER OUT the RPM %changelog, every entry,
                                               as the Debian one
"""
import datetime
import email.utils
import html
import re
import sys
import textwrap
from pathlib import Path

HEADING = re.compile(r'^## (\S+) — (\d{4}-\d{2}-\d{2})$')


def fail(message):
    print(f'news: {message}', file=sys.stderr)
    sys.exit(1)


def entries(path):
    found = []
    for number, line in enumerate(Path(path).read_text(encoding='utf-8').splitlines(), 1):
        if line.startswith('## '):
            heading = HEADING.match(line)
            if not heading:
                fail(f'{path}:{number}: a heading is "## VERSION — YYYY-MM-DD", not "{line}"')
            datetime.date.fromisoformat(heading.group(2))
            found.append({'version': heading.group(1), 'date': heading.group(2), 'items': []})
        elif found and line.startswith('- '):
            found[-1]['items'].append(line[2:])
        elif found and line.startswith('  ') and found[-1]['items']:
            found[-1]['items'][-1] += ' ' + line.strip()
        elif found and line.strip():
            fail(f'{path}:{number}: an entry holds "- " items only')
    if not found:
        fail(f'{path} has no entry')
    return found


def debian(news, maintainer_file):
    maintainer = Path(maintainer_file).read_text(encoding='utf-8').splitlines()[0]
    out = []
    for entry in news:
        date = datetime.datetime.fromisoformat(entry['date']).replace(tzinfo=datetime.timezone.utc)
        out.append(f'varneshika ({entry["version"]}) unstable; urgency=medium\n')
        for item in entry['items']:
            out.append(textwrap.fill(item, 78, initial_indent='  * ', subsequent_indent='    '))
        out.append(f'\n -- {maintainer}  {email.utils.format_datetime(date)}\n')
    return '\n'.join(out)


def rpm(news, maintainer_file):
    """The %changelog of the RPM: release 1 of each version, by the maintainer that MAINTAINER names, on its date."""
    maintainer = Path(maintainer_file).read_text(encoding='utf-8').splitlines()[0]
    out = []
    for entry in news:
        day = datetime.date.fromisoformat(entry['date'])
        # (In English whatever the locale, as rpmbuild reads it.)
        weekday = ('Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun')[day.weekday()]
        month = ('Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec')[day.month - 1]
        out.append(f'* {weekday} {month} {day.day:02} {day.year} {maintainer} - {entry["version"]}-1')
        out += [textwrap.fill(item.replace('%', '%%'), 78, initial_indent='- ', subsequent_indent='  ')
                for item in entry['items']]
        out.append('')
    return '\n'.join(out)


def appstream(news):
    """The <releases> of the AppStream metainfo, newest first, indented for its place:
    each release's description a paragraph, then its list (a description
    begins with a <p>, as software centres ask)."""
    out = ['<releases>']
    for entry in news:
        out += [f'  <release version="{entry["version"]}" date="{entry["date"]}">', '    <description>',
                f'      <p>What is new in varneshika {entry["version"]}:</p>', '      <ul>']
        out += [f'        <li>{html.escape(item, quote=False)}</li>' for item in entry['items']]
        out += ['      </ul>', '    </description>', '  </release>']
    out.append('</releases>')
    return '\n  '.join(out)


def main():
    if len(sys.argv) < 4:
        fail(__doc__)
    path, version, what = sys.argv[1:4]
    news = entries(path)
    if news[0]['version'] != version:
        fail(f'{path}: its newest entry is {news[0]["version"]}, and the build is {version} (project(VERSION))')
    if what == '--date':
        print(news[0]['date'])
    elif what == '--notes':
        print(f'varneshika {version} ({news[0]["date"]})\n')
        print('\n'.join(textwrap.fill(item, 76, initial_indent='- ', subsequent_indent='  ') for item in news[0]['items']))
    elif what == '--debian' and len(sys.argv) == 6:
        Path(sys.argv[5]).write_text(debian(news, sys.argv[4]), encoding='utf-8')
    elif what == '--rpm' and len(sys.argv) == 6:
        Path(sys.argv[5]).write_text(rpm(news, sys.argv[4]), encoding='utf-8')
    elif what == '--appstream' and len(sys.argv) == 5:
        Path(sys.argv[4]).write_text(appstream(news) + '\n', encoding='utf-8')
    else:
        fail(__doc__)


if __name__ == '__main__':
    main()
