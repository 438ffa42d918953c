// A module's memory as the page uses it: the Asyncify engine's save area is
// the module's own (a module whose allocator has taken the memory's end
// keeps its heap and its reads intact while a read waits), a module
// without one is refused in words, the stack lies below the data so that
// a recursion without end traps, and the site's modules are laid out so.
// Under node (web/runner.js's Asyncify engine and scripts/wasi-run) and in
// Chromium (both engines).
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { run } from '../../web/runner.js';
import { WasiConsole } from '../../web/wasi.js';
import { PROGRAMS, ROOT, SCRIPTS, SITE_DIR, buildProbe, launch, serve, tempDir } from './support.mjs';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// A console whose reads take the given pieces one each (at most what they
// ask for), then find the end of input. onRead(wasi) is called once the
// module waits, after its stack has been saved.
function scripted(pieces, { args = ['probe.wasm'], onRead = () => {} } = {}) {
  const queue = pieces.map((piece) => encoder.encode(piece));
  const out = { 1: [], 2: [] };
  const wasi = new WasiConsole({
    args,
    read: async (max) => {
      await new Promise((resolve) => setTimeout(resolve, 1));
      onRead(wasi);
      if (!queue.length) return new Uint8Array(0);
      const piece = queue[0].subarray(0, max);
      if (piece.length === queue[0].length) queue.shift();
      else queue[0] = queue[0].subarray(max);
      return piece;
    },
    write: (fd, bytes) => out[fd].push(...bytes),
  });
  const text = (fd) => decoder.decode(new Uint8Array(out[fd]));
  return { wasi, stdout: () => text(1), stderr: () => text(2) };
}

// Builds a WASI module from C source, and its Asyncify build beside it.
function buildModule(name, source) {
  const dir = tempDir('memory-test-');
  const c = path.join(dir, `${name}.c`);
  const wasm = path.join(dir, `${name}.wasm`);
  fs.writeFileSync(c, source);
  execFileSync('clang-14', ['--target=wasm32-wasi', '--sysroot=/usr', '-O2', '-o', wasm, c]);
  const asyncify = path.join(dir, `${name}.asyncify.wasm`);
  execFileSync(path.join(SCRIPTS, 'build-site'), ['--asyncify', wasm, asyncify]);
  return { wasm, asyncify };
}

let probe;
before(() => {
  probe = new WebAssembly.Module(fs.readFileSync(buildProbe().asyncify));
});

// The heap dialogue: the read that waits inside it, then the check; the
// line may come in pieces.
const HEAP_CASES = [
  [['heap\n', 'hello\n', 'quit\n'], '[6] 68 65 6c 6c 6f 0a'],
  [['heap\n', 'he', 'llo\n', 'quit\n'], '[6] 68 65 6c 6c 6f 0a'],
  [['heap\n', '\n', 'quit\n'], '[1] 0a'],
];
const heapOutput = (read) => `> [5] 68 65 61 70 0a\r\n${read}\r\nheap intact\r\n> [5] 71 75 69 74 0a\r\n`;

test('Asyncify: blocks from malloc and a line read into one survive the wait for the read', async () => {
  for (const [pieces, read] of HEAP_CASES) {
    const t = scripted(pieces);
    const status = await run(probe, t.wasi, 'asyncify');
    assert.equal(status, 0, JSON.stringify(pieces));
    assert.ok(t.stdout().endsWith(heapOutput(read)), `${JSON.stringify(pieces)}: ${JSON.stringify(t.stdout())}`);
  }
});

test('a module without a save area runs until its first read, which fails in words', async () => {
  const { asyncify } = buildModule(
    'no_area',
    `#include <wasi/api.h>
     int main(int argc, char** argv) {
         (void)argv;
         if (argc > 1) {
             uint8_t byte;
             __wasi_iovec_t iov = {&byte, 1};
             __wasi_size_t got;
             if (__wasi_fd_read(0, &iov, 1, &got) != 0) return 9;
         }
         return 7;
     }`,
  );
  const module = new WebAssembly.Module(fs.readFileSync(asyncify));
  assert.equal(await run(module, scripted([], { args: ['no_area.wasm'] }).wasi, 'asyncify'), 7);
  await assert.rejects(
    run(module, scripted(['x\n'], { args: ['no_area.wasm', 'read'] }).wasi, 'asyncify'),
    /^Error: the module reserves no Asyncify save area \(exports asyncify_save_area and asyncify_save_area_size\), so it cannot wait for input$/,
  );
});

