#!/usr/bin/env node
// The page's time to its first prompt against a static page holding the
// same text, what arrives before that prompt, and the whole site (what the
// offline copy holds); scripts/bench web runs it and renders its JSON:
//
//   scripts/bench-web.cjs PAIRS OUT.json
//
// and, as scripts/bench web-paste runs it, the time the page takes to hand
// one long pasted answer to ringtest and show the next prompt:
//
//   scripts/bench-web.cjs --paste RUNS OUT.json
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
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const { ROOT, launch, serve, waitForState } = require('../tests/browser/web-browser.cjs');

const pasteMode = process.argv[2] === '--paste';
const args = process.argv.slice(pasteMode ? 3 : 2);
const pairs = Number(args[0]);
const outFile = args[1];
if (!Number.isInteger(pairs) || pairs < 1 || !outFile || args.length !== 2) {
  process.stderr.write('usage: scripts/bench-web.cjs PAIRS OUT.json\n       scripts/bench-web.cjs --paste RUNS OUT.json\n');
  process.exit(2);
}
const siteDir = path.resolve(process.env.SITE_DIR || path.join(ROOT, 'build/wasi/site'));
const programs = fs.readFileSync(path.join(ROOT, 'programs.txt'), 'utf8').split('\n').filter((l) => l.trim());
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
    fs.writeFileSync(outFile, `${JSON.stringify({ chromium: browser.version(), pairs, pages, page_alone: pageAlone, site: whole }, null, 1)}\n`);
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
