#!/usr/bin/env node
// The page's time to its first prompt, each program against the same page
// running the empty module, and what a first load fetches; scripts/bench web
// runs it and renders its JSON:
//
//   scripts/bench-web.cjs PAIRS OUT.json
//
// Environment: SITE_DIR (default build/wasi/site), BIN_DIR (default
// build/wasi/bin, for empty_program.wasm).
//
// A load is a fresh browser context (an empty cache) opening
// index.html?program=NAME, timed from navigation to the page's
// "console-ready" mark. Each program's load is paired with one of the empty
// module on the same engine, the two in random order, and the pairs go in a
// new order each round, so the machine's drift touches both sides alike;
// the figure is the median of the pairs' ratios. Engines: JavaScript Promise
// Integration, and the Asyncify build a browser without it loads.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const { ROOT, launch, serve } = require('./web-browser.cjs');

const pairs = Number(process.argv[2]);
const outFile = process.argv[3];
if (!Number.isInteger(pairs) || pairs < 1 || !outFile) {
  process.stderr.write('usage: scripts/bench-web.cjs PAIRS OUT.json\n');
  process.exit(2);
}
const siteDir = path.resolve(process.env.SITE_DIR || path.join(ROOT, 'build/wasi/site'));
const empty = path.resolve(process.env.BIN_DIR || path.join(ROOT, 'build/wasi/bin'), 'empty_program.wasm');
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

let server;
let browser;

// One load on a fresh context: milliseconds to "console-ready", and the
// bodies fetched ([bytes, gzipped bytes] each).
async function load(name, engine) {
  const context = await browser.newContext();
  if (engine === 'asyncify') {
    await context.addInitScript(() => {
      delete WebAssembly.Suspending;
      delete WebAssembly.promising;
    });
  }
  const page = await context.newPage();
  const bodies = [];
  page.on('response', (response) => {
    bodies.push(response.body().then((b) => [b.length, zlib.gzipSync(b, { level: 9 }).length], () => null));
  });
  await page.goto(`${server.url}?program=${name}`);
  await page.waitForFunction(() => performance.getEntriesByName('console-ready').length > 0, null, { timeout: 30000 });
  const r = await page.evaluate(() => ({
    ready: performance.getEntriesByName('console-ready')[0].startTime,
    engine: document.documentElement.dataset.engine,
    state: document.getElementById('session').dataset.state,
  }));
  const files = (await Promise.all(bodies)).filter(Boolean);
  await context.close();
  if (r.engine !== engine) throw new Error(`${name}: the page ran ${r.engine}, not ${engine}`);
  const expected = name === 'empty_program' ? 'exited' : 'reading';
  if (r.state !== expected) throw new Error(`${name}: the page is ${r.state}, not ${expected}`);
  return { ms: r.ready, files };
}

async function main() {
  // The site with the empty module beside the programs.
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-web-'));
  fs.cpSync(siteDir, site, { recursive: true });
  execFileSync(path.join(ROOT, 'scripts/build-site'), ['--add', empty, site]);
  server = await serve(site);
  browser = await launch();
  try {
    const times = {};
    const ratios = {};
    const firstLoad = {};
    const keys = engines.flatMap((engine) => programs.map((name) => `${engine} ${name}`));
    for (const engine of engines) times[`${engine} empty_program`] = [];
    for (const key of keys) {
      times[key] = [];
      ratios[key] = [];
    }
    // Not counted: the server's and the browser's first requests; each
    // program's first load gives what a first visit fetches.
    for (const key of keys) {
      const [engine, name] = key.split(' ');
      firstLoad[key] = (await load(name, engine)).files;
    }
    for (const engine of engines) firstLoad[`${engine} empty_program`] = (await load('empty_program', engine)).files;
    for (let round = 0; round < pairs; round++) {
      for (const key of shuffle(keys)) {
        const [engine, name] = key.split(' ');
        const t = {};
        for (const page of shuffle([name, 'empty_program'])) t[page] = (await load(page, engine)).ms;
        times[key].push(t[name]);
        times[`${engine} empty_program`].push(t.empty_program);
        ratios[key].push(t[name] / t.empty_program);
      }
      process.stderr.write(`bench-web: round ${round + 1} of ${pairs}\n`);
    }
    const pages = [];
    for (const name of [...programs, 'empty_program']) {
      for (const engine of engines) {
        const key = `${engine} ${name}`;
        const row = {
          page: name,
          engine: engine === 'jspi' ? 'JSPI' : 'Asyncify',
          median: quantile(times[key], 0.5),
          q1: quantile(times[key], 0.25),
          q3: quantile(times[key], 0.75),
        };
        if (ratios[key]) {
          Object.assign(row, {
            ratio: quantile(ratios[key], 0.5),
            ratio_q1: quantile(ratios[key], 0.25),
            ratio_q3: quantile(ratios[key], 0.75),
          });
        }
        const files = firstLoad[key] || [];
        Object.assign(row, {
          files: files.length,
          bytes: files.reduce((n, f) => n + f[0], 0),
          gzip: files.reduce((n, f) => n + f[1], 0),
        });
        pages.push(row);
      }
    }
    fs.writeFileSync(outFile, `${JSON.stringify({ chromium: browser.version(), pairs, pages }, null, 1)}\n`);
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
