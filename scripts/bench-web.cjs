#!/usr/bin/env node
// The page's time to its first prompt against a static page holding the
// same text, what arrives before that prompt, and the whole site (what the
// offline copy holds); scripts/bench web runs it and renders its JSON:
//
//   scripts/bench-web.cjs PAIRS OUT.json [OTHER_PAIRS]
//
// and, as scripts/bench web-paste runs it, the time the page takes to hand
// one long pasted answer to ringtest and show the next prompt:
//
//   scripts/bench-web.cjs --paste RUNS OUT.json
//
// and, to see what a load waits for, one load of a program's page in
// Chromium recorded as a performance trace (the DevTools protocol's
// Tracing domain; OUT.json opens in the browser's performance panel), with
// its renderer's main thread summed up on standard output: the requests
// and responses, the scripts run, style, layout and paint, the module's
// compile, the fonts looked up, and the first-prompt mark:
//
//   scripts/bench-web.cjs --trace NAME OUT.json
//
// Environment: SITE_DIR (default build/wasi/site).
//
// A load is a fresh browser context (an empty cache) opening
// index.html?program=NAME, timed from navigation to the page's
// "console-ready" mark (the prompt is in the page and a frame has been
// drawn). Its reference is a static HTML page holding the text the console
// shows at that moment in a <pre>, with the same mark at the frame after
// it is parsed. Each program's load is paired with its static page on the
// same engine, the two in random order, and the pairs go in a new order
// each round, so the machine's drift touches both sides alike; the figure
// is the median of the pairs' ratios. Engines: JavaScript Promise
// Integration, and the Asyncify build a browser without it loads. Bytes
// are counted as a compressing static host sends them: each file gzipped
// at level 9.
//
// The same pairs, OTHER_PAIRS of them a program (default PAIRS), are then
// loaded in Firefox (Gecko, over WebDriver BiDi) and WebKitGTK (MiniBrowser
// over WebDriver), launched as the page tests launch them
// (tests/browser/engines.mjs), each on the engine it takes: a fresh
// browser context a load in Firefox, a fresh browser a load in WebKit (its
// driver has one window). An engine that cannot run here is reported with
// the reason.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const zlib = require('node:zlib');

const { ROOT, launch, serve, waitForState } = require('../tests/browser/web-browser.cjs');

const pasteMode = process.argv[2] === '--paste';
const traceMode = process.argv[2] === '--trace';
const args = process.argv.slice(pasteMode || traceMode ? 3 : 2);
const traced = traceMode ? args[0] : null;
const pairs = traceMode ? 1 : Number(args[0]);
const outFile = args[1];
const otherPairs = args.length > 2 ? Number(args[2]) : pairs;
if (!Number.isInteger(pairs) || pairs < 1 || !outFile || args.length > (pasteMode || traceMode ? 2 : 3) || !Number.isInteger(otherPairs) || otherPairs < 0) {
  process.stderr.write(
    'usage: scripts/bench-web.cjs PAIRS OUT.json [OTHER_PAIRS]\n       scripts/bench-web.cjs --paste RUNS OUT.json\n       scripts/bench-web.cjs --trace NAME OUT.json\n',
  );
  process.exit(2);
}
const siteDir = path.resolve(process.env.SITE_DIR || path.join(ROOT, 'build/wasi/site'));
// The first column of programs.txt (name, English line, Russian line).
const programs = fs
  .readFileSync(path.join(ROOT, 'programs.txt'), 'utf8')
  .split('\n')
  .filter((l) => l.trim())
  .map((l) => l.split('\t')[0]);
const engines = ['jspi', 'asyncify'];

const quantile = (values, q) => {
  const s = [...values].sort((a, b) => a - b);
  const at = (s.length - 1) * q;
  const low = Math.floor(at);
  return s[low] + (s[Math.min(low + 1, s.length - 1)] - s[low]) * (at - low);
};
const shuffle = (list) => {
  const copy = [...list];
  for (let i = copy.length - 1; i > 0; i--) {
    const j = Math.floor(Math.random() * (i + 1));
    [copy[i], copy[j]] = [copy[j], copy[i]];
  }
  return copy;
};

