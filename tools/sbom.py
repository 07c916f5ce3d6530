#!/usr/bin/env python3
"""A record of what each download holds and of what made it.

  sbom.py spdx DOWNLOAD OUT --version VERSION [--pieces JSON]... [--npm BUNDLE=PACKAGE]...
          [--deb-file BUNDLE=FILE]... [--in-source BUNDLE=DIR]... [--purpose PURPOSE]
      writes OUT, an SPDX 2.3 JSON document of DOWNLOAD: the game (its own
      code under MIT) holding each component that tools/notices.py --pieces
      found in its link (JSON), with the Debian package and version that each
      piece's file came from (dpkg-query). A piece that is no file but a
      bundle's (BUNDLE:...) comes from the npm package that a vendored
      PACKAGE file names (--npm), from the Debian package of FILE (--deb-file),
      or from the source's DIR (--in-source).
  sbom.py buildinfo OUT --version VERSION [--build DIR]... [--tool FILE]... [--spdx DOC]...
      writes OUT, the Debian packages and versions of what made the
      downloads: each build DIR's compiler, linker and archiver, each TOOL,
      and the packages that the SPDX documents DOC name.
  sbom.py check DOC...
      checks that each SPDX document has the fields that SPDX 2.3 requires.

Both are the same bytes for the same inputs: their one date is
SOURCE_DATE_EPOCH, and a document's namespace is made from its download's
SHA-256, not drawn at random.
"""
import argparse
import base64
import datetime
import functools
import hashlib
import json
import os
import re
import subprocess
import sys
import uuid
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
MAINTAINER = ROOT / 'packaging' / 'maintainer'
NOASSERTION = 'NOASSERTION'


def fail(message):
    print(f'sbom: {message}', file=sys.stderr)
    sys.exit(1)


def released():
    """SOURCE_DATE_EPOCH, as SPDX writes a date."""
    if 'SOURCE_DATE_EPOCH' not in os.environ:
        fail('SOURCE_DATE_EPOCH is not set: the record is dated by it')
    moment = datetime.datetime.fromtimestamp(int(os.environ['SOURCE_DATE_EPOCH']), datetime.timezone.utc)
    return moment.strftime('%Y-%m-%dT%H:%M:%SZ')


def maintainer():
    return MAINTAINER.read_text(encoding='utf-8').splitlines()[0]


@functools.lru_cache(maxsize=None)
def debian_package(path, needed=True):
    """(package, architecture, version) of the Debian package that installed PATH
    (None, when not NEEDED, for a file that no package installed)."""
    # (dpkg knows a file of /bin or /lib by that name, which /usr/bin or
    # /usr/lib also reach on a merged /usr.)
    names = [path, os.path.realpath(path)]
    names += [re.sub(r'^/usr/(s?bin|lib)/', r'/\1/', name) for name in names]
    for candidate in dict.fromkeys(names):
        found = subprocess.run(['dpkg-query', '-S', candidate], capture_output=True, text=True, check=False)
        # "musl-dev:arm64: /usr/lib/...", after the lines that say who diverts
        # the file ("diversion by PACKAGE from: ..." and "... to: ..."), if
        # anyone does: the package that installed it.
        owners = [line for line in found.stdout.splitlines() if not line.startswith('diversion by ')]
        if found.returncode == 0 and owners:
            package = owners[0].split(': ', 1)[0].split(', ')[0]
            name, _, arch = package.partition(':')
            fields = subprocess.run(['dpkg-query', '-W', '-f', '${Version} ${Architecture}', package],
                                    capture_output=True, text=True, check=True).stdout.split()
            return name, arch or fields[1], fields[0]
    if needed:
        fail(f'no Debian package installed {path}')
    return None


def npm_package(package_file):
    """(name, version, sha512 hex) of a vendored PACKAGE file: its npm name@version and npm's integrity."""
    named, integrity = Path(package_file).read_text(encoding='utf-8').split()[:2]
    name, _, version = named.rpartition('@')
    algorithm, _, digest = integrity.partition('-')
    return name, version, (algorithm, base64.b64decode(digest).hex())


