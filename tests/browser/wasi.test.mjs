// The page's WASI imports (web/wasi.js) and its Asyncify engine
// (web/runner.js) under node, on the probe's Asyncify build: what the
// module is told about its arguments and descriptors, how its reads and
// writes pass, and its exit status. (node has no JavaScript Promise
// Integration; the browser tests run that engine.)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { before, test } from 'node:test';

import { run } from '../../web/runner.js';
import { WasiConsole } from '../../web/wasi.js';
import { buildProbe } from './support.mjs';

let module;
before(() => {
  module = new WebAssembly.Module(fs.readFileSync(buildProbe().asyncify));
});

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Runs the probe on the given input lines (each read gets at most one line,
// at most what it asks for; then end of input). Returns the status, both
// outputs as text and the sizes the reads asked for.
async function runProbe(lines, args = ['probe.wasm']) {
  const queue = lines.map((line) => encoder.encode(line));
  const out = { 1: [], 2: [] };
  const asked = [];
  const wasi = new WasiConsole({
    args,
    read: async (max) => {
      asked.push(max);
      await new Promise((resolve) => setTimeout(resolve, 1)); // really asynchronous
      if (!queue.length) return new Uint8Array(0);
      const line = queue[0];
      const part = line.subarray(0, max);
      if (part.length === line.length) queue.shift();
      else queue[0] = line.subarray(max);
      return part;
    },
    write: (fd, bytes) => out[fd].push(...bytes),
  });
  const status = await run(module, wasi, 'asyncify');
  return {
    status,
    stdout: decoder.decode(new Uint8Array(out[1])),
    stderr: decoder.decode(new Uint8Array(out[2])),
    asked,
  };
}

const START = 'filetypes 2 2 2\r\nargv probe.wasm\r\nother import errno 52\r\nЖ\r\n';

test('start: three character devices, argv, ENOSYS for another import, a character split over two writes', async () => {
  const r = await runProbe(['quit\n']);
  assert.equal(r.stdout, `${START}> [5] 71 75 69 74 0a\r\n`);
  assert.equal(r.stderr, 'E\r\n');
  assert.equal(r.status, 0);
});

test('arguments reach args_get as UTF-8', async () => {
  const r = await runProbe(['quit\n'], ['probe.wasm', 'x', 'ыы', '']);
  assert.match(r.stdout, /^filetypes 2 2 2\r\nargv probe\.wasm x ыы \r\n/);
});

test('each read is offered the size of its buffer and gets the line across reads', async () => {
  const r = await runProbe(['hello world\n', 'quit\n']);
  assert.deepEqual(r.asked, [8, 8, 8]);
  assert.equal(
    r.stdout,
    `${START}> [8] 68 65 6c 6c 6f 20 77 6f\r\n[4] 72 6c 64 0a\r\n> [5] 71 75 69 74 0a\r\n`,
  );
});

test('exit statuses: proc_exit, a return from _start, end of input', async () => {
  const cases = [
    [['exit 7\n'], 7, ''],
    [['exit 255\n'], 255, ''],
    [['exit 0\n'], 0, ''],
    [['quit\n'], 0, ''],
    [[], 0, ''], // two ends of input: main returns
    [['abc\n'], 1, 'Exception EInOutError in module probe.wasm at 00000000.\r\nInvalid numeric input.\r\n\r\n'],
  ];
  for (const [lines, status, report] of cases) {
    const r = await runProbe(lines);
    assert.equal(r.status, status, JSON.stringify(lines));
    assert.equal(r.stderr, `E\r\n${report}`, JSON.stringify(lines));
  }
});

test('end of input is a read of no bytes, and the module may read again', async () => {
  const r = await runProbe([]);
  assert.equal(r.stdout, `${START}> [eof]\r\n> [eof]\r\n`);
  assert.deepEqual(r.asked, [8, 8]);
});

test('a read that fails ends the run with its error', async () => {
  const wasi = new WasiConsole({
    args: ['probe.wasm'],
    read: () => Promise.reject(new Error('cancelled')),
    write: () => {},
  });
  await assert.rejects(run(module, wasi, 'asyncify'), /cancelled/);
});

// Each import takes exactly the parameters of its WASI signature (a
// function whose count differs costs compiled glue at every instantiation),
// and a pointer outside the memory answers EFAULT instead of throwing.
test('the imports take their signatures\' parameters, and a pointer outside the memory is EFAULT', () => {
  const fdRead = (fd, iovs, count, read) => 0;
  const wasi = new WasiConsole({ args: ['probe.wasm'], read: async () => new Uint8Array(0), write: () => {} });
  const own = wasi.imports(module, fdRead).wasi_snapshot_preview1;
  const parameters = { args_get: 2, args_sizes_get: 2, fd_filestat_get: 2, fd_read: 4, fd_write: 4, proc_exit: 1 };
  for (const [name, count] of Object.entries(parameters)) assert.equal(own[name].length, count, name);

  wasi.attach(new WebAssembly.Memory({ initial: 1 }));
  const beyond = 65536;
  assert.equal(own.fd_write(1, beyond, 1, 0), 21);
  assert.equal(own.fd_filestat_get(1, beyond - 8), 21);
  assert.equal(own.args_sizes_get(beyond, 0), 21);
  assert.equal(own.args_get(0, 0), 0);
});
