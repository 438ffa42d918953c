// scripts/wasi-run on the probe: bytes in and out and the exit status pass
// through unchanged, standard error carries only what the module writes,
// whatever the standard descriptors are.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { before, test } from 'node:test';

import { SCRIPTS, buildProbe, tempDir } from './support.mjs';

const WASI_RUN = path.join(SCRIPTS, 'wasi-run');
let probe;
before(() => {
  probe = buildProbe().wasm;
});

// Runs a shell command with $RUN as wasi-run and $PROBE as the probe.
function sh(command, input = '') {
  return spawnSync('bash', ['-c', command], {
    input,
    env: { ...process.env, RUN: WASI_RUN, PROBE: probe },
    encoding: 'latin1', // bytes as they are
  });
}

const START_REST = 'argv probe.wasm\r\nother import errno 0\r\n\xd0\x96\r\n';

test('bytes and status pass through pipes unchanged; standard error has only the module\'s', () => {
  const input = 'a\x00\xff\xd0\x96\r\nexit 42\n';
  const r = sh('"$RUN" "$PROBE"', input);
  assert.equal(r.status, 42);
  // A pipe is no character device: uvwasi calls both pipes a socket stream
  // (6) and the regular file standard output here is 4.
  assert.match(r.stdout, /^filetypes 6 [46] [46]\r\n/);
  assert.equal(
    r.stdout.replace(/^filetypes[^\n]*\n/, ''),
    `${START_REST}> [8] 61 00 ff d0 96 0d 0a 65\r\n[7] 78 69 74 20 34 32 0a\r\n`,
  );
  assert.equal(r.stderr, 'E\r\n');
});

test('argv[0] is the base name; the arguments follow', () => {
  const r = sh('"$RUN" "$PROBE" one "two words" ы', 'quit\n');
  assert.equal(r.status, 0);
  assert.match(r.stdout, /\r\nargv probe\.wasm one two words \xd1\x8b\r\n/);
});

test('surroundings: files, /dev/null, a closed descriptor, a reader that leaves', () => {
  const dir = tempDir('wasi-run-');
  const cases = [
    // [command, status, standard error, what else to check]
    ['printf "exit 3\\n" | "$RUN" "$PROBE" > "$OUT"', 3, 'E\r\n', () => {
      assert.match(fs.readFileSync(path.join(dir, 'out'), 'latin1'), /^filetypes 6 4 [46]\r\n/);
    }],
    ['"$RUN" "$PROBE" < /dev/null > "$OUT"', 0, 'E\r\n', () => {
      assert.match(fs.readFileSync(path.join(dir, 'out'), 'latin1'), /^filetypes 2 4 [46]\r\n.*> \[eof\]\r\n> \[eof\]\r\n$/s);
    }],
    ['printf "exit 9\\n" | "$RUN" "$PROBE" > /dev/null', 9, 'E\r\n'],
    // node opens /dev/null in place of a closed 0, 1 or 2 before any script runs
    ['"$RUN" "$PROBE" <&- >&-', 0, 'E\r\n'],
    // the reader goes: the module's write fails with EPIPE (64), nothing else is said
    ['printf "flood\\n" | "$RUN" "$PROBE" | head -c 100 > /dev/null; exit ${PIPESTATUS[1]}', 3, 'E\r\nwrite errno 64\r\n'],
  ];
  for (const [command, status, stderr, check] of cases) {
    const r = spawnSync('bash', ['-c', command], {
      env: { ...process.env, RUN: WASI_RUN, PROBE: probe, OUT: path.join(dir, 'out') },
      encoding: 'latin1',
    });
    assert.equal(r.status, status, command);
    assert.equal(r.stderr, stderr, command);
    if (check) check();
  }
});

test('a trap: what the module wrote, then one line naming it, status 134', () => {
  const r = sh('"$RUN" "$PROBE"', 'trap\n');
  assert.equal(r.status, 134);
  assert.match(r.stdout, /> \[5\] 74 72 61 70 0a\r\n$/);
  assert.equal(r.stderr, 'E\r\nwasi-run: probe.wasm: RuntimeError: unreachable\n');
});

test('what cannot be run: one line on standard error and a shell\'s status', () => {
  const dir = tempDir('wasi-run-');
  fs.writeFileSync(path.join(dir, 'text.wasm'), 'not a module');
  const cases = [
    [[], 2, /^wasi-run: usage: /],
    [[path.join(dir, 'missing.wasm')], 127, /^wasi-run: .*missing\.wasm: ENOENT\n$/],
    [[path.join(dir, 'text.wasm')], 126, /^wasi-run: .*text\.wasm: not a WebAssembly module: .*\n$/],
  ];
  for (const [args, status, stderr] of cases) {
    const r = spawnSync(WASI_RUN, args, { encoding: 'utf8' });
    assert.equal(r.status, status, args.join(' '));
    assert.match(r.stderr, stderr);
    assert.equal(r.stdout, '');
  }
});