def origins(arguments):
    found = {}
    for option, kind in (('npm', 'npm'), ('deb_file', 'deb'), ('in_source', 'source')):
        for value in getattr(arguments, option):
            bundle, _, where = value.partition('=')
            found[bundle] = (kind, where)
    return found


def origin_of(piece, bundles):
    """Where PIECE's file came from: ('deb', name, arch, version), ('npm', name, version, checksum)
    or ('source', dir)."""
    if piece.startswith('/'):
        path = re.sub(r'\(.*\)$', '', piece)
        return ('deb',) + debian_package(path)
    bundle = piece.split(':', 1)[0]
    if bundle not in bundles:
        fail(f'nothing says where {piece} comes from (--npm, --deb-file or --in-source {bundle}=...)')
    kind, where = bundles[bundle]
    if kind == 'npm':
        return ('npm',) + npm_package(where)
    if kind == 'deb':
        return ('deb',) + debian_package(where)
    return ('source', where)


def spdx_id(text):
    return re.sub(r'[^A-Za-z0-9.-]+', '-', text).strip('-')


def component_package(component, origin, labels, number):
    package = {
        'name': component['name'],
        'SPDXID': f'SPDXRef-Package-{number}-{spdx_id(component["notice"])}',
        'downloadLocation': NOASSERTION,
        'filesAnalyzed': False,
        'licenseConcluded': component['license'],
        'licenseDeclared': component['license'],
        'copyrightText': component['copyright'],
    }
    held = f'In the download as the link took it: {", ".join(labels)}.' if labels else ''
    if origin is None:
        # A notice that another's brings along (Includes:), for what that one holds.
        held = 'Held within another component here, whose notice brings this one.'
    elif origin[0] == 'deb':
        _, name, arch, version = origin
        package.update(versionInfo=version, supplier='Organization: Debian',
                       sourceInfo=f"Debian's package {name}:{arch} {version}",
                       externalRefs=[{'referenceCategory': 'PACKAGE-MANAGER', 'referenceType': 'purl',
                                      'referenceLocator': f'pkg:deb/debian/{name}@{version}?arch={arch}'}])
    elif origin[0] == 'npm':
        _, name, version, (algorithm, digest) = origin
        scoped = name.replace('@', '%40')
        package.update(versionInfo=version, sourceInfo=f'the npm package {name}@{version}, vendored',
                       checksums=[{'algorithm': algorithm.upper(), 'checksumValue': digest}],
                       externalRefs=[{'referenceCategory': 'PACKAGE-MANAGER', 'referenceType': 'purl',
                                      'referenceLocator': f'pkg:npm/{scoped}@{version}'}])
    elif origin[0] == 'source':
        package['sourceInfo'] = f"the source's {origin[1]}"
    if held:
        package['comment'] = held
    return package


