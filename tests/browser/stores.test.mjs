// typeshow's stores as the page gets them: the site's bin/stores.wasm
// through web/stores.js, under node, against the table that the stores
// library's own test reads (tests/stores/stores.txt).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, test } from 'node:test';

import { loadStores } from '../../web/stores.js';
import { faultReport, hex, rows } from '../stores/stores.mjs';
import { SITE_DIR } from './support.mjs';

// runner.js's compile fetches; here the site's file is read from disk.
const compile = async (url) => new WebAssembly.Module(fs.readFileSync(path.join(SITE_DIR, url)));

let stored;
before(async () => {
  stored = await loadStores(compile);
});

test('every case of the table, as the program stores it', () => {
  const table = rows();
  assert.ok(table.some((row) => row.fault) && table.some((row) => row.invalid) && table.some((row) => row.bytes));
  for (const row of table) {
    const at = `stores.txt line ${row.line}: ${row.type} '${row.answer}'`;
    const got = stored(row.type, row.answer);
    if (row.bytes) {
      assert.ok(got.bytes instanceof Uint8Array, `${at}: ${JSON.stringify(got)}`);
      assert.equal(hex(got.bytes), hex(row.bytes), at);
    } else if (row.invalid) {
      assert.deepEqual(got, { invalid: true }, at);
    } else {
      assert.deepEqual(got, { fault: faultReport(row.fault) }, at);
    }
  }
});

test('a fault ends its instance only: the next call stores again', () => {
  assert.deepEqual(stored('comp', '9223372036854775808'), { fault: faultReport('EInvalidOp') });
  assert.equal(hex(stored('comp', '9223372036854775807').bytes), 'FF FF FF FF FF FF FF 7F');
  assert.deepEqual(stored('real', '1e400'), { fault: faultReport('EOverflow') });
  assert.deepEqual(stored('extended', '2e4932'), { fault: faultReport('EOverflow') });
  assert.equal(hex(stored('extended', '2.5').bytes), '00 00 00 00 00 00 00 A0 00 40');
});

test('a line of any length is read through, in pieces', () => {
  const line = `${' '.repeat(100000)}1.5 ${'x'.repeat(100000)}`;
  assert.equal(hex(stored('real', line).bytes), '00 00 00 00 00 00 F8 3F');
  assert.deepEqual(stored('real', `${'\t'.repeat(70000)}x`), { invalid: true });
});

test('the bytes are a copy, and a word beyond ASCII is no number', () => {
  const first = stored('real', '1.5');
  stored('real', '-2.5');
  assert.equal(hex(first.bytes), '00 00 00 00 00 00 F8 3F');
  assert.deepEqual(stored('real', '1.5€'), { invalid: true });
});

test('a type it does not store is an error', () => {
  assert.throws(() => stored('byte', '1'), TypeError);
});
