// The site as a whole (scripts/build-site), in Chromium: offline through
// its service worker, updated by a new build, installable, opened from
// disk (file://) from the modules' embeds, on a host that types its files
// wrongly; and, under node, the two files the build writes for that: a
// module's embed and the worker's list and version. Takes the site from
// SITE_DIR; the tests that change a site change a copy.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import vm from 'node:vm';
import { describe, test } from 'node:test';

import { CHROMIUM_ARGS, playwright } from './web-browser.cjs';
import { find } from './transcripts.mjs';
import { PROGRAMS, ROOT, SCRIPTS, SITE_DIR, buildProbe, serve, siteInChromium, tempDir, typeAnswers, waitForEnd, waitForState } from './support.mjs';

const BUILD_SITE = path.join(SCRIPTS, 'build-site');
const RING = find('ringtest', 'inside: 0.25 only in real arithmetic');
// The rows ringtest writes after the last answer, as the console shows them.
const RING_RESULT = RING.screen
  .split(/\r?\n/)
  .filter((row) => row.trim() !== '')
  .slice(-2);

// The cache names of the worker's sites start with this.
const CACHE_PREFIX = 'console-exercises ';

function siteCopy() {
  if (!fs.existsSync(path.join(SITE_DIR, 'index.html'))) {
    throw new Error(`no site in ${SITE_DIR}: run scripts/build-site BIN_DIR ${SITE_DIR} or set SITE_DIR`);
  }
  const dir = tempDir('web-site-');
  fs.cpSync(SITE_DIR, dir, { recursive: true });
  return dir;
}

// Every file of a site folder, by its path in the site, sorted.
function filesOf(dir) {
  return fs
    .readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => path.relative(dir, path.join(entry.parentPath ?? entry.path, entry.name)).split(path.sep).join('/'))
    .sort();
}

// The site's files the worker caches: all but itself and the embeds.
const cachedFiles = (dir) => filesOf(dir).filter((file) => file !== 'sw.js' && !file.endsWith('.wasm.js'));

// What build-site wrote into a site's sw.js: { version, files }.
function workerOf(dir) {
  const text = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  const version = text.match(/^const VERSION = '([^']*)';$/m);
  const files = text.match(/^const FILES = (\[[^\]]*\]);$/m);
  assert.ok(version && files, 'sw.js holds no VERSION or FILES line');
  return { version: version[1], files: JSON.parse(files[1]) };
}

// Waits until the page's service worker is active, then answers the
// caches of the worker's sites: { name: [paths] }.
async function workerCaches(page, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    const caches = await page.evaluate(async (prefix) => {
      const registration = await navigator.serviceWorker.getRegistration();
      if (registration?.active?.state !== 'activated' || !navigator.serviceWorker.controller) return null;
      const found = {};
      for (const name of await caches.keys()) {
        if (!name.startsWith(prefix)) continue;
        const requests = await (await caches.open(name)).keys();
        found[name] = requests.map((r) => new URL(r.url).pathname.slice(1)).sort();
      }
      return found;
    }, CACHE_PREFIX);
    if (caches) return caches;
    if (Date.now() > end) throw new Error('the service worker did not become active');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// A page that takes the Asyncify build: WebAssembly without JSPI.
const WITHOUT_JSPI = () => {
  delete WebAssembly.Suspending;
  delete WebAssembly.promising;
};

// Records the src of each script the page inserts (the embeds remove
// theirs once loaded) in window.scriptsLoaded.
const RECORD_SCRIPTS = () => {
  window.scriptsLoaded = [];
  new MutationObserver((records) => {
    for (const record of records) {
      for (const node of record.addedNodes) {
        if (node.nodeName === 'SCRIPT' && node.src) window.scriptsLoaded.push(node.src);
      }
    }
  }).observe(document, { childList: true, subtree: true });
};

async function newPage(context, { jspi = true } = {}) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  if (!jspi) await page.addInitScript(WITHOUT_JSPI);
  return page;
}

// Answers ringtest's questions in the answer field and checks the end of
// the run: state exited, exit status 0, the result rows on the console.
async function answerRingtest(page) {
  const answer = page.locator('#answer');
  for (const text of RING.answers) {
    if (text !== '') await answer.pressSequentially(text);
    await answer.press('Enter');
  }
  await waitForState(page, ['exited', 'stopped', 'failed']);
  assert.equal(await page.textContent('#status'), 'Exit status 0');
  assert.equal(await page.getAttribute('#session', 'data-state'), 'exited');
  const log = await page.textContent('#log');
  for (const row of RING_RESULT) assert.ok(log.includes(row), `the console lacks "${row}":\n${log}`);
  assert.deepEqual(page.errors, []);
}