def spdx(arguments):
    download = Path(arguments.download)
    digest = hashlib.sha256(download.read_bytes()).hexdigest()
    bundles = origins(arguments)
    who = maintainer()
    licences = ['MIT']
    # Each component with the files of the link it covers, one package per
    # component and origin (a component's pieces may come from two packages).
    grouped = {}
    for pieces in arguments.pieces:
        found = json.loads(Path(pieces).read_text(encoding='utf-8'))
        licences += [part.strip() for part in found['license'].split(' AND ')]
        for component in found['components']:
            if not component['pieces']:
                grouped.setdefault((component['notice'], None), (component, set()))
            for piece in component['pieces']:
                origin = origin_of(piece['file'], bundles)
                grouped.setdefault((component['notice'], origin), (component, set()))[1].add(piece['label'])
    name, address = re.match(r'^(.*) <(.*)>$', who).groups()
    game = {
        'name': 'varneshika',
        'SPDXID': 'SPDXRef-Download',
        'versionInfo': arguments.version,
        'packageFileName': download.name,
        'supplier': f'Organization: {name} ({address})',
        'downloadLocation': NOASSERTION,
        'filesAnalyzed': False,
        'checksums': [{'algorithm': 'SHA256', 'checksumValue': digest}],
        'licenseConcluded': ' AND '.join(dict.fromkeys(licences)),
        'licenseDeclared': 'MIT',
        'copyrightText': NOASSERTION,
        'primaryPackagePurpose': arguments.purpose,
    }
    packages = [game]
    relationships = [{'spdxElementId': 'SPDXRef-DOCUMENT', 'relationshipType': 'DESCRIBES',
                      'relatedSpdxElement': 'SPDXRef-Download'}]
    for number, ((notice, origin), (component, labels)) in enumerate(
            sorted(grouped.items(), key=lambda item: (item[0][0], str(item[0][1]))), 1):
        package = component_package(component, origin, sorted(labels - {''}), number)
        packages.append(package)
        relationships.append({'spdxElementId': 'SPDXRef-Download', 'relationshipType': 'CONTAINS',
                              'relatedSpdxElement': package['SPDXID']})
    document = {
        'spdxVersion': 'SPDX-2.3',
        'dataLicense': 'CC0-1.0',
        'SPDXID': 'SPDXRef-DOCUMENT',
        'name': download.name,
        'documentNamespace': f'https://spdx.org/spdxdocs/{download.name}-{uuid.uuid5(uuid.NAMESPACE_URL, "sha256:" + digest)}',
        'creationInfo': {'created': released(),
                         'creators': [f'Organization: {name} ({address})', f'Tool: varneshika-release-{arguments.version}']},
        'packages': packages,
        'relationships': relationships,
    }
    problems = problems_of(document)
    if problems:
        fail(f'{arguments.out}: ' + '; '.join(problems))
    Path(arguments.out).write_text(json.dumps(document, indent=2, ensure_ascii=False) + '\n', encoding='utf-8')


def problems_of(document):
    """What an SPDX 2.3 document lacks of the fields it must have, or holds wrongly."""
    problems = []

    def need(where, fields, what):
        for field in fields:
            if not isinstance(where, dict) or where.get(field) in (None, '', []):
                problems.append(f'{what} has no {field}')

    need(document, ('spdxVersion', 'dataLicense', 'SPDXID', 'name', 'documentNamespace', 'creationInfo'), 'the document')
    if document.get('spdxVersion') != 'SPDX-2.3':
        problems.append('spdxVersion is not SPDX-2.3')
    if document.get('dataLicense') != 'CC0-1.0':
        problems.append('dataLicense is not CC0-1.0')
    if document.get('SPDXID') != 'SPDXRef-DOCUMENT':
        problems.append('the document is not SPDXRef-DOCUMENT')
    if not re.match(r'^[a-z][a-z0-9+.-]*:[^#]+$', document.get('documentNamespace', '')):
        problems.append('documentNamespace is no URI without a #')
    need(document.get('creationInfo'), ('created', 'creators'), 'creationInfo')
    if not re.match(r'^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$', document.get('creationInfo', {}).get('created', '')):
        problems.append('created is not YYYY-MM-DDThh:mm:ssZ')
    for creator in document.get('creationInfo', {}).get('creators', []):
        if not re.match(r'^(Person|Organization|Tool): \S', creator):
            problems.append(f'the creator "{creator}" is not Person:, Organization: or Tool:')
    ids = {'SPDXRef-DOCUMENT'}
    for package in document.get('packages', []):
        need(package, ('name', 'SPDXID', 'downloadLocation'), f'the package {package.get("name", "?")}')
        if not re.match(r'^SPDXRef-[A-Za-z0-9.-]+$', package.get('SPDXID', '')):
            problems.append(f'the package {package.get("name", "?")} has no SPDXRef-[A-Za-z0-9.-]+ id')
        if package.get('filesAnalyzed', True) and 'packageVerificationCode' not in package:
            problems.append(f'the package {package.get("name", "?")} has its files analysed but no packageVerificationCode')
        for checksum in package.get('checksums', []):
            need(checksum, ('algorithm', 'checksumValue'), f'a checksum of {package.get("name", "?")}')
        ids.add(package.get('SPDXID'))
    relationships = document.get('relationships', [])
    for relationship in relationships:
        need(relationship, ('spdxElementId', 'relationshipType', 'relatedSpdxElement'), 'a relationship')
        for end in ('spdxElementId', 'relatedSpdxElement'):
            if relationship.get(end) not in ids:
                problems.append(f'a relationship names {relationship.get(end)}, which the document does not hold')
    if not any(r.get('spdxElementId') == 'SPDXRef-DOCUMENT' and r.get('relationshipType') == 'DESCRIBES'
               for r in relationships):
        problems.append('the document DESCRIBES nothing')
    return problems


