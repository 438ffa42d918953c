// The page's words (web/words.js, the two-language texts of web/index.html
// and the programs' lines in programs.txt, which the build writes into the
// page's picker): every language has every word, in the same form (a
// text, or a function of the same arguments), no word is left empty or the
// same as another language's where it says something, and the Russian page
// says nothing in English.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { LANGUAGES } from '../../web/language.js';
import { ALL_WORDS } from '../../web/words.js';
import { PROGRAMS, PROGRAM_TABLE, ROOT } from './support.mjs';

// A sample for every argument: a list of one name reads as the name.
const sample = (form) => form(...Array(form.length).fill(['7']));

test('English and Russian have the same words, each filled in', () => {
  assert.deepEqual(Object.keys(ALL_WORDS).sort(), [...LANGUAGES].sort());
  const [first, ...others] = LANGUAGES;
  const keys = Object.keys(ALL_WORDS[first]).sort();
  for (const lang of others) assert.deepEqual(Object.keys(ALL_WORDS[lang]).sort(), keys, lang);
  for (const key of keys) {
    const forms = LANGUAGES.map((lang) => ALL_WORDS[lang][key]);
    const kinds = forms.map((form) => (typeof form === 'function' ? `function/${form.length}` : typeof form));
    assert.equal(new Set(kinds).size, 1, `${key}: ${kinds}`);
    const texts = forms.map((form) => (typeof form === 'function' ? sample(form) : form));
    for (const text of texts) assert.ok(typeof text === 'string' && text.trim() !== '', `${key} is empty`);
    assert.notEqual(texts[0], texts[1], `${key} is not translated`);
  }
});

// The Latin words a Russian text may hold: names of keys, the programs,
// types, files and technologies, which are the same in both languages.
const NAMES = new Set([
  ...('Enter Tab Ctrl-C Ctrl-D Ctrl-Z Ctrl-U WebAssembly JavaScript Promise Integration Asyncify Linux Windows ' +
    'MIT LICENSE run web bin wasm byte integer int64 real extended comp').split(' '),
  ...PROGRAMS,
]);

test('each program of the table has its line in both languages, translated', () => {
  assert.ok(PROGRAM_TABLE.length > 0, 'programs.txt names no program');
  for (const { name, en, ru } of PROGRAM_TABLE) {
    for (const line of [en, ru]) assert.ok(line && line.trim() === line && !line.startsWith('—'), `${name}: ${line}`);
    assert.notEqual(en, ru, `${name}'s line is not translated`);
  }
});
function englishIn(text) {
  return (text.match(/(?<![0-9A-Za-z])[A-Za-z][A-Za-z0-9]*(?:-[A-Za-z0-9]+)*/g) ?? []).filter((word) => word.length > 1 && !NAMES.has(word));
}

test('the Russian words say nothing in English, and write numbers with a point', () => {
  const russian = Object.entries(ALL_WORDS.ru).map(([key, form]) => [key, typeof form === 'function' ? sample(form) : form]);
  const html = fs.readFileSync(path.join(ROOT, 'web/index.html'), 'utf8');
  const spans = [...html.matchAll(/<(span|p)[^>]*lang="ru"[^>]*>([\s\S]*?)<\/\1>/g)].map((m, i) => [
    `index.html #${i}`,
    m[2].replace(/<[^>]+>/g, ' ').replace(/&(lt|gt|amp|quot);/g, ' '),
  ]);
  assert.ok(spans.length > 10, 'no Russian texts found in index.html');
  const lines = PROGRAM_TABLE.map(({ name, ru }) => [`programs.txt ${name}`, ru]);
  for (const [where, text] of [...russian, ...spans, ...lines]) {
    assert.deepEqual(englishIn(text), [], `${where}: ${text}`);
    assert.doesNotMatch(text, /\d,\d/, `${where}: a decimal comma in ${text}`);
  }
  // The check can fail: an English word and a decimal comma are found.
  assert.deepEqual(englishIn('байт in 1 Ctrl-C'), ['in']);
});
