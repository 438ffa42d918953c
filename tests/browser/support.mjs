// What the web tests share: the repository's paths, the probe module built
// from probe.c, the site server, Debian's Chromium through playwright-core,
// and reading the terminal's screen from its DOM rows.
//
// Environment:
//   SITE_DIR         the site made by scripts/build-site (default build/wasi/site)
//   SCREENSHOT_DIR   where the page tests keep a screenshot of each program
//                    (default build/wasi/screenshots)
//   CHROMIUM         the browser (default /usr/bin/chromium)
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const SCRIPTS = path.join(ROOT, 'scripts');
export const SITE_DIR = path.resolve(process.env.SITE_DIR || path.join(ROOT, 'build/wasi/site'));
export const SCREENSHOT_DIR = path.resolve(
  process.env.SCREENSHOT_DIR || path.join(ROOT, 'build/wasi/screenshots'),
);
export const PROGRAMS = fs
  .readFileSync(path.join(ROOT, 'programs.txt'), 'utf8')
  .split('\n')
  .filter((line) => line.trim() !== '');

// playwright-core is web/'s development dependency.
const requireFromWeb = createRequire(path.join(ROOT, 'web/package.json'));
export const { chromium } = requireFromWeb('playwright-core');

export function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// The probe (probe.c) compiled for WASI, with its Asyncify build beside it,
// made once per test process: { dir, wasm, asyncify }.
let probe = null;
export function buildProbe() {
  if (probe) return probe;
  const dir = tempDir('web-probe-');
  const wasm = path.join(dir, 'probe.wasm');
  execFileSync('clang-14', [
    '--target=wasm32-wasi',
    '--sysroot=/usr',
    '-O2',
    '-Wl,--strip-all',
    '-o',
    wasm,
    path.join(ROOT, 'tests/browser/probe.c'),
  ]);
  execFileSync(path.join(SCRIPTS, 'build-site'), ['--add', wasm, dir]);
  probe = { dir, wasm: path.join(dir, 'bin/probe.wasm'), asyncify: path.join(dir, 'bin/probe.asyncify.wasm') };
  return probe;
}

// A copy of the site with the probe beside the programs, for the tests
// that drive the page's line editing byte by byte.
export function siteWithProbe() {
  if (!fs.existsSync(path.join(SITE_DIR, 'index.html'))) {
    throw new Error(`no site in ${SITE_DIR}: run scripts/build-site BIN_DIR ${SITE_DIR} or set SITE_DIR`);
  }
  const dir = tempDir('web-site-');
  fs.cpSync(SITE_DIR, dir, { recursive: true });
  const { wasm, asyncify } = buildProbe();
  fs.copyFileSync(wasm, path.join(dir, 'bin/probe.wasm'));
  fs.copyFileSync(asyncify, path.join(dir, 'bin/probe.asyncify.wasm'));
  return dir;
}

// scripts/serve-site on a free port: { url, stop() }.
export async function serve(dir) {
  const child = spawn(path.join(SCRIPTS, 'serve-site'), [dir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const line = text.split('\n');
      if (line.length > 1) resolve(line[0]);
    });
    child.once('exit', (code) => reject(new Error(`serve-site exited with ${code}`)));
  });
  return {
    url,
    stop: () =>
      new Promise((resolve) => {
        if (child.exitCode !== null) return resolve();
        child.once('exit', resolve);
        child.kill('SIGTERM');
      }),
  };
}

// Chromium from Debian, headless, with a fresh profile (playwright makes a
// new user-data-dir for each launch); it never downloads a browser.
export const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
  });
}

// A new page on url?program=NAME. With jspi false the page loads without
// WebAssembly.Suspending and WebAssembly.promising, so it takes the
// Asyncify build. Errors on the page fail the test that reads them.
export async function openProgram(browser, url, name, { jspi = true } = {}) {
  const page = await browser.newPage({ viewport: { width: 1100, height: 900 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  if (!jspi) {
    await page.addInitScript(() => {
      delete WebAssembly.Suspending;
      delete WebAssembly.promising;
    });
  }
  await page.goto(`${url}?program=${name}`);
  await waitForState(page, ['reading', 'exited']);
  page.errors = errors;
  return page;
}

export async function waitForState(page, states) {
  await page.waitForFunction(
    (wanted) => wanted.includes(document.getElementById('session').dataset.state),
    states,
    { timeout: 15000 },
  );
}

// Types a list of keys: "Enter", "Backspace", "Control+D" and the like by
// name, any other string as text.
const KEY_NAMES = /^(Enter|Backspace|Escape|Tab|Arrow(Up|Down|Left|Right)|Home|End|Delete|Control\+[A-Z])$/;
export async function typeKeys(page, keys) {
  for (const key of keys) {
    if (KEY_NAMES.test(key)) await page.keyboard.press(key);
    else await page.keyboard.type(key);
  }
}

// Pastes text as a person does (a paste event on the terminal's input).
export async function paste(page, text) {
  await page.locator('.xterm-helper-textarea').evaluate((area, pasted) => {
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    area.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

// The terminal's screen as text: the DOM rows, each without its trailing
// blanks, without the empty rows below the last written one.
export async function screenText(page) {
  const rows = await page.$$eval('.xterm-rows > div', (divs) => divs.map((d) => d.textContent));
  return rows
    .map((row) => row.replace(/[\s\u00a0]+$/, ''))
    .join('\n')
    .replace(/\n+$/, '');
}

// Waits until the run has ended and the screen shows how; returns the screen.
export async function waitForEnd(page) {
  await waitForState(page, ['exited', 'stopped', 'failed']);
  await page.waitForFunction(
    () => /\[(exit status \d+|stopped[^\]]*)\]/.test(document.querySelector('.xterm-rows').textContent),
    null,
    { timeout: 15000 },
  );
  return screenText(page);
}

// Waits until the screen's text satisfies test (a RegExp); returns it.
export async function waitForScreen(page, pattern) {
  await page.waitForFunction(
    (source) => new RegExp(source).test(
      Array.from(document.querySelectorAll('.xterm-rows > div'), (d) => d.textContent.replace(/[\s\u00a0]+$/, ''))
        .join('\n')
        .replace(/\n+$/, ''),
    ),
    pattern.source,
    { timeout: 15000 },
  );
  return screenText(page);
}
