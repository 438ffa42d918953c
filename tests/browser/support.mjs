// What the web tests share: the repository's paths, the probe module built
// from probe.c, the site served with Chromium for a file's tests, opening
// a program's page, typing into it and the screen a transcript's case
// leaves on it; the server, the browser and the screen come from
// web-browser.cjs.
//
// Environment:
//   SITE_DIR         the site made by scripts/build-site (default build/wasi/site)
//   SCREENSHOT_DIR   where the page tests keep a screenshot of each program
//                    (default build/wasi/screenshots)
//   CHROMIUM         the browser (default /usr/bin/chromium)
//   TRANSCRIPTS_JSON the transcript table as the build wrote it (default
//                    build/wasi/transcripts.json; transcripts.mjs)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';

import { ROOT, launch, serve, waitForState } from './web-browser.cjs';
import { load } from './transcripts.mjs';

export { ROOT, launch, screenText, serve, waitForEnd, waitForScreen, waitForState } from './web-browser.cjs';

export const SCRIPTS = path.join(ROOT, 'scripts');
export const SITE_DIR = path.resolve(process.env.SITE_DIR || path.join(ROOT, 'build/wasi/site'));

// The site as built, served, and Chromium, for the tests of the file (or
// the describe block) that calls this: { browser, server }, set before its
// first test and both stopped after its last.
export function siteInChromium() {
  const site = { browser: null, server: null };
  before(async () => {
    site.server = await serve(SITE_DIR);
    site.browser = await launch();
  });
  after(async () => {
    await site.browser?.close();
    await site.server?.stop();
  });
  return site;
}
export const SCREENSHOT_DIR = path.resolve(
  process.env.SCREENSHOT_DIR || path.join(ROOT, 'build/wasi/screenshots'),
);
// The table of the programs, programs.txt: a row a program, its name, its
// line in English and its line in Russian, separated by tabs.
export const PROGRAM_TABLE = fs
  .readFileSync(path.join(ROOT, 'programs.txt'), 'utf8')
  .split('\n')
  .filter((line) => line.trim() !== '')
  .map((line) => {
    const [name, en, ru] = line.split('\t');
    return { name, en, ru };
  });
export const PROGRAMS = PROGRAM_TABLE.map((row) => row.name);

// Each program's first typed case of the transcript table that runs to its
// end (no failure report), in the order of programs.txt.
export const FIRST_CASES = PROGRAMS.map((program) => load().find((t) => t.program === program && t.typed && !t.stop_kind));

export function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// The probe (probe.c) compiled for WASI, with its Asyncify build beside it,
// made once per test process: { dir, wasm, asyncify }. It is linked as the
// programs are (cmake/wasm32-wasi.cmake): the stack first, below the data.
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
    '-Wl,--stack-first',
    '-Wl,-z,stack-size=65536',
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

// A new page on url?program=NAME (options: those of a new browser
// context, such as viewport and locale). With jspi false the page loads without
// WebAssembly.Suspending and WebAssembly.promising, so it takes the
// Asyncify build. Errors on the page fail the test that reads them.
export async function openProgram(browser, url, name, { jspi = true, ...options } = {}) {
  const page = await browser.newPage({ viewport: { width: 1100, height: 900 }, ...options });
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

// What the page shows after a text written to the console: its rows as the screen reads
// them (CR LF and the echoed Enter end a row; no row keeps trailing
// blanks), then the line that tells how the run ended.
export function onThePage(written, ending) {
  let shown = written.replace(/\r\n/g, '\n');
  if (shown !== '' && !shown.endsWith('\n')) shown += '\n';
  return `${shown}${ending}`
    .split('\n')
    .map((row) => row.replace(/[\s\u00a0]+$/, ''))
    .join('\n');
}

// The screen at the end of a typed case: the dialogue with the answers
// echoed; for a case that stops, the report from standard error (its
// location as XXXXXXXX); the exit status.
export function caseOnThePage(t) {
  const report = t.stop_kind
    ? `Exception ${t.stop_kind} in module ${t.program}.wasm at XXXXXXXX.\r\n${t.stop_message}.\r\n\r\n`
    : '';
  return onThePage(t.screen + report, `[exit status ${t.stop_kind ? 1 : 0}]`);
}

// A screen with each report's location as XXXXXXXX.
export const withoutLocation = (screen) => screen.replace(/( at )[0-9A-F]{8}(\.)$/gm, '$1XXXXXXXX$2');

// Types each answer of a transcript's case, and Enter after it.
export async function typeAnswers(page, answers) {
  for (const answer of answers) {
    if (answer !== '') await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
  }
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

// Pastes text as a person does (a paste event on the console's field).
export async function paste(page, text) {
  await page.locator('#answer').evaluate((area, pasted) => {
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    area.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