def check(arguments):
    failed = False
    for path in arguments.documents:
        try:
            document = json.loads(Path(path).read_text(encoding='utf-8'))
        except ValueError as error:
            print(f'sbom: {path}: not JSON: {error}', file=sys.stderr)
            failed = True
            continue
        problems = problems_of(document)
        for problem in problems:
            print(f'sbom: {path}: {problem}', file=sys.stderr)
        failed = failed or bool(problems)
    sys.exit(1 if failed else 0)


def run_by(compiler):
    """The programs that GCC's driver COMPILER runs to compile C++ and to link
    (its compiler proper, assembler, collect2 and linker plugin), as -### says."""
    programs = []
    for arguments in (['-x', 'c++', '-c', os.devnull, '-o', os.devnull], ['unused.o', '-o', os.devnull]):
        said = subprocess.run([compiler, '-###', *arguments], capture_output=True, text=True, check=False).stderr
        for line in said.splitlines():
            if re.match(r'^ "?/', line):
                words = [word.strip('"') for word in line.split()]
                programs.append(os.path.realpath(words[0]))
                programs += [os.path.realpath(words[at + 1]) for at, word in enumerate(words[:-1]) if word == '-plugin']
    return programs


def build_tools(directory):
    """The compilers (and what GCC's drivers run), linker, archiver and Python
    that a CMake build DIRECTORY ran."""
    directory = Path(directory)
    tools = []
    for compiler in sorted(directory.glob('CMakeFiles/*/CMakeCXXCompiler.cmake')):
        settings = compiler.read_text(encoding='utf-8')
        found = re.search(r'^set\(CMAKE_CXX_COMPILER "(.*)"\)$', settings, re.M)
        if found:
            tools.append(found.group(1))
            if re.search(r'^set\(CMAKE_CXX_COMPILER_ID "GNU"\)$', settings, re.M):
                tools += run_by(found.group(1))
    cache = (directory / 'CMakeCache.txt').read_text(encoding='utf-8')
    for name in ('CMAKE_LINKER', 'CMAKE_AR', '_?Python3_EXECUTABLE'):
        found = re.search(rf'^{name}:[A-Z]+=(/.*)$', cache, re.M)
        if found:
            tools.append(found.group(1))
    return tools


def from_debian(packages):
    """The (name, architecture) of PACKAGES whose installed version one of
    Debian's archives holds, as apt's lists say."""
    policy = subprocess.run(['apt-cache', 'policy'], capture_output=True, text=True, check=True).stdout
    # Each source, as its lines name it ("500 URL SUITE ARCH Packages"), and
    # whether its release is Debian's (o=Debian).
    debian = {source.strip().split(' ', 1)[1] for source, release in
              re.findall(r'^( *\d+ .+)\n +release (.*)$', policy, re.M) if re.search(r'(^|,)o=Debian(,|$)', release)}
    if not debian:
        fail("apt knows no archive of Debian's (apt-get update): it tells Debian's packages from others")
    found = set()
    named = sorted(f'{name}:{arch}' for name, arch, _ in packages)
    said = subprocess.run(['apt-cache', 'policy', *named], capture_output=True, text=True, check=True).stdout
    for block in re.split(r'^(?=\S)', said, flags=re.M):
        heading = re.match(r'^(\S+?):(?:(\S+):)?\n', block)
        installed = re.search(r'^ \*\*\* \S+ \d+\n((?:  +\d+ .*\n?)*)', block, re.M)
        if heading and installed and any(line.strip().split(' ', 1)[1] in debian for line in installed.group(1).splitlines()):
            name, arch = heading.group(1), heading.group(2)
            found |= {(n, a) for n, a, _ in packages if n == name and (arch is None or a == arch)}
    return found


