// What the web scripts and tests share to drive the page: the site server
// (scripts/serve-site) on a free port, Debian's Chromium headless through
// playwright-core from web/node_modules, and the console's text read from
// the page.
'use strict';

const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const { createRequire } = require('node:module');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '../..');

// playwright-core, axe-core, puppeteer-core (Firefox over WebDriver BiDi)
// and selenium-webdriver (WebKitGTK over WebDriver) are web/'s development
// dependencies; `npm ci` brings them when web/node_modules lacks them (none
// of them downloads a browser).
// Test files run side by side (node --test), so one process installs while
// the others wait for it: `npm ci` empties node_modules before it fills it
// again, and a process that loaded from it then would find nothing. The
// install holds a lock folder; node_modules/.package-lock.json, which npm
// writes last, says the install is whole.
const INSTALL_WAIT_MS = 10 * 60 * 1000;
const sleep = (ms) => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);

const WEB_PACKAGES = ['playwright-core', 'axe-core', 'puppeteer-core', 'selenium-webdriver'];

// One of WEB_PACKAGES, from web/node_modules, installed first if need be.
function webPackage(name) {
  const web = path.join(ROOT, 'web');
  const lock = path.join(web, '.npm-ci.lock');
  const modules = path.join(web, 'node_modules');
  const whole = () =>
    fs.existsSync(path.join(modules, '.package-lock.json')) &&
    WEB_PACKAGES.every((name) => fs.existsSync(path.join(modules, name, 'package.json')));
  const deadline = Date.now() + INSTALL_WAIT_MS;
  while (fs.existsSync(lock) || !whole()) {
    try {
      fs.mkdirSync(lock);
    } catch (error) {
      if (error.code !== 'EEXIST') throw error;
      if (Date.now() > deadline) throw new Error(`${lock} has been held for ${INSTALL_WAIT_MS / 60000} minutes: remove it if no npm ci runs`);
      sleep(250);
      continue;
    }
    try {
      if (!whole()) execFileSync('npm', ['ci', '--no-audit', '--no-fund', '--loglevel=error'], { cwd: web, stdio: ['ignore', 2, 2] });
    } finally {
      fs.rmSync(lock, { recursive: true, force: true });
    }
  }
  return createRequire(path.join(web, 'package.json'))(name);
}

const playwright = () => webPackage('playwright-core');

// scripts/serve-site DIR on a free port: { url, stop() }.
async function serve(dir) {
  const child = spawn(path.join(ROOT, 'scripts/serve-site'), [dir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const lines = text.split('\n');
      if (lines.length > 1) resolve(lines[0]);
    });
    child.once('exit', (code) => reject(new Error(`serve-site exited with status ${code}`)));
  });
  child.stdout.resume(); // the lines on failed requests are not read
  // The server goes with this process, however it ends.
  const killServer = () => child.kill('SIGTERM');
  process.on('exit', killServer);
  return {
    url,
    stop: () =>
      new Promise((resolve) => {
        process.off('exit', killServer);
        if (child.exitCode !== null || child.signalCode !== null) return resolve();
        child.once('exit', resolve);
        child.kill('SIGTERM');
      }),
  };
}

// Debian's Chromium, headless, never a browser of playwright's own. Each
// launch gets a fresh profile (playwright makes a new user-data-dir).
//
// Headless Chromium is the whole browser with its windows, and a context
// is a window of its own: left on, each new context starts a renderer for
// the window's address-bar popup (a page of the browser's own), which
// burns close to a second of processor time while the test's page loads
// beside it. The page never sees that popup; two features turn it off.
// Chromium keeps only the last --disable-features it is given, and
// playwright-core gives one of its own first, so this one repeats
// playwright-core's list (that of the version web/package-lock.json pins:
// the features that would make the automation flaky, or the browser call
// out to the network) and adds the two.
const PLAYWRIGHT_DISABLED_FEATURES = [
  'AvoidUnnecessaryBeforeUnloadCheckSync',
  'DestroyProfileOnBrowserClose',
  'HttpsUpgrades',
  'HttpsFirstBalancedModeAutoEnable',
  'LensOverlay',
  'MediaRouter',
  'PaintHolding',
  'SuppressFullscreenFromUnfocusedView',
  'ThirdPartyStoragePartitioning',
  'AvoidCorsURLLoaderRestartOnRedirect',
  'OptimizationHints',
  'NetworkTimeServiceQuerying',
  'AimEnabled',
  'PreconnectToSearch',
];
const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  `--disable-features=${[...PLAYWRIGHT_DISABLED_FEATURES, 'WebUIOmniboxPopup', 'WebUIOmniboxAimPopup'].join(',')}`,
];

function launch() {
  return playwright().chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
  });
}

// The page's run state (#session's data-state): loading, running,
// reading, exited, stopped, failed.
async function waitForState(page, states, timeout = 15000) {
  await page.waitForFunction(
    (wanted) => wanted.includes(document.getElementById('session').dataset.state),
    states,
    { timeout },
  );
}

// Run in the page: the console's text (what the programs wrote and the
// lines handed to them), each line without its trailing blanks, without
// the empty lines at its end.
function readScreen() {
  return document
    .getElementById('log')
    .textContent.split('\n')
    .map((row) => row.replace(/[\s\u00a0]+$/, ''))
    .join('\n')
    .replace(/\n+$/, '');
}

function screenText(page) {
  return page.evaluate(readScreen);
}

// Waits until the screen's text matches pattern (a RegExp); returns it.
async function waitForScreen(page, pattern, timeout = 15000) {
  const test = `new RegExp(${JSON.stringify(pattern.source)}, ${JSON.stringify(pattern.flags)}).test((${readScreen})())`;
  await page.waitForFunction(test, null, { timeout });
  return screenText(page);
}

// Waits until the run has ended and the console shows how (its last line
// in brackets); returns the console's text.
async function waitForEnd(page, timeout = 15000) {
  await waitForState(page, ['exited', 'stopped', 'failed'], timeout);
  return waitForScreen(page, /\[[^[\]\n]+\]$/, timeout);
}

module.exports = {
  ROOT,
  CHROMIUM_ARGS,
  playwright,
  webPackage,
  serve,
  launch,
  waitForState,
  screenText,
  waitForScreen,
  waitForEnd,
};
