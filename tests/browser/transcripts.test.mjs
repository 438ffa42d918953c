// The transcript table as JavaScript reads it (transcripts.mjs): the JSON
// the build wrote, through JSON.parse and TextDecoder alone. The parser's
// own cases and its messages for mistakes in the data are the C++ tests'
// (tests/support_test.cpp); these check what reaches this side.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { TRANSCRIPTS_JSON, find, fromCp866, load, text } from './transcripts.mjs';

const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');

describe('the transcript table from its JSON', () => {
  test('every program of programs.txt has typed cases, in the order of their names', () => {
    const cases = load();
    const programs = [...new Set(cases.map((t) => t.program))];
    const listed = fs
      .readFileSync(path.join(ROOT, 'programs.txt'), 'utf8')
      .split('\n')
      .filter((line) => line.trim() !== '')
      .map((line) => line.split('\t')[0]);  // a row: name, English line, Russian line
    assert.deepEqual(programs, [...listed].sort());
    for (const program of programs) assert.ok(cases.some((t) => t.program === program && t.typed), program);
  });

  test('a typed case: its answers, the output around them, its bytes and its screen', () => {
    const inside = find('ringtest', 'inside: 0.25 only in real arithmetic');
    assert.equal(inside.program, 'ringtest');
    assert.match(inside.location, /^ringtest\.txt:\d+$/);
    assert.equal(inside.typed, true);
    assert.deepEqual(inside.answers, ['0.3', '0.4', '']);
    assert.equal(inside.before.length, inside.answers.length + 1);
    // The input is each answer and Enter; the output is what comes
    // before, between and after them, in code page 866.
    assert.ok(Buffer.isBuffer(inside.input) && Buffer.isBuffer(inside.out));
    assert.equal(inside.input.toString('latin1'), '0.3\r\n0.4\r\n\r\n'); // ringtest's Enter is CR LF
    assert.equal(fromCp866(inside.out), inside.before.join(''));
    assert.equal(inside.screen, inside.before.map((b, i) => b + (i < inside.answers.length ? `${inside.answers[i]}\n` : '')).join(''));
    assert.equal(inside.stop_kind, '');
  });

  test('a case that stops names its report', () => {
    const invalid = find('ringtest', 'x not a number');
    assert.equal(invalid.stop_kind, 'EInOutError');
    assert.equal(invalid.stop_message, 'Invalid numeric input');
  });

  test('texts are the programs\' bytes in code page 866, which TextDecoder reads', () => {
    const signoff = text('ringtest', 'signoff');
    assert.equal(signoff.toString('hex').slice(0, 12), '90a0a1aee2e3'); // "Работу"
    assert.equal(fromCp866(signoff), 'Работу выполнила Ардовина А.А.\r\n');
    // Every byte of the upper half reads back as the character the C++
    // side wrote there (the JSON's texts came through its own table).
    assert.equal(fromCp866(Buffer.from([0x80, 0x9f, 0xb0, 0xdb, 0xe0, 0xef, 0xf0, 0xf9, 0xfa, 0xfc, 0xff])), 'АЯ░█ряЁ∙·№\u00a0');
  });

  test('what is not there is an error, not an empty case', () => {
    assert.throws(() => find('ringtest', 'no such case'), /no transcript 'no such case' of ringtest/);
    assert.throws(() => text('ringtest', 'no such text'), /no text 'no such text' of ringtest/);
    assert.throws(() => find('no such program', 'x'), /no transcripts of no such program/);
  });

  test('the file is plain JSON: every byte field is hexadecimal and every text is a string', () => {
    const { programs } = JSON.parse(fs.readFileSync(TRANSCRIPTS_JSON, 'utf8'));
    for (const { texts, cases } of programs) {
      for (const hex of Object.values(texts)) assert.match(hex, /^([0-9a-f]{2})*$/);
      for (const t of cases) {
        assert.match(t.input, /^([0-9a-f]{2})*$/);
        assert.match(t.out, /^([0-9a-f]{2})*$/);
        for (const field of [t.name, t.location, t.screen, t.stop_kind, t.stop_message, ...t.answers, ...t.before]) {
          assert.equal(typeof field, 'string');
        }
      }
    }
  });
});
