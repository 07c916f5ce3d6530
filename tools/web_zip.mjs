// Makes the web game for a static host, varneshika-VERSION-web.zip, from the
// built page: one folder of that name holding the page as index.html, its
// manifest (packaging/web/manifest.webmanifest), its icons drawn from the
// title by headless Chromium (packaging/web/icon.html), and the service worker
// (packaging/web/sw.js) that the page registers (packaging/web/register.js).
// The name, short name, description and colours are the page's own, read
// from it. The page's policy is made anew by web/page_policy.mjs, for its
// scripts with the registration's, and lets it load its own manifest, icons
// and service worker too, from its own host alone.
//
// The same page gives the same bytes: the icons are drawn from the same
// text with the same font, and every file is dated SOURCE_DATE_EPOCH.
//
//   node tools/web_zip.mjs PAGE VERSION OUT.zip   (VARNESHIKA_CHROMIUM: the browser)
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const hosting = join(root, 'packaging', 'web');
const [page, version, out] = process.argv.slice(2);
if (out === undefined) {
  console.error('usage: node tools/web_zip.mjs PAGE VERSION OUT.zip');
  process.exit(2);
}
function fail(problem) {
  console.error(`web_zip: ${problem}`);
  process.exit(1);
}
const epoch = Number(process.env.SOURCE_DATE_EPOCH ?? fail('SOURCE_DATE_EPOCH is not set: the files are dated by it'));

// What the hosted copy holds beside the page, in the order the zip lists them.
const ICON_SIZES = [192, 512];
const FILES = ['index.html', 'manifest.webmanifest', 'sw.js', ...ICON_SIZES.map((size) => `icon-${size}.png`)];
// What the hosted page may load beyond what the page itself may, from its
// own host alone: its manifest, the manifest's icons and its service worker.
const HOST_POLICY = { 'manifest-src': "'self'", 'img-src': "'self'", 'worker-src': "'self'" };

const built = readFileSync(page, 'utf8');
function found(pattern, what) {
  const match = built.match(pattern);
  return match === null ? fail(`${page} has no ${what}`) : match[1];
}
const title = found(/<title>([^<]+)<\/title>/, '<title>');
const description = found(/<meta name="description" content="([^"]*)">/, 'description');
const themeColor = found(/<meta name="theme-color" content="(#[0-9a-fA-F]{3,8})"/, 'theme colour');
const icon = decodeURIComponent(found(/<link rel="icon" href="([^"]+)"/, 'icon'));
const foreground = icon.match(/stroke='(#[0-9a-fA-F]{3,8})'/)?.[1] ?? fail(`${page}'s icon has no stroke colour`);
// The game's name: the title's first word, without its full stop.
const shortName = title.split(' ')[0].replace(/。$/, '');