const gzipSize = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;

// Every file of a folder, relative to it.
function filesOf(dir, under = '') {
  return fs.readdirSync(path.join(dir, under), { withFileTypes: true }).flatMap((entry) => {
    const name = path.posix.join(under, entry.name);
    return entry.isDirectory() ? filesOf(dir, name) : [name];
  });
}

// The static reference of a program: its first screen's text in a <pre>.
function staticPage(name, text) {
  const escaped = text.replace(/&/g, '&amp;').replace(/</g, '&lt;');
  return `<!doctype html>
<html lang="ru">
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${name}</title>
<pre>${escaped}</pre>
<script>requestAnimationFrame(() => performance.mark('console-ready'));</script>
</html>
`;
}

let server;
let browser;
let site;

// A fresh context on an engine: the Asyncify build is what a browser
// without JavaScript Promise Integration loads.
async function newPage(engine, options = {}) {
  const context = await browser.newContext(options);
  if (engine === 'asyncify') {
    await context.addInitScript(() => {
      delete WebAssembly.Suspending;
      delete WebAssembly.promising;
    });
  }
  return { context, page: await context.newPage() };
}

// One load on a fresh context of a page (a program's, or its static
// reference): milliseconds to "console-ready", the console's text then,
// and the site's files that began to arrive before it.
async function load(url, engine, expectState) {
  const { context, page } = await newPage(engine);
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('console-ready').length > 0, null, { timeout: 30000 });
  const r = await page.evaluate(() => {
    const ready = performance.getEntriesByName('console-ready')[0].startTime;
    return {
      ready,
      engine: document.documentElement.dataset.engine,
      state: document.getElementById('session')?.dataset.state,
      text: document.getElementById('log')?.textContent,
      before: [
        location.pathname,
        ...performance
          .getEntriesByType('resource')
          .filter((e) => e.startTime < ready)
          .map((e) => new URL(e.name).pathname),
      ],
    };
  });
  await context.close();
  if (expectState) {
    if (r.engine !== engine) throw new Error(`${url}: the page ran ${r.engine}, not ${engine}`);
    if (r.state !== expectState) throw new Error(`${url}: the page is ${r.state}, not ${expectState}`);
  }
  const files = [...new Set(r.before)].map((p) => (p.endsWith('/') ? `${p}index.html` : p).replace(/^\//, ''));
  return { ms: r.ready, text: r.text, files };
}

// The long pasted answer: ringtest's first answer as one line of this many
// bytes, its line end included, 0.3 and then blanks, which the program
// reads past to the end of the line in its 16 KiB reads.
const PASTE_SIZES = [200 * 1024, 400 * 1024, 1024 * 1024];
const PROMPT = /x=$/;
// The screens it is pasted on: the log wraps the blanks into many more
// rows on a phone's width than on a desktop's.
const SCREENS = {
  desktop: { viewport: { width: 1280, height: 720 } },
  phone: { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 },
};

// One run on a fresh page of a screen: ringtest at its first prompt is
// pasted the line (a paste event holding it as text/plain, on the answer
// field, as a person's paste arrives), timed in the page from just before
// the event to the moment the next prompt (y=) is in the log and the page
// waits for a read again (#session's data-state "reading", set at the
// frame after the read began). Also the longest main-thread task (the
// browser's longtask entries, 50 ms and over) that ends after the paste
// began: 0 when none.
async function pasteRun(engine, screen, size) {
  const { context, page } = await newPage(engine, SCREENS[screen]);
  try {
    await page.goto(`${server.url}?program=ringtest`);
    await waitForState(page, ['reading'], 30000);
    const r = await page.evaluate(
      ({ size, prompt, timeout }) =>
        new Promise((resolve, reject) => {
          const session = document.getElementById('session');
          const log = document.getElementById('log');
          const field = document.getElementById('answer');
          const engine = document.documentElement.dataset.engine;
          if (!new RegExp(prompt).test(log.textContent)) {
            reject(new Error(`not at the first prompt: ${JSON.stringify(log.textContent.slice(-40))}`));
            return;
          }
          const tasks = [];
          const watcher = new PerformanceObserver((list) => tasks.push(...list.getEntries()));
          watcher.observe({ type: 'longtask' });
          const line = `0.3${' '.repeat(size - 4)}\n`;
          const data = new DataTransfer();
          data.setData('text/plain', line);
          let start = 0;
          let timer = 0;
          const shown = () => session.dataset.state === 'reading' && log.textContent.endsWith('y=');
          const states = new MutationObserver(() => {
            if (!shown()) return;
            const ms = performance.now() - start;
            states.disconnect();
            clearTimeout(timer);
            // A long task's entry arrives after the task has ended: the
            // entries are taken a little later.
            setTimeout(() => {
              tasks.push(...watcher.takeRecords());
              watcher.disconnect();
              const longest = Math.max(0, ...tasks.filter((t) => t.startTime + t.duration > start).map((t) => t.duration));
              resolve({ ms, longest, engine, field: field.value, state: session.dataset.state });
            }, 200);
          });
          states.observe(session, { attributes: true, attributeFilter: ['data-state'] });
          timer = setTimeout(() => {
            states.disconnect();
            reject(new Error(`no next prompt after ${timeout} ms`));
          }, timeout);
          start = performance.now();
          field.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
        }),
      { size, prompt: PROMPT.source, timeout: 120000 },
    );
    if (r.engine !== engine) throw new Error(`ringtest: the page ran ${r.engine}, not ${engine}`);
    if (r.field !== '' || r.state !== 'reading') throw new Error(`ringtest: after the paste the field holds ${r.field.length} characters, the page is ${r.state}`);
    return r;
  } finally {
    await context.close();
  }
}

async function pasteMain(runs) {
  const keys = Object.keys(SCREENS).flatMap((screen) =>
    engines.flatMap((engine) => PASTE_SIZES.map((size) => ({ screen, engine, size }))),
  );
  const times = new Map(keys.map((k) => [k, []]));
  const longest = new Map(keys.map((k) => [k, []]));
  // Not counted: a first run on each engine, with the smallest line.
  for (const engine of engines) await pasteRun(engine, 'desktop', PASTE_SIZES[0]);
  for (let round = 0; round < runs; round++) {
    for (const key of shuffle(keys)) {
      const r = await pasteRun(key.engine, key.screen, key.size);
      times.get(key).push(r.ms);
      longest.get(key).push(r.longest);
    }
    process.stderr.write(`bench-web: paste round ${round + 1} of ${runs}\n`);
  }
  const paste = keys.map((key) => ({
    screen: key.screen,
    viewport: SCREENS[key.screen].viewport,
    engine: key.engine === 'jspi' ? 'JSPI' : 'Asyncify',
    bytes: key.size,
    median: quantile(times.get(key), 0.5),
    min: Math.min(...times.get(key)),
    max: Math.max(...times.get(key)),
    longest_task_median: quantile(longest.get(key), 0.5),
    longest_task_max: Math.max(...longest.get(key)),
    times: times.get(key),
    longest_tasks: longest.get(key),
  }));
  fs.writeFileSync(outFile, `${JSON.stringify({ chromium: browser.version(), runs, program: 'ringtest', paste }, null, 1)}\n`);
}

// One load in Firefox or WebKit: as load() above, on a page object of
// tests/browser/engines.mjs.
async function loadOn(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('console-ready').length > 0, undefined, { timeout: 30000 });
  return page.evaluate(() => ({
    ms: performance.getEntriesByName('console-ready')[0].startTime,
    engine: document.documentElement.dataset.engine,
    state: document.getElementById('session')?.dataset.state,
  }));
}

