// The page's words (web/words.js): every language has every word, in the
// same form (a text, or a function of the same arguments), and no word is
// left empty or the same as another language's where it says something.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { ALL_WORDS, LANGUAGES } from '../../web/words.js';

test('English and Russian have the same words, each filled in', () => {
  assert.deepEqual(Object.keys(ALL_WORDS).sort(), [...LANGUAGES].sort());
  const [first, ...others] = LANGUAGES;
  const keys = Object.keys(ALL_WORDS[first]).sort();
  for (const lang of others) assert.deepEqual(Object.keys(ALL_WORDS[lang]).sort(), keys, lang);
  for (const key of keys) {
    const forms = LANGUAGES.map((lang) => ALL_WORDS[lang][key]);
    const kinds = forms.map((form) => (typeof form === 'function' ? `function/${form.length}` : typeof form));
    assert.equal(new Set(kinds).size, 1, `${key}: ${kinds}`);
    const texts = forms.map((form) => (typeof form === 'function' ? form(...Array(form.length).fill(7)) : form));
    for (const text of texts) assert.ok(typeof text === 'string' && text.trim() !== '', `${key} is empty`);
    assert.notEqual(texts[0], texts[1], `${key} is not translated`);
  }
});
