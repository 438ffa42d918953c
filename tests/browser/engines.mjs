// The page in Gecko (Debian's Firefox ESR over WebDriver BiDi, through
// puppeteer-core) and in WebKit (WebKitGTK's MiniBrowser over WebDriver,
// through selenium-webdriver, on an Xvfb display of its own), behind one
// small page object. Its evaluate(fn, arg) and waitForFunction(fn or
// expression, arg, { timeout }) take what a playwright page's do, so that
// support.mjs's waitForState, waitForEnd, waitForScreen and screenText read
// these pages as they read Chromium's.
//
// Every process started here is the leader of its own process group
// (spawned detached) and is ended with its whole group by its id: the
// browser's content processes and WebKit's web processes go with it.
//
// Environment:
//   FIREFOX          Firefox (default /usr/bin/firefox-esr)
//   WEBKIT_DRIVER    WebKitGTK's WebDriver (default /usr/bin/WebKitWebDriver)
//   MINIBROWSER      WebKitGTK's MiniBrowser (default: the one beside
//                    libwebkit2gtk-4.1 in /usr/lib/<triplet>/webkit2gtk-4.1)
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { webPackage } from './web-browser.cjs';
import { find, fromCp866, load } from './transcripts.mjs';
import {
  PROGRAMS,
  SCREENSHOT_DIR,
  SITE_DIR,
  caseOnThePage,
  onThePage,
  serve,
  tempDir,
  waitForEnd,
  waitForState,
  withoutLocation,
} from './support.mjs';

export const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';
export const WEBKIT_DRIVER = process.env.WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
export const MINIBROWSER =
  process.env.MINIBROWSER ||
  fs
    .readdirSync('/usr/lib')
    .map((dir) => path.join('/usr/lib', dir, 'webkit2gtk-4.1/MiniBrowser'))
    .find((file) => fs.existsSync(file)) ||
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

const executable = (file) => {
  try {
    fs.accessSync(file, fs.constants.X_OK);
    return true;
  } catch {
    return false;
  }
};
const onPath = (name) => (process.env.PATH || '').split(':').some((dir) => dir && executable(path.join(dir, name)));

// Why a test of the engine cannot run here (its browser is not installed),
// or false: node:test's skip option, computed when the file loads.
export const GECKO_MISSING = !executable(FIREFOX) && `no Firefox at ${FIREFOX} (scripts/setup wasi installs firefox-esr)`;
export const WEBKIT_MISSING =
  (!executable(WEBKIT_DRIVER) && `no WebKitWebDriver at ${WEBKIT_DRIVER} (scripts/setup wasi installs webkit2gtk-driver)`) ||
  (!executable(MINIBROWSER) && `no MiniBrowser at ${MINIBROWSER} (scripts/setup wasi installs webkit2gtk-driver)`) ||
  (!onPath('Xvfb') && 'no Xvfb (scripts/setup wasi installs xvfb)');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Ends a process group by its leader's id, and waits until the leader has
// gone (a child of this process; it may have gone already).
async function endGroup(child) {
  if (!child?.pid) return;
  const gone = child.exitCode !== null || child.signalCode !== null ? Promise.resolve() : new Promise((resolve) => child.once('exit', resolve));
  for (const signal of ['SIGTERM', 'SIGKILL']) {
    try {
      process.kill(-child.pid, signal);
    } catch (error) {
      if (error.code !== 'ESRCH') throw error;
    }
    const ended = await Promise.race([gone.then(() => true), sleep(3000).then(() => false)]);
    if (ended) break;
  }
  // What is left of the group (a grandchild that outlived its parent).
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch (error) {
    if (error.code !== 'ESRCH') throw error;
  }
}

// A key as playwright names it ("Enter", "Shift+Tab", "Control+D"): the
// modifiers and the key.
function keyParts(name) {
  const parts = name.split('+');
  const key = parts.pop();
  return { modifiers: parts, key: key.length === 1 ? key.toLowerCase() : key };
}

// Polls fn in the page until it answers true, as playwright's
// waitForFunction; fails after timeout.
async function poll(evaluate, what, timeout) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await evaluate()) return;
    if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    await sleep(50);
  }
}

// The source of a function called in the page with one argument, or an
// expression, as a WebDriver script body.
const scriptOf = (fn) => (typeof fn === 'function' ? `return (${fn})(arguments[0]);` : `return (${fn});`);

// ---------------------------------------------------------------- Gecko