// The first prompt in the other engines, each program paired with its
// static page as on Chromium: per browser { browser, version, pages } or
// { browser, missing } with the reason it could not run.
async function otherEngines(count, programUrl, staticUrl) {
  const shared = await import(pathToFileURL(path.join(ROOT, 'tests/browser/engines.mjs')).href);
  const browsers = [
    {
      browser: 'Firefox',
      missing: shared.GECKO_MISSING,
      // One browser; each load in a context of its own.
      async open() {
        const firefox = await shared.launchGecko();
        return {
          version: firefox.version,
          async load(url) {
            const page = await firefox.newPage({ fresh: true });
            try {
              return await loadOn(page, url);
            } finally {
              await page.close();
            }
          },
          close: () => firefox.close(),
        };
      },
    },
    {
      browser: 'WebKitGTK',
      missing: shared.WEBKIT_MISSING,
      // A browser a load: the driver has one window and no fresh context.
      async open() {
        const probe = await shared.launchWebKit();
        const version = probe.version;
        await probe.close();
        return {
          version,
          async load(url) {
            const webkit = await shared.launchWebKit();
            try {
              return await loadOn(await webkit.newPage(), url);
            } finally {
              await webkit.close();
            }
          },
          close: async () => {},
        };
      },
    },
  ];
  const results = [];
  for (const b of browsers) {
    if (b.missing) {
      results.push({ browser: b.browser, missing: b.missing });
      continue;
    }
    let driver;
    try {
      driver = await b.open();
      const times = Object.fromEntries(programs.map((name) => [name, { program: [], static: [], ratios: [], engine: null }]));
      // Not counted: a first load of each program.
      for (const name of programs) times[name].engine = (await driver.load(programUrl(name))).engine;
      for (let round = 0; round < count; round++) {
        for (const name of shuffle(programs)) {
          const t = {};
          for (const kind of shuffle(['program', 'static'])) {
            const r = await driver.load(kind === 'program' ? programUrl(name) : staticUrl(name));
            if (kind === 'program' && r.state !== 'reading') throw new Error(`${name}: the page is ${r.state}, not reading`);
            t[kind] = r.ms;
          }
          times[name].program.push(t.program);
          times[name].static.push(t.static);
          times[name].ratios.push(t.program / t.static);
        }
        process.stderr.write(`bench-web: ${b.browser} round ${round + 1} of ${count}\n`);
      }
      results.push({
        browser: b.browser,
        version: driver.version,
        pages: programs.map((name) => {
          const t = times[name];
          return {
            page: name,
            engine: t.engine === 'jspi' ? 'JSPI' : 'Asyncify',
            median: quantile(t.program, 0.5),
            q1: quantile(t.program, 0.25),
            q3: quantile(t.program, 0.75),
            static_median: quantile(t.static, 0.5),
            ratio: quantile(t.ratios, 0.5),
            ratio_q1: quantile(t.ratios, 0.25),
            ratio_q3: quantile(t.ratios, 0.75),
          };
        }),
      });
    } catch (error) {
      results.push({ browser: b.browser, missing: `it failed here: ${error.message.split('\n')[0]}` });
    } finally {
      await driver?.close();
    }
  }
  return results;
}