def version_said(tool):
    said = subprocess.run([tool, '--version'], capture_output=True, text=True, check=False)
    return ((said.stdout or said.stderr).strip().splitlines() or ['no version said'])[0]


def buildinfo(arguments):
    tools = [tool for directory in arguments.build for tool in build_tools(directory)] + arguments.tool
    packages = set()
    by_tool = {}
    others = {}
    for tool in dict.fromkeys(tools):
        # The package of the name that was run and of the file it leads to (a
        # cross compiler's g++ is a metapackage's link to g++-12's).
        found = {package for name in dict.fromkeys([tool, os.path.realpath(tool)])
                 if (package := debian_package(name, needed=False))}
        if found:
            packages |= found
            by_tool[tool] = found
        else:
            # A tool from elsewhere, by what it says of its version.
            others[tool] = version_said(tool)
    for document in arguments.spdx:
        for package in json.loads(Path(document).read_text(encoding='utf-8'))['packages']:
            for reference in package.get('externalRefs', []):
                found = re.match(r'^pkg:deb/debian/([^@]+)@([^?]+)\?arch=(\S+)$', reference['referenceLocator'])
                if found:
                    packages.add((found.group(1), found.group(3), found.group(2)))
    # A package that no Debian archive holds (a newer node's, say) is named
    # with the tools from elsewhere: its path, its own version and its package.
    debian = from_debian(packages)
    for tool, found in by_tool.items():
        for name, arch, version in sorted(found):
            if (name, arch) not in debian:
                others[tool] = f'{version_said(tool)} (the package {name}:{arch} {version}, not Debian\'s)'
    packages = {package for package in packages if package[:2] in debian}
    architecture = subprocess.run(['dpkg', '--print-architecture'], capture_output=True, text=True,
                                  check=True).stdout.strip()
    date = datetime.datetime.fromtimestamp(int(os.environ.get('SOURCE_DATE_EPOCH') or fail('SOURCE_DATE_EPOCH is not set')),
                                           datetime.timezone.utc)
    lines = ['Format: 1.0',
             'Source: varneshika',
             f'Version: {arguments.version}',
             f'Build-Architecture: {architecture}',
             f'Build-Date: {date.strftime("%a, %d %b %Y %H:%M:%S +0000")}',
             'Comment: The Debian packages whose programs built the downloads (compilers',
             ' and what their drivers run, linkers, archivers and the other tools the',
             ' release runs) and whose files the downloads hold (each download\'s',
             ' .spdx.json says which); under Other-Tools, those from elsewhere.',
             'Installed-Build-Depends:']
    entries = sorted(f'{name}:{arch} (= {version})' for name, arch, version in packages)
    lines += [f' {entry},' for entry in entries[:-1]] + [f' {entries[-1]}']
    if others:
        lines.append('Other-Tools:')
        lines += [f' {tool}: {version}' for tool, version in sorted(others.items())]
    Path(arguments.out).write_text('\n'.join(lines) + '\n', encoding='utf-8')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest='command', required=True)
    document = commands.add_parser('spdx')
    document.add_argument('download')
    document.add_argument('out')
    document.add_argument('--version', required=True)
    document.add_argument('--pieces', action='append', default=[])
    document.add_argument('--npm', action='append', default=[])
    document.add_argument('--deb-file', action='append', default=[])
    document.add_argument('--in-source', action='append', default=[])
    document.add_argument('--purpose', default='APPLICATION')
    record = commands.add_parser('buildinfo')
    record.add_argument('out')
    record.add_argument('--version', required=True)
    record.add_argument('--build', action='append', default=[])
    record.add_argument('--tool', action='append', default=[])
    record.add_argument('--spdx', action='append', default=[])
    checked = commands.add_parser('check')
    checked.add_argument('documents', nargs='+')
    arguments = parser.parse_args()
    {'spdx': spdx, 'buildinfo': buildinfo, 'check': check}[arguments.command](arguments)


if __name__ == '__main__':
    main()