class GeckoPage {
  constructor(page) {
    this.page = page;
    this.errors = [];
    page.on('pageerror', (error) => this.errors.push(String(error?.message ?? error)));
  }
  evaluate(fn, arg) {
    return typeof fn === 'function' ? this.page.evaluate(fn, arg) : this.page.evaluate(fn);
  }
  async waitForFunction(fn, arg, { timeout = 15000 } = {}) {
    await poll(() => this.evaluate(fn, arg), String(fn).slice(0, 200), timeout);
  }
  async goto(url) {
    await this.page.goto(url);
  }
  async reload() {
    await this.page.reload();
  }
  type(text) {
    return this.page.keyboard.type(text);
  }
  async press(name) {
    const { modifiers, key } = keyParts(name);
    for (const modifier of modifiers) await this.page.keyboard.down(modifier);
    await this.page.keyboard.press(key);
    for (const modifier of modifiers.reverse()) await this.page.keyboard.up(modifier);
  }
  click(selector) {
    return this.page.click(selector);
  }
  async screenshot(file) {
    await this.page.screenshot({ path: file, fullPage: true });
  }
  close() {
    return this.page.close();
  }
}

// Firefox headless with a fresh profile; prefs are added to the profile's
// (intl.accept_languages for the page's language, the promise integration's
// switch). Answers { newPage(), version, close() }.
export async function launchGecko({ prefs = {} } = {}) {
  const puppeteer = webPackage('puppeteer-core');
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: FIREFOX,
    headless: true,
    extraPrefsFirefox: prefs,
  });
  const child = browser.process();
  return {
    version: await browser.version(),
    // fresh: the page in a browser context of its own (an empty cache and
    // storage), which goes when the page is closed.
    async newPage({ width = 1100, height = 900, fresh = false } = {}) {
      const context = fresh ? await browser.createBrowserContext() : null;
      const page = await (context ?? browser).newPage();
      await page.setViewport({ width, height });
      const wrapped = new GeckoPage(page);
      if (context) wrapped.close = () => context.close();
      return wrapped;
    },
    async close() {
      try {
        await Promise.race([browser.close(), sleep(10000)]);
      } finally {
        await endGroup(child);
      }
    },
  };
}

// ---------------------------------------------------------------- WebKit

// An Xvfb display picked by Xvfb itself (-displayfd): { display, child }.
async function startXvfb() {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
    detached: true,
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let log = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk) => {
    log += chunk;
  });
  try {
    const number = await new Promise((resolve, reject) => {
      let text = '';
      child.stdio[3].setEncoding('utf8');
      child.stdio[3].on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) resolve(text.trim());
      });
      child.once('exit', (code) => reject(new Error(`Xvfb exited with status ${code}: ${log}`)));
      child.once('error', reject);
    });
    return { display: `:${number}`, child };
  } catch (error) {
    await endGroup(child);
    throw error;
  }
}

const freePort = () =>
  new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

// WebKitWebDriver on a free port, answering its /status: { url, child }.
// Another process may take the port between its choice and the driver's
// bind; the driver then exits, and another port is tried.
async function startWebKitDriver(env) {
  for (let attempt = 1; ; attempt++) {
    const port = await freePort();
    const child = spawn(WEBKIT_DRIVER, [`--port=${port}`, '--host=127.0.0.1'], { detached: true, env, stdio: ['ignore', 'ignore', 'pipe'] });
    let log = '';
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk) => {
      log += chunk;
    });
    const url = `http://127.0.0.1:${port}`;
    const end = Date.now() + 15000;
    for (;;) {
      if (child.exitCode !== null || child.signalCode !== null) break;
      try {
        const status = await (await fetch(`${url}/status`)).json();
        if (status?.value && 'ready' in status.value) return { url, child };
      } catch {
        // not listening yet
      }
      if (Date.now() > end) break;
      await sleep(100);
    }
    await endGroup(child);
    if (attempt === 3) throw new Error(`WebKitWebDriver did not start on three ports: ${log}`);
  }
}

// A locale folder with ru_RU.UTF-8, made once per test process and removed
// when it ends: WebKit takes the page's language from the C library's
// locale.
let localeDir = null;
export function russianLocale() {
  if (localeDir) return localeDir;
  const dir = tempDir('web-locale-');
  process.on('exit', () => fs.rmSync(dir, { recursive: true, force: true }));
  execFileSync('localedef', ['-i', 'ru_RU', '-f', 'UTF-8', path.join(dir, 'ru_RU.UTF-8')], { stdio: ['ignore', 'ignore', 'pipe'] });
  localeDir = dir;
  return dir;
}