test('a recursion without end traps instead of writing over the data', async () => {
  const r = spawnSync(path.join(SCRIPTS, 'wasi-run'), [buildProbe().wasm], { input: 'recurse\n', encoding: 'latin1' });
  assert.equal(r.stderr, 'E\r\nwasi-run: probe.wasm: RuntimeError: memory access out of bounds\n');
  assert.equal(r.status, 134);
  assert.match(r.stdout, /> \[8\] 72 65 63 75 72 73 65 0a\r\n$/);

  const t = scripted(['recurse\n']);
  await assert.rejects(run(probe, t.wasi, 'asyncify'), (error) => {
    assert.ok(error instanceof WebAssembly.RuntimeError, String(error));
    assert.match(error.message, /out of bounds/);
    return true;
  });
  assert.doesNotMatch(t.stdout(), /ran into the data/);
});

// What the layout checks read from a module's bytes: the first global's
// initial value (wasm-ld's __stack_pointer, the stack's top), the offsets
// of the active data segments and the memory's initial size in bytes.
function layout(bytes) {
  let at = 8; // past the magic number and the version
  const unsigned = () => {
    let value = 0;
    let shift = 0;
    let byte;
    do {
      byte = bytes[at++];
      value += (byte & 0x7f) * 2 ** shift;
      shift += 7;
    } while (byte & 0x80);
    return value;
  };
  const i32Const = () => {
    assert.equal(bytes[at++], 0x41, 'an i32.const');
    let value = 0;
    let shift = 0;
    let byte;
    do {
      byte = bytes[at++];
      value |= (byte & 0x7f) << shift;
      shift += 7;
    } while (byte & 0x80);
    if (shift < 32 && byte & 0x40) value |= -1 << shift;
    assert.equal(bytes[at++], 0x0b, 'the end of a constant expression');
    return value >>> 0;
  };
  const result = { stackTop: null, dataOffsets: [], memoryBytes: null };
  while (at < bytes.length) {
    const id = bytes[at++];
    const size = unsigned();
    const end = at + size;
    if (id === 5) {
      unsigned(); // one memory
      unsigned(); // its limits' flags
      result.memoryBytes = unsigned() * 65536;
    } else if (id === 6) {
      unsigned(); // the count
      at += 2; // type and mutability
      result.stackTop = i32Const();
    } else if (id === 11) {
      for (let n = unsigned(); n > 0; n--) {
        const flags = unsigned();
        if (flags === 2) unsigned(); // the memory's index
        if (flags !== 1) result.dataOffsets.push(i32Const()); // 1: passive, no place in memory
        const length = unsigned();
        at += length;
      }
    }
    at = end;
  }
  return result;
}

// Exports of a module instantiated with stub imports, _start not called.
function exportsOf(module) {
  const wasi = new WasiConsole({ args: [], read: null, write: () => {} });
  return new WebAssembly.Instance(module, wasi.imports(module, () => 0)).exports;
}

