// typeshow's picture (web/pictures/types.js) in Chromium: the bytes of x,
// y and z come from the layer's own stores (the site's bin/stores.wasm
// through web/stores.js), their fields are read off them, and every word
// stays inside the picture, at desktop and phone widths, in English and in
// Russian. Each dialogue is run by the site's typeshow.wasm itself under
// node (scripts/wasi-run) for the lines it prints, and its picture drawn
// in node and laid out in Chromium with the page's stylesheet; then the
// same dialogues are typed into the page, where the page hands its
// pictures the stores (skipped, with the reason, while it does not).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { picture } from '../../web/pictures.js';
import { loadStores } from '../../web/stores.js';
import { ROOT, SCREENSHOT_DIR, SCRIPTS, SITE_DIR, openProgram, siteInChromium, typeAnswers, waitForEnd } from './support.mjs';

const PHONE = { viewport: { width: 320, height: 640 }, isMobile: true, hasTouch: true };
const DESKTOP = { viewport: { width: 1100, height: 900 } };

// [name, the six answers, what the English words must hold, what the
//  Russian words must hold]
const CASES = [
  [
    'halves',
    ['200', '-5', '10000000000', '1.5', '2.5', '1e10'],
    [
      'real x = 1.50000000000000E+0000 in 8 bytes (00 00 00 00 00 00 F8 3F): sign 0 (+), exponent 3FF (2⁰), fraction 8000000000000; x = +1.1₂ × 2⁰;',
      'extended y = 2.50000000000000E+0000 in 10 bytes (00 00 00 00 00 00 00 A0 00 40): sign 0 (+), exponent 4000 (2¹), integer bit 1, fraction 2000000000000000; y = +1.01₂ × 2¹;',
      "comp z = 1.00000000000000E+0010 in 8 bytes (00 E4 0B 54 02 00 00 00): z = 10000000000 (two's complement).",
      'byte a = 200 in 1 byte (C8); integer b = -5 in 4 bytes (FB FF FF FF)',
    ],
    [
      'x типа real = 1.50000000000000E+0000, 8 байт (00 00 00 00 00 00 F8 3F): знак 0 (+), порядок 3FF (2⁰), дробная часть 8000000000000; x = +1.1₂ × 2⁰;',
      'y типа extended = 2.50000000000000E+0000, 10 байт (00 00 00 00 00 00 00 A0 00 40): знак 0 (+), порядок 4000 (2¹), целый бит 1, дробная часть 2000000000000000; y = +1.01₂ × 2¹;',
      'z типа comp = 1.00000000000000E+0010, 8 байт (00 E4 0B 54 02 00 00 00): z = 10000000000 (дополнительный код).',
      'a типа byte = 200, 1 байт (C8); b типа integer = -5, 4 байта (FB FF FF FF)',
    ],
  ],
  [
    'tenth and denormal',
    ['0', '0', '0', '0.1', '1e-4950', '-1'],
    [
      'in 8 bytes (9A 99 99 99 99 99 B9 3F): sign 0 (+), exponent 3FB (2⁻⁴), fraction 999999999999A; x = +1.100110011001…11001101₂ × 2⁻⁴;',
      'in 10 bytes (03 00 00 00 00 00 00 00 00 00): sign 0 (+), exponent 0000 (2⁻¹⁶³⁸²), integer bit 0, fraction 0000000000000003; y = +0.000000000000…00000011₂ × 2⁻¹⁶³⁸² (a denormal: exponent field 0, integer bit 0);',
      'in 8 bytes (FF FF FF FF FF FF FF FF): z = -1',
    ],
    ['(денормализованное число: поле порядка 0, целый бит 0)', 'z = -1 (дополнительный код)'],
  ],
  [
    'negative zeros',
    ['0', '0', '0', '-0', '-0', '-0'],
    [
      'real x = -0.00000000000000E+0000 in 8 bytes (00 00 00 00 00 00 00 80): sign 1 (-), exponent 000 (2⁻¹⁰²²), fraction 0000000000000; x = -0;',
      'in 10 bytes (00 00 00 00 00 00 00 00 00 80): sign 1 (-), exponent 0000 (2⁻¹⁶³⁸²), integer bit 0, fraction 0000000000000000; y = -0;',
      'in 8 bytes (00 00 00 00 00 00 00 00): z = 0 (',
    ],
    ['знак 1 (-)', 'x = -0;'],
  ],
  [
    'the smallest real, the largest extended, the largest comp',
    ['0', '0', '0', '4.9e-324', '1.1897314953572317651e4932', '9223372036854775807'],
    [
      'in 8 bytes (01 00 00 00 00 00 00 00): sign 0 (+), exponent 000 (2⁻¹⁰²²), fraction 0000000000001; x = +0.000000000000…00000001₂ × 2⁻¹⁰²² (a denormal: exponent field 0, no hidden 1);',
      'in 10 bytes (FF FF FF FF FF FF FF FF FE 7F): sign 0 (+), exponent 7FFE (2¹⁶³⁸³), integer bit 1, fraction 7FFFFFFFFFFFFFFF; y = +1.111111111111…11111111₂ × 2¹⁶³⁸³;',
      'in 8 bytes (FF FF FF FF FF FF FF 7F): z = 9223372036854775807 (',
    ],
    ['без скрытой единицы'],
  ],
  [
    'infinities, and an empty line before an answer',
    ['0', '0', '0', '', '1e6000', '-1e6000 2', '13 14'],
    [
      'real x = +Inf in 8 bytes (00 00 00 00 00 00 F0 7F): sign 0 (+), exponent 7FF, fraction 0000000000000; x = +∞ (infinity);',
      'extended y = -Inf in 10 bytes (00 00 00 00 00 00 00 80 FF FF): sign 1 (-), exponent 7FFF, integer bit 1, fraction 0000000000000000; y = -∞ (infinity);',
      'in 8 bytes (0D 00 00 00 00 00 00 00): z = 13 (',
    ],
    ['x = +∞ (бесконечность)'],
  ],
];