class WebKitPage {
  constructor(driver, Key) {
    this.driver = driver;
    this.Key = Key;
    // Classic WebDriver tells nothing of the page's errors.
    this.errors = [];
  }
  evaluate(fn, arg) {
    return this.driver.executeScript(scriptOf(fn), arg);
  }
  async waitForFunction(fn, arg, { timeout = 15000 } = {}) {
    await poll(() => this.evaluate(fn, arg), String(fn).slice(0, 200), timeout);
  }
  async goto(url) {
    await this.driver.get(url);
  }
  async reload() {
    await this.driver.navigate().refresh();
  }
  async type(text) {
    await this.driver.actions({ async: true }).sendKeys(text).perform();
  }
  async press(name) {
    const { modifiers, key } = keyParts(name);
    const K = this.Key;
    const named = { Enter: K.ENTER, Tab: K.TAB, Backspace: K.BACK_SPACE, Escape: K.ESCAPE, Control: K.CONTROL, Shift: K.SHIFT, Alt: K.ALT };
    let actions = this.driver.actions({ async: true });
    for (const modifier of modifiers) actions = actions.keyDown(named[modifier]);
    actions = actions.sendKeys(named[key] ?? key);
    for (const modifier of [...modifiers].reverse()) actions = actions.keyUp(named[modifier]);
    await actions.perform();
  }
  async click(selector) {
    const { By } = webPackage('selenium-webdriver');
    await this.driver.findElement(By.css(selector)).click();
  }
  // Two frames first: WebKit draws what the page changed a frame late.
  async screenshot(file) {
    await this.driver.executeAsyncScript('const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done()));');
    fs.writeFileSync(file, Buffer.from(await this.driver.takeScreenshot(), 'base64'));
  }
  close() {}
}

// MiniBrowser under its own Xvfb, through its own WebKitWebDriver; with
// locale, the driver and browser run in that C locale (russianLocale()).
// One window, so one page: newPage() answers it. Answers { newPage(),
// version, close() }.
export async function launchWebKit({ locale = null } = {}) {
  const selenium = webPackage('selenium-webdriver');
  const started = [];
  let driver = null;
  const close = async () => {
    try {
      if (driver) await Promise.race([driver.quit().catch(() => {}), sleep(10000)]);
    } finally {
      for (const child of started.reverse()) await endGroup(child);
    }
  };
  try {
    const xvfb = await startXvfb();
    started.push(xvfb.child);
    const env = { ...process.env, DISPLAY: xvfb.display };
    delete env.WAYLAND_DISPLAY;
    if (locale) Object.assign(env, { LANG: locale, LC_ALL: locale, LANGUAGE: '', LOCPATH: russianLocale() });
    const server = await startWebKitDriver(env);
    started.push(server.child);
    const capabilities = new selenium.Capabilities();
    capabilities.setBrowserName('MiniBrowser');
    capabilities.set('webkitgtk:browserOptions', { binary: MINIBROWSER, args: ['--automation'] });
    driver = await new selenium.Builder().usingServer(server.url).withCapabilities(capabilities).build();
    const version = (await driver.getCapabilities()).getBrowserVersion();
    return {
      version,
      async newPage({ width = 1100, height = 900 } = {}) {
        await driver.manage().window().setRect({ width, height });
        return new WebKitPage(driver, selenium.Key);
      },
      close,
    };
  } catch (error) {
    await close();
    throw error;
  }
}

// ---------------------------------------------------------------- the checks

