// The reader of the stores table (stores.txt, whose head gives its form),
// for the page's tests; tests/stores_test.cpp reads it in C++.
//
//   rows() -> [{ line, type, answer, bytes: [..] | invalid: true | fault: 'EOverflow' }]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const TABLE = path.join(path.dirname(fileURLToPath(import.meta.url)), 'stores.txt');

const SIZES = { real: 8, extended: 10, comp: 8 };
const FAULTS = ['EOverflow', 'EInvalidOp'];

export function rows(text = fs.readFileSync(TABLE, 'utf8')) {
  const out = [];
  text.split('\n').forEach((source, index) => {
    const line = index + 1;
    if (source === '' || source.startsWith('#')) return;
    const bad = (why) => new Error(`stores.txt line ${line}: ${why}: ${source}`);
    const m = /^(\S+) '([^']*)' (.+)$/.exec(source);
    if (!m) throw bad('not TYPE \'ANSWER\' EXPECTED');
    const [, type, answer, expected] = m;
    if (!(type in SIZES)) throw bad('no such type');
    const row = { line, type, answer };
    if (expected === 'invalid') row.invalid = true;
    else if (expected.startsWith('fault ')) {
      row.fault = expected.slice(6);
      if (!FAULTS.includes(row.fault)) throw bad('no such fault');
    } else {
      if (!/^[0-9A-F]{2}( [0-9A-F]{2})*$/.test(expected)) throw bad('not hex pairs');
      row.bytes = expected.split(' ').map((pair) => parseInt(pair, 16));
      if (row.bytes.length !== SIZES[type]) throw bad("not the type's count of bytes");
    }
    out.push(row);
  });
  return out;
}

// The report the program writes for a fault of the table, on the page
// (the module typeshow.wasm, whose every location is 0).
export function faultReport(kind) {
  const message = kind === 'EOverflow' ? 'Floating point overflow' : 'Invalid floating point operation';
  return `Exception ${kind} in module typeshow.wasm at 00000000.\r\n${message}.\r\n\r\n`;
}

export const hex = (bytes) => [...bytes].map((b) => b.toString(16).toUpperCase().padStart(2, '0')).join(' ');