const work = mkdtempSync(join(tmpdir(), 'varneshika-web-zip-'));
try {
  const folderName = basename(out).replace(/\.zip$/, '');
  const folder = join(work, folderName);
  mkdirSync(folder);

  // The page: its policy's place made free again, its manifest linked, the
  // service worker's registration added, then the policy made for it.
  const policyMeta = /(<meta http-equiv="Content-Security-Policy" content=")[^"]*(">)/;
  if (!policyMeta.test(built)) {
    fail(`${page} has no Content-Security-Policy <meta>`);
  }
  const register = readFileSync(join(hosting, 'register.js'), 'utf8');
  const hosted = built
    .replace(policyMeta, '$1%CONTENT_SECURITY_POLICY%$2')
    .replace('</head>', '<link rel="manifest" href="manifest.webmanifest">\n</head>')
    .replace('</body>', `<script>\n${register}</script>\n</body>`);
  const index = join(folder, 'index.html');
  writeFileSync(index, hosted);
  execFileSync(process.execPath, [join(root, 'web', 'page_policy.mjs'), index], { stdio: ['ignore', 'ignore', 'inherit'] });
  const withPolicy = readFileSync(index, 'utf8').replace(policyMeta, (whole, start, end) => {
    const policy = whole.slice(start.length, whole.length - end.length);
    const directives = policy.split('; ');
    for (const [name, source] of Object.entries(HOST_POLICY)) {
      const at = directives.findIndex((directive) => directive.split(' ')[0] === name);
      if (at === -1) {
        directives.push(`${name} ${source}`);
      } else {
        directives[at] += ` ${source}`;
      }
    }
    return start + directives.join('; ') + end;
  });
  writeFileSync(index, withPolicy);

  const manifest = JSON.parse(readFileSync(join(hosting, 'manifest.webmanifest'), 'utf8'), (key, value) =>
    typeof value === 'string'
      ? value.replace(/@([A-Z_]+)@/g, (_, field) => ({ NAME: title, SHORT_NAME: shortName, DESCRIPTION: description, THEME_COLOR: themeColor })[field] ?? fail(`no value for @${field}@`))
      : value,
  );
  writeFileSync(join(folder, 'manifest.webmanifest'), `${JSON.stringify(manifest, null, 2)}\n`);

  // The icons: the name in two rows, drawn at each size.
  const half = Math.ceil([...shortName].length / 2);
  const iconPage = readFileSync(join(hosting, 'icon.html'), 'utf8').replace(
    /@([A-Z]+)@/g,
    (_, field) =>
      ({ BACKGROUND: themeColor, FOREGROUND: foreground, FIRST: [...shortName].slice(0, half).join(''), SECOND: [...shortName].slice(half).join('') })[field] ??
      fail(`no value for @${field}@`),
  );
  writeFileSync(join(work, 'icon.html'), iconPage);
  const chromium = process.env.VARNESHIKA_CHROMIUM || 'chromium';
  for (const size of ICON_SIZES) {
    const png = join(folder, `icon-${size}.png`);
    execFileSync(
      chromium,
      [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--no-first-run',
        '--disable-background-networking',
        `--user-data-dir=${join(work, 'profile')}`,
        '--hide-scrollbars',
        '--force-device-scale-factor=1',
        `--window-size=${size},${size}`,
        `--screenshot=${png}`,
        `file://${join(work, 'icon.html')}`,
      ],
      { stdio: 'ignore', timeout: 60000 },
    );
    const header = readFileSync(png).subarray(16, 24);
    if (header.readUInt32BE(0) !== size || header.readUInt32BE(4) !== size) {
      fail(`the ${size} px icon came out ${header.readUInt32BE(0)} × ${header.readUInt32BE(4)}`);
    }
  }

  // The service worker, with the files it caches and a cache named for them.
  const cached = FILES.filter((file) => file !== 'sw.js');
  const digest = createHash('sha256');
  for (const file of cached) {
    digest.update(readFileSync(join(folder, file)));
  }
  const worker = readFileSync(join(hosting, 'sw.js'), 'utf8')
    .replace('@CACHE@', `varneshika-${version}-${digest.digest('hex').slice(0, 16)}`)
    .replace('[/* @FILES@ */]', JSON.stringify(['./', ...cached]));
  if (/@[A-Z]+@/.test(worker)) {
    fail(`packaging/web/sw.js has a place the build does not fill: ${worker.match(/@[A-Z]+@/)[0]}`);
  }
  writeFileSync(join(folder, 'sw.js'), worker);

  // A zip holds each file's mode and local time (TZ=UTC); -X leaves out owners
  // and the extra time fields.
  for (const file of FILES) {
    chmodSync(join(folder, file), 0o644);
    utimesSync(join(folder, file), epoch, epoch);
  }
  chmodSync(folder, 0o755);
  rmSync(out, { force: true });
  execFileSync('zip', ['-X', '-D', '-9', '-q', resolve(out), ...FILES.map((file) => `${folderName}/${file}`)], {
    cwd: work,
    env: { ...process.env, TZ: 'UTC' },
    stdio: 'inherit',
  });
  console.log(`web_zip: ${basename(out)}: ${FILES.join(', ')}`);
} finally {
  rmSync(work, { recursive: true, force: true });
}