describe('the build', () => {
  test('an embed hands the module its path names, byte for byte', () => {
    const { wasm } = buildProbe();
    const dir = tempDir('web-embed-');
    const out = path.join(dir, 'bin/probe.asyncify.wasm.js');
    execFileSync(BUILD_SITE, ['--embed', wasm, out]);
    const calls = [];
    vm.runInNewContext(fs.readFileSync(out, 'utf8'), {
      globalThis: { consoleModuleArrived: (...args) => calls.push(args) },
    });
    assert.equal(calls.length, 1);
    assert.equal(calls[0][0], 'bin/probe.asyncify.wasm');
    assert.deepEqual(Buffer.from(calls[0][1], 'base64'), fs.readFileSync(wasm));
    // Loaded where no page waits for it, it does nothing.
    assert.doesNotThrow(() => vm.runInNewContext(fs.readFileSync(out, 'utf8'), { globalThis: {} }));
  });

  test("the worker lists the site's files and changes its version with any of them", () => {
    const dir = siteCopy();
    const built = workerOf(dir);
    assert.match(built.version, /^[0-9a-f]{16}$/);
    assert.deepEqual(built.files, cachedFiles(dir));
    for (const name of PROGRAMS) {
      for (const file of [`bin/${name}.wasm`, `bin/${name}.asyncify.wasm`]) assert.ok(built.files.includes(file), file);
    }
    for (const file of ['index.html', 'pictures.js', 'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png', 'LICENSE.txt']) {
      assert.ok(built.files.includes(file), file);
    }

    execFileSync(BUILD_SITE, ['--worker', dir]);
    assert.deepEqual(workerOf(dir), built, 'the same files give the same worker');

    const versions = new Set([built.version]);
    for (const file of ['bin/ringtest.asyncify.wasm', 'index.html']) {
      fs.appendFileSync(path.join(dir, file), '\n');
      execFileSync(BUILD_SITE, ['--worker', dir]);
      versions.add(workerOf(dir).version);
    }
    fs.writeFileSync(path.join(dir, 'extra.txt'), 'more\n');
    execFileSync(BUILD_SITE, ['--worker', dir]);
    const more = workerOf(dir);
    versions.add(more.version);
    assert.equal(versions.size, 4, 'each change gives a new version');
    assert.ok(more.files.includes('extra.txt'));
  });

  test('the whole site holds classic scripts only: the page, its pictures, the worker', () => {
    const files = filesOf(SITE_DIR);
    assert.deepEqual(
      files.filter((file) => file.endsWith('.mjs') || file.startsWith('vendor/')),
      [],
    );
    assert.deepEqual(files.filter((file) => file.endsWith('.js') && !file.startsWith('bin/')), ['pictures.js', 'sw.js']);
    // A module (import, export, a top-level await) does not compile as a
    // classic script.
    const code = fs.readFileSync(path.join(SITE_DIR, 'pictures.js'), 'utf8');
    assert.doesNotThrow(() => new vm.Script(code, { filename: 'pictures.js' }));
    const embeds = files.filter((file) => file.endsWith('.wasm.js'));
    assert.deepEqual(
      embeds,
      [...PROGRAMS.flatMap((name) => [`bin/${name}.asyncify.wasm.js`, `bin/${name}.wasm.js`]), 'bin/stores.wasm.js'].sort(),
    );
  });

  test('the page is one request: its style and its two scripts are written into it', () => {
    const html = fs.readFileSync(path.join(SITE_DIR, 'index.html'), 'utf8');
    assert.doesNotMatch(html, /<script[^>]*\ssrc=/, 'a script the page would ask for');
    assert.doesNotMatch(html, /<link[^>]*rel="stylesheet"/, 'a stylesheet the page would ask for');
    assert.equal((html.match(/<style>/g) ?? []).length, 1);
    assert.ok(html.includes(fs.readFileSync(path.join(ROOT, 'web/style.css'), 'utf8').trimEnd()), 'web/style.css, whole');
    // The head's script and the page's, in that order, each a classic
    // script, with no control character standing raw in the page (0x1A
    // among the page's texts is written as an escape).
    const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
    assert.equal(scripts.length, 2);
    assert.ok(html.indexOf('<script>') < html.indexOf('</head>') && html.lastIndexOf('<script>') > html.indexOf('</footer>'));
    scripts.forEach((script, i) => assert.doesNotThrow(() => new vm.Script(script, { filename: `index.html, script ${i + 1}` })));
    assert.doesNotMatch(html, /[\x00-\x08\x0b\x0c\x0e-\x1f\x7f]/);
    assert.match(scripts[1], /\\x1A/);
  });

  test('what the head links to is there: the icon (a PNG), the manifest, the element drawing waits for', () => {
    const html = fs.readFileSync(path.join(SITE_DIR, 'index.html'), 'utf8');
    const links = Object.fromEntries([...html.matchAll(/<link rel="([^"]+)" href="([^"]+)"/g)].map((m) => [m[1], m[2]]));
    assert.deepEqual(Object.keys(links).sort(), ['expect', 'icon', 'manifest']);
    assert.match(links.icon, /\.png$/);
    assert.equal(fs.readFileSync(path.join(SITE_DIR, links.icon)).toString('latin1', 1, 4), 'PNG');
    assert.ok(fs.existsSync(path.join(SITE_DIR, links.manifest)));
    assert.match(links.expect, /^#/);
    const target = html.indexOf(`id="${links.expect.slice(1)}"`);
    assert.ok(target > html.indexOf('</main>') && target < html.lastIndexOf('<script>'), 'drawing waits for the footer, read just before the page\'s script');
  });

  test('the manifest names the page and its icons, which are what they say', () => {
    const manifest = JSON.parse(fs.readFileSync(path.join(SITE_DIR, 'manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.name, 'Console number exercises');
    assert.ok(manifest.short_name);
    assert.equal(manifest.start_url, './');
    assert.equal(manifest.scope, './');
    assert.equal(manifest.display, 'standalone');
    assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/i);
    assert.match(manifest.background_color, /^#[0-9a-f]{6}$/i);
    const icons = Object.fromEntries(manifest.icons.map((icon) => [icon.src, icon]));
    assert.deepEqual(icons['icon.svg'], { src: 'icon.svg', sizes: 'any', type: 'image/svg+xml' });
    for (const size of [192, 512]) {
      const file = `icon-${size}.png`;
      assert.equal(icons[file]?.type, 'image/png', file);
      assert.equal(icons[file].sizes, `${size}x${size}`, file);
      const png = fs.readFileSync(path.join(SITE_DIR, file));
      assert.equal(png.toString('latin1', 1, 4), 'PNG', file);
      assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [size, size], file);
    }
  });
});

describe('in Chromium', () => {
  const site = siteInChromium();

  test('every program opens again offline, from the cache, with either engine, and draws its picture', async () => {
    const context = await site.browser.newContext();
    try {
      const first = await newPage(context);
      await first.goto(`${site.server.url}?program=ringtest`);
      await waitForState(first, ['reading']);
      const caches = await workerCaches(first);
      const names = Object.keys(caches);
      assert.equal(names.length, 1, `caches: ${names}`);
      assert.deepEqual(caches[names[0]], cachedFiles(SITE_DIR));
      assert.ok(names[0].endsWith(` ${workerOf(SITE_DIR).version}`), names[0]);

      await context.setOffline(true);
      for (const jspi of [true, false]) {
        for (const [i, name] of PROGRAMS.entries()) {
          const page = await newPage(context, { jspi });
          // The page by either of its names, its query ignored.
          const address = i % 2 ? `${site.server.url}index.html?program=${name}` : `${site.server.url}?program=${name}`;
          await page.goto(address);
          await waitForState(page, ['reading']);
          assert.deepEqual(page.errors, [], `${address}`);
          await page.close();
        }
      }
      // A run offline ends with its picture too, from the cached script.
      const answered = await newPage(context);
      await answered.goto(`${site.server.url}?program=ringtest`);
      await waitForState(answered, ['reading']);
      await answerRingtest(answered);
      await answered.waitForFunction(() => document.getElementById('session').dataset.picture === 'shown');
      assert.match(await answered.textContent('#picture svg > desc'), /^Point A \(0\.3, 0\.4\) lies inside the ring/);
      await answered.close();
      // What the site does not hold is still asked of the network.
      const missing = await first.evaluate(() => fetch('no-such-file.txt').then(() => 'answered', () => 'failed'));
      assert.equal(missing, 'failed');
    } finally {
      await context.close();
    }
  });

  test("a new build's worker replaces the old cache", async () => {
    const dir = siteCopy();
    const copy = await serve(dir);
    const context = await site.browser.newContext();
    try {
      const page = await newPage(context);
      await page.goto(`${copy.url}?program=ringtest`);
      await waitForState(page, ['reading']);
      const [before] = Object.keys(await workerCaches(page));
      assert.ok(before.endsWith(` ${workerOf(dir).version}`), before);

      fs.appendFileSync(path.join(dir, 'pictures.js'), '\n/* the next build */\n');
      execFileSync(BUILD_SITE, ['--worker', dir]);
      const next = workerOf(dir).version;
      await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());

      const end = Date.now() + 15000;
      let names = [before];
      while (names.includes(before) && Date.now() < end) {
        await new Promise((resolve) => setTimeout(resolve, 100));
        names = Object.keys(await workerCaches(page));
      }
      assert.equal(names.length, 1, `caches: ${names}`);
      assert.ok(names[0].endsWith(` ${next}`), `caches: ${names}`);
      const style = await page.evaluate(
        async (name) => (await (await caches.open(name)).match('pictures.js')).text(),
        names[0],
      );
      assert.match(style, /the next build/);
      // The page, from the new cache, still runs.
      const again = await newPage(context);
      await again.goto(`${copy.url}?program=ringtest`);
      await waitForState(again, ['reading']);
      await answerRingtest(again);
    } finally {
      await context.close();
      await copy.stop();
    }
  });

  test('is installable, in a profile of its own', async () => {
    const profile = tempDir('web-profile-');
    const context = await playwright().chromium.launchPersistentContext(profile, {
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args: CHROMIUM_ARGS,
    });
    try {
      const page = context.pages()[0] ?? (await context.newPage());
      await page.goto(`${site.server.url}?program=ringtest`);
      await waitForState(page, ['reading']);
      await workerCaches(page);
      const cdp = await context.newCDPSession(page);
      const manifest = await cdp.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, []);
      assert.equal(new URL(manifest.url).pathname, '/manifest.webmanifest');
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
    } finally {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  });

  for (const jspi of [true, false]) {
    const engine = jspi ? 'JSPI' : 'the Asyncify build';
    const module = jspi ? 'bin/ringtest.wasm' : 'bin/ringtest.asyncify.wasm';

    test(`opened from disk, ringtest runs from its embed (${engine})`, async () => {
      const page = await newPage(site.browser, { jspi });
      try {
        await page.addInitScript(RECORD_SCRIPTS);
        await page.goto(`${pathToFileURL(path.join(SITE_DIR, 'index.html')).href}?program=ringtest`);
        await waitForState(page, ['reading']);
        const scripts = await page.evaluate(() => window.scriptsLoaded.map((src) => src.split('/').slice(-2).join('/')));
        // The program's one embed, for its engine; the layer's stores, for
        // typeshow's picture, may follow it after the first prompt.
        assert.deepEqual(scripts.filter((src) => src.startsWith('bin/') && src !== 'bin/stores.wasm.js'), [`${module}.js`]);
        await answerRingtest(page);
      } finally {
        await page.close();
      }
    });

    test(`opened from disk, typeshow's picture has its reals' bytes, from the stores' embed (${engine})`, async () => {
      const page = await newPage(site.browser, { jspi });
      try {
        await page.goto(`${pathToFileURL(path.join(SITE_DIR, 'index.html')).href}?program=typeshow`);
        await waitForState(page, ['reading']);
        await typeAnswers(page, ['1', '2', '3', '1.5', '2.5', '1e10', '']);
        await waitForEnd(page);
        await page.waitForFunction(() => document.getElementById('session').dataset.picture === 'shown');
        const desc = await page.textContent('#picture svg > desc');
        for (const bytes of ['00 00 00 00 00 00 F8 3F', '00 00 00 00 00 00 00 A0 00 40', '00 E4 0B 54 02 00 00 00']) {
          assert.ok(desc.includes(bytes), `${bytes} not in ${desc}`);
        }
      } finally {
        await page.close();
      }
    });

    test(`on a host that types .wasm and .js as octet-stream, ringtest runs (${engine})`, async () => {
      const context = await site.browser.newContext();
      try {
        const typed = [];
        await context.route(/\.(wasm|js)$/, async (route) => {
          const response = await route.fetch();
          typed.push(new URL(route.request().url()).pathname);
          await route.fulfill({
            response,
            headers: { ...response.headers(), 'content-type': 'application/octet-stream' },
          });
        });
        const page = await newPage(context, { jspi });
        await page.goto(`${site.server.url}?program=ringtest`);
        await waitForState(page, ['reading']);
        assert.ok(typed.includes(`/${module}`), `routed: ${typed}`);
        await answerRingtest(page);
        await page.waitForSelector('#session[data-picture="shown"]');
        assert.ok(typed.includes('/pictures.js'), `routed: ${typed}`);
      } finally {
        await context.close();
      }
    });
  }

  test('from disk, a missing embed shows what is missing', async () => {
    const dir = siteCopy();
    fs.rmSync(path.join(dir, 'bin/ringtest.wasm.js'));
    const page = await newPage(site.browser);
    try {
      await page.goto(`${pathToFileURL(path.join(dir, 'index.html')).href}?program=ringtest`);
      await waitForState(page, ['failed']);
      // One sentence in place of the console names the file.
      assert.match(
        await page.textContent('#unavailable'),
        /^ringtest cannot run: the site's folder has no file bin\/ringtest\.wasm\.js\. Put the whole site back \(unpack the zip again/,
      );
      assert.equal(await page.isVisible('#console'), false);
    } finally {
      await page.close();
    }
  });
});