const site = siteInChromium();
let stored;
let style;

before(async () => {
  stored = await loadStores(async (url) => new WebAssembly.Module(fs.readFileSync(path.join(SITE_DIR, url))));
  style = fs.readFileSync(path.join(ROOT, 'web/style.css'), 'utf8');
  fs.mkdirSync(SCREENSHOT_DIR, { recursive: true });
});

// A dialogue as the page's run records it: the site's typeshow.wasm given
// the answers, one a line, then the closing pause's Enter.
function runOf(answers, withStores = true) {
  const input = `${answers.join('\n')}\n\n`;
  const output = execFileSync(path.join(SCRIPTS, 'wasi-run'), [path.join(SITE_DIR, 'bin/typeshow.wasm')], { input });
  const run = { program: 'typeshow', input, output: output.toString('latin1'), report: '' };
  return withStores ? { ...run, stored } : run;
}

// The picture's layout in Chromium: the words whose box leaves the
// picture's, the words that overlap another, and whether the picture
// sticks out of the page.
async function layout(svgMarkup, options, lang, name) {
  const page = await site.browser.newPage(options);
  await page.setContent(
    `<!doctype html><html lang="${lang}"><head><meta name="viewport" content="width=device-width"><style>${style}</style></head>` +
      `<body><div class="work"><figure id="picture">${svgMarkup}</figure></div></body></html>`,
  );
  const found = await page.$eval('#picture svg', (svg) => {
    const vb = svg.viewBox.baseVal;
    const words = [...svg.querySelectorAll('text')].map((el) => ({ word: el.textContent, box: el.getBBox() }));
    const outside = words
      .filter(({ box }) => box.x < 0 || box.y < 0 || box.x + box.width > vb.width || box.y + box.height > vb.height)
      .map(({ word }) => word);
    const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    const crowded = [];
    words.forEach((a, i) => {
      for (const b of words.slice(i + 1)) if (overlap(a.box, b.box)) crowded.push(`${a.word} / ${b.word}`);
    });
    const rect = svg.getBoundingClientRect();
    return { count: words.length, outside, crowded, sticksOut: rect.left < 0 || rect.right > document.documentElement.clientWidth };
  });
  await page.screenshot({ path: path.join(SCREENSHOT_DIR, `typeshow-picture-${name}.png`), fullPage: true });
  await page.close();
  return found;
}

