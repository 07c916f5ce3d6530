// The programs and folders a test run needs beside the browsers' drivers:
// finding a program, starting one (Xvfb, WebKitWebDriver) in a process group
// of its own, a free port and waiting for a server on it, an Xvfb display,
// and temporary folders; all ended and removed with the run however it ends.
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';

// A program to run: `override` where it is given (an environment variable),
// else the first of `names` found on the PATH (a name that starts with "/"
// is a path); none found says what to install.
export function findProgram(override, names, install) {
  if (override) {
    return override;
  }
  for (const name of names) {
    for (const folder of (process.env.PATH || '').split(delimiter)) {
      const candidate = name.startsWith('/') ? name : join(folder, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error(`none of ${names.join(', ')} found (apt-get install ${install})`);
}

// A free TCP port on the loopback for WebKitWebDriver.
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The programs the harness starts itself (Xvfb, WebKitWebDriver and the
// MiniBrowser it starts), each in a process group of its own, ended with
// the test run however it ends.
const started = new Set();
export function start(program, args, options = {}) {
  const child = spawn(program, args, { stdio: 'ignore', ...options, detached: true });
  started.add(child);
  child.once('exit', () => started.delete(child));
  return {
    child,
    stop() {
      if (started.delete(child)) {
        try {
          process.kill(-child.pid, 'SIGTERM');
        } catch {
          // already gone
        }
      }
    },
  };
}
// Folders made for a run, taken away with it too.
const folders = new Set();
export function temporaryFolder(prefix) {
  const folder = mkdtempSync(join(tmpdir(), prefix));
  folders.add(folder);
  return folder;
}
export function removeFolder(folder) {
  folders.delete(folder);
  rmSync(folder, { recursive: true, force: true });
}
process.once('exit', () => {
  for (const folder of folders) {
    rmSync(folder, { recursive: true, force: true });
  }
  for (const child of started) {
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch {
      // already gone
    }
  }
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, () => process.exit(1));
}

// Waits until a server takes connections on the loopback's `port`.
export async function listening(port) {
  for (let attempt = 0; attempt < 100; ++attempt) {
    const open = await new Promise((resolve) => {
      const socket = connect(port, '127.0.0.1', () => {
        socket.end();
        resolve(true);
      });
      socket.once('error', () => resolve(false));
    });
    if (open) {
      return;
    }
    await sleep(50);
  }
  throw new Error(`nothing listens on port ${port}`);
}

// An Xvfb on a display of its own, large enough for the largest window. With
// no window manager, a window has the focus only while it covers the
// screen's centre, so each window is placed around it. Xvfb picks a free
// display and says which once it takes clients.
export const SCREEN = { width: 2400, height: 1600 };
export async function startXvfb() {
  const server = start('Xvfb', ['-displayfd', '1', '-screen', '0', `${SCREEN.width}x${SCREEN.height}x24`, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const display = await new Promise((resolve, reject) => {
    let said = '';
    server.child.stdout.on('data', (chunk) => {
      said += chunk;
      if (said.includes('\n')) {
        resolve(said.trim());
      }
    });
    server.child.once('exit', () => reject(new Error('Xvfb ended without a display')));
  });
  return { display: `:${display}`, stop: server.stop };
}