// The trace's categories: the performance panel's, the module's compile
// and the fonts.
const TRACE_CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink.user_timing', 'loading', 'v8.wasm', 'fonts'];
// What the summary shows of the renderer's main thread.
const SHOWN = new Set([
  'ResourceSendRequest',
  'ResourceReceiveResponse',
  'ResourceFinish',
  'ParseHTML',
  'EvaluateScript',
  'ParseAuthorStyleSheet',
  'UpdateLayoutTree',
  'Layout',
  'Paint',
  'FireAnimationFrame',
  'FunctionCall',
  'MarkDOMContent',
  'MarkLoad',
  'firstContentfulPaint',
  'wasm.StartStreamingCompilation',
  'wasm.OnBytesReceived',
  'wasm.FinishStreaming',
  'wasm.AsyncInstantiate',
  'console-ready',
]);

async function traceMain(name) {
  const url = `${server.url}?program=${name}`;
  await load(url, 'jspi', 'reading'); // not recorded: the first load
  const { context, page } = await newPage('jspi');
  await browser.startTracing(page, { path: outFile, categories: TRACE_CATEGORIES });
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('console-ready').length > 0, null, { timeout: 30000 });
  await page.waitForTimeout(200);
  await browser.stopTracing();
  await context.close();
  const events = JSON.parse(fs.readFileSync(outFile, 'utf8')).traceEvents;
  const threads = new Map(events.filter((e) => e.ph === 'M' && e.name === 'thread_name').map((e) => [`${e.pid}/${e.tid}`, e.args.name]));
  const start = events.find((e) => e.name === 'navigationStart' && String(e.args?.data?.documentLoaderURL).includes(`program=${name}`));
  const ready = events.find((e) => e.name === 'console-ready');
  if (!start || !ready) throw new Error('the trace holds no navigation to the page or no console-ready mark');
  // The page's renderer alone: the browser's own pages have theirs.
  const main = (e) => e.pid === ready.pid && threads.get(`${e.pid}/${e.tid}`) === 'CrRendererMain';
  const urls = new Map(events.filter((e) => e.name === 'ResourceSendRequest').map((e) => [e.args.data.requestId, e.args.data.url]));
  const shortUrl = (u) => (u ? new URL(u).pathname.split('/').pop() || 'index.html' : '');
  const lines = [];
  let fonts = 0;
  let fontMs = 0;
  for (const e of events) {
    if (!main(e) || e.ts < start.ts || e.ts > ready.ts) continue;
    if (e.name === 'FontCache::GetFontPlatformData') {
      fonts++;
      fontMs += (e.dur ?? 0) / 1000;
    }
    if (!SHOWN.has(e.name)) continue;
    const data = e.args?.data ?? {};
    const what = data.url ?? urls.get(data.requestId) ?? data.styleSheetUrl;
    const ms = (e.ts - start.ts) / 1000;
    const dur = e.dur ? `${(e.dur / 1000).toFixed(1)} ms` : '';
    lines.push([ms, `${ms.toFixed(1).padStart(7)}  ${dur.padStart(9)}  ${e.name}${what ? ` ${shortUrl(what)}` : ''}${data.priority ? ` (${data.priority})` : ''}`]);
  }
  lines.sort((a, b) => a[0] - b[0]);
  process.stdout.write(`${name}: from navigation, ms; the renderer's main thread, up to the first prompt\n`);
  process.stdout.write(`${lines.map((l) => l[1]).join('\n')}\n`);
  process.stdout.write(`fonts looked up before the prompt: ${fonts}, ${fontMs.toFixed(1)} ms\n`);
}