const RUSSIAN_LATIN = /^(byte|integer|int64|real|extended|comp|typeshow|[abcxyz]|[0-9A-F]+|E|Inf|Nan)$/;

describe("typeshow's picture, drawn from the stores of the layer's own code", () => {
  for (const [name, answers, english, russian] of CASES) {
    test(`${name}: ${JSON.stringify(answers)}`, async () => {
      const run = runOf(answers);
      for (const [lang, words] of [
        ['en', english],
        ['ru', russian],
      ]) {
        const drawn = picture(run, lang);
        assert.ok(drawn, 'no picture');
        for (const part of words) assert.ok(drawn.desc.includes(part), `${lang}: "${part}" not in\n${drawn.desc}`);
        if (lang === 'ru') {
          // No English word, and decimals with a point.
          const latin = drawn.desc.match(/[A-Za-z0-9]+/g).filter((word) => /[A-Za-z]/.test(word) && !RUSSIAN_LATIN.test(word));
          assert.deepEqual(latin, []);
          assert.doesNotMatch(drawn.desc, /\d,\d/);
        }
        // The bytes drawn in cells are the stores' (the three rows of x, y and z hold 26 of them).
        const cells = drawn.svg.match(/class="label byte"/g).length;
        assert.ok(cells >= 1 + 4 + 8 + 26, `${cells} cells of bytes`);
        for (const [width, options] of [
          ['desktop', DESKTOP],
          ['phone', PHONE],
        ]) {
          const found = await layout(drawn.svg, options, lang, `${name.replace(/\W+/g, '-')}-${lang}-${width}`);
          assert.ok(found.count > 40, `${found.count} words`);
          assert.deepEqual(found.outside, [], `${lang} ${width}: words outside the picture`);
          assert.deepEqual(found.crowded, [], `${lang} ${width}: words over one another`);
          assert.equal(found.sticksOut, false, `${lang} ${width}: the picture sticks out of the page`);
        }
      }
    });
  }

  test('without the stores, x, y and z are drawn as unknown: no bits made up', async () => {
    const run = runOf(['200', '-5', '10000000000', '1.5', '2.5', '1e10'], false);
    const drawn = picture(run, 'en');
    assert.match(drawn.desc, /real x = 1\.50000000000000E\+0000 in 8 bytes: its bytes are unknown/);
    assert.match(drawn.desc, /comp z = 1\.00000000000000E\+0010 in 8 bytes: its bytes are unknown/);
    assert.doesNotMatch(drawn.desc, /sign|exponent|fraction|F8 3F/);
    assert.equal(drawn.svg.match(/cell-unknown/g).length, 8 + 10 + 8);
    // The integers keep their bytes, from their printed values.
    assert.match(drawn.desc, /integer b = -5 in 4 bytes \(FB FF FF FF\)/);
    assert.match(picture(run, 'ru').desc, /x типа real = 1\.50000000000000E\+0000, 8 байт: байты неизвестны/);
    // A stores function that gives no bytes is no better than none.
    const refusing = { ...runOf(['0', '0', '0', '1', '2', '3']), stored: () => ({ invalid: true }) };
    assert.equal(picture(refusing, 'en').svg.match(/cell-unknown/g).length, 26);
    const found = await layout(drawn.svg, PHONE, 'en', 'unknown-en-phone');
    assert.deepEqual([found.outside, found.crowded], [[], []]);
  });

  // The page itself: the same dialogues typed, the same words.
  for (const [name, answers, english, russian] of CASES) {
    test(
      `typed on the page: ${name}`,
      async () => {
        for (const [lang, words, options] of [
          ['en', english, DESKTOP],
          ['ru', russian, { ...PHONE, locale: 'ru-RU' }],
        ]) {
          const page = await openProgram(site.browser, site.server.url, 'typeshow', options);
          await typeAnswers(page, [...answers, '']);
          await waitForEnd(page);
          await page.waitForFunction(() => document.getElementById('session').dataset.picture !== undefined);
          const desc = await page.textContent('#picture svg > desc');
          for (const part of words) assert.ok(desc.includes(part), `${lang}: "${part}" not in\n${desc}`);
          assert.deepEqual(page.errors, []);
          await page.close();
        }
      },
    );
  }
});