// The page's checks for one engine, the same in each: every program's first
// typed case of the transcript table and its first case that stops with a
// report, run again on one page and compared with the screen; the report on
// standard error; Backspace and Ctrl-D; Tab and the focus after a run; the
// page from disk; offline after one visit; the page in Russian. Screenshots
// go to SCREENSHOT_DIR as NAME-PROGRAM.png.
//
//   name        the screenshots' prefix and the suite's title (gecko, webkit)
//   skip        false, or why the engine cannot run here
//   launch      (options) => browser: launchGecko or launchWebKit
//   engine      what the page takes in it: jspi or asyncify
//   russian     the launch options for a browser whose language is Russian
//   also        [title, launch options, engine]: more launches that run the
//               typed cases again (Gecko's Asyncify build)
export function describeEngine({ name, skip, launch, engine, russian, also = [] }) {
  describe(`the page in ${name}`, { skip, timeout: 240000 }, () => {
    let browser;
    let server;

    before(async () => {
      if (!fs.existsSync(path.join(SITE_DIR, 'index.html'))) {
        throw new Error(`no site in ${SITE_DIR}: run scripts/build-site BIN_DIR ${SITE_DIR} or set SITE_DIR`);
      }
      fs.mkdirSync(SCREENSHOT_DIR, { recursive: true });
      server = await serve(SITE_DIR);
      browser = await launch();
    });

    after(async () => {
      await browser?.close();
      await server?.stop();
    });

    typedCases(() => browser, () => server.url, engine, name);

    for (const [title, options, other] of also) {
      describe(title, () => {
        let otherBrowser;
        before(async () => {
          otherBrowser = await launch(options);
        });
        after(() => otherBrowser?.close());
        typedCases(() => otherBrowser, () => server.url, other, null);
      });
    }

    test('ringtest: "abc" stops it with the report on standard error, set apart and announced', async () => {
      const page = await openOn(browser, `${server.url}?program=ringtest`);
      const t = find('ringtest', 'x not a number');
      await answer(page, t.answers);
      const screen = await endOf(page);
      assert.equal(withoutLocation(screen), caseOnThePage(t));
      assert.match(screen.split('\n')[1], /^Exception EInOutError in module ringtest\.wasm at [0-9A-F]{8}\.$/);
      assert.equal(await page.evaluate(() => document.getElementById('status').textContent), 'Exit status 1');
      const marked = await page.evaluate(() => [...document.querySelectorAll('#log .err')].map((span) => span.textContent));
      assert.deepEqual(marked.map(withoutLocation), [
        'Exception EInOutError in module ringtest.wasm at XXXXXXXX.\nInvalid numeric input.\n\n',
      ]);
      const report = await page.evaluate(() => {
        const element = document.getElementById('report');
        return { role: element.getAttribute('role'), text: element.textContent };
      });
      assert.equal(report.role, 'alert');
      assert.match(report.text, /^Report on standard error: Exception EInOutError in module ringtest\.wasm at [0-9A-F]{8}\.\nInvalid numeric input\.$/);
      await page.screenshot(path.join(SCREENSHOT_DIR, `${name}-ringtest-failure.png`));
      await page.close();
    });

    test('Backspace takes back a character; Ctrl-D on an empty line is end of input', async () => {
      const page = await openOn(browser, `${server.url}?program=ringtest`);
      await keys(page, ['0.3x', 'Backspace', 'Enter', '0.4жё', 'Backspace', 'Backspace', 'Enter', 'Enter']);
      assert.equal(await endOf(page), caseOnThePage(RING_INSIDE));
      await page.click('#run-again');
      await waitForState(page, ['reading']);
      await keys(page, ['Control+D']);
      assert.equal(await endOf(page), onThePage(fromCp866(find('ringtest', 'no input at all').out), '[exit status 0]'));
      await page.close();
    });

    test('Tab leaves the console; at the end of a run the focus is on Run again, and Enter there runs again', async () => {
      const page = await openOn(browser, `${server.url}?program=ringtest`);
      const focused = () => page.evaluate(() => document.activeElement.id);
      assert.equal(await focused(), 'answer');
      await keys(page, ['0.3', 'Tab']);
      assert.notEqual(await focused(), 'answer');
      assert.equal(await page.evaluate(() => document.getElementById('answer').value), '0.3'); // no tab typed into it
      await keys(page, ['Shift+Tab']);
      assert.equal(await focused(), 'answer');
      await keys(page, ['Enter', '0.4', 'Enter', 'Enter']);
      assert.equal(await endOf(page), caseOnThePage(RING_INSIDE));
      assert.equal(await focused(), 'run-again');
      await keys(page, ['Enter']);
      await waitForState(page, ['reading']);
      assert.equal(await focused(), 'answer');
      await page.close();
    });

    test('opened from disk (file://), a program runs', async () => {
      const page = await openOn(browser, `${pathToFileURL(path.join(SITE_DIR, 'index.html')).href}?program=ringtest`);
      await answer(page, RING_INSIDE.answers);
      assert.equal(await endOf(page), caseOnThePage(RING_INSIDE));
      await page.close();
    });

    test('after one visit the programs open and run with the server gone', async () => {
      // A server of this test's own: its origin has a fresh worker and cache.
      const own = await serve(SITE_DIR);
      let page;
      try {
        page = await openOn(browser, `${own.url}?program=ringtest`);
        await page.waitForFunction(
          async () => {
            const registration = await navigator.serviceWorker.getRegistration();
            return registration?.active?.state === 'activated' && Boolean(navigator.serviceWorker.controller);
          },
          null,
          { timeout: 15000 },
        );
      } finally {
        await own.stop();
      }
      await page.reload();
      await waitForState(page, ['reading']);
      await answer(page, RING_INSIDE.answers);
      assert.equal(await endOf(page), caseOnThePage(RING_INSIDE));
      // Another program, which this visit has not opened before.
      const prime = TYPED.find((t) => t.program === 'primetest');
      await page.goto(`${own.url}?program=primetest`);
      await waitForState(page, ['reading']);
      await answer(page, prime.answers);
      assert.equal(withoutLocation(await endOf(page)), caseOnThePage(prime));
      await page.close();
    });

    test('in a browser whose language is Russian the page speaks it; the dialogue stays the program\'s', async () => {
      const russianBrowser = await launch(russian);
      try {
        const page = await openOn(russianBrowser, `${server.url}?program=ringtest`);
        const words = await page.evaluate(() => ({
          lang: document.documentElement.lang,
          heading: document.querySelector('h1').innerText.trim(),
          status: document.getElementById('status').textContent,
        }));
        assert.deepEqual(words, {
          lang: 'ru',
          heading: 'Консольные упражнения с числами',
          status: 'Программа ждёт ответа: введите его и нажмите Enter',
        });
        await answer(page, RING_INSIDE.answers);
        const rows = (await endOf(page)).split('\n');
        assert.equal(rows.at(-1), '[код завершения 0]');
        assert.equal(rows.slice(0, -1).join('\n'), caseOnThePage(RING_INSIDE).split('\n').slice(0, -1).join('\n'));
        await page.screenshot(path.join(SCREENSHOT_DIR, `${name}-ringtest-ru.png`));
        await page.close();
      } finally {
        await russianBrowser.close();
      }
    });
  });
}