async function main() {
  site = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-web-'));
  fs.cpSync(siteDir, site, { recursive: true });
  server = await serve(site);
  browser = await launch();
  try {
    if (pasteMode) {
      await pasteMain(pairs);
      return;
    }
    if (traceMode) {
      await traceMain(traced);
      return;
    }
    const programUrl = (name) => `${server.url}?program=${name}`;
    const staticUrl = (name) => `${server.url}static-${name}.html`;
    const times = {};
    const ratios = {};
    const firstLoad = {};
    const keys = engines.flatMap((engine) => programs.map((name) => `${engine} ${name}`));
    for (const key of keys) {
      times[key] = [];
      times[`${key} static`] = [];
      ratios[key] = [];
    }
    // Not counted: each program's first load, which also gives the text of
    // its static reference and the files that arrive before its prompt.
    for (const key of keys) {
      const [engine, name] = key.split(' ');
      const first = await load(programUrl(name), engine, 'reading');
      firstLoad[key] = first.files;
      fs.writeFileSync(path.join(site, `static-${name}.html`), staticPage(name, first.text));
    }
    for (let round = 0; round < pairs; round++) {
      for (const key of shuffle(keys)) {
        const [engine, name] = key.split(' ');
        const t = {};
        for (const kind of shuffle(['program', 'static'])) {
          t[kind] = kind === 'program' ? (await load(programUrl(name), engine, 'reading')).ms : (await load(staticUrl(name), engine)).ms;
        }
        times[key].push(t.program);
        times[`${key} static`].push(t.static);
        ratios[key].push(t.program / t.static);
      }
      process.stderr.write(`bench-web: round ${round + 1} of ${pairs}\n`);
    }
    // The page alone: index.html without its scripts, marked at its first
    // frame, against the first program's static page, in pairs as above.
    // It shows what the page's own text and style cost before any script.
    const indexHtml = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
    const alone = indexHtml
      .replace(/<script[\s\S]*?<\/script>\n?/g, '')
      .replace('</body>', "<script>requestAnimationFrame(() => performance.mark('console-ready'));</script>\n</body>");
    fs.writeFileSync(path.join(site, 'alone.html'), alone);
    const aloneTimes = [];
    const aloneRatios = [];
    for (let round = 0; round < pairs; round++) {
      const t = {};
      for (const kind of shuffle(['alone', 'static'])) {
        t[kind] = (await load(kind === 'alone' ? `${server.url}alone.html` : staticUrl(programs[0]), 'jspi')).ms;
      }
      aloneTimes.push(t.alone);
      aloneRatios.push(t.alone / t.static);
    }
    const pageAlone = {
      against: programs[0],
      median: quantile(aloneTimes, 0.5),
      ratio: quantile(aloneRatios, 0.5),
      ratio_q1: quantile(aloneRatios, 0.25),
      ratio_q3: quantile(aloneRatios, 0.75),
    };
    const pages = [];
    for (const name of programs) {
      for (const engine of engines) {
        const key = `${engine} ${name}`;
        const files = firstLoad[key];
        pages.push({
          page: name,
          engine: engine === 'jspi' ? 'JSPI' : 'Asyncify',
          median: quantile(times[key], 0.5),
          q1: quantile(times[key], 0.25),
          q3: quantile(times[key], 0.75),
          static_median: quantile(times[`${key} static`], 0.5),
          ratio: quantile(ratios[key], 0.5),
          ratio_q1: quantile(ratios[key], 0.25),
          ratio_q3: quantile(ratios[key], 0.75),
          files,
          bytes: files.reduce((n, f) => n + fs.statSync(path.join(siteDir, f)).size, 0),
          gzip: files.reduce((n, f) => n + gzipSize(path.join(siteDir, f)), 0),
        });
      }
    }
    // The whole site, and the part that serves only a page opened from
    // disk (the modules as scripts), which the offline copy leaves out.
    const all = filesOf(siteDir);
    const kinds = (list) => ({
      files: list.length,
      bytes: list.reduce((n, f) => n + fs.statSync(path.join(siteDir, f)).size, 0),
      gzip: list.reduce((n, f) => n + gzipSize(path.join(siteDir, f)), 0),
    });
    const fromDisk = all.filter((f) => f.endsWith('.wasm.js'));
    const whole = { all: kinds(all), offline: kinds(all.filter((f) => !fromDisk.includes(f))), from_disk: kinds(fromDisk) };
    const others = otherPairs > 0 ? await otherEngines(otherPairs, programUrl, staticUrl) : [];
    fs.writeFileSync(
      outFile,
      `${JSON.stringify({ chromium: browser.version(), pairs, pages, page_alone: pageAlone, site: whole, other_pairs: otherPairs, others }, null, 1)}\n`,
    );
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(site, { recursive: true, force: true });
  }
}
main().catch((error) => {
  process.stderr.write(`bench-web: ${error.message}\n`);
  process.exitCode = 1;
});