describe("the site's modules", () => {
  for (const name of PROGRAMS) {
    test(`${name}: the stack below the data, the save area in the data, its deepest read in half the area`, async () => {
      const plain = fs.readFileSync(path.join(SITE_DIR, `bin/${name}.wasm`));
      const { stackTop, dataOffsets, memoryBytes } = layout(plain);
      assert.ok(stackTop >= 65536, `stack top ${stackTop}`);
      assert.ok(dataOffsets.length > 0);
      assert.ok(Math.min(...dataOffsets) >= stackTop, `data at ${Math.min(...dataOffsets)}, stack top ${stackTop}`);

      const module = new WebAssembly.Module(fs.readFileSync(path.join(SITE_DIR, `bin/${name}.asyncify.wasm`)));
      for (const x of [exportsOf(new WebAssembly.Module(plain)), exportsOf(module)]) {
        const start = x.asyncify_save_area();
        const size = x.asyncify_save_area_size();
        assert.ok(start >= stackTop && start + size <= memoryBytes, `area ${start}+${size}, memory ${memoryBytes}`);
      }

      // Every read answered "1" until the program ends; the saved stack's
      // size read at each wait from the area's first word.
      const { asyncify_save_area: area, asyncify_save_area_size: areaSize } = exportsOf(module);
      const start = area();
      let deepest = 0;
      const t = scripted(Array(10).fill('1\n'), {
        args: [`${name}.wasm`],
        onRead: (wasi) => {
          deepest = Math.max(deepest, new DataView(wasi.memory.buffer).getUint32(start, true) - start - 8);
        },
      });
      assert.equal(await run(module, t.wasi, 'asyncify'), 0, t.stderr());
      assert.ok(deepest > 0 && deepest <= areaSize() / 2, `${deepest} bytes saved`);
    });
  }
});

// In Chromium: the probe's heap dialogue through the runner as the page
// loads it, under each engine.
// The page's modules as written (the site holds them bundled into one
// script) with the probe's builds in bin/, to import in Chromium.
function modulesWithProbe() {
  const dir = tempDir('web-modules-');
  const web = path.join(ROOT, 'web');
  for (const name of fs.readdirSync(web)) {
    if (name.endsWith('.js')) fs.copyFileSync(path.join(web, name), path.join(dir, name));
  }
  fs.copyFileSync(path.join(ROOT, 'LICENSE'), path.join(dir, 'LICENSE.txt'));
  const { wasm, asyncify } = buildProbe();
  fs.mkdirSync(path.join(dir, 'bin'));
  fs.copyFileSync(wasm, path.join(dir, 'bin/probe.wasm'));
  fs.copyFileSync(asyncify, path.join(dir, 'bin/probe.asyncify.wasm'));
  return dir;
}

describe('in Chromium', () => {
  let browser;
  let server;
  before(async () => {
    server = await serve(modulesWithProbe());
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  for (const engine of ['jspi', 'asyncify']) {
    test(`${engine}: blocks from malloc and a line read into one survive the wait for the read`, async () => {
      const page = await browser.newPage();
      await page.goto(`${server.url}/LICENSE.txt`);
      const results = await page.evaluate(
        async ({ engine: wanted, cases }) => {
          const { run, compile } = await import('/runner.js');
          const { moduleUrl, hasJspi } = await import('/engine.js');
          const { WasiConsole } = await import('/wasi.js');
          if (wanted === 'jspi' && !hasJspi()) return 'no JSPI in this browser';
          const module = await compile(`/${moduleUrl('probe', wanted)}`);
          const answers = [];
          for (const pieces of cases) {
            const queue = pieces.map((piece) => new TextEncoder().encode(piece));
            let out = '';
            const decoder = new TextDecoder();
            const wasi = new WasiConsole({
              args: ['probe.wasm'],
              read: async () => {
                await new Promise((resolve) => setTimeout(resolve, 1));
                return queue.shift() ?? new Uint8Array(0);
              },
              write: (fd, bytes) => {
                if (fd === 1) out += decoder.decode(bytes, { stream: true });
              },
            });
            const status = await run(module, wasi, wanted);
            answers.push({ status, out });
          }
          return answers;
        },
        { engine, cases: HEAP_CASES.map(([pieces]) => pieces) },
      );
      assert.ok(Array.isArray(results), results);
      HEAP_CASES.forEach(([pieces, read], i) => {
        assert.equal(results[i].status, 0, JSON.stringify(pieces));
        assert.ok(results[i].out.endsWith(heapOutput(read)), `${JSON.stringify(pieces)}: ${JSON.stringify(results[i].out)}`);
      });
      await page.close();
    });
  }
});