const TYPED = load().filter((t) => t.typed);
const RING_INSIDE = find('ringtest', 'inside: 0.25 only in real arithmetic');

// Each program's first typed case and its first case that stops with a
// report, in the table's order, one page a program, run again between them.
// With a screenshot name, the first case of each program leaves
// NAME-PROGRAM.png.
function typedCases(getBrowser, getUrl, engine, name) {
  for (const program of PROGRAMS) {
    const cases = [TYPED.find((t) => t.program === program), TYPED.find((t) => t.program === program && t.stop_kind)].filter(Boolean);
    describe(`${program}: its first typed case and its first report`, () => {
      let page = null;
      after(() => page?.close());
      for (const [i, t] of cases.entries()) {
        test(`${t.name} (${t.location})`, async () => {
          if (i === 0) {
            page = await openOn(getBrowser(), `${getUrl()}?program=${program}`);
          } else {
            await page.click('#run-again');
            await waitForState(page, ['reading', 'exited']);
          }
          assert.equal(await page.evaluate(() => document.documentElement.dataset.engine), engine);
          assert.equal(await page.evaluate(() => document.getElementById('program-title').textContent), program);
          await answer(page, t.answers);
          assert.equal(withoutLocation(await endOf(page)), caseOnThePage(t));
          assert.equal(await page.evaluate(() => document.getElementById('status').textContent), `Exit status ${t.stop_kind ? 1 : 0}`);
          if (name && i === 0) await page.screenshot(path.join(SCREENSHOT_DIR, `${name}-${program}.png`));
        });
      }
    });
  }
}

// A page of browser on url, once the program waits for its first answer
// (or has ended without asking).
async function openOn(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await waitForState(page, ['reading', 'exited']);
  return page;
}

// Types each answer and Enter after it.
async function answer(page, answers) {
  for (const text of answers) {
    if (text !== '') await page.type(text);
    await page.press('Enter');
  }
}

// Types a list of keys: "Enter", "Backspace", "Shift+Tab", "Control+D" and
// the like by name, any other string as text.
const KEY_NAMES = /^((Shift|Control)\+)?(Enter|Backspace|Escape|Tab|[A-Z])$/;
async function keys(page, list) {
  for (const key of list) {
    if (KEY_NAMES.test(key)) await page.press(key);
    else await page.type(key);
  }
}

// The console's text at the end of a run, with no error on the page.
async function endOf(page) {
  const screen = await waitForEnd(page);
  assert.deepEqual(page.errors, []);
  return screen;
}
